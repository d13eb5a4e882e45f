// The equity-investment report service against recorded replies of the remote service: the
// bodies it sends, what it makes of each kind of reply, the filing's serial number, and the
// display on every way out.
#include "report/f_ZEV_SCJY_CYQYXTZQKBGMgrImpl.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "frame/f_CommonIntf.h"
#include "host/f_ErrorInfoIntf.h"
#include "platform/p_Exceptions.h"
#include "platform/p_Json.h"
#include "rh_NetManager.h"
#include "rh_Progress.h"
#include "support/t_HostSupport.h"

namespace tarnwick {
namespace {

using refhost::TRecordingProgressView;
using testing_support::Amount;
using testing_support::ErrorEntries;
using testing_support::ErrorLines;
using testing_support::TManagerWorld;
using Entries = std::vector<std::tuple<bool, int32_t, WideString>>;

// The path comes from a compile-time setting, so the working directory does not matter.
std::string Fixture(const char* name) { return std::string(TW_SOURCE_DIR) + "/tests/fixtures/net/" + name; }

// The members of a sent body, each with its value's JSON text (a text keeps its quotes).
std::map<std::string, std::string> Members(const WideString& body) {
  // The map sorts by name, so comparisons ignore the order in which the members were sent.
  std::map<std::string, std::string> members;
  ComPtr<ISuperObject> json = ParseJson(std::u16string_view(body));
  EXPECT_TRUE(json && json->DataType() == TJsonType::Object) << ToAnsi(body);
  // A body that cannot be parsed gives an empty map, so the caller's comparison fails instead of a
  // null pointer being used.
  if (!json) return members;
  for (int32_t i = 0; i < json->MemberCount(); ++i) {
    const WideString name = json->MemberName(i);
    // The JSON text is kept rather than the plain value, so a number sent as "0.50" in quotes
    // differs from one sent as 0.50 without them.
    members[ToAnsi(name)] = ToAnsi(json->Get(name)->AsJSon());
  }
  return members;
}

// Every field of a holding as text, in the order of its fields.
std::vector<std::string> Fields(ICYQYXTZQKBGItem& item) {
  // Takes the getter as a member pointer, so that each line below only names the field to read.
  auto text = [&](void (ICYQYXTZQKBGItem::*get)(WideString&)) { return ToAnsi(TextOf(item, get)); };
  char cybl[64];
  // Seventeen significant digits tell any two different doubles apart, while values such as 0.25
  // still print briefly, so even a small loss in the share would show.
  std::snprintf(cybl, sizeof cybl, "%.17g", item.GetCYBL());
  return {text(&ICYQYXTZQKBGItem::GetQYXTZXXXH),   text(&ICYQYXTZQKBGItem::GetSFCYQYXTZ),
          text(&ICYQYXTZQKBGItem::GetYXQQ),        text(&ICYQYXTZQKBGItem::GetYXQZ),
          text(&ICYQYXTZQKBGItem::GetXGRQ),        text(&ICYQYXTZQKBGItem::GetBTZDWZGSWJGDM),
          text(&ICYQYXTZQKBGItem::GetBTZDWNSRSBH), text(&ICYQYXTZQKBGItem::GetBTZDWMC),
          text(&ICYQYXTZQKBGItem::GetBTZDWDJXH),   cybl,
          ToAnsi(item.GetCYCB().ToText(4))};
}

// Adds to the common world of manager, network and host what the report tests share: building a
// holding, running a query, and reading the last request. Tests that need untouched recordings and
// error entries create a new one for each case.
struct TReportWorld : TManagerWorld<TCYQYXTZQKBGManager> {
  ComPtr<ICYQYXTZQKBGItem> NewItem() {
    ComPtr<ICYQYXTZQKBGItem> item;
    mgr->NewCYQYXTZQKBGItem(item.put());
    return item;
  }
  // A holding of the unit `name`, every field set.
  ComPtr<ICYQYXTZQKBGItem> Holding(const WideString& name, const WideString& serial = u"") {
    // Every field gets a value, so one that is dropped or changed on the way shows up in a
    // comparison. The filing tests also use `name` to pick the recorded reply, and an empty serial
    // marks a holding that has not been filed yet.
    ComPtr<ICYQYXTZQKBGItem> item = NewItem();
    item->SetQYXTZXXXH(serial);
    item->SetSFCYQYXTZ(u"Y");
    item->SetYXQQ(u"2024-01-01");
    item->SetYXQZ(u"2024-12-31");
    item->SetXGRQ(u"2024-03-05");
    item->SetBTZDWZGSWJGDM(u"13201000000");
    item->SetBTZDWNSRSBH(u"91320100MA1X");
    item->SetBTZDWMC(name);
    item->SetBTZDWDJXH(u"10113201000001");
    item->SetCYBL(0.25);
    item->SetCYCB(Amount(u"1000.5"));
    return item;
  }
  // Runs the query for a period that starts at `bgrqq` and ends on a fixed day. With the holdings
  // fixture, the start date picks the recorded reply. `items` may be null, in which case the
  // service creates the list.
  int32_t Query(const WideString& bgrqq, ComPtr<ICYQYXTZQKBGItems>& items, IProgressView* progress = nullptr) {
    ComPtr<ICYQYXTZQKBGQueryCondition> condition;
    mgr->NewCYQYXTZQKBGQueryCondition(condition.put());
    condition->SetBGRQQ(bgrqq);
    condition->SetBGRQZ(u"2024-12-31");
    // The list goes in as it is (nil or not) and comes back as the service leaves it.
    ICYQYXTZQKBGItems* list = items.detach();
    // The service may replace the pointer, so it gets the address of a raw one. Detaching hands
    // over the reference without releasing it and attaching takes one back without adding to it,
    // so the count stays balanced whether or not the list was replaced.
    const int32_t result = mgr->QueryQyxtzxx(&list, condition.get(), progress);
    items.attach(list);
    return result;
  }
  // At least one request must have been sent, since back() on an empty list is undefined.
  const WideString& LastBody() const { return net->Requests().back().Body; }
  const WideString& LastCode() const { return net->Requests().back().Code; }
};

// The text expected when the remote service refuses. It must reach the error information
// unchanged, without the prefix of the operation, and is not written to the log.
const WideString kRefused = u"远程服务连接超时";

// ---- Bodies ----

TEST(CYQYXTZQKBGBodies, QueryHasTheConditionsPeriodOrIsEmpty) {
  TReportWorld w;
  w.net->Script().AddReply(u"NR020", u"{\"data\":[]}");
  ComPtr<ICYQYXTZQKBGItems> items;
  // Without a condition the body is an empty object. The reply's empty array counts as nothing
  // found, which is 1 and not a failure.
  EXPECT_EQ(w.mgr->QueryQyxtzxx(items.put(), nullptr, nullptr), 1);
  EXPECT_EQ(w.LastBody(), u"{}");
  // The list made by the first call goes in again here, so the second query runs with an existing
  // list.
  EXPECT_EQ(w.Query(u"2024-01-01", items), 1);
  EXPECT_EQ(w.LastCode(), u"NR020");
  EXPECT_EQ(Members(w.LastBody()),
            (std::map<std::string, std::string>{{"bgrqq", "\"2024-01-01\""}, {"bgrqz", "\"2024-12-31\""}}));

  w.net->Script().AddReply(u"NR035", u"{\"data\":{\"sfcyqyxtz\":\"Y\"}}");
  bool holds = false;
  EXPECT_EQ(w.mgr->QuerySFCYQYXTZ(holds, nullptr), 0);
  EXPECT_EQ(w.LastCode(), u"NR035");
  EXPECT_EQ(w.LastBody(), u"{}");
}

// The cost goes out whenever the flag is y or Y, even when it is 0. The share needs the flag as
// well and must be above 0. Both are sent as texts with fixed decimals: the share with six, so
// 0.1234567 becomes "0.123457", and the cost with two, so 12.345 becomes "12.35". With N or an
// empty flag neither member appears.
TEST(CYQYXTZQKBGBodies, FilingSendsShareAndCostOnlyForHeldInvestments) {
  const struct {
    const char16_t* sfcyqyxtz;
    double cybl;
    const char16_t* cycb;
    const char* sentCybl;  // nullptr: not sent
    const char* sentCycb;
  } cases[] = {
      {u"y", 0.5, u"1000.5", "\"0.500000\"", "\"1000.50\""},
      {u"Y", 0.1234567, u"12.345", "\"0.123457\"", "\"12.35\""},
      {u"Y", 0, u"0", nullptr, "\"0.00\""},
      {u"Y", -0.5, u"7", nullptr, "\"7.00\""},
      {u"N", 0.5, u"1000.5", nullptr, nullptr},
      {u"", 0.5, u"1000.5", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    TReportWorld w;
    w.net->LoadFixture(Fixture("nr021_nr034_filing.json"));
    ComPtr<ICYQYXTZQKBGItem> item = w.Holding(u"甲\"乙\\丙公司");
    item->SetSFCYQYXTZ(c.sfcyqyxtz);
    item->SetCYBL(c.cybl);
    item->SetCYCB(Amount(c.cycb));
    EXPECT_EQ(w.mgr->SaveQyxtzxx(item.get(), nullptr), 0);
    EXPECT_EQ(w.LastCode(), u"NR021");
    // The members sent in every case; the serial is sent even when it is empty. The maps are
    // compared whole, so a share or cost sent against the rule fails as an extra member.
    std::map<std::string, std::string> expected{
        {"qyxtzxxxh", "\"\""},
        {"sfcyqyxtz", "\"" + ToAnsi(c.sfcyqyxtz) + "\""},
        {"btzdwnsrsbh", "\"91320100MA1X\""},
        {"btzdwmc", "\"甲\\\"乙\\\\丙公司\""},
        {"btzdwdjxh", "\"10113201000001\""},
        {"btzdwZgswjgDm", "\"13201000000\""},
        {"yxqq", "\"2024-01-01\""},
        {"yxqz", "\"2024-12-31\""},
        {"xgrq", "\"2024-03-05\""},
    };
    // The two conditions are separate: with the flag set and a share of -0.5, the cost "7.00" is
    // sent and the share is not.
    if (c.sentCybl) expected["cybl"] = c.sentCybl;
    if (c.sentCycb) expected["cycb"] = c.sentCycb;
    EXPECT_EQ(Members(w.LastBody()), expected) << ToAnsi(c.sfcyqyxtz) << " " << c.cybl;
    // The name stays one member: its quotation mark and backslash are escaped, not written raw.
    ComPtr<ISuperObject> sent = ParseJson(std::u16string_view(w.LastBody()));
    ASSERT_TRUE(sent);
    // Reading the body back must give the very name that was set, which would not hold if the
    // escaping were done twice.
    EXPECT_EQ(sent->Get(u"btzdwmc")->AsString(), u"甲\"乙\\丙公司");
  }
}

// ---- Querying the holdings ----

TEST(CYQYXTZQKBGQuery, ReadsEveryFieldOfEachHolding) {
  TReportWorld w;
  w.net->LoadFixture(Fixture("nr020_holdings.json"));
  ComPtr<ICYQYXTZQKBGItems> items;
  ASSERT_EQ(w.Query(u"2024-01-01", items), 0);
  EXPECT_EQ(ErrorEntries(*w.mgr), Entries{});
  // One row per holding, in the order of Fields. The flag keeps the case it was received in, and
  // costs show four decimals. Missing members and texts that are no numbers give empty fields or 0
  // and do not fail the query.
  const std::vector<std::vector<std::string>> expected{
      {"XH001", "Y", "2024-01-01", "2024-12-31", "2024-03-05", "13201000000", "91320100MA1X", "甲\"乙\\丙公司",
       "10113201000001", "0.25", "12.3457"},
      // numbers as JSON numbers: the texts are their digits
      {"20240002", "y", "2024-02-01", "2025-01-31", "2024-03-06", "13201000001", "91320100MA2Y", "丁公司",
       "10113201000002", "0.5", "1000.0000"},
      // members missing
      {"XH003", "", "", "", "", "", "", "", "", "0", "0.0000"},
      // no numbers
      {"XH004", "N", "", "", "", "", "", "", "", "0", "0.0000"},
      // blanks and a sign around a number, a number in exponent form
      {"XH005", "Y", "", "", "", "", "", "", "", "0.125", "-25.0000"},
  };
  ASSERT_EQ(items->GetCount(), static_cast<int32_t>(expected.size()));
  for (int32_t i = 0; i < items->GetCount(); ++i) {
    ComPtr<ICYQYXTZQKBGItem> item;
    items->GetItem(i, item.put());
    ASSERT_TRUE(item);
    EXPECT_EQ(Fields(*item), expected[i]) << "holding " << i;
  }
  ComPtr<ICYQYXTZQKBGItem> outside;
  // Reading past the end gives null, whereas the SetItem further down throws for the same index.
  items->GetItem(items->GetCount(), outside.put());
  EXPECT_FALSE(outside);

  // A new holding starts empty; put in place of the first, it is the one handed out there.
  ComPtr<ICYQYXTZQKBGItem> fresh = w.NewItem();
  EXPECT_EQ(Fields(*fresh), (std::vector<std::string>{"", "", "", "", "", "", "", "", "", "0", "0.0000"}));
  items->SetItem(0, fresh.get());
  ComPtr<ICYQYXTZQKBGItem> first;
  items->GetItem(0, first.put());
  EXPECT_EQ(first.get(), fresh.get());
  EXPECT_THROW(items->SetItem(items->GetCount(), fresh.get()), EListError);
}

TEST(CYQYXTZQKBGQuery, EachKindOfReplyAndTheListEmptiedFirst) {
  const WideString kNothing = u"查询不到持有权益性投资情况报告";
  const WideString kNoHolding = u"查询持有权益性投资情况报告失败：远程服务的应答中有不是持有权益性投资信息的内容。";
  const WideString kNoHoldingLine = u"[TCYQYXTZQKBGManager.QueryQyxtzxx]" + kNoHolding;
  // The result is 0 with holdings, 1 when the reply reports none, and -1 on failure. A reply that
  // cannot be read leaves one entry and a log line with the method's name in front. A refusal
  // leaves an entry only, as the remote service has given the reason itself.
  const struct {
    const char16_t* bgrqq;
    int32_t result;
    int32_t count;
    Entries entries;
    std::vector<WideString> logged;
  } cases[] = {
      {u"2024-01-01", 0, 5, {}, {}},
      {u"2024-02-01", 1, 0, {{false, 1, kNothing}}, {}},  // an empty array
      {u"2024-03-01", 1, 0, {{false, 1, kNothing}}, {}},  // an object
      {u"2024-04-01", 1, 0, {{false, 1, kNothing}}, {}},  // null
      {u"2024-05-01", 1, 0, {{false, 1, kNothing}}, {}},  // no "data"
      {u"2024-06-01",
       -1,
       0,
       {{false, 1, u"查询持有权益性投资情况报告失败：远程服务的应答不是JSON文本。"}},
       {u"[TCYQYXTZQKBGManager.QueryQyxtzxx]查询持有权益性投资情况报告失败：远程服务的应答不是JSON文本。"}},
      {u"2024-07-01", -1, 0, {{false, 1, kRefused}}, {}},
      // an element that is no object: no blank holding, not even the good ones before it
      {u"2024-09-01", -1, 0, {{false, 1, kNoHolding}}, {kNoHoldingLine}},  // null
      {u"2024-10-01", -1, 0, {{false, 1, kNoHolding}}, {kNoHoldingLine}},  // a number
      {u"2024-11-01", -1, 0, {{false, 1, kNoHolding}}, {kNoHoldingLine}},  // an array
  };
  for (const auto& c : cases) {
    TReportWorld w;
    w.net->LoadFixture(Fixture("nr020_holdings.json"));
    // A list that holds an entry of an earlier query, with an entry of an earlier failure.
    ComPtr<ICYQYXTZQKBGItems> items = MakeObject<TCYQYXTZQKBGItems>();
    // This entry and the error below are leftovers that every kind of reply must clear, so a count
    // of 0 means that the list was emptied and not merely left unfilled.
    items->Add(w.NewItem().get());
    w.mgr->FErrorInfo->AddError(1, u"以前的错误");
    // A second reference to the same list. `items` stays readable afterwards and allows the check
    // that the service did not swap the list for another.
    ComPtr<ICYQYXTZQKBGItems> given = items;
    EXPECT_EQ(w.Query(c.bgrqq, given), c.result) << ToAnsi(c.bgrqq);
    EXPECT_EQ(given.get(), items.get()) << "the list given is the one filled";
    EXPECT_EQ(items->GetCount(), c.count) << ToAnsi(c.bgrqq);
    EXPECT_EQ(ErrorEntries(*w.mgr), c.entries) << ToAnsi(c.bgrqq);
    EXPECT_EQ(ErrorLines(w.host.Debugger()), c.logged) << ToAnsi(c.bgrqq);
  }
}

TEST(CYQYXTZQKBGQuery, AnExceptionIsOnlyLoggedAndKeepsTheHoldingsReadBeforeIt) {
  TReportWorld w;
  w.net->LoadFixture(Fixture("nr020_holdings.json"));
  ComPtr<ICYQYXTZQKBGItems> items;
  // The second holding's cost lies outside the range of an amount.
  EXPECT_EQ(w.Query(u"2024-08-01", items), -1);
  ASSERT_TRUE(items) << "the new list is handed back";
  ASSERT_EQ(items->GetCount(), 1);
  ComPtr<ICYQYXTZQKBGItem> first;
  items->GetItem(0, first.put());
  EXPECT_EQ(first->GetCYCB(), Amount(u"1.5"));
  EXPECT_EQ(ErrorEntries(*w.mgr), Entries{});
  EXPECT_EQ(ErrorLines(w.host.Debugger()),
            std::vector<WideString>{u"[TCYQYXTZQKBGManager.QueryQyxtzxx]Currency value out of range"});

  // Without the host's base functions nothing is asked: the answer could not be read.
  w.host.Debugger().Clear();
  // Forgets the first query, so that the check for no requests at the end speaks only of the
  // second.
  w.net->ClearRecording();
  w.host.GlobalAccess().SetBaseFuncs(nullptr);
  EXPECT_EQ(w.Query(u"2024-01-01", items), -1);
  // The list still held one holding from the first query, so it is emptied even when the operation
  // stops before sending.
  EXPECT_EQ(items->GetCount(), 0);
  EXPECT_EQ(ErrorEntries(*w.mgr), Entries{});
  EXPECT_EQ(ErrorLines(w.host.Debugger()),
            std::vector<WideString>{u"[TCYQYXTZQKBGManager.QueryQyxtzxx]无法取得基础函数组件。"});
  EXPECT_TRUE(w.net->Requests().empty());
}

// ---- Filing ----

TEST(CYQYXTZQKBGSave, ANewHoldingIsFiledOnceAndChangedAfterwards) {
  TReportWorld w;
  w.net->LoadFixture(Fixture("nr021_nr034_filing.json"));
  ComPtr<ICYQYXTZQKBGItem> item = w.Holding(u"丁公司");
  ASSERT_EQ(w.mgr->SaveQyxtzxx(item.get(), nullptr), 0);
  EXPECT_EQ(w.LastCode(), u"NR021");
  // The serial comes from the reply and is written into the caller's own object. It alone decides
  // how the next save is sent.
  EXPECT_EQ(TextOf(*item, &ICYQYXTZQKBGItem::GetQYXTZXXXH), u"XH0001");
  // The same object now carries a serial, so the second save goes out as NR034, a change, instead
  // of NR021, a new filing.
  ASSERT_EQ(w.mgr->SaveQyxtzxx(item.get(), nullptr), 0);
  EXPECT_EQ(w.LastCode(), u"NR034");
  EXPECT_EQ(Members(w.LastBody())["qyxtzxxxh"], "\"XH0001\"");
  EXPECT_EQ(ErrorEntries(*w.mgr), Entries{});

  EXPECT_EQ(w.mgr->SaveQyxtzxx(nullptr, nullptr), -1);
  EXPECT_EQ(ErrorEntries(*w.mgr), Entries{});
  // The two requests are those of the saves above; saving null sends nothing and leaves no error
  // entry.
  EXPECT_EQ(w.net->Requests().size(), 2u);
}

TEST(CYQYXTZQKBGSave, AFilingNotConfirmedLeavesTheHoldingAsItWas) {
  const WideString kNotConfirmed =
      u"报送持有权益性投资情况报告未得到确认：远程服务的应答中没有持有权益性投资信息序号。";
  const WideString kNotJson = u"报送持有权益性投资情况报告失败：远程服务的应答不是JSON文本。";
  const struct {
    const char16_t* name;  // selects the recorded reply
    Entries entries;
    std::vector<WideString> logged;
  } cases[] = {
      {u"拒绝", {{false, 1, kRefused}}, {}},
      {u"非JSON", {{false, 1, kNotJson}}, {u"[TCYQYXTZQKBGManager.SaveQyxtzxx]" + kNotJson}},
      {u"无序号", {{false, 1, kNotConfirmed}}, {}},
      {u"空序号", {{false, 1, kNotConfirmed}}, {}},
      {u"无data", {{false, 1, kNotConfirmed}}, {}},
      {u"data为null", {{false, 1, kNotConfirmed}}, {}},
      {u"注入异常", {}, {u"[TCYQYXTZQKBGManager.SaveQyxtzxx]网络组件异常"}},
  };
  // Each case runs for a holding never filed and for one with a serial, because a failed save must
  // neither invent a serial nor lose one.
  for (const WideString serial : {u"", u"XH0007"}) {
    for (const auto& c : cases) {
      TReportWorld w;
      w.net->LoadFixture(Fixture("nr021_nr034_filing.json"));
      // This case needs no recorded reply: the exception is raised from the network component's
      // call hook.
      if (WideString(c.name) == u"注入异常")
        w.net->SetCallHook([](const std::string& call) {
          // The hook receives the text of each call, and rfind with position 0 tests only its
          // beginning. Other calls pass, so the exception arises at the sending itself.
          if (call.rfind("SendRequest(", 0) == 0) throw Exception(u"网络组件异常");
        });
      ComPtr<ICYQYXTZQKBGItem> item = w.Holding(c.name, serial);
      const std::vector<std::string> before = Fields(*item);
      EXPECT_EQ(w.mgr->SaveQyxtzxx(item.get(), nullptr), -1) << ToAnsi(c.name);
      // Holds for the injected exception too, which requires the request to be recorded before the
      // hook throws.
      EXPECT_EQ(w.LastCode(), serial.empty() ? u"NR021" : u"NR034");
      EXPECT_EQ(Fields(*item), before) << ToAnsi(c.name);
      // For the exception the entries are empty and only the log has a line, the same rule as in
      // the query.
      EXPECT_EQ(ErrorEntries(*w.mgr), c.entries) << ToAnsi(c.name);
      EXPECT_EQ(ErrorLines(w.host.Debugger()), c.logged) << ToAnsi(c.name);

      // Filed once, the holding is changed, not filed again, whatever came of this save.
      w.net->SetCallHook(nullptr);
      // This name selects a reply that confirms, so the retry succeeds. Since the failed attempt
      // left the serial as it was, a new holding goes out as NR021 again and a filed one as NR034.
      item->SetBTZDWMC(u"丁公司");
      EXPECT_EQ(w.mgr->SaveQyxtzxx(item.get(), nullptr), 0);
      EXPECT_EQ(w.LastCode(), serial.empty() ? u"NR021" : u"NR034") << ToAnsi(c.name);
    }
  }
}

// ---- Whether equity investments are held ----

TEST(CYQYXTZQKBGHolds, AnswersByTheRemoteFlag) {
  // Either case of Y means held; N, an empty text and a missing member all mean not held and are
  // valid answers. Only a reply without a usable data object, a reply that is no JSON, or a
  // refusal gives -1.
  const WideString kNoData = u"远程服务的应答没有data";
  const struct {
    const char* reply;  // what the recorded reply holds, in the fixture's order
    int32_t result;
    bool holds;
    Entries entries;
    std::vector<WideString> logged;
  } cases[] = {
      {"Y", 0, true, {}, {}},
      {"y", 0, true, {}, {}},
      {"N", 0, false, {}, {}},
      {"empty text", 0, false, {}, {}},
      {"no member", 0, false, {}, {}},
      {"no data", -1, false, {{false, 1, kNoData}}, {u"[TCYQYXTZQKBGManager.QuerySFCYQYXTZ]" + kNoData}},
      {"data null", -1, false, {{false, 1, kNoData}}, {u"[TCYQYXTZQKBGManager.QuerySFCYQYXTZ]" + kNoData}},
      {"data an array",
       -1,
       false,
       {{false, 1, u"远程服务的应答中data不是对象"}},
       {u"[TCYQYXTZQKBGManager.QuerySFCYQYXTZ]远程服务的应答中data不是对象"}},
      {"no JSON",
       -1,
       false,
       {{false, 1, u"远程服务的应答不是JSON文本"}},
       {u"[TCYQYXTZQKBGManager.QuerySFCYQYXTZ]远程服务的应答不是JSON文本"}},
      {"refused", -1, false, {{false, 1, kRefused}}, {}},
  };
  // One world serves all cases, because the request body is the same each time and only the order
  // of the calls selects the reply. Moving a case therefore means moving its reply in the fixture.
  TReportWorld w;
  w.net->LoadFixture(Fixture("nr035_sfcyqyxtz.json"));
  for (const auto& c : cases) {
    // The log is cleared by hand since the world is shared. The error entries are not: each call
    // has to start with none, or the entry of one failing case would turn up in the next.
    w.host.Debugger().Clear();
    // Starts with the opposite of the expected answer, so the check proves that the call wrote the
    // value. Failures must write false as well.
    bool holds = !c.holds;
    EXPECT_EQ(w.mgr->QuerySFCYQYXTZ(holds, nullptr), c.result) << c.reply;
    EXPECT_EQ(holds, c.holds) << c.reply;
    EXPECT_EQ(ErrorEntries(*w.mgr), c.entries) << c.reply;
    EXPECT_EQ(ErrorLines(w.host.Debugger()), c.logged) << c.reply;
  }
}

// ---- The display ----

TEST(CYQYXTZQKBGDisplay, EachOperationsPositionsOnEveryWayOut) {
  // Fixes the positions an operation shows, each followed by a message pump. HideProgress() closes
  // every sequence, whether the operation succeeded or failed.
  const std::string kQuerying = "ShowProgress(正在查询持有权益性投资情况报告,100,进度)";
  const std::string kFiling = "ShowProgress(正在报送持有权益性投资情况报告,100,进度)";
  using Calls = std::vector<std::string>;
  // These positions hold for any reply that arrives, with holdings, without them, or not even
  // JSON. A refusal leaves out 80 and goes from 40 straight to 100.
  const Calls queryAnswered{kQuerying, "SetProgress(20)",  "pump", "SetProgress(40)", "pump", "SetProgress(80)",
                            "pump",    "SetProgress(100)", "pump", "HideProgress()"};
  const Calls queryRefused{kQuerying, "SetProgress(20)",  "pump", "SetProgress(40)",
                           "pump",    "SetProgress(100)", "pump", "HideProgress()"};
  for (const auto& [bgrqq, calls] : std::vector<std::pair<const char16_t*, Calls>>{
           {u"2024-01-01", queryAnswered},  // holdings
           {u"2024-02-01", queryAnswered},  // none reported
           {u"2024-06-01", queryAnswered},  // no JSON
           {u"2024-07-01", queryRefused},
       }) {
    TReportWorld w;
    w.net->LoadFixture(Fixture("nr020_holdings.json"));
    ComPtr<TRecordingProgressView> view = MakeObject<TRecordingProgressView>();
    ComPtr<ICYQYXTZQKBGItems> items;
    w.Query(bgrqq, items, view.get());
    // Compared without the recorded reads, so the service may ask the view for its position
    // without failing the test.
    EXPECT_EQ(view->Changes(), calls) << ToAnsi(bgrqq);
  }

  // Filing shows the same positions whether it is confirmed, refused, unreadable or without a
  // serial, so the display tells nothing about the outcome.
  const Calls filed{kFiling, "SetProgress(40)",  "pump", "SetProgress(80)",
                    "pump",  "SetProgress(100)", "pump", "HideProgress()"};
  for (const char16_t* name : {u"丁公司", u"拒绝", u"非JSON", u"无序号"}) {
    TReportWorld w;
    w.net->LoadFixture(Fixture("nr021_nr034_filing.json"));
    ComPtr<TRecordingProgressView> view = MakeObject<TRecordingProgressView>();
    (void)w.mgr->SaveQyxtzxx(w.Holding(name).get(), view.get());  // the display only
    EXPECT_EQ(view->Changes(), filed) << ToAnsi(name);
  }
  {
    TReportWorld w;
    ComPtr<TRecordingProgressView> view = MakeObject<TRecordingProgressView>();
    EXPECT_EQ(w.mgr->SaveQyxtzxx(nullptr, view.get()), -1);
    EXPECT_EQ(view->Changes(), Calls{}) << "no holding, no display";
  }

  // Never at 100: the display is only hidden.
  const Calls answered{kQuerying, "SetProgress(20)", "pump", "SetProgress(80)", "pump", "HideProgress()"};
  // A refusal ends this display after 20, while even an unreadable reply still reaches 80.
  const Calls refused{kQuerying, "SetProgress(20)", "pump", "HideProgress()"};
  TReportWorld w;
  w.net->LoadFixture(Fixture("nr035_sfcyqyxtz.json"));
  // Ten calls for the ten replies recorded in the fixture, taken in order: nine that arrive, valid
  // or not, and the refusal at the end. Each call gets a new view, so the recordings do not run
  // together.
  for (const Calls& calls :
       {answered, answered, answered, answered, answered, answered, answered, answered, answered, refused}) {
    ComPtr<TRecordingProgressView> view = MakeObject<TRecordingProgressView>();
    bool holds = false;
    (void)w.mgr->QuerySFCYQYXTZ(holds, view.get());  // the display only
    EXPECT_EQ(view->Changes(), calls);
  }
}

}  // namespace
}  // namespace tarnwick
