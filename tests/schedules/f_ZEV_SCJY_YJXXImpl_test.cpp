#include "schedules/f_ZEV_SCJY_YJXXImpl.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "rh_AppServices.h"
#include "rh_ErrorInfo.h"
#include "rh_HDXX.h"
#include "rh_Host.h"
#include "rh_NetManager.h"
#include "rh_Progress.h"
#include "rh_TaxNsr.h"
#include "support/t_HostSupport.h"

namespace tarnwick {
namespace {

using refhost::TLogLine;
using refhost::TRefHost;
using refhost::TSendMode;
using testing_support::Amount;
using testing_support::ErrorEntries;
using testing_support::TManagerWorld;
using Kind = TLogLine::Kind;
using Calls = std::vector<std::string>;
using Entries = std::vector<std::tuple<bool, int32_t, WideString>>;
using Lines = std::vector<std::pair<Kind, WideString>>;

const WideString kQ = u"2024-01-01";
const WideString kZ = u"2024-03-31";
const WideString kPrepaymentForm = u"A061001031";
const WideString kDjxh = u"10113201000012345678";
const WideString kSwjg = u"13201000000";

std::string Fixture(const char* name) { return std::string(TW_SOURCE_DIR "/tests/fixtures/") + name; }

WideString Padded(int i, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*d", width, i);
  return ToWide(buf);
}
// Person i of the register: NSRID "P001", file number "320100000001" (digits: it must still
// travel as a JSON string in the prepaid-tax body).
WideString Nsrid(int i) { return u"P" + Padded(i, 3); }
WideString Zrrdah(int i) { return u"3201" + Padded(i, 8); }

// One element of the prepaid-tax body, written out by hand: the members in their order, every
// value a JSON string, no blanks.
WideString Element(int person, bool withDjxh, const WideString& form = kPrepaymentForm) {
  WideString e = u"{";
  if (withDjxh) e += u"\"tzdwdjxh\":\"" + kDjxh + u"\",";
  e += u"\"skssqq\":\"2024-01-01\",\"skssqz\":\"2024-03-31\",\"zrrdah\":\"" + Zrrdah(person) + u"\",\"zgswjgDm\":\"" +
       kSwjg + u"\",\"zspmDm\":\"101060200\",\"ywlxDm\":\"" + form + u"\"}";
  return e;
}

WideString Body(const std::vector<int>& persons, bool withDjxh, const WideString& form = kPrepaymentForm) {
  WideString b = u"[";
  for (size_t k = 0; k < persons.size(); ++k) {
    if (k > 0) b += u",";
    b += Element(persons[k], withDjxh, form);
  }
  return b + u"]";
}

std::vector<int> Range(int from, int to) {
  std::vector<int> r;
  for (int i = from; i <= to; ++i) r.push_back(i);
  return r;
}

ComPtr<IYJXXItem> Item(IYJXXItems* items, const WideString& nsrid) {
  ComPtr<IYJXXItem> item;
  items->FindByNSRID(nsrid, item.put());
  EXPECT_TRUE(item) << ToAnsi(nsrid);
  return item;
}

// The manager's world with a taxpayer register, an agent with its registration serial and tax
// office, application options, the assessment service and a recording progress view.
class TYJXXWorld : public testing_support::TManagerWorld<TYJXXManager> {
 public:
  TYJXXWorld() {
    host.GlobalAccess().SetAppOptions(options.get());
    agent->Data().Djxh = kDjxh;
    agent->Data().ZgswjgDm = kSwjg;
    host.GlobalAccess().SetKjywrInfo(agent.get());
    host.Factory().RegisterHostService(IHDXXManager::IID, static_cast<IHDXXManager*>(hdxx.get()));
  }

  // Persons 1..count, and P900, who has a record but never an item.
  void AddPersons(int count) {
    for (int i = 1; i <= count; ++i) host.TaxNsr().Add(Nsrid(i), u"投资者", u"201", u"1101" + Padded(i, 14), Zrrdah(i));
    host.TaxNsr().Add(Nsrid(900), u"其他人", u"201", u"110100000000000900", Zrrdah(900));
  }

  // Items as an investor row makes them: the person and period set, status 2.
  ComPtr<IYJXXItems> Items(const std::vector<WideString>& nsrids) {
    ComPtr<IYJXXItems> items;
    mgr->NewYJXXItems(items.put());
    for (const WideString& nsrid : nsrids) {
      ComPtr<IYJXXItem> item;
      mgr->NewYJXXItem(item.put());
      item->SetNSRID(nsrid);
      item->SetSKSSQQ(kQ);
      item->SetSKSSQZ(kZ);
      item->SetUPDATESTATUS(2);
      items->Add(item.get());
    }
    return items;
  }
  ComPtr<IYJXXItems> ItemsOf(const std::vector<int>& persons) {
    std::vector<WideString> nsrids;
    for (int i : persons) nsrids.push_back(Nsrid(i));
    return Items(nsrids);
  }

  void Load(const char* netFixture) { net->LoadFixture(Fixture("net/") + netFixture); }

  Entries ManagerEntries() { return ErrorEntries(*mgr); }

  Lines ErrorLines() {
    Lines r;
    for (const TLogLine& l : host.Debugger().Lines())
      if (l.kind == Kind::ErrorA || l.kind == Kind::ErrorW) r.emplace_back(l.kind, l.text);
    return r;
  }

  std::vector<WideString> SentBodies(const char16_t* code) const {
    std::vector<WideString> r;
    for (const refhost::TSentRequest& s : net->Requests()) {
      EXPECT_EQ(s.Code, code);
      r.push_back(s.Body);
    }
    return r;
  }

