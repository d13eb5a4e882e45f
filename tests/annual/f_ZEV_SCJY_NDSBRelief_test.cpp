// The reliefs and deductions the remote tax service knows: the talent white list and the talent
// relief amounts, the investment deduction, the basic-deduction tips, the relief items and the
// conversion download. Bodies by members and values, every recorded reply variant, the rows as
// they stand after a failure, and the rule that a declared investor is never asked about.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "annual/t_NDSBWorld.h"
#include "frame/f_ProgressImpl.h"
#include "platform/p_Json.h"
#include "rh_AppServices.h"
#include "rh_CodeDict.h"
#include "rh_HDXX.h"
#include "rh_Progress.h"

namespace tarnwick {
namespace {

using annual_testing::At;
using annual_testing::Held;
using annual_testing::TNDSBWorld;
using testing_support::Amount;
using testing_support::ErrorEntries;
using testing_support::ErrorLines;
using testing_support::ErrorText;
using testing_support::ExpectSameProps;

// The one period used for the investor rows. Its year, 2024, is what the recorded requests carry
// as skssnd and sbnd.
const WideString kQ = u"2024-01-01", kZ = u"2024-12-31";

std::string Fixture(const char* name) { return std::string(TW_SOURCE_DIR "/tests/fixtures/net/") + name; }

// Person n: NSRID "Pnnn", file number 9000 + n, document number "ID" + n.
WideString Nsrid(int n) {
  // P%03d pads to three digits, so 1 becomes P001 and 500 becomes P500, well inside the sixteen
  // characters.
  char text[16];
  std::snprintf(text, sizeof text, "P%03d", n);
  return ToWide(text);
}
// Person 1 gives 9001 and person 120 gives 9120. These are plain digits, which the request bodies
// for the talent list, the deduction and the tips write as JSON numbers.
WideString Zrrdah(int n) { return ToWide(std::to_string(9000 + n)); }

// A null list gives an empty vector, just as an empty list does, so a comparison cannot tell the
// two apart.
std::vector<std::string> Texts(IStringList* list) {
  std::vector<std::string> texts;
  for (int32_t i = 0; list && i < list->GetCount(); ++i) {
    WideString t;
    list->GetString(i, t);
    texts.push_back(ToAnsi(t));
  }
  return texts;
}

// The names come in the order the body holds them, so comparing with a vector fixes the order of
// the members as well as their names.
std::vector<std::string> Keys(ISuperObject& body) {
  std::vector<std::string> keys;
  for (int32_t i = 0; i < body.MemberCount(); ++i) keys.push_back(ToAnsi(body.MemberName(i)));
  return keys;
}

// Keeps just the SetPosition calls, in the order they were made. rfind with start 0 can match only
// at the beginning of the text, which makes it a prefix test.
std::vector<std::string> Positions(const refhost::TRecordingProgressView& view) {
  std::vector<std::string> positions;
  for (const std::string& c : view.Changes())
    if (c.rfind("SetPosition", 0) == 0) positions.push_back(c);
  return positions;
}

// The test framework builds a new fixture for each test, so register records, scripted replies and
// rows do not carry over from one test to the next. Within a test they do, which is why loops over
// several fixtures go through Replies first.
class NDSBRelief : public ::testing::Test {
 protected:
  // The row's published lists, compared item by item.
  inline static const std::vector<WideString> kLists = {u"SCJYAJMSXItems", u"GTGSJMSXItems"};

  NDSBRelief() {
    // The fills recalculate on the annual service the host has registered: this one.
    w.host.Factory().RegisterService(INDSBManager::IID, static_cast<INDSBManager*>(w.mgr.get()));
    // The tip text names a document by its type. Without this entry code 201 would have no name to
    // show in the expected 居民身份证.
    w.host.CodeDict().Data().IdentityDocumentTypes[u"201"] = u"居民身份证";
  }
  // The digit source is set through a free function and not through the world, so it would outlive
  // the test. Setting an empty function keeps the next test from drawing this one's digits.
  ~NDSBRelief() override { SetActivityDigits({}); }

  // Investor n, in the taxpayer register unless `registered` is false.
  ComPtr<INDSBTZZItem> Investor(int n, bool registered = true) {
    // FPBL is a percentage: with 50, an amount of 100000 gives this investor a share of 50000. The
    // TZZJCFY above zero makes the row one the tip query asks about, and tests set it to zero to
    // take a row out.
    ComPtr<INDSBTZZItem> row = Held(*w.mgr, &INDSBManager::NewNDSBTZZItem);
    row->SetNSRID(Nsrid(n));
    row->SetSKSSQQ(kQ);
    row->SetSKSSQZ(kZ);
    row->SetFPBL(Amount(u"50"));
    row->SetTZZJCFY(Amount(u"60000"));
    // The register is where a row's NSRID leads to the file number that goes into the requests. A
    // row left out of it can exist in a list but cannot be asked about.
    if (registered)
      w.host.TaxNsr().Add(Nsrid(n), u"某人" + ToWide(std::to_string(n)), u"201", u"ID" + ToWide(std::to_string(n)),
                          Zrrdah(n));
    return row;
  }
  // Investors 1 .. count in a list of their own; `unregistered` has no register record.
  ComPtr<INDSBTZZItems> Investors(int count, int unregistered = 0) {
    // Numbering starts at 1, so the default of 0 for `unregistered` matches no investor and
    // registers all of them.
    ComPtr<INDSBTZZItems> list = Held(*w.mgr, &INDSBManager::NewNDSBTZZItems);
    for (int n = 1; n <= count; ++n) list->Add(Investor(n, n != unregistered).get());
    return list;
  }
  // Looks the row up by NSRID, not by position. The result is the list's own row, so setting a
  // property through it changes what a later query sees.
  static ComPtr<INDSBTZZItem> Row(INDSBTZZItems& list, int n) {
    ComPtr<INDSBTZZItem> row;
    list.FindByNSRID(Nsrid(n), row.put());
    return row;
  }
  static std::vector<std::string> Codes(INDSBTZZItem& row) {
    return Texts(Held(row, &INDSBTZZItem::GetGdrcYwlxDms).get());
  }
  // Gives each row the single code passed in. Tests seed OLD this way, so that a row the query
  // emptied can be told from a row it never reached. This works because the getter hands out the
  // row's own code list.
  static void SetCodes(INDSBTZZItems& list, const char16_t* code) {
    for (int32_t i = 0; i < list.GetCount(); ++i) {
      ComPtr<IStringList> codes = Held(*At<INDSBTZZItem>(list, i), &INDSBTZZItem::GetGdrcYwlxDms);
      codes->Clear();
      codes->Add(code);
    }
  }
  // A snapshot for ExpectUnchanged or ExpectSameProps. It has to be taken after the row is set up
  // and before the call under test.
  ComPtr<INDSBTZZItem> CopyOf(INDSBTZZItem& row) {
    ComPtr<INDSBTZZItem> copy = Held(*w.mgr, &INDSBManager::NewNDSBTZZItem);
    copy->Assign(&row);
    return copy;
  }
  // The row as its copy from before: every property, its codes, its relief items and its
  // prepaid-tax item.
  static void ExpectUnchanged(INDSBTZZItem& row, INDSBTZZItem& before) {
    // The published lists are left out of the property comparison, since a row and its copy hold
    // different list objects. The codes, relief items and prepaid-tax item are compared by content
    // below.
    ExpectSameProps(before, row, kLists);
    EXPECT_EQ(Codes(row), Codes(before));
    ComPtr<IJMSXItems> mine = Held(row, &INDSBTZZItem::GetSCJYAJMSXItems);
    ComPtr<IJMSXItems> theirs = Held(before, &INDSBTZZItem::GetSCJYAJMSXItems);
    // A failed ASSERT leaves this helper at once, so the loop never reads past the end of the
    // shorter list. The calling test itself goes on.
    ASSERT_EQ(mine->GetCount(), theirs->GetCount());
    for (int32_t i = 0; i < mine->GetCount(); ++i)
      ExpectSameProps(*At<IJMSXItem>(*theirs, i), *At<IJMSXItem>(*mine, i));
    ExpectSameProps(*Held(before, &INDSBTZZItem::GetYJXXItem), *Held(row, &INDSBTZZItem::GetYJXXItem));
  }

  // Parses the recorded requests with this code, in the order they were sent. Requests stay
  // recorded until the recording is cleared, so after a second call back() is the newest one.
  std::vector<ComPtr<ISuperObject>> Bodies(const char16_t* code) {
    std::vector<ComPtr<ISuperObject>> bodies;
    for (const refhost::TSentRequest& r : w.net->Requests())
      if (r.Code == code) bodies.push_back(ParseJson(std::u16string_view(r.Body)));
    return bodies;
  }
  // Starts a new case: the old script, group script and recording go before the fixture is loaded,
  // or leftover replies would answer the new requests and old requests would be counted again. The
  // error information of the manager is not touched here.
  void Replies(const char* fixture) {
    w.net->Script().Clear();
    w.net->SetGroupScript(refhost::TGroupScript{});
    w.net->ClearRecording();
    w.net->LoadFixture(Fixture(fixture));
    w.host.Debugger().Clear();
  }
  // The manager's error entries as one text. Tests compare it or print it when an expectation
  // fails.
  std::string Errors() { return ToAnsi(ErrorText(w.mgr->FErrorInfo.get())); }
  // The error lines of the host's log, which are separate from the manager's error entries.
  // Several failures below appear in just one of the two places.
  std::vector<std::string> LoggedErrors() {
    std::vector<std::string> lines;
    for (const WideString& l : ErrorLines(w.host.Debugger())) lines.push_back(ToAnsi(l));
    return lines;
  }

  TNDSBWorld w;
};

// ---- The talent white list ----

TEST_F(NDSBRelief, WhiteListAsksFiftyInvestorsARequestAndAppendsTheAnsweredCodes) {
  // 120 investors are cut into runs of 50, 50 and 20, hence three requests. Person 7 has no
  // register record and falls into the first run.
  ComPtr<INDSBTZZItems> items = Investors(120, /*unregistered=*/7);
  // A file number that is no plain run of digits travels as one text, whatever it holds.
  w.host.TaxNsr().Add(Nsrid(8), u"某人8", u"201", u"ID8", u"98\"\\8");
  w.host.TaxNsr().Add(Nsrid(500), u"某人500", u"201", u"ID500", Zrrdah(500));  // no investor
  // With OLD in place beforehand, the empty lists expected below prove that the query clears a row
  // before it appends what the answer names.
  SetCodes(*items, u"OLD");
  w.net->LoadFixture(Fixture("nr013_answers.json"));
  ComPtr<refhost::TRecordingProgressView> view = MakeObject<refhost::TRecordingProgressView>();
  ASSERT_EQ(w.mgr->QueryGdrcBmd(u"2024", items.get(), view.get()), 0) << Errors();

  const auto bodies = Bodies(u"NR013");
  ASSERT_EQ(bodies.size(), 3u);
  // The investor without a record counts in the first 50 but is left out of its body.
  const int32_t persons[] = {49, 50, 20};
  for (size_t i = 0; i < bodies.size(); ++i) {
    EXPECT_EQ(Keys(*bodies[i]), (std::vector<std::string>{"skssnd", "zrrdahs"}));
    EXPECT_EQ(ToAnsi(bodies[i]->Get(u"skssnd")->AsString()), "2024");
    EXPECT_EQ(bodies[i]->Get(u"zrrdahs")->Length(), persons[i]) << i;
  }
  // Person 7 is missing from this body, so index 6 belongs to person 8. That file number holds a
  // quote and a backslash, and it must be escaped in the body to come back unchanged from the
  // parser.
  ComPtr<ISuperObject> first = bodies[0]->Get(u"zrrdahs");
  EXPECT_EQ(first->At(0)->DataType(), TJsonType::Number);
  EXPECT_EQ(ToAnsi(first->At(0)->AsJSon()), "9001");
  EXPECT_EQ(first->At(6)->DataType(), TJsonType::String);
  EXPECT_EQ(first->At(6)->AsString(), u"98\"\\8");
  // The third run begins at person 101. The ten characters compared are the bracket, two numbers
  // of four digits and the comma between them.
  EXPECT_EQ(ToAnsi(bodies[2]->Get(u"zrrdahs")->AsJSon()).substr(0, 10), "[9101,9102");
  EXPECT_EQ(Positions(*view), (std::vector<std::string>{"SetPosition(20)", "SetPosition(40)", "SetPosition(60)",
                                                        "SetPosition(80)", "SetPosition(100)"}));
  EXPECT_EQ(w.net->FreedGroups(), std::vector<int32_t>{1});

  using Codes_ = std::vector<std::string>;
  // The rows from here on cover the shapes an answer can take. None of them keeps OLD, even where
  // the answer gives no usable codes or does not name the person.
  EXPECT_EQ(Codes(*Row(*items, 1)), (Codes_{"G012018", "G012026", "G012030"})) << "both elements, in answer order";
  EXPECT_EQ(Codes(*Row(*items, 2)), Codes_{}) << "an empty code list";
  EXPECT_EQ(Codes(*Row(*items, 3)), Codes_{}) << "codes that are no array";
  EXPECT_EQ(Codes(*Row(*items, 4)), Codes_{}) << "no codes";
  EXPECT_EQ(Codes(*Row(*items, 7)), Codes_{}) << "no record: not asked about, emptied";
  EXPECT_EQ(Codes(*Row(*items, 60)), Codes_{}) << "not named";
  EXPECT_EQ(Codes(*Row(*items, 120)), Codes_{"G012019A"}) << "a file number given as a number";
}

TEST_F(NDSBRelief, WhiteListFailuresLeaveTheRowsAsFarAsTheQueryCame) {
  ComPtr<INDSBTZZItems> items = Investors(120);
  // Persons 1, 60 and 110 stand for the first, second and third request. When the queue refuses, 1
  // and 60 are already emptied while 110 still has OLD, so rows are cleared run by run as their
  // request is made. When polling fails, the first answer has been applied and the other rows are
  // empty. For a malformed answer the manager has no error entry and the reason is in the log.
  const struct Case {
    const char* fixture;
    const char* entry;  // the one error entry (code 1), or none
    const char* line;   // the one error line of the log
    const char* codes1;
    const char* codes60;
    const char* codes110;
  } cases[] = {
      {"nr013_queue_refused.json", "获取高端和紧缺人才白名单信息失败，失败原因为[队列已满]。",
       "[TNDSBManager.DoQueryHnGdrcBmd]  队列已满", "", "", "OLD"},
      {"nr013_poll_fails.json", "获取高端和紧缺人才白名单信息失败，失败原因为[获取批量应答失败]。", "获取批量应答失败",
       "G012018", "", ""},
      {"nr013_not_json.json", nullptr, "[TNDSBManager.QueryGdrcBmd]远程服务的应答不是JSON文本", "", "", ""},
      {"nr013_no_data.json", nullptr, "[TNDSBManager.QueryGdrcBmd]远程服务的应答没有data", "", "", ""},
      {"nr013_data_null.json", nullptr, "[TNDSBManager.DoDealQueryHnGdrcBmdFk]远程服务的应答中data为空", "", "", ""},
      {"nr013_data_as_text.json", nullptr, "[TNDSBManager.DoDealQueryHnGdrcBmdFk]远程服务的应答中data不是数组", "", "",
       ""},
  };
  // An empty text in the table means no codes at all. Wrapping it in a vector as it stands would
  // instead expect one code that is empty.
  const auto codes = [](const char* code) {
    return *code ? std::vector<std::string>{code} : std::vector<std::string>{};
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    SetCodes(*items, u"OLD");
    // Person 110 is copied because the third run is the one a refused queue never reaches. The
    // copy is compared only in the case that expects OLD to survive.
    ComPtr<INDSBTZZItem> before = CopyOf(*Row(*items, 110));
    Replies(c.fixture);
    EXPECT_EQ(w.mgr->QueryGdrcBmd(u"2024", items.get(), nullptr), -1);
    const auto entries = ErrorEntries(*w.mgr);
    if (c.entry) {
      ASSERT_EQ(entries.size(), 1u) << Errors();
      EXPECT_EQ(std::get<1>(entries[0]), 1);
      EXPECT_EQ(ToAnsi(std::get<2>(entries[0])), c.entry);
    } else {
      EXPECT_TRUE(entries.empty()) << Errors();
    }
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{c.line});
    EXPECT_EQ(Codes(*Row(*items, 1)), codes(c.codes1));
    EXPECT_EQ(Codes(*Row(*items, 60)), codes(c.codes60));
    EXPECT_EQ(Codes(*Row(*items, 110)), codes(c.codes110));
    if (*c.codes110) ExpectUnchanged(*Row(*items, 110), *before);
    EXPECT_EQ(w.net->FreedGroups().size(), 1u) << "the group handed back once";
  }