  ComPtr<refhost::TAppOptions> options = MakeObject<refhost::TAppOptions>();
  ComPtr<refhost::TKjywrInfo> agent = MakeObject<refhost::TKjywrInfo>(kAgent);
  ComPtr<refhost::THDXXManager> hdxx = MakeObject<refhost::THDXXManager>();
  ComPtr<refhost::TRecordingProgressView> view = MakeObject<refhost::TRecordingProgressView>();
};

// ---- Items and lists ----

// The host reads and writes the item's properties by index: the published list keeps its order.
TEST(YJXXItem, PublishesItsPropertiesInOrder) {
  TRefHost host;
  ComPtr<IYJXXItem> item = NewObject<TYJXXItem>();
  const std::vector<WideString> expected = {u"NSRID",      u"SKSSQQ",       u"SKSSQZ",   u"ZRRYSYYJSE", u"YJSEYE",
                                            u"YSYYJSE",    u"ZRRYSBSYYJSE", u"YJSE",     u"YJXXLIST",   u"UPDATESTATUS",
                                            u"HXZGSRE",    u"HXZGYJSE",     u"GtgzJbzs", u"JBZSLX",     u"GZQLX",
                                            u"GZQQDJZCLX", u"GZQJBZSE"};
  std::vector<WideString> names;
  for (int32_t i = 0; i < item->GetPropCount(); ++i) {
    WideString n;
    item->GetPropName(i, n);
    names.push_back(n);
  }
  EXPECT_EQ(names, expected);
  // The typed accessors and the text access reach the same fields.
  item->SetPropTextByName(u"GZQJBZSE", u"12.345");
  item->SetGZQLX(u"1");
  WideString text;
  item->GetPropTextByName(u"GZQLX", text);
  EXPECT_EQ(item->GetGZQJBZSE(), Amount(u"12.345"));
  EXPECT_EQ(text, u"1");
}

TEST(YJXXItems, FindByNSRIDIsExactAndTakesTheFirst) {
  TRefHost host;
  ComPtr<TYJXXItems> items = MakeObject<TYJXXItems>();
  ComPtr<IYJXXItem> found;
  items->FindByNSRID(u"P001", found.put());
  EXPECT_FALSE(found);  // empty list

  ComPtr<IYJXXItem> first = NewObject<TYJXXItem>(), second = NewObject<TYJXXItem>();
  first->SetNSRID(u"P001");
  second->SetNSRID(u"P001");
  items->Add(first.get());
  items->Add(second.get());
  items->FindByNSRID(u"P001", found.put());
  EXPECT_EQ(found.get(), first.get());
  items->FindByNSRID(u"p001", found.put());
  EXPECT_FALSE(found);  // letter case counts
  items->FindByNSRID(u"P00", found.put());
  EXPECT_FALSE(found);  // whole text

  for (int32_t index : {-1, 2}) {
    items->GetItem(index, found.put());
    EXPECT_FALSE(found) << index;
  }
  items->SetItem(1, first.get());
  items->GetItem(1, found.put());
  EXPECT_EQ(found.get(), first.get());
}

// ---- The prepaid tax of one investor ----

// One calculation: what the item holds, the arguments and the three outs; an amount not named
// is 0.
struct YYJSECase {
  const char* what;
  int32_t sblx = 0;
  // the item
  const char16_t *yjseye = u"0", *ysyyjse = u"0", *zrrysyyjse = u"0", *zrrysbsyyjse = u"0", *yjse = u"0",
                 *hxzgyjse = u"0";
  bool gtgzJbzs = false;
  // the arguments
  const char16_t *ynse = u"0", *jmse = u"0", *fpbl = u"0";
  // the outs
  const char16_t *sjyj = u"0", *sjyuj = u"0", *yyjse = u"0";
};

// Every case on a new item of the manager, downloaded (status 1); each out compared exactly.
void ExpectCalculations(IYJXXManager& mgr, std::span<const YYJSECase> cases) {
  for (const YYJSECase& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IYJXXItem> item;
    mgr.NewYJXXItem(item.put());
    item->SetYJSEYE(Amount(c.yjseye));
    item->SetYSYYJSE(Amount(c.ysyyjse));
    item->SetZRRYSYYJSE(Amount(c.zrrysyyjse));
    item->SetZRRYSBSYYJSE(Amount(c.zrrysbsyyjse));
    item->SetYJSE(Amount(c.yjse));
    item->SetHXZGYJSE(Amount(c.hxzgyjse));
    item->SetGtgzJbzs(c.gtgzJbzs);
    item->SetUPDATESTATUS(1);
    Currency sjyj, sjyuj, yyjse;
    ASSERT_EQ(
        mgr.CalculateYYJSE(c.sblx, item.get(), Amount(c.ynse), Amount(c.jmse), Amount(c.fpbl), sjyj, sjyuj, yyjse), 0);
    EXPECT_EQ(sjyj, Amount(c.sjyj));
    EXPECT_EQ(sjyuj, Amount(c.sjyuj));
    EXPECT_EQ(yyjse, Amount(c.yyjse));
  }
}

TEST(YJXXManager, CalculateYYJSENormalAndCorrection) {
  TManagerWorld<TYJXXManager> w;
  const YYJSECase cases[] = {
      // Normal declaration: share = min(max(round2(base), 0), YJSEYE),
      // base = (YJSEYE + YSYYJSE) * FPBL / 100 - ZRRYSYYJSE.
      {.what = "half the balance, tax above it",
       .yjseye = u"1000",
       .ynse = u"800",
       .fpbl = u"50",
       .sjyuj = u"500",
       .yyjse = u"500"},
      {.what = "half the balance, tax below it",
       .yjseye = u"1000",
       .ynse = u"300",
       .fpbl = u"50",
       .sjyuj = u"500",
       .yyjse = u"300"},
      {.what = "reduction lowers what the balance covers",
       .yjseye = u"1000",
       .ynse = u"800",
       .jmse = u"600",
       .fpbl = u"50",
       .sjyuj = u"500",
       .yyjse = u"200"},
      {.what = "negative base gives no share", .yjseye = u"1000", .zrrysyyjse = u"600", .ynse = u"800", .fpbl = u"50"},
      {.what = "share capped at the balance",
       .yjseye = u"100",
       .ysyyjse = u"900",
       .ynse = u"800",
       .fpbl = u"50",
       .sjyuj = u"100",
       .yyjse = u"100"},
      {.what = "share rounded to cents",
       .yjseye = u"333.33",
       .ynse = u"1000",
       .fpbl = u"33.33",
       .sjyuj = u"111.1",
       .yyjse = u"111.1"},
      {.what = "prepaid tax on record counts first",
       .yjseye = u"1000",
       .yjse = u"100",
       .hxzgyjse = u"20.5",
       .ynse = u"800",
       .fpbl = u"50",
       .sjyj = u"120.5",
       .sjyuj = u"500",
       .yyjse = u"620.5"},
      {.what = "record above the tax: nothing from the balance",
       .yjseye = u"1000",
       .yjse = u"900",
       .ynse = u"800",
       .fpbl = u"50",
       .sjyj = u"900",
       .sjyuj = u"500",
       .yyjse = u"900"},
      {.what = "negative record kept for halved levy",
       .yjse = u"-50",
       .gtgzJbzs = true,
       .jmse = u"100",
       .fpbl = u"50",
       .sjyj = u"-50",
       .yyjse = u"-50"},
      {.what = "negative record dropped otherwise", .yjse = u"-50", .jmse = u"100", .fpbl = u"50", .sjyj = u"-50"},
      // Correction: share = min(round2(base + ZRRYSBSYYJSE), round2(YJSEYE + ZRRYSBSYYJSE)),
      // neither raised to 0 nor capped at YJSEYE alone.
      {.what = "correction adds back the used share",
       .sblx = 1,
       .yjseye = u"1000",
       .zrrysyyjse = u"400",
       .zrrysbsyyjse = u"300",
       .ynse = u"800",
       .fpbl = u"50",
       .sjyuj = u"400",
       .yyjse = u"400"},
      {.what = "correction cap includes the used share",
       .sblx = 1,
       .yjseye = u"100",
       .ysyyjse = u"900",
       .zrrysbsyyjse = u"30",
       .ynse = u"1000",
       .fpbl = u"50",
       .sjyuj = u"130",
       .yyjse = u"130"},
      {.what = "correction share below 0 lowers the record",
       .sblx = 1,
       .yjseye = u"1000",
       .zrrysyyjse = u"600",
       .zrrysbsyyjse = u"50",
       .yjse = u"200",
       .ynse = u"800",
       .fpbl = u"50",
       .sjyj = u"200",
       .sjyuj = u"-50",
       .yyjse = u"150"},
      {.what = "correction of any kind other than 0",
       .sblx = 2,
       .yjseye = u"1000",
       .ynse = u"800",
       .fpbl = u"50",
       .sjyuj = u"500",
       .yyjse = u"500"},
      {.what = "correction, negative result dropped",
       .sblx = 1,
       .yjseye = u"1000",
       .zrrysyyjse = u"600",
       .ynse = u"800",
       .fpbl = u"50",
       .sjyuj = u"-100"},
      {.what = "correction, negative result kept for halved levy",
       .sblx = 1,
       .yjseye = u"1000",
       .zrrysyyjse = u"600",
       .gtgzJbzs = true,
       .ynse = u"800",
       .fpbl = u"50",
       .sjyuj = u"-100",
       .yyjse = u"-100"},
  };
  ExpectCalculations(*w.mgr, cases);
}

TEST(YJXXManager, CalculateYYJSEWithoutItemFailsLoggedOnly) {
  TManagerWorld<TYJXXManager> w;
  Currency sjyj, sjyuj, yyjse;
  EXPECT_EQ(w.mgr->CalculateYYJSE(0, nullptr, Amount(u"1"), Amount(u"0"), Amount(u"100"), sjyj, sjyuj, yyjse), -1);
  EXPECT_TRUE(ErrorEntries(*w.mgr).empty());
  bool logged = false;
  for (const TLogLine& l : w.host.Debugger().Lines())
    logged = logged || l.text.rfind(u"[TYJXXManager.CalculateYYJSE]", 0) == 0;
  EXPECT_TRUE(logged);
}

// ---- The prepaid-tax download ----

class YJXXDownload : public ::testing::Test, protected TYJXXWorld {};

// What the item of one person holds after a download; an amount not named is 0.
struct Filled {
  int person;
  const char16_t *yjseye = u"0", *zrrysyyjse = u"0", *ysyyjse = u"0", *zrrysbsyyjse = u"0", *yjse = u"0",
                 *hxzgsre = u"0", *hxzgyjse = u"0";
  bool gtgzJbzs = false;
  int32_t status;
};

void ExpectFilled(IYJXXItems* items, const Filled& f) {
  SCOPED_TRACE("person " + std::to_string(f.person));
  ComPtr<IYJXXItem> item = Item(items, Nsrid(f.person));
  ASSERT_TRUE(item);
  EXPECT_EQ(item->GetYJSEYE(), Amount(f.yjseye));
  EXPECT_EQ(item->GetZRRYSYYJSE(), Amount(f.zrrysyyjse));
  EXPECT_EQ(item->GetYSYYJSE(), Amount(f.ysyyjse));
  EXPECT_EQ(item->GetZRRYSBSYYJSE(), Amount(f.zrrysbsyyjse));
  EXPECT_EQ(item->GetYJSE(), Amount(f.yjse));
  EXPECT_EQ(item->GetHXZGSRE(), Amount(f.hxzgsre));
  EXPECT_EQ(item->GetHXZGYJSE(), Amount(f.hxzgyjse));
  EXPECT_EQ(item->GetGtgzJbzs(), f.gtgzJbzs);
  EXPECT_EQ(item->GetUPDATESTATUS(), f.status);
}

// 181 persons: two queued requests of 180 and 1 whose bodies are exactly the text pieces, and
// each answer applied to the person it names. The recorded answers hold an amount as JSON
// numbers, a file number as a JSON number, a lower-case flag, missing members, an amount that
// is no number, a file number nobody in the register has and a person without an item.
TEST_F(YJXXDownload, TwoRequestsFor181PersonsAppliedToTheirItems) {
  AddPersons(181);
  ComPtr<IYJXXItems> items = ItemsOf(Range(1, 181));
  ComPtr<IYJXXItem> third = Item(items.get(), Nsrid(3));
  third->SetGtgzJbzs(true);  // a missing flag clears it
  third->SetHXZGSRE(Amount(u"77"));
  Load("nr009_answers.json");

  ASSERT_EQ(mgr->DownLoadYJXX(kQ, kZ, items.get(), kPrepaymentForm, view.get()), 0);

  const std::vector<WideString> bodies = SentBodies(u"NR009");
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_EQ(bodies[0], Body(Range(1, 180), true));
  EXPECT_EQ(bodies[1], Body({181}, true));
  for (const refhost::TSentRequest& s : net->Requests()) EXPECT_EQ(s.Mode, TSendMode::Queued);

  const Filled filled[] = {
      {.person = 1,
       .yjseye = u"1000",
       .zrrysyyjse = u"100.25",
       .ysyyjse = u"200.5",
       .zrrysbsyyjse = u"30",
       .yjse = u"300.1234",
       .hxzgsre = u"5000",
       .hxzgyjse = u"50.25",
       .gtgzJbzs = true,
       .status = 1},
      {.person = 2, .yjseye = u"2000", .yjse = u"12.5", .gtgzJbzs = true, .status = 1},  // numbers; "y"
      {.person = 3, .yjseye = u"300", .status = 1},                                      // flag and two amounts missing
      {.person = 4, .ysyyjse = u"10", .yjse = u"-50", .status = 1},                      // "yjseye" is "--"
      {.person = 181, .yjseye = u"800", .yjse = u"120", .status = 1},                    // the second request's answer
  };
  for (const Filled& f : filled) ExpectFilled(items.get(), f);
  // Everyone else kept the item as it was: the answers for the unknown file number and for the
  // person without an item changed nobody.
  for (int i = 5; i <= 180; ++i) ExpectFilled(items.get(), {.person = i, .status = 2});

  EXPECT_EQ(net->FreedGroups(), (std::vector<int32_t>{1}));
  EXPECT_EQ(view->Changes(),
            (Calls{"ShowProgress(正在获取预缴信息,100,进度)", "SetPosition(20)", "pump", "SetPosition(40)", "pump",
                   "SetPosition(60)", "pump", "SetPosition(100)", "pump", "HideProgress()"}));
  EXPECT_TRUE(ManagerEntries().empty());
  EXPECT_TRUE(ErrorLines().empty());
}

// What goes into the body: the host option 0 leaves out the agent's registration serial, a
// person without a taxpayer record is left out, the form code is the caller's.
TEST(YJXXDownloadCases, BodyFollowsOptionRegisterAndForm) {
  struct Case {
    const char* what;
    bool option0;
    std::vector<WideString> items;
    WideString form;
    WideString body;
  };
  const Case cases[] = {
      {"option 0", true, {Nsrid(1), Nsrid(2), Nsrid(3)}, kPrepaymentForm, Body({1, 2, 3}, false)},
      {"person without record", false, {Nsrid(1), u"PX", Nsrid(3)}, kPrepaymentForm, Body({1, 3}, true)},
      {"annual form", false, {Nsrid(2)}, u"A061001032", Body({2}, true, u"A061001032")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TYJXXWorld w;
    w.AddPersons(3);
    w.options->SetOption0(c.option0);
    w.Load("nr009_answers.json");
    ComPtr<IYJXXItems> items = w.Items(c.items);
    EXPECT_EQ(w.mgr->DownLoadYJXX(kQ, kZ, items.get(), c.form, nullptr), 0);
    EXPECT_EQ(w.SentBodies(u"NR009"), (std::vector<WideString>{c.body}));
  }
}

// A failure of the second request, at queueing or when its answer is collected: the group is
// freed, the display closed, -1 with the message; the first answer, when it came, stays applied.
TEST(YJXXDownloadCases, FailureOfTheSecondRequest) {
  struct Case {
    const char* fixture;
    const char16_t* reason;
    Lines logged;
    int32_t firstStatus;
  };
  const Case cases[] = {
      {"nr009_second_fails.json", u"远程服务繁忙", {{Kind::ErrorA, u"远程服务繁忙"}}, 1},
      {"nr009_queue_refused.json", u"队列已满", {{Kind::ErrorW, u"[TYJXXManager.DoDownloadYJXX]  队列已满"}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    TYJXXWorld w;
    w.AddPersons(181);
    ComPtr<IYJXXItems> items = w.ItemsOf(Range(1, 181));
    w.Load(c.fixture);
    bool shownWhenFreed = false;
    w.net->SetCallHook([&](const std::string& call) {
      if (call.rfind("FreeBatch(", 0) == 0) shownWhenFreed = w.view->Shown();
    });

    EXPECT_EQ(w.mgr->DownLoadYJXX(kQ, kZ, items.get(), kPrepaymentForm, w.view.get()), -1);

    EXPECT_EQ(w.net->Requests().size(), 2u);
    EXPECT_EQ(w.net->FreedGroups(), (std::vector<int32_t>{1}));
    EXPECT_TRUE(shownWhenFreed);
    const Calls changes = w.view->Changes();
    ASSERT_GE(changes.size(), 3u);
    EXPECT_EQ(Calls(changes.end() - 3, changes.end()), (Calls{"SetPosition(100)", "pump", "HideProgress()"}));
    EXPECT_FALSE(w.view->Shown());
    EXPECT_EQ(w.ManagerEntries(),
              (Entries{{false, kErrBusiness, u"获取预缴信息失败，失败原因为[" + WideString(c.reason) + u"]。"}}));
    EXPECT_EQ(w.ErrorLines(), c.logged);
    EXPECT_EQ(Item(items.get(), Nsrid(1))->GetUPDATESTATUS(), c.firstStatus);
  }
}

// An answer element without one of the five amounts stops the download: what came before it
// stays applied, that person and those after it keep their items.
TEST_F(YJXXDownload, AnswerWithoutARequiredAmountStops) {
  AddPersons(3);
  ComPtr<IYJXXItems> items = ItemsOf({1, 2, 3});
  Load("nr009_missing_amount.json");

  EXPECT_EQ(mgr->DownLoadYJXX(kQ, kZ, items.get(), kPrepaymentForm, nullptr), -1);

  ExpectFilled(items.get(), {.person = 1, .yjseye = u"1000", .yjse = u"10", .status = 1});
  ExpectFilled(items.get(), {.person = 2, .status = 2});
  ExpectFilled(items.get(), {.person = 3, .status = 2});
  EXPECT_TRUE(ManagerEntries().empty());
  EXPECT_EQ(ErrorLines(), (Lines{{Kind::ErrorW, u"[TYJXXManager.DealWithFK]预缴信息应答缺少yjse"}}));
  EXPECT_EQ(net->FreedGroups(), (std::vector<int32_t>{1}));
}

// Nothing to ask: -1 at once, nothing sent, no display, the old errors cleared. A batch none of
// whose persons has a taxpayer record asks for nobody: skipped, nothing sent.
TEST_F(YJXXDownload, NothingToAskAnswersMinusOne) {
  AddPersons(1);
  ComPtr<IErrorInfo> errors;
  mgr->GetErrorInfo(errors.put());
  ComPtr<IYJXXItems> one = ItemsOf({1});
  ComPtr<IYJXXItems> none = Items({});
  struct Case {
    const char* what;
    WideString q, z;
    IYJXXItems* items;
  };
  const Case cases[] = {{"no start", u"", kZ, one.get()},
                        {"no end", kQ, u"", one.get()},
                        {"no list", kQ, kZ, nullptr},
                        {"empty list", kQ, kZ, none.get()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    errors->AddError(kErrBusiness, u"上次的错误");
    EXPECT_EQ(mgr->DownLoadYJXX(c.q, c.z, c.items, kPrepaymentForm, view.get()), -1);
    EXPECT_TRUE(ManagerEntries().empty());
  }
  EXPECT_TRUE(view->Changes().empty());

  ComPtr<IYJXXItems> unknown = Items({u"PX", u"PY"});
  EXPECT_EQ(mgr->DownLoadYJXX(kQ, kZ, unknown.get(), kPrepaymentForm, view.get()), 0);
  EXPECT_TRUE(net->Requests().empty());
  EXPECT_TRUE(ManagerEntries().empty());
  EXPECT_TRUE(ErrorLines().empty());
  EXPECT_FALSE(view->Shown());
  EXPECT_EQ(net->FreedGroups(), (std::vector<int32_t>{1}));
}

// ---- The conversion queries ----

class GZQDownload : public ::testing::Test, protected TYJXXWorld {};

struct GZQXXCase {
  const char* fixture;
  bool kindZeroTable = true;  // the assessment service classes "410" as 0
  int32_t result = 0;
  // the record handed out
  const char16_t *sfgzqgtgsh, *before, *after, *zxsj;
  bool owner = false;
  Entries entries = {};
};

// NR037: the answer fills a new record handed out at once; a converted enterprise without the
// owner's identity fails only when its former registration type is of class 0.
TEST(GZQDownloadCases, EnterpriseConversionFromRecordedReplies) {
  const std::vector<GZQXXCase> cases = {
      {.fixture = "nr037_not_converted.json", .sfgzqgtgsh = u"0", .before = u"171", .after = u"171", .zxsj = u""},
      {.fixture = "nr037_converted_with_owner.json",
       .sfgzqgtgsh = u"1",
       .before = u"410",
       .after = u"171",
       .zxsj = u"2023-06-30 10:20:30",
       .owner = true},
      {.fixture = "nr037_converted_name_only.json",
       .kindZeroTable = false,
       .sfgzqgtgsh = u"1",
       .before = u"410",
       .after = u"171",
       .zxsj = u"2023-06-30"},
      {.fixture = "nr037_converted_name_only.json",
       .result = -1,
       .sfgzqgtgsh = u"1",
       .before = u"410",
       .after = u"171",
       .zxsj = u"2023-06-30",
       .entries = {{false, kErrBusiness, u"投资者信息获取失败，请前往税务大厅进行办理。"}}},
  };
  for (const GZQXXCase& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + (c.kindZeroTable ? " with class table" : ""));
    TYJXXWorld w;
    if (c.kindZeroTable) w.hdxx->LoadFixture(Fixture("hdxx/code_kinds.json"));
    w.Load(c.fixture);
    ComPtr<IQYXXGZRInfo> info;
    EXPECT_EQ(w.mgr->DownLoadGZQXX(kQ, u"2024-12-31", info.put(), w.view.get()), c.result);

    EXPECT_EQ(w.SentBodies(u"NR037"),
              (std::vector<WideString>{u"{\"skssqq\":\"2024-01-01\",\"skssqz\":\"2024-12-31\"}"}));
    EXPECT_EQ(w.net->Requests()[0].Mode, TSendMode::Sync);
    ASSERT_TRUE(info);
    WideString text;
    info->GetSFGZQGTGSH(text);
    EXPECT_EQ(text, c.sfgzqgtgsh);
    info->GetZXQDJZCLXDM(text);
    EXPECT_EQ(text, c.before);
    info->GetZXHDJZCLXDM(text);
    EXPECT_EQ(text, c.after);
    info->GetZXSJ(text);
    EXPECT_EQ(text, c.zxsj);
    ComPtr<INsrItem> owner;
    info->GetTZZXX(owner.put());
    EXPECT_EQ(static_cast<bool>(owner), c.owner);
    if (owner) {
      WideString xm, zzlx, zzhm;
      owner->GetXM(xm);
      owner->GetZZLX(zzlx);
      owner->GetZZHM(zzhm);
      EXPECT_EQ(xm, u"王五");
      EXPECT_EQ(zzlx, u"201");
      EXPECT_EQ(zzhm, u"110101198001010011");
      EXPECT_EQ(w.host.TaxNsr().Count(), 0);  // a scratch record, not stored
    }
    EXPECT_EQ(w.ManagerEntries(), c.entries);
    EXPECT_TRUE(w.ErrorLines().empty());
    EXPECT_EQ(w.view->Changes().front(), "ShowProgress(正在查询，请稍候...,100,进度)");
    EXPECT_FALSE(w.view->Shown());
  }
}

// A request the network manager refuses: its entries go into the manager's (which keeps what
// it held), nothing is handed out, nothing is logged.
TEST_F(GZQDownload, EnterpriseConversionNotSent) {
  Load("nr037_service_fails.json");
  ComPtr<IErrorInfo> errors;
  mgr->GetErrorInfo(errors.put());
  errors->AddError(kErrBusiness, u"先前的错误");
  ComPtr<IQYXXGZRInfo> info;
  EXPECT_EQ(mgr->DownLoadGZQXX(kQ, kZ, info.put(), view.get()), -1);
  EXPECT_FALSE(info);
  EXPECT_EQ(ManagerEntries(), (Entries{{false, kErrBusiness, u"先前的错误"}, {false, kErrBusiness, u"连接超时"}}));
  EXPECT_TRUE(ErrorLines().empty());
  EXPECT_FALSE(view->Shown());
}

// NR038, one request per investor with a taxpayer record, sent one by one or queued: each
// answer fills the item of the person it names; an investor without a record gets "0".
TEST(GZQDownloadCases, InvestorConversionSyncAndQueued) {
  for (const bool sync : {true, false}) {
    SCOPED_TRACE(sync ? "sync" : "queued");
    TYJXXWorld w;
    w.AddPersons(2);
    w.Load("nr038_answers.json");
    ComPtr<IYJXXItems> items = w.Items({Nsrid(1), Nsrid(2), u"PX"});
    ComPtr<IYJXXItem> second = Item(items.get(), Nsrid(2));
    second->SetGZQJBZSE(Amount(u"99"));  // overwritten: "无" is no amount
    second->SetGZQQDJZCLX(u"999");       // overwritten: the member is missing

    ASSERT_EQ(w.mgr->DownLoadGZQJBZS(1, kQ, kZ, items.get(), kPrepaymentForm, sync, w.view.get()), 0);

    EXPECT_EQ(w.SentBodies(u"NR038"),
              (std::vector<WideString>{
                  u"{\"skssqq\":\"2024-01-01\",\"skssqz\":\"2024-03-31\",\"zrrdah\":\"" + Zrrdah(1) + u"\"}",
                  u"{\"skssqq\":\"2024-01-01\",\"skssqz\":\"2024-03-31\",\"zrrdah\":\"" + Zrrdah(2) + u"\"}"}));
    for (const refhost::TSentRequest& s : w.net->Requests())
      EXPECT_EQ(s.Mode, sync ? TSendMode::Sync : TSendMode::Queued);
    struct Expected {
      WideString nsrid;
      const char16_t *gzqlx, *before, *jbzse;
    };
    const Expected expected[] = {
        {Nsrid(1), u"1", u"410", u"12.345"}, {Nsrid(2), u"0", u"", u"0"}, {u"PX", u"0", u"", u"0"}};
    for (const Expected& e : expected) {
      SCOPED_TRACE(ToAnsi(e.nsrid));
      ComPtr<IYJXXItem> item = Item(items.get(), e.nsrid);
      WideString text;
      EXPECT_EQ(item->GetJBZSLX(), 1);
      item->GetGZQLX(text);
      EXPECT_EQ(text, e.gzqlx);
      item->GetGZQQDJZCLX(text);
      EXPECT_EQ(text, e.before);
      EXPECT_EQ(item->GetGZQJBZSE(), Amount(e.jbzse));
    }
    // Synchronous sending hands back the group handle 0, as no group was opened.
    EXPECT_EQ(w.net->FreedGroups(), (std::vector<int32_t>{sync ? 0 : 1}));
    EXPECT_EQ(w.view->Changes(), (Calls{"ShowProgress(正在获取信息，请稍候...,100,进度)", "SetPosition(20)", "pump",
                                        "SetPosition(40)", "pump", "SetPosition(60)", "pump", "SetPosition(80)", "pump",
                                        "SetPosition(100)", "pump", "HideProgress()"}));
    EXPECT_TRUE(w.ManagerEntries().empty());
    EXPECT_TRUE(w.ErrorLines().empty());
  }
}

// The kinds 0 and 3 ask nothing and only write the kind; no period or no list does nothing.
TEST_F(GZQDownload, InvestorConversionWithoutRequests) {
  AddPersons(1);
  for (const int32_t kind : {0, 3}) {
    ComPtr<IYJXXItems> items = Items({Nsrid(1), u"PX"});
    EXPECT_EQ(mgr->DownLoadGZQJBZS(kind, kQ, kZ, items.get(), kPrepaymentForm, false, view.get()), 0);
    for (const WideString& nsrid : {Nsrid(1), WideString(u"PX")}) {
      ComPtr<IYJXXItem> item = Item(items.get(), nsrid);
      WideString gzqlx;
      item->GetGZQLX(gzqlx);
      EXPECT_EQ(item->GetJBZSLX(), kind);
      EXPECT_EQ(gzqlx, u"");
    }
  }
  ComPtr<IYJXXItems> items = Items({Nsrid(1)});
  EXPECT_EQ(mgr->DownLoadGZQJBZS(1, u"", kZ, items.get(), kPrepaymentForm, true, view.get()), 0);
  EXPECT_EQ(mgr->DownLoadGZQJBZS(1, kQ, kZ, nullptr, kPrepaymentForm, true, view.get()), 0);
  EXPECT_EQ(Item(items.get(), Nsrid(1))->GetJBZSLX(), 0);
  EXPECT_TRUE(net->Requests().empty());
  EXPECT_TRUE(view->Changes().empty());
}

// Failures of NR038, in both ways of sending: a reply naming a file number nobody has changes
// nothing; a person without an item is logged and named in the message; refused or failed
// requests carry the message of the step that failed.
TEST(GZQDownloadCases, InvestorConversionFailures) {
  struct Case {
    const char* fixture;
    bool sync;
    Entries entries;
    Lines logged;
  };
  const WideString sendFailed = u"获取预缴信息失败，失败原因为[远程服务繁忙]。";
  const WideString noItem = u"查询个转企时人员[P900]预缴信息不存在";
  const Case cases[] = {
      {"nr038_unknown_file_number.json", true, {{false, kErrBusiness, u"查询个转企信息失败"}}, {}},
      {"nr038_unknown_file_number.json", false, {{false, kErrBusiness, u"查询个转企信息失败"}}, {}},
      {"nr038_person_without_item.json", true, {{false, kErrBusiness, noItem}}, {{Kind::ErrorA, noItem}}},
      {"nr038_person_without_item.json", false, {{false, kErrBusiness, noItem}}, {{Kind::ErrorA, noItem}}},
      {"nr038_service_fails.json",
       true,
       {{false, kErrBusiness, sendFailed}},
       {{Kind::ErrorW, u"[TYJXXManager.DoSyncDownLoadGZQJBZS]  远程服务繁忙"}}},
      {"nr038_service_fails.json",
       false,
       {{false, kErrBusiness, u"获取个转企信息失败，失败原因为[远程服务繁忙]。"}},
       {{Kind::ErrorA, u"远程服务繁忙"}}},
      {"nr038_queue_refused.json",
       false,
       {{false, kErrBusiness, u"获取预缴信息失败，失败原因为[队列已满]。"}},
       {{Kind::ErrorW, u"[TYJXXManager.DoAsyncDownLoadGZQJBZS]  队列已满"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + (c.sync ? " sync" : " queued"));
    TYJXXWorld w;
    w.AddPersons(2);
    w.Load(c.fixture);
    ComPtr<IYJXXItems> items = w.ItemsOf({1, 2});
    for (int i : {1, 2}) {
      ComPtr<IYJXXItem> item = Item(items.get(), Nsrid(i));
      item->SetGZQLX(u"2");
      item->SetGZQQDJZCLX(u"171");
      item->SetGZQJBZSE(Amount(u"5"));
    }

    EXPECT_EQ(w.mgr->DownLoadGZQJBZS(2, kQ, kZ, items.get(), kPrepaymentForm, c.sync, w.view.get()), -1);

    for (int i : {1, 2}) {
      ComPtr<IYJXXItem> item = Item(items.get(), Nsrid(i));
      WideString gzqlx, before;
      item->GetGZQLX(gzqlx);
      item->GetGZQQDJZCLX(before);
      EXPECT_EQ(gzqlx, u"2");
      EXPECT_EQ(before, u"171");
      EXPECT_EQ(item->GetGZQJBZSE(), Amount(u"5"));
    }
    EXPECT_EQ(w.ManagerEntries(), c.entries);
    EXPECT_EQ(w.ErrorLines(), c.logged);
    EXPECT_EQ(w.net->FreedGroups(), (std::vector<int32_t>{c.sync ? 0 : 1}));
    EXPECT_FALSE(w.view->Shown());
    // Sent one by one, the operation stops at the first person.
    if (c.sync) {
      EXPECT_EQ(w.net->Requests().size(), 1u);
    }
  }
}

// ---- Replies and batches that give no prepaid tax ----

// Every request asks for the prepaid tax of its persons: a reply that brings none ("data" null,
// missing, or no array) fails with a message naming what is missing, and no item counts as
// downloaded; otherwise the callers would leave the prepaid tax out of the tax due.
TEST(YJXXDownloadCases, RepliesWithoutPrepaidTaxDataFail) {
  struct Case {
    const char* fixture;
    Entries entries;
  };
  const Case cases[] = {
      {"nr009_data_null.json", {{false, kErrBusiness, u"获取预缴信息失败，失败原因为[远程服务未返回预缴信息]。"}}},
      {"nr009_data_not_array.json",
       {{false, kErrBusiness, u"获取预缴信息失败，失败原因为[远程服务返回的预缴信息不是数组]。"}}},
      {"nr009_data_missing.json", {{false, kErrException, u"[TYJXXManager.DownLoadYJXX]远程服务的应答没有data"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    TYJXXWorld w;
    w.AddPersons(3);
    w.Load(c.fixture);
    ComPtr<IYJXXItems> items = w.ItemsOf({1, 2, 3});

    EXPECT_EQ(w.mgr->DownLoadYJXX(kQ, kZ, items.get(), kPrepaymentForm, w.view.get()), -1);

    EXPECT_EQ(w.SentBodies(u"NR009"), (std::vector<WideString>{Body({1, 2, 3}, true)}));
    EXPECT_EQ(w.ManagerEntries(), c.entries);
    for (int i : {1, 2, 3}) EXPECT_EQ(Item(items.get(), Nsrid(i))->GetUPDATESTATUS(), 2) << i;
    EXPECT_EQ(w.net->FreedGroups(), (std::vector<int32_t>{1}));
    EXPECT_FALSE(w.view->Shown());
  }
}

// A batch in which nobody has a taxpayer record asks for nobody: it is skipped and the others
// are still asked. A batch that cannot be built is no such batch: the download fails with the
// reason and sends nothing.
TEST_F(YJXXDownload, ABatchWithNobodyInTheRegisterIsSkipped) {
  AddPersons(181);
  std::vector<WideString> nsrids;
  for (int i = 1; i <= 180; ++i) nsrids.push_back(u"Q" + Padded(i, 3));  // no taxpayer records
  nsrids.push_back(Nsrid(181));
  ComPtr<IYJXXItems> items = Items(nsrids);
  Load("nr009_answers.json");

  ASSERT_EQ(mgr->DownLoadYJXX(kQ, kZ, items.get(), kPrepaymentForm, view.get()), 0);

  EXPECT_EQ(SentBodies(u"NR009"), (std::vector<WideString>{Body({181}, true)}));
  ExpectFilled(items.get(), {.person = 181, .yjseye = u"800", .yjse = u"120", .status = 1});
  EXPECT_EQ(Item(items.get(), u"Q001")->GetUPDATESTATUS(), 2);
  EXPECT_TRUE(ManagerEntries().empty());
  EXPECT_TRUE(ErrorLines().empty());

  host.GlobalAccess().SetKjywrInfo(nullptr);
  EXPECT_EQ(mgr->DownLoadYJXX(kQ, kZ, items.get(), kPrepaymentForm, view.get()), -1);
  EXPECT_EQ(net->Requests().size(), 1u) << "nothing more sent";
  // Logged under the step that failed, and reported by the download with the reason.
  const WideString reason = u"无法取得当前扣缴义务人信息。";
  EXPECT_EQ(ManagerEntries(), (Entries{{false, kErrException, u"[TYJXXManager.DownLoadYJXX]" + reason}}));
  EXPECT_EQ(ErrorLines(), (Lines{{Kind::ErrorW, u"[TYJXXManager.DoDownloadYJXX]" + reason},
                                 {Kind::ErrorW, u"[TYJXXManager.DownLoadYJXX]" + reason}}));
}

// ---- Half-cent ties of the prepaid tax, worked by hand in decimal ----

// The share of the prepaid balance on half a cent: halves away from zero. Worked in double, the
// first four came out one cent low.
TEST(YJXXManager, CalculateYYJSERoundsTiesAwayFromZeroOnTheDecimalValue) {
  TManagerWorld<TYJXXManager> w;
  const YYJSECase cases[] = {
      // 10 × 100 / 100 − 7.695 = 2.305 → 2.31.
      {.what = "2.305",
       .yjseye = u"10",
       .zrrysyyjse = u"7.695",
       .ynse = u"100",
       .fpbl = u"100",
       .sjyuj = u"2.31",
       .yyjse = u"2.31"},
      // 96530 × 82.35 / 100 − 147.21 = 79345.245 → 79345.25.
      {.what = "79345.245",
       .yjseye = u"89828.15",
       .ysyyjse = u"6701.85",
       .zrrysyyjse = u"147.21",
       .ynse = u"100000",
       .fpbl = u"82.35",
       .sjyuj = u"79345.25",
       .yyjse = u"79345.25"},
      // 13919.38 × 25 / 100 − 458.63 = 3021.215 → 3021.22; the tax below covers 3000 of it.
      {.what = "3021.215",
       .yjseye = u"6082.79",
       .ysyyjse = u"7836.59",
       .zrrysyyjse = u"458.63",
       .ynse = u"3000",
       .fpbl = u"25",
       .sjyuj = u"3021.22",
       .yyjse = u"3000"},
      // Correction: 91536.23 × 40 / 100 − 562.98 + 96.193 = 36147.705 → 36147.71, below
      // 88711.45 + 96.193 = 88807.643 → 88807.64.
      {.what = "correction 36147.705",
       .sblx = 1,
       .yjseye = u"88711.45",
       .ysyyjse = u"2824.78",
       .zrrysyyjse = u"562.98",
       .zrrysbsyyjse = u"96.193",
       .ynse = u"100000",
       .fpbl = u"40",
       .sjyuj = u"36147.71",
       .yyjse = u"36147.71"},
      // 3 × 0.5 / 100 = 0.015 → 0.02.
      {.what = "0.015", .yjseye = u"3", .ynse = u"100", .fpbl = u"0.5", .sjyuj = u"0.02", .yyjse = u"0.02"},
      // Correction: 1000 × 50 / 100 − 600.005 = −100.005 → −100.01, away from zero.
      {.what = "correction −100.005",
       .sblx = 1,
       .yjseye = u"1000",
       .zrrysyyjse = u"600.005",
       .gtgzJbzs = true,
       .ynse = u"800",
       .fpbl = u"50",
       .sjyuj = u"-100.01",
       .yyjse = u"-100.01"},
      // Correction: the cap 100.0025 + 0.0025 = 100.005 → 100.01, below
      // 1000.0025 × 50 / 100 + 0.0025 = 500.00375 → 500.00.
      {.what = "correction cap 100.005",
       .sblx = 1,
       .yjseye = u"100.0025",
       .ysyyjse = u"900",
       .zrrysbsyyjse = u"0.0025",
       .ynse = u"1000",
       .fpbl = u"50",
       .sjyuj = u"100.01",
       .yyjse = u"100.01"},
  };
  ExpectCalculations(*w.mgr, cases);
}

}  // namespace
}  // namespace tarnwick