  // No list, an empty list: -1 without a message; a region without the relief: 0, nobody asked.
  Replies("nr013_answers.json");
  // Puts OLD back after the failure cases, so the check at the end can show that none of the early
  // returns touched a row.
  SetCodes(*items, u"OLD");
  EXPECT_EQ(w.mgr->QueryGdrcBmd(u"2024", nullptr, nullptr), -1);
  EXPECT_EQ(w.mgr->QueryGdrcBmd(u"2024", Held(*w.mgr, &INDSBManager::NewNDSBTZZItems).get(), nullptr), -1);
  EXPECT_TRUE(ErrorEntries(*w.mgr).empty());
  // Nothing in this test puts the agent back, so this case comes last.
  w.host.GlobalAccess().SetKjywrInfo(nullptr);  // no agent, so no region with the relief
  EXPECT_EQ(w.mgr->QueryGdrcBmd(u"2024", items.get(), nullptr), 0);
  // Covers the three calls since Replies cleared the recording: the null list, the empty list and
  // the region without the relief.
  EXPECT_TRUE(w.net->Requests().empty());
  EXPECT_EQ(Codes(*Row(*items, 1)), std::vector<std::string>{"OLD"});
}

// ---- The talent relief amounts ----

TEST_F(NDSBRelief, TalentReliefIsRecomputedOnlyForReductionsItMayCompute) {
  // A computable reduction becomes YNSE less 15 per cent of YNSSDE, but not below zero. With 30000
  // and 150000 that is 30000 - 22500 = 7500, and the row's JMSE is 7500 + 300 + 50 + 100 from the
  // treaty item = 7950. With YNSE 20000 the result is 0. The treaty item with status 2 does not
  // count there, which leaves 300.
  const struct Case {
    const char* what;
    std::vector<std::pair<const char16_t*, const char16_t*>> reductions;  // code, JMSE before
    const char16_t* ynse;
    int32_t treatyStatus;
    std::vector<const char16_t*> after;  // the reductions' JMSE afterwards
    const char16_t* jmse;                // the row's JMSE afterwards (nil: not recomputed)
  } cases[] = {
      {"no talent reduction", {{u"SXA000000001", u"300"}}, u"30000", 0, {u"300"}, nullptr},
      {"editable talent reductions only",
       {{u"SXA031901277", u"300"}, {u"SXA031901340", u"5"}},
       u"30000",
       0,
       {u"300", u"5"},
       nullptr},
      {"a computable one, its code in small letters",
       {{u"sxa031901196", u"1"}, {u"SXA000000001", u"300"}, {u"SXA031901277", u"50"}},
       u"30000",
       0,
       {u"7500", u"300", u"50"},
       u"7950"},
      {"below 15 per cent; the treaty item deleted",
       {{u"SXA031901196", u"1"}, {u"SXA000000001", u"300"}},
       u"20000",
       2,
       {u"0", u"300"},
       u"300"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<INDSBTZZItem> row = Investor(1);
    row->SetYNSE(Amount(c.ynse));
    row->SetYNSSDE(Amount(u"150000"));
    // The 1 fits no sum of the reductions. In the first case they would add up to 300 + 100 = 400,
    // so a JMSE that is still 1 shows the row was left alone.
    row->SetJMSE(Amount(u"1"));
    ComPtr<IJMSXItems> reductions = Held(*row, &INDSBTZZItem::GetJMSXItems);
    for (const auto& [code, jmse] : c.reductions) {
      ComPtr<IJMSXItem> r = Held(*GetJMSXManager(), &IJMSXManager::NewJMSXItem);
      r->SetJMSXDM(code);
      r->SetJMSE(Amount(jmse));
      reductions->Add(r.get());
    }
    // The treaty item counts towards the row's JMSE with its 100 unless its status is 2.
    ComPtr<ISSXDItem> treaty = Held(*row, &INDSBTZZItem::GetSSXDItem);
    treaty->SetJMSE(Amount(u"100"));
    treaty->SetUPDATESTATUS(c.treatyStatus);
    // Copied after the reductions and the treaty item are in place, so the comparison below can
    // differ only through the call itself.
    ComPtr<INDSBTZZItem> before = CopyOf(*row);

    const int32_t result = w.mgr->ReCalculateTaxForGdrcJmse(row.get());
    // Checked in all cases, including those that recompute: SXA031901277 keeps its 50 even beside
    // a reduction that is computed.
    for (size_t i = 0; i < c.after.size(); ++i)
      EXPECT_EQ(At<IJMSXItem>(*reductions, static_cast<int32_t>(i))->GetJMSE(), Amount(c.after[i])) << i;
    EXPECT_EQ(result, 0);
    if (!c.jmse) {
      // The answer is 0 here too, so a caller cannot tell from the result whether anything was
      // recomputed.
      ExpectSameProps(*before, *row, kLists);  // nothing recalculated
      continue;
    }
    EXPECT_EQ(row->GetJMSE(), Amount(c.jmse));
    // The expected value is built from the row's current fields, so it holds even if the
    // recalculation rewrites YNSE on the way.
    EXPECT_EQ(row->GetYBTSE(), row->GetYNSE() - row->GetJMSE() - row->GetYYJSE()) << "recalculated";
  }
  EXPECT_EQ(w.mgr->ReCalculateTaxForGdrcJmse(nullptr), -1);

  // A recalculation that fails keeps the recomputed amounts.
  w.mgr->FNDSBQYItem->SetNSTZHSD(Amount(u"900000000000000"));  // the investor's share leaves the range
  ComPtr<INDSBTZZItem> row = Investor(1);
  // 200 per cent of 900000000000000 is 1800000000000000. The amount itself can still be stored,
  // but the doubled share cannot, which makes the recalculation fail.
  row->SetFPBL(Amount(u"200"));
  row->SetYNSE(Amount(u"30000"));
  row->SetYNSSDE(Amount(u"150000"));
  ComPtr<IJMSXItem> talent = Held(*GetJMSXManager(), &IJMSXManager::NewJMSXItem);
  talent->SetJMSXDM(u"SXA031901196");
  Held(*row, &INDSBTZZItem::GetJMSXItems)->Add(talent.get());
  EXPECT_EQ(w.mgr->ReCalculateTaxForGdrcJmse(row.get()), -1);
  // Again 30000 - 22500. The reduction and the row's JMSE are written before the recalculation
  // starts and are not rolled back when it fails, so -1 does not mean an unchanged row.
  EXPECT_EQ(talent->GetJMSE(), Amount(u"7500"));
  EXPECT_EQ(row->GetJMSE(), Amount(u"7500"));
}

// ---- The investment deduction ----

TEST_F(NDSBRelief, InvestmentDeductionAsksForThePersonAndPeriod) {
  ComPtr<INDSBTZZItem> row = Investor(1);
  w.net->LoadFixture(Fixture("nr026_answer.json"));
  // The counter lives in the lambda: the first digit drawn is 0 and later ones are 4. The first
  // digit weighs ten and the second goes in plus one, so 1 and 4 give position 15, as 2 and 3 give
  // 24 in the relief download.
  SetActivityDigits([n = 0](int32_t) mutable { return n++ == 0 ? 0 : 4; });  // r1 0 counts as 1
  ComPtr<refhost::TRecordingProgressView> view = MakeObject<refhost::TRecordingProgressView>();
  ASSERT_EQ(w.mgr->FillTZDK(row.get(), view.get()), 0) << Errors();

  const auto bodies = Bodies(u"NR026");
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(Keys(*bodies[0]), (std::vector<std::string>{"zrrdahList", "skssqq", "skssqz", "bblxDm"}));
  EXPECT_EQ(ToAnsi(bodies[0]->Get(u"zrrdahList")->AsJSon()), "[9001]");
  EXPECT_EQ(ToAnsi(bodies[0]->Get(u"skssqq")->AsString()), "2024-01-01");
  EXPECT_EQ(ToAnsi(bodies[0]->Get(u"skssqz")->AsString()), "2024-12-31");
  EXPECT_EQ(ToAnsi(bodies[0]->Get(u"bblxDm")->AsString()), "2");
  // front() and back() on an empty vector are undefined, so the test has to stop here if the view
  // recorded nothing.
  ASSERT_FALSE(view->Changes().empty());
  EXPECT_EQ(view->Changes().front(), "ShowProgress(正在处理，请稍候...,100,进度)");
  EXPECT_EQ(Positions(*view), (std::vector<std::string>{"SetPosition(15)", "SetPosition(100)"}));
  EXPECT_EQ(view->Changes().back(), "HideProgress()");

  // A file number that is no plain run of digits stays one text.
  w.host.TaxNsr().Add(Nsrid(1), u"某人1", u"201", u"ID1", u"98\"\\8");
  // Hands back the upper bound it is given, which makes the first position the highest one, 67.
  SetActivityDigits([](int32_t upTo) { return upTo; });
  // The view keeps its record across calls. Without clearing it, front() would still be the 15 of
  // the first call.
  view->Clear();
  ASSERT_EQ(w.mgr->FillTZDK(row.get(), view.get()), 0);
  EXPECT_EQ(Positions(*view).front(), "SetPosition(67)");
  // The recording still holds the first request, so the newest one is taken from the back.
  ComPtr<ISuperObject> persons = Bodies(u"NR026").back()->Get(u"zrrdahList");
  ASSERT_EQ(persons->Length(), 1);
  EXPECT_EQ(persons->At(0)->AsString(), u"98\"\\8");
}

TEST_F(NDSBRelief, InvestmentDeductionOverEveryReply) {
  const char* const kZero =
      "根据《合伙创投企业个人所得税投资抵扣情况表》报送情况，预填金额为0.00元，请确认无误后再申报。";
  const char* const kFilled = "预填成功，预填数据仅供参考，请确认无误后再申报。";
  // The share is 100000 at 50 per cent = 50000, so a deduction of 1500 leaves a YNSSDE of 48500
  // and 800.5 leaves 49199.5. An empty answer, one without a number or one without the member is a
  // success with deduction 0 and a message of its own. Success leaves an entry as well, so the
  // presence of an entry does not mean failure.
  const struct Case {
    const char* fixture;
    int32_t result;
    const char16_t* tzdk;    // nil: the row as before
    const char16_t* ynssde;  // recalculated: the share of 50000 less the deduction
    const char* entry;       // the one error entry, code 1
  } cases[] = {
      {"nr026_answer.json", 0, u"1500", u"48500", kFilled},
      {"nr026_data_as_text.json", 0, u"800.5", u"49199.5", kFilled},
      {"nr026_empty.json", 0, u"0", u"50000", kZero},
      {"nr026_no_number.json", 0, u"0", u"50000", kZero},
      {"nr026_member_missing.json", 0, u"0", u"50000", kZero},
      {"nr026_fails.json", -1, nullptr, nullptr, "预填失败，网络异常"},
      {"nr026_not_json.json", -1, nullptr, nullptr, "预填失败，远程服务的应答不是JSON文本"},
      {"nr026_no_data.json", -1, nullptr, nullptr, "预填失败，远程服务的应答没有data"},
      {"nr026_data_null.json", -1, nullptr, nullptr, "预填失败，远程服务的应答中data为空"},
  };
  w.mgr->FNDSBQYItem->SetNSTZHSD(Amount(u"100000"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    ComPtr<INDSBTZZItem> row = Investor(1);
    // No reply in the table yields 77, so a failed call that wrote anything to the deduction would
    // show.
    row->SetTZDK(Amount(u"77"));
    ComPtr<INDSBTZZItem> before = CopyOf(*row);
    Replies(c.fixture);
    EXPECT_EQ(w.mgr->FillTZDK(row.get(), nullptr), c.result);
    const auto entries = ErrorEntries(*w.mgr);
    ASSERT_EQ(entries.size(), 1u) << Errors();
    EXPECT_EQ(std::get<1>(entries[0]), 1);
    EXPECT_EQ(ToAnsi(std::get<2>(entries[0])), c.entry);
    // A null tzdk marks the failing replies. For them the whole row is compared, not just the
    // deduction.
    if (c.tzdk) {
      EXPECT_EQ(row->GetTZDK(), Amount(c.tzdk));
      EXPECT_EQ(row->GetYNSSDE(), Amount(c.ynssde));
    } else {
      ExpectUnchanged(*row, *before);
    }
  }

  // No row; a person without a register record: nothing sent, only the log knows why.
  Replies("nr026_answer.json");
  EXPECT_EQ(w.mgr->FillTZDK(nullptr, nullptr), -1);
  EXPECT_EQ(Errors(), "待检查的对象不存在。");
  ComPtr<INDSBTZZItem> stranger = Investor(2, false);
  stranger->SetTZDK(Amount(u"77"));
  ComPtr<refhost::TRecordingProgressView> view = MakeObject<refhost::TRecordingProgressView>();
  EXPECT_EQ(w.mgr->FillTZDK(stranger.get(), view.get()), -1);
  // The call with no row has just left a message. It must be gone now, so the operation starts by
  // emptying the manager's error information.
  EXPECT_TRUE(ErrorEntries(*w.mgr).empty());
  EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"[TNDSBManager.FillTZDK] 未查询到投资者信息。"});
  EXPECT_TRUE(w.net->Requests().empty());
  EXPECT_EQ(stranger->GetTZDK(), Amount(u"77"));
  // The investor is looked up before the progress window opens, so this failure never shows one.
  EXPECT_FALSE(view->Shown());
}

TEST_F(NDSBRelief, ClearingTheDeductionSetsItToZeroAndAnswersTheRecalculation) {
  // Unlike FillTZDK, a missing row gives -1 here without an error entry.
  EXPECT_EQ(w.mgr->ClearTZDK(nullptr), -1);
  EXPECT_TRUE(ErrorEntries(*w.mgr).empty());
  w.mgr->FNDSBQYItem->SetNSTZHSD(Amount(u"100000"));
  ComPtr<INDSBTZZItem> row = Investor(1);
  row->SetTZDK(Amount(u"500"));
  EXPECT_EQ(w.mgr->ClearTZDK(row.get()), 0) << Errors();
  EXPECT_TRUE(row->GetTZDK().IsZero());
  // With the deduction gone the full share remains: 100000 at 50 per cent.
  EXPECT_EQ(row->GetYNSSDE(), Amount(u"50000")) << "recalculated";

  // The recalculation fails (the share leaves the range): its answer, the deduction cleared.
  w.mgr->FNDSBQYItem->SetNSTZHSD(Amount(u"900000000000000"));
  row->SetFPBL(Amount(u"200"));
  row->SetTZDK(Amount(u"500"));
  EXPECT_EQ(w.mgr->ClearTZDK(row.get()), -1);
  EXPECT_TRUE(row->GetTZDK().IsZero());
  // This is the 50000 from the successful call above. The failing recalculation leaves it in place
  // although the deduction is already zero, so the two fields need not agree after -1.
  EXPECT_EQ(row->GetYNSSDE(), Amount(u"50000")) << "not recalculated";
}

// ---- The basic-deduction tips ----

TEST_F(NDSBRelief, TipQueryAsksUnlockedInvestorsWithTheBasicDeductionFiftyARequest) {
  ComPtr<INDSBTZZItems> items = Investors(120);
  // Persons 71 to 100 lose the basic deduction and 101 to 120 become declared, which leaves 70 to
  // ask about, in requests of 50 and 20.
  for (int n = 71; n <= 100; ++n) Row(*items, n)->SetTZZJCFY(Currency());
  // Odd persons get status 2 and even ones status 4. Both count as declared and neither may be
  // asked about.
  for (int n = 101; n <= 120; ++n) Row(*items, n)->SetSBZT(n % 2 ? 2 : 4);
  // Adding a record for an NSRID that is already registered replaces the old one: the first person
  // in the body is now this text instead of 9001.
  w.host.TaxNsr().Add(Nsrid(1), u"某人1", u"201", u"ID1", u"98\"\\1");
  w.net->LoadFixture(Fixture("nr028_none.json"));
  ComPtr<refhost::TRecordingProgressView> view = MakeObject<refhost::TRecordingProgressView>();
  ComPtr<INDSBTZZItems> hints;
  // The period starts in 2023 on purpose, so that only a year taken from its end gives the
  // expected 2024.
  ASSERT_EQ(w.mgr->CheckJcfykcTips(u"2023-01-01", kZ, items.get(), hints.put(), view.get()), 0) << Errors();

  const auto bodies = Bodies(u"NR028");
  ASSERT_EQ(bodies.size(), 2u);
  const int32_t persons[] = {50, 20};
  for (size_t i = 0; i < bodies.size(); ++i) {
    EXPECT_EQ(Keys(*bodies[i]), (std::vector<std::string>{"skssnd", "zrrdahs"}));
    EXPECT_EQ(ToAnsi(bodies[i]->Get(u"skssnd")->AsString()), "2024") << "the year of SKSSQZ";
    EXPECT_EQ(bodies[i]->Get(u"zrrdahs")->Length(), persons[i]);
  }
  EXPECT_EQ(bodies[0]->Get(u"zrrdahs")->At(0)->AsString(), u"98\"\\1");
  EXPECT_EQ(ToAnsi(bodies[0]->Get(u"zrrdahs")->At(49)->AsJSon()), "9050");
  EXPECT_EQ(ToAnsi(bodies[1]->Get(u"zrrdahs")->AsJSon()),
            "[9051,9052,9053,9054,9055,9056,9057,9058,9059,9060,9061,"
            "9062,9063,9064,9065,9066,9067,9068,9069,9070]");
  EXPECT_EQ(Positions(*view),
            (std::vector<std::string>{"SetPosition(20)", "SetPosition(40)", "SetPosition(60)", "SetPosition(100)"}));
  // The caller passed an empty pointer, and a list is created for it even when there is nothing to
  // put in.
  ASSERT_TRUE(hints);
  EXPECT_EQ(hints->GetCount(), 0);
  EXPECT_TRUE(ErrorEntries(*w.mgr).empty());

  // Nobody to ask: no request, no tip.
  for (int n = 1; n <= 70; ++n) Row(*items, n)->SetSBZT(2);
  // Drops the two requests from above, so the emptiness check speaks for the next call alone. That
  // call also shows that the caller may pass no place for the hint list.
  w.net->ClearRecording();
  EXPECT_EQ(w.mgr->CheckJcfykcTips(kQ, kZ, items.get(), nullptr, nullptr), 0);
  EXPECT_TRUE(w.net->Requests().empty());
  EXPECT_EQ(w.mgr->CheckJcfykcTips(kQ, kZ, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(w.mgr->CheckJcfykcTips(kQ, kZ, Held(*w.mgr, &INDSBManager::NewNDSBTZZItems).get(), nullptr, nullptr), -1);
  EXPECT_TRUE(ErrorEntries(*w.mgr).empty());
}

TEST_F(NDSBRelief, TipsNameTheInvestorsWhoseIncomeIsAboveTheirShareInOneQuestion) {
  // The share is (100000 - 20000) at 50 per cent = 40000, the amount the answered incomes are
  // measured against.
  w.mgr->FNDSBQYItem->SetNSTZHSD(Amount(u"100000"));
  w.mgr->FNDSBQYItem->SetYQNDKS(Amount(u"20000"));
  ComPtr<INDSBTZZItems> items = Investors(7);
  // Person 5 is declared and person 6 has no basic deduction, so neither may turn up among the
  // hints.
  Row(*items, 5)->SetSBZT(4);
  Row(*items, 6)->SetTZZJCFY(Currency());
  // The register knows this person as 某人2. The tip expected below says 投资者二, so the item attached
  // to the row supplies the name when there is one.
  Row(*items, 2)->SetHDXXTZZItem(
      MakeObject<refhost::THDXXTZZItem>(
          refhost::THDXXTZZData{
              .NSRID = Nsrid(2), .XM = u"投资者二", .ZZLX = u"201", .ZZHM = u"ID2", .FPBL = Amount(u"50")})
          .get());
  // Person n is kept at index n - 1, which is how the final loop pairs rows with copies.
  std::vector<ComPtr<INDSBTZZItem>> before;
  for (int n = 1; n <= 7; ++n) before.push_back(CopyOf(*Row(*items, n)));
  // A list handed in keeps its rows; the new ones follow.
  ComPtr<INDSBTZZItems> hints = Held(*w.mgr, &INDSBManager::NewNDSBTZZItems);
  ComPtr<INDSBTZZItem> earlier = Investor(99);
  hints->Add(earlier.get());
  // The parameter goes in and out: a list passed in is filled further, an empty pointer receives a
  // new one. This raw pointer owns nothing; hints keeps the list alive.
  INDSBTZZItems* given = hints.get();

  w.net->LoadFixture(Fixture("nr028_answers.json"));
  // 1 says there is a question to put to the user, 0 that there is none and -1 that the query
  // failed. The question itself is an error entry, so entries here are not a sign of failure.
  ASSERT_EQ(w.mgr->CheckJcfykcTips(kQ, kZ, items.get(), &given, nullptr), 1) << Errors();
  EXPECT_EQ(given, hints.get());
  // One row from before plus persons 2 and 7.
  ASSERT_EQ(hints->GetCount(), 3);
  EXPECT_EQ(At<INDSBTZZItem>(*hints, 0).get(), earlier.get());
  EXPECT_EQ(At<INDSBTZZItem>(*hints, 1).get(), Row(*items, 2).get()) << "the rows themselves, in answer order";
  EXPECT_EQ(At<INDSBTZZItem>(*hints, 2).get(), Row(*items, 7).get());
  const auto entries = ErrorEntries(*w.mgr);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(std::get<1>(entries[0]), 1);
  EXPECT_EQ(std::get<2>(entries[0]),
            u"投资者的综合所得收入合计值大于本次申报中（纳税调整后所得-弥补以前年度亏损）*合伙人分配比例金额，"
            u"是否仍选择在本次经营所得年度汇缴申报中享受投资者减除费用扣除？\n\r"
            u"投资者二【居民身份证：ID2】\r\n某人7【居民身份证：ID7】\r\n");
  // No row changes, the declared one least of all.
  for (int n = 1; n <= 7; ++n) ExpectUnchanged(*Row(*items, n), *before[n - 1]);
}

TEST_F(NDSBRelief, TipIncomeIsComparedWithTheUnroundedShare) {
  // An income equal to the share gives no tip: (100000 - 20000) at 50 per cent is 40000, so
  // 40000.00 is quiet and 40000.01 is not. In the third case rounding the share to four decimals
  // would give 26666.6467, equal to the income, and the tip would be lost.
  const struct Case {
    const char16_t* nstzhsd;
    const char16_t* fpbl;
    const char* income;
    bool tip;
  } cases[] = {
      {u"100000", u"50", "40000.00", false},
      {u"100000", u"50", "40000.01", true},
      // 80000.02 × 33.3333 % = 26666.64666666: rounded to cents or even to four decimals the
      // first income would not be above it.
      {u"100000.02", u"33.3333", "26666.6467", true},
      {u"100000.02", u"33.3333", "26666.6466", false},
  };
  w.mgr->FNDSBQYItem->SetYQNDKS(Amount(u"20000"));
  ComPtr<INDSBTZZItems> items = Investors(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.income);
    w.mgr->FNDSBQYItem->SetNSTZHSD(Amount(c.nstzhsd));
    Row(*items, 1)->SetFPBL(Amount(c.fpbl));
    // Removes the reply of the previous case, which would otherwise still be in the script.
    w.net->Script().Clear();
    w.net->Script().AddReply(u"NR028",
                             ToWide(std::string(R"({"data":[{"zrrdah":"9001","zhsdsrxx":")") + c.income + R"("}]})"));
    ComPtr<INDSBTZZItems> hints;
    EXPECT_EQ(w.mgr->CheckJcfykcTips(kQ, kZ, items.get(), hints.put(), nullptr), c.tip ? 1 : 0) << Errors();
    EXPECT_EQ(hints->GetCount(), c.tip ? 1 : 0);
  }
}

TEST_F(NDSBRelief, TipQueryFailuresAndRepliesWithoutData) {
  ComPtr<INDSBTZZItems> items = Investors(70);
  // 70 investors make two requests. Here a malformed answer gives 0 with no entry, no log line and
  // no hint, whereas the white list query answers -1 for the same kinds of reply. Just a refused
  // queue or failed polling is reported.
  const struct Case {
    const char* fixture;
    int32_t result;
    const char* entry;  // the one error entry (code 1), or none
    const char* line;   // the one error line of the log, or none
    int32_t hints;
  } cases[] = {
      {"nr028_queue_refused.json", -1, "查询投资者综合所得收入信息失败，失败原因为[队列已满]。",
       "[TNDSBManager.DoQueryZhsdSrxx]  队列已满", 0},
      // The first answer was taken before the group failed.
      {"nr028_poll_fails.json", -1, "查询投资者综合所得收入信息失败，失败原因为[获取批量应答失败]。",
       "获取批量应答失败", 1},
      {"nr028_not_json.json", 0, nullptr, nullptr, 0},
      {"nr028_no_data.json", 0, nullptr, nullptr, 0},
      {"nr028_data_null.json", 0, nullptr, nullptr, 0},
      {"nr028_data_as_text.json", 0, nullptr, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    Replies(c.fixture);
    ComPtr<INDSBTZZItems> hints;
    EXPECT_EQ(w.mgr->CheckJcfykcTips(kQ, kZ, items.get(), hints.put(), nullptr), c.result);
    const auto entries = ErrorEntries(*w.mgr);
    if (c.entry) {
      ASSERT_EQ(entries.size(), 1u) << Errors();
      EXPECT_EQ(std::get<1>(entries[0]), 1);
      EXPECT_EQ(ToAnsi(std::get<2>(entries[0])), c.entry);
    } else {
      EXPECT_TRUE(entries.empty()) << Errors();
    }
    EXPECT_EQ(LoggedErrors(), c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{});
    // The list exists after a failure too, and may already hold hints from the answers that
    // arrived first.
    ASSERT_TRUE(hints);
    EXPECT_EQ(hints->GetCount(), c.hints);
    EXPECT_EQ(w.net->FreedGroups().size(), 1u) << "the group handed back once";
  }
}

// ---- The relief items ----

TEST_F(NDSBRelief, ReliefDownloadAsksForTheYearAndThreeNatures) {
  ComPtr<INDSBTZZItem> row = Investor(1);
  w.net->LoadFixture(Fixture("nr029_empty.json"));
  // Digits 2 and 3 give the first position 24: twenty, plus three, plus one.
  SetActivityDigits([n = 0](int32_t) mutable { return n++ == 0 ? 2 : 3; });
  ComPtr<refhost::TRecordingProgressView> view = MakeObject<refhost::TRecordingProgressView>();
  ASSERT_EQ(w.mgr->DownloadSCJYAJMSX(row.get(), view.get()), 0) << Errors();
  // The replaced record is read on the next call, so the second body carries the new file number.
  w.host.TaxNsr().Add(Nsrid(1), u"某人1", u"201", u"ID1", u"98\"\\8");
  ASSERT_EQ(w.mgr->DownloadSCJYAJMSX(row.get(), nullptr), 0) << Errors();

  const auto bodies = Bodies(u"NR029");
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_EQ(Keys(*bodies[0]), (std::vector<std::string>{"sbnd", "zrrdah", "ssjmxzDmList"}));
  EXPECT_EQ(ToAnsi(bodies[0]->Get(u"sbnd")->AsString()), "2024");
  EXPECT_EQ(bodies[0]->Get(u"zrrdah")->DataType(), TJsonType::String) << "digits too travel as a text here";
  EXPECT_EQ(ToAnsi(bodies[0]->Get(u"zrrdah")->AsString()), "9001");
  EXPECT_EQ(ToAnsi(bodies[0]->Get(u"ssjmxzDmList")->AsJSon()), R"(["0005011805","0005013613","0005013614"])");
  EXPECT_EQ(bodies[1]->Get(u"zrrdah")->AsString(), u"98\"\\8");
  EXPECT_EQ(view->Changes().front(), "ShowProgress(正在处理，请稍候...,100,进度)");
  EXPECT_EQ(Positions(*view), (std::vector<std::string>{"SetPosition(24)", "SetPosition(100)"}));
}

TEST_F(NDSBRelief, ReliefDownloadReplacesTheItemsOnlyWithAWholeAnswer) {
  struct TRelief {
    const char* jmsxdm;
    const char* jmxzdm;
    const char16_t* jmse;
  };
  // Code 1 stands for a failure the operation reports itself, kErrException for an exception it
  // caught, whose text begins with the operation's name. An empty answer is a success that leaves
  // the row with no relief items.
  const struct Case {
    const char* fixture;
    int32_t result;
    int32_t code;       // of the one error entry (0: none)
    const char* entry;  // its text
    std::vector<TRelief> items;
  } cases[] = {
      {"nr029_answers.json",
       0,
       0,
       "",
       {{"SXA031901046", "0005011805", u"1200.5"}, {"SXA031900839", "0005013613", u"0"}}},
      {"nr029_data_as_text.json", 0, 0, "", {{"SXA031901046", "0005013614", u"88"}}},
      {"nr029_empty.json", 0, 0, "", {}},
      {"nr029_fails.json", -1, 1, "远程服务繁忙", {}},
      {"nr029_not_json.json", -1, 1, "远程服务的应答不是JSON文本", {}},
      {"nr029_no_data.json", -1, 1, "远程服务的应答没有data", {}},
      {"nr029_data_null.json", -1, 1, "远程服务的应答中data为空", {}},
      {"nr029_data_not_array.json", -1, 1, "远程服务的应答中data不是数组", {}},
      {"nr029_member_missing.json", -1, kErrException, "[TNDSBManager.DownloadSCJYAJMSX]远程服务的应答缺少jmsxDm", {}},
      // The second item cannot be made: the first is not kept either.
      {"nr029_amount_out_of_range.json",
       -1,
       kErrException,
       "[TNDSBManager.DownloadSCJYAJMSX]Currency value out of range",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    ComPtr<INDSBTZZItem> row = Investor(1);
    ComPtr<IJMSXItems> list = Held(*row, &INDSBTZZItem::GetSCJYAJMSXItems);
    ComPtr<IJMSXItem> old = Held(*GetJMSXManager(), &IJMSXManager::NewJMSXItem);
    // An item no reply contains: after a success it must be gone, and after a failure it must
    // still be there with its 9.
    old->SetJMSXDM(u"OLD");
    old->SetJMSE(Amount(u"9"));
    list->Add(old.get());
    // Taken after the old item was added, so the comparison for failed replies covers that item as
    // well.
    ComPtr<INDSBTZZItem> before = CopyOf(*row);
    Replies(c.fixture);
    EXPECT_EQ(w.mgr->DownloadSCJYAJMSX(row.get(), nullptr), c.result);
    const auto entries = ErrorEntries(*w.mgr);
    if (c.code == 0) {
      EXPECT_TRUE(entries.empty()) << Errors();
    } else {
      ASSERT_EQ(entries.size(), 1u) << Errors();
      EXPECT_EQ(std::get<1>(entries[0]), c.code);
      EXPECT_EQ(ToAnsi(std::get<2>(entries[0])), c.entry);
      // A caught exception is logged under the operation's name, as its entry reads.
      if (c.code == kErrException) {
        EXPECT_EQ(LoggedErrors(), std::vector<std::string>{c.entry});
      }
    }
    // The contents are exchanged inside the same list object, so a list obtained before the
    // download stays valid and shows the new items.
    EXPECT_EQ(Held(*row, &INDSBTZZItem::GetSCJYAJMSXItems).get(), list.get()) << "the row's own list";
    if (c.result != 0) {
      ExpectUnchanged(*row, *before);
      continue;
    }
    // Stops the test on a wrong count before the loop reads items that are not there.
    ASSERT_EQ(list->GetCount(), static_cast<int32_t>(c.items.size()));
    for (size_t i = 0; i < c.items.size(); ++i) {
      ComPtr<IJMSXItem> item = At<IJMSXItem>(*list, static_cast<int32_t>(i));
      // The downloaded items carry the NSRID and the period of the row they belong to.
      EXPECT_EQ(ToAnsi(TextOf(*item, &IJMSXItem::GetNSRID)), "P001");
      EXPECT_EQ(TextOf(*item, &IJMSXItem::GetSKSSQQ), kQ);
      EXPECT_EQ(TextOf(*item, &IJMSXItem::GetSKSSQZ), kZ);
      EXPECT_EQ(ToAnsi(TextOf(*item, &IJMSXItem::GetJMSXDM)), c.items[i].jmsxdm);
      EXPECT_EQ(ToAnsi(TextOf(*item, &IJMSXItem::GetJMXZDM)), c.items[i].jmxzdm);
      EXPECT_EQ(item->GetJMSE(), Amount(c.items[i].jmse));
    }
  }

  // No row; a person without a register record: nothing sent, the list untouched.
  Replies("nr029_answers.json");
  EXPECT_EQ(w.mgr->DownloadSCJYAJMSX(nullptr, nullptr), -1);
  EXPECT_EQ(Errors(), "待检查的对象不存在。");
  ComPtr<INDSBTZZItem> stranger = Investor(2, false);
  // One blank item is enough: if the failed call cleared the list, the count at the end would be 0
  // instead of 1.
  Held(*stranger, &INDSBTZZItem::GetSCJYAJMSXItems)->Add(Held(*GetJMSXManager(), &IJMSXManager::NewJMSXItem).get());
  EXPECT_EQ(w.mgr->DownloadSCJYAJMSX(stranger.get(), nullptr), -1);
  // As with FillTZDK, the message left by the call without a row has to be cleared by this one.
  EXPECT_TRUE(ErrorEntries(*w.mgr).empty());
  EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"[TNDSBManager.DownloadSCJYAJMSX] 未查询到投资者信息。"});
  EXPECT_TRUE(w.net->Requests().empty());
  EXPECT_EQ(Held(*stranger, &INDSBTZZItem::GetSCJYAJMSXItems)->GetCount(), 1);
}

// ---- The conversion download ----

TEST_F(NDSBRelief, ConversionDownloadHandsOverExactlyTheUnlockedInvestorsPrepaidItems) {
  // 1 unlocked, 2 declared, 3 without a prepaid-tax item; the file numbers of the recording.
  ComPtr<INDSBTZZItems> items = Investors(3);
  for (int n = 1; n <= 3; ++n) {
    // Replaces the 9001 to 9003 registered by Investors with 320100000001 to 320100000003, the
    // numbers the recorded answer uses.
    w.host.TaxNsr().Add(Nsrid(n), u"某人", u"201", u"ID", ToWide(std::to_string(320100000000 + n)));
    Held(*Row(*items, n), &INDSBTZZItem::GetYJXXItem)->SetNSRID(Nsrid(n));
  }
  // Person 2 keeps a prepaid-tax item, so the declared status is the one thing that keeps it from
  // being handed over.
  Row(*items, 2)->SetSBZT(2);
  Row(*items, 3)->SetYJXXItem(nullptr);
  w.mgr->FNDSBQYItem->SetJBZSLX(1);
  const ComPtr<INDSBTZZItem> declared = CopyOf(*Row(*items, 2));
  // Holds the item itself and not a copy, so the checks below can show that the answer was written
  // into the row's own object.
  const ComPtr<IYJXXItem> prepaid = Held(*Row(*items, 1), &INDSBTZZItem::GetYJXXItem);

  // The same item and the same result are expected in both modes. Just the way the request is sent
  // differs.
  for (const bool sync : {true, false}) {
    SCOPED_TRACE(sync);
    Replies("nr038_answers.json");
    ASSERT_EQ(w.mgr->DownloadGZQXX(kQ, kZ, items.get(), sync, nullptr), 0) << Errors();
    ASSERT_EQ(w.net->Requests().size(), 1u) << "one item handed over";
    EXPECT_EQ(w.net->Requests()[0].Mode, sync ? refhost::TSendMode::Sync : refhost::TSendMode::Queued);
    EXPECT_NE(w.net->Requests()[0].Body.find(u"\"zrrdah\":\"320100000001\""), WideString::npos);
    EXPECT_EQ(Held(*Row(*items, 1), &INDSBTZZItem::GetYJXXItem).get(), prepaid.get()) << "answered into the row's own";
    EXPECT_EQ(ToAnsi(TextOf(*prepaid, &IYJXXItem::GetGZQLX)), "1");
    EXPECT_EQ(ToAnsi(TextOf(*prepaid, &IYJXXItem::GetGZQQDJZCLX)), "410");
    // Three decimals arrive unrounded, so the amount is not cut to cents on the way in.
    EXPECT_EQ(prepaid->GetGZQJBZSE(), Amount(u"12.345"));
    EXPECT_EQ(prepaid->GetJBZSLX(), 1);
    ExpectUnchanged(*Row(*items, 2), *declared);
  }

  // Every investor declared: an empty list, and the service's answer for it.
  Row(*items, 1)->SetSBZT(4);
  Replies("nr038_answers.json");
  // Having nobody to ask about is a success here, unlike a null list, which gives -1 further down.
  EXPECT_EQ(w.mgr->DownloadGZQXX(kQ, kZ, items.get(), true, nullptr), 0);
  EXPECT_TRUE(w.net->Requests().empty());
  // The service's failure stays in its own error information.
  Row(*items, 1)->SetSBZT(1);
  Replies("nr038_service_fails.json");
  // The result alone reports this failure. A caller that shows the manager's error entries would
  // show nothing.
  EXPECT_EQ(w.mgr->DownloadGZQXX(kQ, kZ, items.get(), true, nullptr), -1);
  EXPECT_TRUE(ErrorEntries(*w.mgr).empty());
  // No period or no investors.
  EXPECT_EQ(w.mgr->DownloadGZQXX(kQ, u"", items.get(), true, nullptr), -1);
  // An empty end of the period is refused before any download, with the same message as a missing
  // investor list.
  EXPECT_EQ(Errors(), "参数异常");
  EXPECT_EQ(w.mgr->DownloadGZQXX(kQ, kZ, nullptr, false, nullptr), -1);
  EXPECT_EQ(Errors(), "参数异常");
}

}  // namespace
}  // namespace tarnwick
