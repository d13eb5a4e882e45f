// The reductions service's checks and calculations: the validation of an investor's reduction
// rows, the halved levy of individual businesses with its limits and its download, and the
// relief for high-end talents.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "frame/f_ServiceIntf.h"
#include "host/f_CodeDictIntf.h"
#include "host/f_DKDJCompanyIntf.h"
#include "host/f_GlobalAccessIntf.h"
#include "rh_AppServices.h"
#include "rh_CodeDict.h"
#include "rh_DKDJCompany.h"
#include "rh_Host.h"
#include "rh_NetManager.h"
#include "rh_Progress.h"
#include "schedules/f_ZEV_SCJY_JMXXImpl.h"
#include "schedules/f_ZEV_SCJY_YJXXImpl.h"
#include "support/t_HostSupport.h"

namespace tarnwick {
namespace {

using refhost::TCodeDict;
using refhost::TCodeDictData;
using refhost::TDKDJCompanyManager;
using refhost::TKjywrInfo;
using refhost::TLogLine;
using refhost::TNsrData;
using refhost::TRecordingProgressView;
using refhost::TReductionNature;
using refhost::TRefHost;
using refhost::TScriptedNetManager;
using testing_support::Amount;
using testing_support::ErrorEntries;
using testing_support::ErrorLines;
using testing_support::TManagerWorld;

// The default period is one full calendar year. Row ends a row on kZ unless another end is passed,
// and TRow starts on the same date as kQ, so a row built from the defaults covers this period
// exactly.
const WideString kQ = u"2024-01-01";
const WideString kZ = u"2024-12-31";

// The item names of the code dictionary's fixture.
const WideString kNameRelief = u"个体工商户年应纳税所得额减半征收个人所得税";  // SXA031901222
// These texts are compared character for character inside expected messages and item lists. They
// must therefore agree with the names the dictionary fixture holds: a renamed item there breaks
// message comparisons here although no rule or calculation changed.
const WideString kName470 = u"退役士兵从事个体经营扣减个人所得税";             // SXA031900470
const WideString kName046 = u"重点群体从事个体经营扣减个人所得税";             // SXA031901046
const WideString kName029 = u"登记失业人员从事个体经营扣减个人所得税";         // SXA031901029
const WideString kName408 = u"残疾、孤老人员和烈属的所得减征个人所得税";       // the combined relief
const WideString kName409 = u"残疾人员的所得减征个人所得税";

// Empties the manager's error information between the cases of a table. CheckJMSX and the
// calculations append to it without clearing it first, so a test that expects exactly one entry
// per case would otherwise count the entries of the cases before.
void ClearErrors(IJMSXManager& mgr) {
  ComPtr<IErrorInfo> errors;
  mgr.GetErrorInfo(errors.put());
  errors->Clear();
}

// One reduction row as a case table writes it.
struct TRow {
  // Amounts are written as text and turned into Currency by Amount, which keeps values such as
  // 8000.01 or 0.0001 out of binary floating point. The last two fields have defaults so that a
  // table row can stop after the amount; only the person-category cases and the multi-year cases
  // need to go further.
  const char16_t* jmsxdm;
  const char16_t* jmxzdm;
  const char16_t* jmse;
  const char16_t* nsrid = u"N001";
  const char16_t* skssqq = u"2024-01-01";
};

// The service's world with the dictionary fixture, the company parameters fixture, an agent that may use the halved
// levy, and four persons: N001 of no category, N002 disabled, N003 lonely and elderly, N004 of a martyr's family.
class JMXXChecksTest : public ::testing::Test {
 protected:
  // Runs after all members exist, so host_ already refers to the host inside w_. What is set here
  // is only the starting point: tests later change the agent's data, the host's settings and the
  // company parameters in place and expect the next call of the manager to see the change.
  JMXXChecksTest() {
    TKjywrInfo::TData& a = agent_->Data();
    a.Name = u"张记小吃店";
    a.Kzztdjlx = u"1";
    a.Shxydm = u"92440300MA5G000000";
    a.RegTypeCode = u"410";
    // The talent relief reads its region from this office code: the six digits after the first
    // character, here 440494. Tests that need another region overwrite the field, for example with
    // 14401150000 for region 440115.
    a.ZgswjgDm = u"14404940000";
    host_.GlobalAccess().SetKjywrInfo(agent_.get());
    // The IID and the pointer must name the same interface. The cast selects the ICodeDict part of
    // the object, and whoever asks the factory for this IID uses the pointer as exactly that
    // interface.
    host_.Factory().RegisterHostService(ICodeDict::IID, static_cast<ICodeDict*>(dict_.get()));
    // What the host's TRefHost is to wire up itself: the withholding-company manager.
    host_.Factory().RegisterHostService(IDKDJCompanyManager::IID, static_cast<IDKDJCompanyManager*>(company_.get()));
    company_->LoadFixture(TW_SOURCE_DIR "/tests/fixtures/company/params.json");
    // The last argument is the number under which the remote service knows the person. The
    // download test finds 1001, not N001, in the request body, so the download has to look the
    // person up here before it can send anything.
    host_.TaxNsr().Add(u"N001", u"张三", u"201", u"110101199001011234", u"1001");
    TNsrData disabled{u"N002", u"李四", u"201", u"110101199001011235", u"1002"};
    disabled.Disabled = true;
    TNsrData lonely{u"N003", u"王五", u"201", u"110101199001011236", u"1003"};
    lonely.LonelyOld = true;
    TNsrData martyr{u"N004", u"赵六", u"201", u"110101199001011237", u"1004"};
    martyr.MartyrFamily = true;
    host_.TaxNsr().Add(disabled);
    host_.TaxNsr().Add(lonely);
    host_.TaxNsr().Add(martyr);
  }

  // Builds the row through the manager's own factory method, so the tests work on the same kind of
  // object that callers of the service get. The form type is fixed at 1; CheckJMSX takes its form
  // type as a separate argument, which is how the annual cases get theirs.
  ComPtr<IJMSXItem> Row(const TRow& r, const WideString& skssqz = kZ) {
    ComPtr<IJMSXItem> row;
    mgr_->NewJMSXItem(row.put());
    row->SetNSRID(r.nsrid);
    row->SetBBLB(1);
    row->SetSKSSQQ(r.skssqq);
    row->SetSKSSQZ(skssqz);
    row->SetJMSXDM(r.jmsxdm);
    row->SetJMXZDM(r.jmxzdm);
    row->SetJMSE(Amount(r.jmse));
    return row;
  }

  // The temporary row is released at the end of its statement, so the list itself has to keep the
  // row alive. Rows keep the order of the table, which matters because messages name them by
  // position and the calculations distinguish the first relief row from the last.
  ComPtr<IJMSXItems> List(const std::vector<TRow>& rows) {
    ComPtr<IJMSXItems> list;
    mgr_->NewJMSXItems(list.put());
    for (const TRow& r : rows) list->Add(Row(r).get());
    return list;
  }

  // Reads a row back after a call to see what the service wrote into it. Callers pass only
  // positions of rows they put into the list themselves; the index starts at 0, while the row
  // numbers in the messages start at 1.
  ComPtr<IJMSXItem> At(IJMSXItems& list, int32_t i) {
    ComPtr<IJMSXItem> row;
    list.GetItem(i, row.put());
    return row;
  }

  // The downloaded individual-business items: (item code, amount still deductible).
  ComPtr<IGTGSJMSXItems> Reported(const std::vector<std::pair<const char16_t*, const char16_t*>>& items) {
    ComPtr<IGTGSJMSXItems> list;
    mgr_->NewGTGSJMSXItems(list.put());
    // Only the item code and the remaining amount are filled in; the nature stays unset. The
    // expected limits and the selectable items that use such a list therefore rest on the item
    // code alone. A real download, tested further down, fills in the nature as well.
    for (const auto& [code, remaining] : items) {
      ComPtr<IGTGSJMSXItem> item;
      mgr_->NewGTGSJMSXItem(item.put());
      item->SetJMSXDM(code);
      item->SetSYKKCJE(Amount(remaining));
      list->Add(item.get());
    }
    return list;
  }

  // The second argument matters for kind 1 only, where it is the upper bound and the fill-in value
  // of the relief. Kinds 2 and 3 calculate the relief and are tested with it left at 0.
  ComPtr<IYJXXItem> Prepaid(int32_t jbzslx, const char16_t* gzqjbzse = u"0") {
    ComPtr<TYJXXItem> item = NewObject<TYJXXItem>();
    item->SetJBZSLX(jbzslx);
    item->SetGZQJBZSE(Amount(gzqjbzse));
    return ComPtr<IYJXXItem>(item);
  }

  ComPtr<IStringList> Strings(const std::vector<const char16_t*>& texts) {
    ComPtr<IStringList> list;
    host_.Factory().NewStringList(list.put());
    for (const char16_t* t : texts) list->Add(t);
    return list;
  }

  // The members are initialised in the order written here. w_ must come before the three
  // references that follow it, because they bind to its parts. The fakes stand before w_, so they
  // are destroyed after it and outlive the host that was given raw pointers to them.
  ComPtr<TKjywrInfo> agent_ = MakeObject<TKjywrInfo>(7);
  ComPtr<TCodeDict> dict_ = TCodeDict::LoadFromFile(TW_SOURCE_DIR "/tests/fixtures/codedict/codedict.json");
  ComPtr<TDKDJCompanyManager> company_ = MakeObject<TDKDJCompanyManager>();
  TManagerWorld<TJMSXManager> w_{7};
  // net_, host_ and mgr_ are only short names for parts of w_ and own nothing. Declaring one of
  // them above w_ would bind it to an object that is not yet constructed.
  ComPtr<TScriptedNetManager>& net_ = w_.net;
  TRefHost& host_ = w_.host;
  ComPtr<TJMSXManager>& mgr_ = w_.mgr;
};

// ---- The halved levy ----

// Limits valid from the 1st of July cover a period of the whole year (the periods overlap);
// only the first ten characters of a bound count; the first element that fits is taken.
constexpr const char16_t* kLimits =
    uR"([{"yxqq":"2023-01-01","yxqz":"2023-12-31","jbzsed":"500000"},)"
    uR"({"yxqq":"2024-07-01","yxqz":"2024-12-31 23:59:59","jbzsed":300000},)"
    uR"({"yxqq":"2024-01-01","yxqz":"2024-12-31","jbzsed":"800000"}])";

// J is worked in exact decimal on the unrounded amounts, the table's rate and quick deduction;
// J ÷ 2 (J below 0 counting as 0) is one quotient, rounded once to the cent (halves away from
// zero), and stored as it is. S is the exact fixed-point sum of the other rows and OtherJMSE.
// With the limit L not below YNSSDE: J = YNSSDE × rate − deduction − S, rate and deduction of
// YNSSDE; with L below YNSSDE: J = L × rate − deduction − S × L ÷ YNSSDE, rate and deduction of L.
TEST_F(JMXXChecksTest, HalvedLevyFollowsTheFormulaOfItsLimitInEveryEntryPoint) {
  // The cases use designated initialisers, which have to follow the order of the fields below. The
  // income and the expected result have no default on purpose of meaning: every case states both,
  // while an unstated field means no configured limit, the year 2024 and reliefs of 0.
  struct Case {
    const char* why;
    const char16_t* limits = u"";            // the configured limits (empty: none)
    const char16_t* skssqq = u"2024-01-01";  // the relief row's period: its start, ending a year later
    const char16_t* ynssde;
    const char16_t* otherRow = u"0";   // the JMSE of the one other row
    const char16_t* otherJmse = u"0";  // the reliefs outside the list
    const char16_t* before = u"0";     // the relief row's JMSE before
    const char16_t* after;
  };
  // The cases differ in which branch they take. Without the cap, an income of 1200000 would give
  // 1200000 × 0.35 − 65500 = 354500, halved 177250, so the expected 142250 can come only from the
  // limit. Where income and limit are equal, both formulas agree, since the share L ÷ YNSSDE is 1.
  const Case cases[] = {
      // 200000 × 0.20 − 10500 − (600 + 400) = 28500; ÷ 2 = 14250.00.
      {.why = "default limit above the income",
       .ynssde = u"200000",
       .otherRow = u"600",
       .otherJmse = u"400",
       .after = u"14250"},
      // Unchanged on a second calculation: 0.
      {.why = "the same again",
       .ynssde = u"200000",
       .otherRow = u"600",
       .otherJmse = u"400",
       .before = u"14250",
       .after = u"14250"},
      // L = 1000000: 1000000 × 0.35 − 65500 − 0 = 284500; ÷ 2 = 142250.00.
      {.why = "default limit below the income", .ynssde = u"1200000", .after = u"142250"},
      // 350000 − 65500 − 20000 × 1000000 ÷ 2000000 = 274500; ÷ 2 = 137250.00.
      {.why = "other reliefs in the limit's share",
       .ynssde = u"2000000",
       .otherRow = u"15000",
       .otherJmse = u"5000",
       .after = u"137250"},
      // 350000 − 65500 − 1000 × 1000000 ÷ 1500000 = 283833.333…; ÷ 2 = 141916.666… → 141916.67.
      {.why = "a share that does not terminate", .ynssde = u"1500000", .otherRow = u"1000", .after = u"141916.67"},
      // 12345.6789 × 0.05 − 0.0001 = 617.283845; ÷ 2 = 308.6419225 → 308.64.
      {.why = "four-decimal amounts", .ynssde = u"12345.6789", .otherRow = u"0.0001", .after = u"308.64"},
      // L = 300000 (the second element, the first that overlaps 2024):
      // 300000 × 0.20 − 10500 − 3000 × 300000 ÷ 400000 = 47250; ÷ 2 = 23625.00.
      {.why = "a configured limit chosen by the period",
       .limits = kLimits,
       .ynssde = u"400000",
       .otherRow = u"3000",
       .after = u"23625"},
      // L = 500000 for 2023, not below 400000: 400000 × 0.30 − 40500 − 3000 = 76500; ÷ 2 = 38250.00.
      {.why = "another period, another limit",
       .limits = kLimits,
       .skssqq = u"2023-01-01",
       .ynssde = u"400000",
       .otherRow = u"3000",
       .after = u"38250"},
      // No element fits 2022: L = 1000000: 600000 × 0.35 − 65500 − 3000 = 141500; ÷ 2 = 70750.00.
      {.why = "no element fits: the default limit",
       .limits = kLimits,
       .skssqq = u"2022-01-01",
       .ynssde = u"600000",
       .otherRow = u"3000",
       .after = u"70750"},
      // YNSSDE = L = 300000, the top of the 0.20 bracket: 300000 × 0.20 − 10500 − 1000 = 48500;
      // ÷ 2 = 24250.00.
      {.why = "an income equal to the limit",
       .limits = kLimits,
       .ynssde = u"300000",
       .otherRow = u"1000",
       .after = u"24250"},
      // 30000 × 0.05 − 0 − 2000 = −500, counted as 0: 0.00.
      {.why = "reliefs larger than the tax",
       .ynssde = u"30000",
       .otherRow = u"1500",
       .otherJmse = u"500",
       .before = u"100",
       .after = u"0"},
  };
  struct Entry {
    const char* name;
    int32_t kind;  // 0: CalcGtgshGbzs; otherwise CalcGtgshGbzsEx with this JBZSLX
  };
  // Kinds 2 and 3 must give the same amount and the same result code as the plain method. A rule
  // changed in only one of the entry points therefore fails here under the name of that entry
  // point.
  const Entry entries[] = {{"CalcGtgshGbzs", 0}, {"CalcGtgshGbzsEx kind 2", 2}, {"CalcGtgshGbzsEx kind 3", 3}};
  for (const Case& c : cases) {
    for (const Entry& e : entries) {
      // The configured limits are written straight into the field, which bypasses InitTsJmCsPZ and
      // its query. The field is set in each round because the manager lives through the whole
      // table and would otherwise keep the limits of the case before.
      mgr_->FJBZSEDPZ = c.limits;
      // The end of the period is derived from the first four characters of its start: 2023-01-01
      // gives 2023 and so 2023-12-31. Each row thus covers one full year, and that year selects
      // the limit.
      const WideString year = WideString(c.skssqq).substr(0, 4);
      ComPtr<IJMSXItems> list;
      mgr_->NewJMSXItems(list.put());
      // The relief row between two others: every other row counts, wherever it stands.
      list->Add(Row({u"SXA031900470", u"0005011805", c.otherRow, u"N001", c.skssqq}, year + u"-12-31").get());
      // The relief code is written in lower case here and in upper case in other tests, so the
      // search for the relief row must ignore letter case. The row starts with the case's previous
      // amount, because the result code depends on whether that amount changes.
      list->Add(Row({u"sxa031901222", u"0005049901", c.before, u"N001", c.skssqq}, year + u"-12-31").get());
      list->Add(Row({u"SXA031900470", u"0005011805", u"0", u"N001", c.skssqq}, year + u"-12-31").get());
      // The period arguments of the Ex form are not used: the row's own period chooses.
      const int32_t result = e.kind == 0 ? mgr_->CalcGtgshGbzs(list.get(), Amount(c.ynssde), Amount(c.otherJmse))
                                         : mgr_->CalcGtgshGbzsEx(Prepaid(e.kind).get(), u"1999-01-01", u"1999-12-31",
                                                                 Amount(c.ynssde), Amount(c.otherJmse), list.get());
      EXPECT_EQ(At(*list, 1)->GetJMSE(), Amount(c.after)) << c.why << " / " << e.name;
      // The result code reports a change, not success: 1 when the stored amount differs from the
      // one before, 0 when it is the same. With 14250 before and after, the expected code is 0;
      // with 100 before and 0 after, it is 1. A failure would be −1.
      EXPECT_EQ(result, Amount(c.after) == Amount(c.before) ? 0 : 1) << c.why << " / " << e.name;
      // The calculation may write only to the relief row. The other row is input, and changing it
      // would alter the sum of the other reliefs at the next calculation.
      EXPECT_EQ(At(*list, 0)->GetJMSE(), Amount(c.otherRow)) << c.why << " / " << e.name;
    }
  }
  // Checked once after the table, since nothing clears the error information in between: a single
  // entry left by any combination of case and entry point would still be there.
  EXPECT_TRUE(ErrorEntries(*mgr_).empty());
}

// The two paths look for the relief row from opposite ends. The calculation writes to the last
// one, while the converted kind looks at the first. One shared search would break one of the two
// halves of this test.
TEST_F(JMXXChecksTest, HalvedLevySetsTheLastReliefRowAndTheConvertedKindBoundsTheFirst) {
  // Two relief rows: the later one is calculated; the earlier one is neither changed nor
  // counted among the other reliefs: 200000 × 0.20 − 10500 − 1000 = 28500; ÷ 2 = 14250.00.
  ComPtr<IJMSXItems> two = List({{u"SXA031901222", u"0005049901", u"5000"},
                                 {u"SXA031900470", u"0005011805", u"1000"},
                                 {u"SXA031901222", u"0005049901", u"0"}});
  // Had the earlier relief row's 5000 been counted among the other reliefs, the tax left would be
  // 29500 − 6000 = 23500 and its half 11750. The expected 14250 shows that all relief rows are
  // left out of the sum, not just the one being calculated.
  EXPECT_EQ(mgr_->CalcGtgshGbzs(two.get(), Amount(u"200000"), Currency()), 1);
  EXPECT_EQ(At(*two, 0)->GetJMSE(), Amount(u"5000"));
  EXPECT_EQ(At(*two, 2)->GetJMSE(), Amount(u"14250"));

  // Nothing to do: no list, an empty list, no relief row, no prepaid-tax item, kinds 0 and 4.
  ComPtr<IJMSXItems> empty = List({});
  ComPtr<IJMSXItems> noRelief = List({{u"SXA031900470", u"0005011805", u"1000"}});
  // A missing or unsuitable input is no error: the methods answer 0, the same code as for an
  // unchanged amount. Callers can thus call them without testing first whether the declaration has
  // a relief row at all.
  EXPECT_EQ(mgr_->CalcGtgshGbzs(nullptr, Amount(u"200000"), Currency()), 0);
  EXPECT_EQ(mgr_->CalcGtgshGbzs(empty.get(), Amount(u"200000"), Currency()), 0);
  EXPECT_EQ(mgr_->CalcGtgshGbzs(noRelief.get(), Amount(u"200000"), Currency()), 0);
  // The 77 is a marker. If one of the following calls did calculate, the row would become (200000
  // × 0.20 − 10500) ÷ 2 = 14750, and the comparison after the calls would fail.
  ComPtr<IJMSXItems> untouched = List({{u"SXA031901222", u"0005049901", u"77"}});
  EXPECT_EQ(mgr_->CalcGtgshGbzsEx(nullptr, kQ, kZ, Amount(u"200000"), Currency(), untouched.get()), 0);
  EXPECT_EQ(mgr_->CalcGtgshGbzsEx(Prepaid(0).get(), kQ, kZ, Amount(u"200000"), Currency(), untouched.get()), 0);
  EXPECT_EQ(mgr_->CalcGtgshGbzsEx(Prepaid(4).get(), kQ, kZ, Amount(u"200000"), Currency(), untouched.get()), 0);
  EXPECT_EQ(mgr_->CalcGtgshGbzsEx(Prepaid(2).get(), kQ, kZ, Amount(u"200000"), Currency(), empty.get()), 0);
  EXPECT_EQ(At(*untouched, 0)->GetJMSE(), Amount(u"77"));

  // Kind 1, converted from an individual business: the relief before the conversion
  // (GZQJBZSE) bounds the first relief row and fills it when it is 0 or less; no calculation.
  struct Case {
    const char16_t* before;
    int32_t result;
    const char16_t* after;
  } cases[] = {{u"0", 0, u"3000"},    {u"-0.01", 0, u"3000"},           {u"2500", 0, u"2500"},
               {u"3000", 0, u"3000"}, {u"3000.0001", -1, u"3000.0001"}, {u"3500", -1, u"3500"}};
  for (const Case& c : cases) {
    ClearErrors(*mgr_);
    // Both rows are relief rows, and 9999 in the second lies far above the bound of 3000. It would
    // raise an error if the method looked beyond the first relief row.
    ComPtr<IJMSXItems> list =
        List({{u"SXA031901222", u"0005049901", c.before}, {u"SXA031901222", u"0005049901", u"9999"}});
    EXPECT_EQ(mgr_->CalcGtgshGbzsEx(Prepaid(1, u"3000").get(), kQ, kZ, Amount(u"200000"), Currency(), list.get()),
              c.result)
        << ToAnsi(c.before);
    EXPECT_EQ(At(*list, 0)->GetJMSE(), Amount(c.after)) << ToAnsi(c.before);
    EXPECT_EQ(At(*list, 1)->GetJMSE(), Amount(u"9999")) << "the later relief row is not looked at";
    // An accepted or filled-in amount leaves no entry, although filling in changes the row. The
    // result stays 0 in that case too, so for kind 1 the code does not tell whether the row was
    // written.
    const auto entries = ErrorEntries(*mgr_);
    if (c.result == 0) {
      EXPECT_TRUE(entries.empty()) << ToAnsi(c.before);
    } else {
      // The size is asserted, not just expected, because the next lines read the first entry. In
      // an entry the second value is the code and the third the text; the text shows the bound
      // with two decimals.
      ASSERT_EQ(entries.size(), 1u);
      EXPECT_EQ(std::get<1>(entries[0]), kErrBusiness);
      EXPECT_EQ(std::get<2>(entries[0]), u"减免税额不能大于3000.00");
    }
  }
}

TEST_F(JMXXChecksTest, HalvedLevyFailureIsLoggedAndReportedAndLeavesTheRow) {
  // The debugger is switched on before the calls because the trace lines are counted at the end.
  // The tests that read only error lines do without this.
  host_.Debugger().SetEnabled(true);
  // The text breaks off and starts with an object, so it cannot be read as a list of limits. A
  // broken setting has to stop the calculation: falling back to the default limit of 1000000 would
  // store a plausible but unfounded amount.
  mgr_->FJBZSEDPZ = u"{not a list";
  ComPtr<IJMSXItems> list = List({{u"SXA031901222", u"0005049901", u"12"}});
  EXPECT_EQ(mgr_->CalcGtgshGbzs(list.get(), Amount(u"200000"), Currency()), -1);
  EXPECT_EQ(mgr_->CalcGtgshGbzsEx(Prepaid(3).get(), kQ, kZ, Amount(u"200000"), Currency(), list.get()), -1);
  // The limit is worked out before anything is written, so a failure leaves the amount of 12 in
  // place for both entry points.
  EXPECT_EQ(At(*list, 0)->GetJMSE(), Amount(u"12"));
  const WideString reason = u"减半征收额度配置不是有效的JSON数组";
  const auto entries = ErrorEntries(*mgr_);
  // One entry for each of the two calls, with the same reason. The entries do not name the method;
  // only the log lines carry it in front of the reason.
  ASSERT_EQ(entries.size(), 2u);
  for (const auto& entry : entries) {
    EXPECT_EQ(std::get<1>(entry), kErrException);
    EXPECT_EQ(std::get<2>(entry), reason);
  }
  EXPECT_EQ(ErrorLines(host_.Debugger()), (std::vector<WideString>{u"[TJMSXManager.CalcGtgshGbzs]" + reason,
                                                                   u"[TJMSXManager.CalcGtgshGbzsEx]" + reason}));
  // Counts the entries into both methods. If the Ex form went through the public plain method,
  // that method would be traced a second time and the count would be 3, and its failure would be
  // logged under the wrong name as well.
  int traced = 0;
  for (const TLogLine& l : host_.Debugger().Lines())
    if (l.kind == TLogLine::Kind::TraceEnter &&
        (l.text == u"TJMSXManager.CalcGtgshGbzs" || l.text == u"TJMSXManager.CalcGtgshGbzsEx"))
      ++traced;
  EXPECT_EQ(traced, 2);
}

// A limit that is no amount is a failure of the halved levy, never a limit of 0 (which would
// take the whole relief away); the element that fits the period decides, another one's limit
// does not matter.
TEST_F(JMXXChecksTest, AnUnreadableLimitOfThePeriodFailsTheHalvedLevy) {
  const WideString other = uR"({"yxqq":"2023-01-01","yxqz":"2023-12-31","jbzsed":"abc"})";
  struct Case {
    const char* why;
    WideString element;  // the element that fits 2024
    const char16_t* shown;
  };
  const Case cases[] = {
      {"a word", uR"({"yxqq":"2024-01-01","yxqz":"2024-12-31","jbzsed":"abc"})", u"abc"},
      {"an empty text", uR"({"yxqq":"2024-01-01","yxqz":"2024-12-31","jbzsed":""})", u""},
      {"full-width digits", uR"({"yxqq":"2024-01-01","yxqz":"2024-12-31","jbzsed":"３００"})", u"３００"},
      {"no limit at all", uR"({"yxqq":"2024-01-01","yxqz":"2024-12-31"})", u""},
      {"null", uR"({"yxqq":"2024-01-01","yxqz":"2024-12-31","jbzsed":null})", u""},
  };
  for (const Case& c : cases) {
    ClearErrors(*mgr_);
    mgr_->FJBZSEDPZ = u"[" + other + u"," + c.element + u"]";
    ComPtr<IJMSXItems> list = List({{u"SXA031901222", u"0005049901", u"12"}});
    EXPECT_EQ(mgr_->CalcGtgshGbzsEx(Prepaid(3).get(), kQ, kZ, Amount(u"400000"), Currency(), list.get()), -1) << c.why;
    EXPECT_EQ(At(*list, 0)->GetJMSE(), Amount(u"12")) << c.why;
    EXPECT_EQ(ErrorEntries(*mgr_), (std::vector<std::tuple<bool, int32_t, WideString>>{
                                       {false, kErrException,
                                        u"减半征收额度配置（SB_SCJY_JBZS_EDPZ）中的减半征收额度（jbzsed）“" +
                                            WideString(c.shown) + u"”不是有效的金额。"}}))
        << c.why;
  }

  // Readable limits, a number among them, are taken: L = 300000 below 400000 gives
  // 300000 × 0.20 − 10500 = 49500; ÷ 2 = 24750.00.
  for (const char16_t* limit : {u"\"300000\"", u"300000", u"\" 300000.00 \""}) {
    ClearErrors(*mgr_);
    mgr_->FJBZSEDPZ = u"[" + other + uR"(,{"yxqq":"2024-01-01","yxqz":"2024-12-31","jbzsed":)" + limit + u"}]";
    ComPtr<IJMSXItems> list = List({{u"SXA031901222", u"0005049901", u"0"}});
    EXPECT_EQ(mgr_->CalcGtgshGbzsEx(Prepaid(3).get(), kQ, kZ, Amount(u"400000"), Currency(), list.get()), 1);
    EXPECT_EQ(At(*list, 0)->GetJMSE(), Amount(u"24750")) << ToAnsi(limit);
    EXPECT_TRUE(ErrorEntries(*mgr_).empty()) << ToAnsi(limit);
  }
}

// ---- Whether the unit may use the halved levy ----

TEST_F(JMXXChecksTest, HalvedLevyEntitlementTestsInTheirOrder) {
  // The fixture's excluded words are "有限公司,,分公司,": the empty entries exclude nothing.
  static constexpr const char16_t* kFixtureWords = u"有限公司,,分公司,";
  // A case changes one condition and leaves the others fulfilled, so a refusal can be put down to
  // that condition. Both expected answers default to false: a refusing case states only what it
  // changes, and an accepting one has to say so.
  struct Case {
    const char* why;
    // The assessment mode separates the two methods. A value of 1 makes IsGtgshJbzsQY refuse,
    // while IsGtgshJbzsQYEx with type 2 still accepts, because it goes by the declaration's type
    // instead.
    int32_t mode33 = 0;
    const char16_t* skssqq = u"2024-01-01";
    const char16_t* kind = u"1";
    const char16_t* name = u"张记小吃店";
    const char16_t* creditCode = u"92440300MA5G000000";
    // An absent parameter and an empty one are set up differently but mean the same: no name is
    // excluded. The fixture's own list holds empty entries between its commas, and if these
    // counted as words they would be found in any name.
    const char16_t* excluded = kFixtureWords;  // the excluded name words; nullptr: no such parameter
    bool entitled = false;                     // IsGtgshJbzsQY
    bool entitledEx = false;                   // IsGtgshJbzsQYEx with the declaration's type 2
  };
  // The words are split like comma text. The quoted entry stays one word with its blank and is
  // found in the name that contains it. Without quotes the blank separates two words, and the
  // second alone is found in the name; taken as one word, the text would not occur there and the
  // unit would be accepted.
  const Case cases[] = {
      {.why = "every test holds", .entitled = true, .entitledEx = true},
      {.why = "another assessment mode", .mode33 = 1, .entitledEx = true},
      {.why = "the catalogue has no halved levy in 2020", .skssqq = u"2020-01-01"},
      {.why = "a registration kind not configured", .kind = u"3"},
      {.why = "an excluded word in the name", .name = u"深圳张记餐饮有限公司"},
      {.why = "the other excluded word", .name = u"张记分公司"},
      {.why = "no excluded words configured",
       .name = u"深圳张记餐饮有限公司",
       .excluded = nullptr,
       .entitled = true,
       .entitledEx = true},
      {.why = "an empty list of excluded words",
       .name = u"深圳张记餐饮有限公司",
       .excluded = u"",
       .entitled = true,
       .entitledEx = true},
      {.why = "a quoted word keeps its blank", .name = u"张记小 吃店", .excluded = u"\"小 吃\",商行"},
      {.why = "blanks outside quotes separate words", .name = u"张记吃店", .excluded = u"小 吃"},
      {.why = "no credit code", .creditCode = u"", .entitled = true, .entitledEx = true},
      {.why = "a credit code of another prefix", .creditCode = u"91440300MA5G000000"},
  };
  for (const Case& c : cases) {
    // All conditions are set again in each round, because the host and the agent are shared by the
    // whole table. A value left out here would carry over from the case before.
    host_.HDXX().SetMode33(c.mode33);
    agent_->Data().Kzztdjlx = c.kind;
    agent_->Data().Name = c.name;
    agent_->Data().Shxydm = c.creditCode;
    // A null pointer removes the parameter, while an empty text stores it without content. The
    // lookup has to cope with both answers of the company manager.
    if (c.excluded)
      company_->SetParam(u"SB_JYSD_GTGSHJBZS_QYMC_PZ", c.excluded);
    else
      company_->RemoveParam(u"SB_JYSD_GTGSHJBZS_QYMC_PZ");
    const WideString z = WideString(c.skssqq).substr(0, 4) + u"-12-31";
    EXPECT_EQ(mgr_->IsGtgshJbzsQY(c.skssqq, z), c.entitled) << c.why;
    EXPECT_EQ(mgr_->IsGtgshJbzsQYEx(c.skssqq, z, 2, nullptr), c.entitledEx) << c.why;
    // Type 0 is refused even in the first case, where all other conditions hold, so the
    // declaration's type is a condition of its own and not just a replacement for the assessment
    // mode.
    EXPECT_FALSE(mgr_->IsGtgshJbzsQYEx(c.skssqq, z, 0, nullptr)) << c.why << ": type 0 never";
  }
}

// ---- The host parameters of the limits ----

TEST_F(JMXXChecksTest, LimitParametersComeFromTheCompanyGroupThroughTheDictionary) {
  // The context is fetched here only to compare it with the one the query carries. It is asserted
  // to exist first: with a null context, a query that passed none at all would also compare equal.
  ComPtr<IAppService> app;
  host_.GlobalAccess().GetAppService(app.put());
  ComPtr<IInterface> context;
  app->GetContext(context.put());
  ASSERT_TRUE(context);

  // The earlier entry is put there to prove the clearing. InitTsJmCsPZ differs in this from
  // CheckJMSX, which keeps what is already in the list.
  mgr_->FErrorInfo->AddError(kErrBusiness, u"earlier");
  ASSERT_EQ(mgr_->InitTsJmCsPZ(), 0);
  EXPECT_TRUE(ErrorEntries(*mgr_).empty()) << "the error information is cleared first";
  // One query asks for all three codes. Their order in the comma list is part of the comparison
  // below, so a reordered list fails the test although the answer would hold the same values.
  ASSERT_EQ(company_->Queries().size(), 1u);
  EXPECT_EQ(company_->Queries()[0].Group, u"CS_SB_XGCS");
  EXPECT_EQ(company_->Queries()[0].Codes, u"SB_SCJY_JBZS_EDPZ,SB_TS_JMXZMC_PZ,TSRQ_JMSX_KXSKC_KCNF");
  EXPECT_EQ(company_->Queries()[0].Context, context.get());

  EXPECT_EQ(mgr_->FKCNF, u"2022");
  EXPECT_EQ(mgr_->FJBZSEDPZ, uR"([{"yxqq":"2024-01-01","yxqz":"2024-12-31","jbzsed":"300000"}])");
  // The nature limits take a detour: the manager hands the answer to the dictionary and then
  // stores what the dictionary gives back. Both ends are checked, so storing the answer directly
  // without telling the dictionary would be noticed.
  const WideString natures = uR"([{"yxqq":"2024-01-01","yxqz":"2024-12-31","jmxzDm":"0005010802","ed":"3000"}])";
  EXPECT_EQ(dict_->Data().NatureLimits, natures) << "handed to the dictionary";
  EXPECT_EQ(mgr_->FJMXZMCPZ, natures) << "as the dictionary hands it back";
  // In force: the limits of 2024, and the remote limits after 2022.
  EXPECT_EQ(mgr_->HalvedLevyLimit(kQ, kZ), Amount(u"300000"));
  // The configured element ends with 2024, so it does not fit this period and the default limit
  // applies. Having a configuration therefore does not replace the default for years it does not
  // cover.
  EXPECT_EQ(mgr_->HalvedLevyLimit(u"2025-01-01", u"2025-12-31"), Amount(u"1000000"));
  EXPECT_EQ(mgr_->NatureLimit(u"0005010802", kQ, kZ), Amount(u"3000"));
  // A nature without an element gives 0, which stands for no limit and not for a limit of 0. The
  // validation table relies on this when it accepts 999999 for such a nature.
  EXPECT_EQ(mgr_->NatureLimit(u"0005010801", kQ, kZ), Currency());
  // The year of the period has to be later than the configured one: 2023 is after 2022. With 2024
  // configured, a period in 2024 does not count as after, and the validation table uses exactly
  // that to switch to the nature limits.
  EXPECT_TRUE(mgr_->IsAfterKCNF(u"2023-01-01"));

  // A code the answer leaves out keeps its field.
  company_->RemoveGroupParam(u"CS_SB_XGCS", u"TSRQ_JMSX_KXSKC_KCNF");
  // Two different answers are compared: one code is now missing, the other is present with an
  // empty list. The missing one keeps 2022 from the first call, the present one overwrites its
  // field, so an empty setting can be delivered on purpose.
  company_->SetGroupParam(u"CS_SB_XGCS", u"SB_SCJY_JBZS_EDPZ", u"[]");
  ASSERT_EQ(mgr_->InitTsJmCsPZ(), 0);
  EXPECT_EQ(mgr_->FKCNF, u"2022");
  EXPECT_EQ(mgr_->FJBZSEDPZ, u"[]");
}

// A failed query must not half apply. The preset year 2019 is a value the fixture does not
// deliver, so finding it afterwards shows that the fields were left alone.
TEST_F(JMXXChecksTest, LimitParametersThatCannotBeHadLeaveTheFields) {
  mgr_->FKCNF = u"2019";
  company_->SetQueryFailure(u"参数服务不可用");
  mgr_->FErrorInfo->AddError(kErrBusiness, u"earlier");
  EXPECT_EQ(mgr_->InitTsJmCsPZ(), -1);
  // The whole list is compared: the entry from before is gone and the reason given by the company
  // manager is the only one left. The clearing thus happens before the query and not only after a
  // success.
  EXPECT_EQ(ErrorEntries(*mgr_), (std::vector<std::tuple<bool, int32_t, WideString>>{{false, 1, u"参数服务不可用"}}));
  EXPECT_EQ(mgr_->FKCNF, u"2019");
}

// Without the component there is no reason from a service to show, so the error information stays
// empty and the result −1 is the only sign to the caller. The log gets two lines: one about the
// creation that failed, then one that names the method.
TEST_F(JMXXChecksTest, LimitParametersWithoutACompanyManagerAreLoggedOnly) {
  host_.Factory().RefuseCreation(IDKDJCompanyManager::IID);
  EXPECT_EQ(mgr_->InitTsJmCsPZ(), -1);
  EXPECT_TRUE(ErrorEntries(*mgr_).empty());
  EXPECT_EQ(ErrorLines(host_.Debugger()),
            (std::vector<WideString>{u"[DKDJCompanyManager]创建代扣代缴系统管理接口失败！",
                                     u"[TJMSXManager.InitTsJmCsPZ]无法取得代扣代缴系统管理组件。"}));
}

// ---- Validation of an investor's rows ----

TEST_F(JMXXChecksTest, EveryRuleHasItsMessageAndTheFirstFailingRuleIsReported) {
  const WideString natureMsg = u"根据相关政策规定，您填写的\"";
  // The confirmation lists all three individual-business items, whichever of them is in the rows.
  // In the case below only the veterans' item is claimed, yet the text names the other two as
  // well.
  const WideString warning =
      u"以下减免政策一般适用于单位登记注册类型属于“个体工商户”或“个人合伙”的单位，当前被投资单位不在可享受范围内，"
      u"请确认是否继续：\n\r    " +
      kName470 + u"\n\r    " + kName046 + u"\n\r    " + kName029;
  // n is the position of the failing row counted from 1, so a failure in the second row of a list
  // reads as row 2. The second parameter is the category as the message spells it.
  const auto category = [](int n, const char16_t* what) {
    return u"第" + IntToWide(n) + u"行该纳税人在[人员信息采集]中未采集" + what +
           u"信息，不能享受该优惠政策。如确认符合政策要求，请先修改人员信息。";
  };
  // The limit is passed as finished text with two decimals, because that is how the message shows
  // it: a remaining amount of 8000 has to appear as 8000.00.
  const auto overLimit = [](const WideString& name, const char16_t* limit) {
    return u"您填写的\"" + name + u"\"减免事项扣除金额超过上限" + limit + u"元，请修改。";
  };
  const auto notEntitled = [](const WideString& name) {
    return u"您不符合\"" + name + u"\"减免事项扣除条件，请删除。";
  };
  const auto overNature = [](const WideString& name) {
    return u"根据相关政策规定，您填写的\"" + name + u"\"减免事项不可超过对应扣除限额，请修改。";
  };
  // The 10000.00 belongs to the joint download below, where it is the larger of the remaining
  // amounts 8000 and 10000. The two amounts are not added: a limit of 18000 would let the 11000 of
  // the failing case pass.
  const WideString jointOver =
      u"您填写的\"" + kName046 + u"\"及\"" + kName029 + u"\"的合计扣除金额不可超出上限10000.00元，请修改。";
  // A nature limit of 3000 for the disabled relief in 2024 only: an element of 2023 (100) and a
  // later one of 2024 (100000) are not the first that fits.
  const char16_t* natureLimits =
      uR"([{"yxqq":"2023-01-01","yxqz":"2023-12-31","jmxzDm":"0005010802","ed":"100"},)"
      uR"({"yxqq":"2024-07-01","yxqz":"2025-06-30 00:00:00","jmxzDm":"0005010802","ed":"3000"},)"
      uR"({"yxqq":"2024-01-01","yxqz":"2024-12-31","jmxzDm":"0005010802","ed":"100000"},)"
      uR"({"yxqq":"2024-01-01","yxqz":"2024-12-31","jmxzDm":"0005013613","ed":"5000"}])";
  using TReported = std::vector<std::pair<const char16_t*, const char16_t*>>;
  // This list plays two parts. It gives the limit for the veterans' item, and because it holds
  // nothing else it also makes any other item of the limited group count as not entitled.
  const TReported veteran8000 = {{u"SXA031900470", u"8000"}};
  // In the failing case either item is within its own amount, 6000 of 8000 and 5000 of 10000. Only
  // their sum of 11000 breaks the shared limit, so separate checks would not catch it.
  const TReported joint = {{u"SXA031901046", u"8000"}, {u"SXA031901029", u"10000"}};
  // With just one of the pair downloaded there is no shared limit. The item is then held to its
  // own 8000, and the other one is refused because the download does not name it.
  const TReported only046 = {{u"SXA031901046", u"8000"}};

  // The fields are filled by position, and trailing ones may be left out. A new field therefore
  // belongs at the end; inserted in the middle it would shift the values of the longer cases.
  struct Case {
    const char* why;
    std::vector<TRow> rows;
    // No value and a list without the item are different things. Without a download the remote
    // limits are not checked and the row passes; with a download that lacks the item the row is
    // refused.
    std::optional<TReported> reported;  // none: no download given
    WideString message;                 // empty: the check passes
    // Three results occur: 0 when all rules hold, −1 when one fails, and 4 when the rows are valid
    // but the user has to confirm. A case that gives only its message expects −1.
    int32_t result = -1;
    int32_t bblb = 1;
    const char16_t* kcnf = u"2022";  // the remote limits apply to 2024
    int32_t mode33 = 0;
    const char16_t* regType = u"410";
  };
  // Rows are checked one after the other, and within a row the order is completeness, category,
  // limits, duplicates. The duplicate test looks ahead: row 1 finds its twin in row 3 before row 2
  // is examined, so an incomplete row 2 is not the one reported. Limits are inclusive: 8000 and
  // 3000 pass, 8000.01 and 3000.01 fail. With mode 1 the amount 6000 would fit the remaining 8000
  // but breaks the nature limit of 5000, which shows that one check replaces the other.
  const Case cases[] = {
      {"every rule holds",
       {{u"SXA031900470", u"0005011805", u"5000"}, {u"SXA031901222", u"0005049901", u"14250"}},
       veteran8000,
       u"",
       0},
      {"rows of 0 without codes are neither incomplete nor duplicates",
       {{u"", u"", u"0"}, {u"", u"", u"0"}},
       veteran8000,
       u"",
       0},
      // Completeness.
      {"a row without its nature",
       {{u"SXA031900470", u"0005011805", u"100"}, {u"SXA031901222", u"", u"1"}},
       veteran8000,
       u"第2行减免信息填写不完整，请检查。"},
      {"a row without its item", {{u"", u"0005011805", u"0.0001"}}, veteran8000, u"第1行减免信息填写不完整，请检查。"},
      // Person categories.
      {"the combined relief for a person of no category",
       {{u"SXA031901408", u"0005010801", u"100"}},
       std::nullopt,
       category(1, u"残孤烈")},
      {"the combined relief for a person of one category",
       {{u"SXA031901408", u"0005010801", u"100", u"N003"}},
       std::nullopt,
       u"",
       0},
      {"the disabled relief for a lonely elderly person",
       {{u"SXA031901409", u"0005010802", u"100", u"N003"}},
       std::nullopt,
       category(1, u"残疾")},
      {"the disabled relief for a disabled person",
       {{u"SXA031901409", u"0005010802", u"100", u"N002"}},
       std::nullopt,
       u"",
       0},
      {"the lonely elderly relief for a disabled person",
       {{u"SXA031901410", u"0005010803", u"100", u"N002"}},
       std::nullopt,
       category(1, u"孤老")},
      {"the martyr's family relief for a person of no category",
       {{u"SXA031901222", u"0005049901", u"1"}, {u"SXA031901411", u"0005010804", u"100"}},
       std::nullopt,
       category(2, u"烈属")},
      {"the martyr's family relief for a martyr's family member",
       {{u"SXA031901411", u"0005010804", u"100", u"N004"}},
       std::nullopt,
       u"",
       0},
      {"a person the register does not know",
       {{u"SXA031901409", u"0005010802", u"100", u"N999"}},
       std::nullopt,
       category(1, u"残疾")},
      {"the item code's letter case does not matter",
       {{u"sxa031901409", u"0005010802", u"100"}},
       std::nullopt,
       category(1, u"残疾")},
      // The remote service's limits.
      {"an item the download does not hold",
       {{u"SXA031901029", u"0005013614", u"100"}},
       veteran8000,
       notEntitled(kName029)},
      {"no download: nothing to check against", {{u"SXA031901029", u"0005013614", u"100"}}, std::nullopt, u"", 0},
      {"the veterans' item above its remaining amount",
       {{u"SXA031900470", u"0005011805", u"8000.01"}},
       veteran8000,
       overLimit(kName470, u"8000.00")},
      {"the veterans' item at its remaining amount", {{u"SXA031900470", u"0005011805", u"8000"}}, veteran8000, u"", 0},
      // Joint limit: the larger of 8000 and 10000; the total reaches 11000 at the second row.
      {"the pair above the shared limit",
       {{u"SXA031901046", u"0005013613", u"6000"}, {u"SXA031901029", u"0005013614", u"5000"}},
       joint,
       jointOver},
      {"the pair at the shared limit",
       {{u"SXA031901046", u"0005013613", u"6000"}, {u"SXA031901029", u"0005013614", u"4000"}},
       joint,
       u"",
       0},
      {"one of the pair downloaded: its own limit",
       {{u"SXA031901046", u"0005013613", u"8000.01"}},
       only046,
       overLimit(kName046, u"8000.00")},
      {"one of the pair downloaded: the other is not entitled",
       {{u"SXA031901046", u"0005013613", u"6000"}, {u"SXA031901029", u"0005013614", u"5000"}},
       only046,
       notEntitled(kName029)},
      {"annual: neither the remote nor the nature limits apply",
       {{u"SXA031901046", u"0005013613", u"6000"}, {u"SXA031901029", u"0005013614", u"5000"}},
       only046,
       u"",
       0,
       2},
      // The configured limits of the natures.
      {"another assessment mode: the nature limit",
       {{u"SXA031901046", u"0005013613", u"6000"}},
       only046,
       overNature(kName046),
       -1,
       1,
       u"2022",
       1},
      {"before the remote limits: at the nature limit",
       {{u"SXA031901409", u"0005010802", u"3000", u"N002"}},
       std::nullopt,
       u"",
       0,
       1,
       u"2024"},
      {"before the remote limits: above it",
       {{u"SXA031901409", u"0005010802", u"3000.01", u"N002"}},
       std::nullopt,
       overNature(kName409),
       -1,
       1,
       u"2024"},
      {"a nature without a limit",
       {{u"SXA031901408", u"0005010801", u"999999", u"N002"}},
       std::nullopt,
       u"",
       0,
       1,
       u"2024"},
      // Duplicates.
      {"rows 1 and 3 of one item and nature",
       {{u"SXA031900470", u"0005011805", u"1"},
        {u"SXA031901222", u"0005049901", u"1"},
        {u"SXA031900470", u"0005011805", u"2"}},
       veteran8000,
       u"第3行与第1行减免事项与性质均相同，请检查。"},
      {"one item of two natures",
       {{u"SXA031901222", u"0005049901", u"1"}, {u"SXA031901222", u"0005049902", u"1"}},
       std::nullopt,
       u"",
       0},
      // The order of the rules.
      {"completeness before the category",
       {{u"SXA031901409", u"", u"100"}},
       std::nullopt,
       u"第1行减免信息填写不完整，请检查。"},
      {"the category before the nature limit",
       {{u"SXA031901409", u"0005010802", u"3000.01"}},
       std::nullopt,
       category(1, u"残疾"),
       -1,
       1,
       u"2024"},
      {"the limit before the duplicate",
       {{u"SXA031900470", u"0005011805", u"9000"}, {u"SXA031900470", u"0005011805", u"1"}},
       veteran8000,
       overLimit(kName470, u"8000.00")},
      {"an earlier row's duplicate before a later row's completeness",
       {{u"SXA031901222", u"0005049901", u"1"}, {u"SXA031900470", u"", u"5"}, {u"SXA031901222", u"0005049901", u"2"}},
       veteran8000,
       u"第3行与第1行减免事项与性质均相同，请检查。"},
      // The confirmation asked for after the rows.
      {"an individual-business item of a unit of another type",
       {{u"SXA031900470", u"0005011805", u"5000"}},
       veteran8000,
       warning,
       4,
       1,
       u"2022",
       0,
       u"110"},
      {"another type without individual-business items",
       {{u"SXA031901222", u"0005049901", u"5000"}},
       std::nullopt,
       u"",
       0,
       1,
       u"2022",
       0,
       u"110"},
      {"a failed rule comes before the confirmation",
       {{u"SXA031900470", u"0005011805", u"9000"}},
       veteran8000,
       overLimit(kName470, u"8000.00"),
       -1,
       1,
       u"2022",
       0,
       u"110"},
      {"no rows", {}, std::nullopt, u"", 0, 1, u"2022", 0, u"110"},
  };
  for (const Case& c : cases) {
    // Needed in each round because CheckJMSX adds to the list instead of starting a new one.
    // Without it the second failing case would already find two entries.
    ClearErrors(*mgr_);
    // The settings that decide between remote and nature limits are written in each round: the
    // year, the nature limits and the assessment mode. The registration type follows, since it
    // decides on the confirmation and the agent is shared by all cases.
    mgr_->FKCNF = c.kcnf;
    mgr_->FJMXZMCPZ = natureLimits;
    host_.HDXX().SetMode33(c.mode33);
    agent_->Data().RegTypeCode = c.regType;
    ComPtr<IJMSXItems> rows = List(c.rows);
    // A case without a download passes a null pointer and not an empty list. An empty list would
    // count as an answer that entitles the person to nothing.
    ComPtr<IGTGSJMSXItems> reported = c.reported ? Reported(*c.reported) : nullptr;
    EXPECT_EQ(mgr_->CheckJMSX(c.bblb, rows.get(), reported.get()), c.result) << c.why;
    const auto entries = ErrorEntries(*mgr_);
    if (c.message.empty()) {
      EXPECT_TRUE(entries.empty()) << c.why << ": " << (entries.empty() ? "" : ToAnsi(std::get<2>(entries[0])));
      // A passing case ends here, since there is no entry to look at. Its failure output prints
      // the unexpected text, which names the rule that was applied by mistake.
      continue;
    }
    // Exactly one entry, for a broken rule as well as for the confirmation: checking stops at the
    // first finding. The confirmation uses the same error code as the rules, so only the result 4
    // tells a caller that it is a question.
    ASSERT_EQ(entries.size(), 1u) << c.why;
    EXPECT_EQ(std::get<1>(entries[0]), kErrBusiness) << c.why;
    EXPECT_EQ(std::get<2>(entries[0]), c.message) << c.why;
  }
  EXPECT_EQ(mgr_->CheckJMSX(1, nullptr, nullptr), 0);
}

TEST_F(JMXXChecksTest, CheckKeepsEarlierEntriesAndReportsAFailedConfirmation) {
  host_.Debugger().SetEnabled(true);
  ComPtr<IJMSXItems> rows = List({{u"SXA031900470", u"0005011805", u"5000"}});
  // Unlike in the parameter and download methods, this entry has to survive. A caller can collect
  // the findings of several checks in one list, and it has to clear the list itself when it wants
  // to start afresh.
  mgr_->FErrorInfo->AddError(kErrBusiness, u"earlier");
  agent_->Data().RegTypeCode = u"110";
  EXPECT_EQ(mgr_->CheckJMSX(1, rows.get(), nullptr), 4);
  EXPECT_EQ(ErrorEntries(*mgr_).size(), 2u) << "the list is not cleared first";
  EXPECT_EQ(std::get<2>(ErrorEntries(*mgr_)[0]), u"earlier");

  // The confirmation cannot be worked out: a failure with its reason, never a question
  // without text.
  ClearErrors(*mgr_);
  // Without the agent the registration type is unknown, so it cannot be decided whether to ask.
  // The result has to be −1: a 4 would make the caller show a question for which there is no text.
  host_.GlobalAccess().SetKjywrInfo(nullptr);
  EXPECT_EQ(mgr_->CheckWarning(rows.get()), -1);
  // CheckJMSX passes on the failure of CheckWarning without adding an entry of its own. That is
  // why two calls leave two entries and not three, and why the last log line carries the name of
  // CheckWarning.
  EXPECT_EQ(mgr_->CheckJMSX(1, rows.get(), nullptr), -1);
  const WideString reason = u"未取得当前扣缴义务人信息。";
  EXPECT_EQ(ErrorEntries(*mgr_), (std::vector<std::tuple<bool, int32_t, WideString>>{{false, kErrException, reason},
                                                                                     {false, kErrException, reason}}));
  EXPECT_EQ(ErrorLines(host_.Debugger()).back(), u"[TJMSXManager.CheckWarning]" + reason);

  // A failure inside the rows: logged and reported, naming the setting that cannot be read.
  ClearErrors(*mgr_);
  host_.GlobalAccess().SetKjywrInfo(agent_.get());
  // The year is raised to 2024 so that the period no longer lies after it and the nature limits
  // are needed at all. Only then is the broken text below read.
  mgr_->FKCNF = u"2024";
  mgr_->FJMXZMCPZ = u"[broken";
  // The registration type is still the one that calls for the confirmation. The result is −1 with
  // a single entry nevertheless, because a failure among the rows ends the check before the
  // confirmation is reached.
  EXPECT_EQ(mgr_->CheckJMSX(1, rows.get(), nullptr), -1);
  EXPECT_EQ(ErrorEntries(*mgr_), (std::vector<std::tuple<bool, int32_t, WideString>>{
                                     {false, kErrException, u"减免性质限额配置不是有效的JSON数组"}}));
  EXPECT_EQ(ErrorLines(host_.Debugger()).back(), u"[TJMSXManager.CheckJMSX]减免性质限额配置不是有效的JSON数组");

  // Only the presence of both names is tested, since CheckWarning is entered directly as well as
  // through CheckJMSX and the number of lines depends on the calls above.
  std::vector<WideString> traced;
  for (const TLogLine& l : host_.Debugger().Lines())
    if (l.kind == TLogLine::Kind::TraceEnter) traced.push_back(l.text);
  EXPECT_NE(std::find(traced.begin(), traced.end(), u"TJMSXManager.CheckJMSX"), traced.end());
  EXPECT_NE(std::find(traced.begin(), traced.end(), u"TJMSXManager.CheckWarning"), traced.end());
}

// ---- The individual-business items of the remote service ----

TEST_F(JMXXChecksTest, DownloadReplacesTheListWithTheEntitledItems) {
  net_->LoadFixture(TW_SOURCE_DIR "/tests/fixtures/net/nr030_answers.json");
  // The list starts with an item that no reply contains. If the download only appended, there
  // would be five items and the stale one would come first.
  ComPtr<IGTGSJMSXItems> items = Reported({{u"STALE", u"1"}});
  ComPtr<TRecordingProgressView> view = MakeObject<TRecordingProgressView>();
  ASSERT_EQ(mgr_->DownloadTsGTGSJMSX(items.get(), u"N001", kQ, kZ, 1, view.get()), 0);

  // Asserted before the request is read, and one request is all that a download may send. The mode
  // is synchronous, so the list is complete when the method returns.
  ASSERT_EQ(net_->Requests().size(), 1u);
  EXPECT_EQ(net_->Requests()[0].Code, u"NR030");
  EXPECT_EQ(net_->Requests()[0].Mode, refhost::TSendMode::Sync);
  // The body is compared as exact text, including the order of its fields. The flag Y comes from
  // the argument 1 above. The three natures belong to the veterans' item and to the pair with the
  // shared limit.
  EXPECT_EQ(net_->Requests()[0].Body,
            uR"({"zrrdah":"1001","skssqq":"2024-01-01","skssqz":"2024-12-31","sfgzsb":"Y",)"
            uR"("ssjmxzDmList":["0005011805","0005013613","0005013614"]})");
  // Only "sfmztj" exactly "Y"; a nature without an item keeps its nature and no item code; an
  // amount that is no number is 0.
  struct Expected {
    const char16_t* jmsxdm;
    const char16_t* jmxzdm;
    const char16_t* sykkcje;
  } expected[] = {{u"SXA031900470", u"0005011805", u"8000"},
                  {u"SXA031901046", u"0005013613", u"5000.5"},
                  {u"", u"0005099999", u"100.25"},
                  {u"SXA031901029", u"0005013614", u"0"}};
  // Asserted, because the loop reads four positions. The items are expected in the order of the
  // reply.
  ASSERT_EQ(items->GetCount(), 4);
  for (int32_t i = 0; i < 4; ++i) {
    ComPtr<IGTGSJMSXItem> item;
    items->GetItem(i, item.put());
    WideString code, nature;
    item->GetJMSXDM(code);
    item->GetJMXZDM(nature);
    EXPECT_EQ(code, expected[i].jmsxdm) << i;
    EXPECT_EQ(nature, expected[i].jmxzdm) << i;
    EXPECT_EQ(item->GetSYKKCJE(), Amount(expected[i].sykkcje)) << i;
  }
  // The display: one position between 11 and 67, then 100, each followed by a pump.
  const std::vector<std::string> changes = view->Changes();
  ASSERT_EQ(changes.size(), 6u);
  EXPECT_EQ(changes[0], "ShowProgress(正在处理，请稍候...,100,进度)");
  // The prefix is 12 characters long, which is why the number is read from position 12; the
  // conversion stops at the closing bracket. The value is not fixed, so only its range is tested.
  // The prefix is asserted first, as the conversion would throw on other text.
  ASSERT_EQ(changes[1].rfind("SetPosition(", 0), 0u);
  const int position = std::stoi(changes[1].substr(12));
  EXPECT_GE(position, 11);
  EXPECT_LE(position, 67);
  // The first two changes were checked above, so the comparison starts at the third. The display
  // has to be hidden at the end, otherwise it would stay open after the download.
  EXPECT_EQ(std::vector<std::string>(changes.begin() + 2, changes.end()),
            (std::vector<std::string>{"pump", "SetPosition(100)", "pump", "HideProgress()"}));

  // Another flag, no display: "N", and the list is replaced again, not extended.
  ASSERT_EQ(mgr_->DownloadTsGTGSJMSX(items.get(), u"N001", kQ, kZ, 0, nullptr), 0);
  EXPECT_NE(net_->Requests()[1].Body.find(u"\"sfgzsb\":\"N\""), WideString::npos);
  // The count is 4 again after a second download into the same list; extending the list would have
  // made it 8.
  EXPECT_EQ(items->GetCount(), 4);
  EXPECT_TRUE(ErrorEntries(*mgr_).empty());
}

TEST_F(JMXXChecksTest, DownloadReadsDataGivenAsTextAndAddsNothingWithoutAnArray) {
  ComPtr<IGTGSJMSXItems> items = Reported({});
  net_->LoadFixture(TW_SOURCE_DIR "/tests/fixtures/net/nr030_data_as_text.json");
  ASSERT_EQ(mgr_->DownloadTsGTGSJMSX(items.get(), u"N001", kQ, kZ, 0, nullptr), 0);
  ASSERT_EQ(items->GetCount(), 1);
  ComPtr<IGTGSJMSXItem> item;
  items->GetItem(0, item.put());
  EXPECT_EQ(item->GetSYKKCJE(), Amount(u"3000"));

  // The script is emptied before the next fixture is loaded, so that the replies below come from
  // that fixture alone.
  net_->Script().Clear();
  net_->LoadFixture(TW_SOURCE_DIR "/tests/fixtures/net/nr030_no_data_array.json");
  // The texts only label the failure output; the replies themselves come from the fixture in its
  // own order. In the first round the list still holds one item from before, so a count of 0 shows
  // that the list is emptied even when nothing is added.
  for (const char* reply : {"data null", "data an object", "data a plain text"}) {
    EXPECT_EQ(mgr_->DownloadTsGTGSJMSX(items.get(), u"N001", kQ, kZ, 0, nullptr), 0) << reply;
    EXPECT_EQ(items->GetCount(), 0) << reply;
  }
  EXPECT_TRUE(ErrorEntries(*mgr_).empty());
}

TEST_F(JMXXChecksTest, FailedDownloadIsAFailureWithTheNetworkReasonNotAnEmptyList) {
  net_->LoadFixture(TW_SOURCE_DIR "/tests/fixtures/net/nr030_service_fails.json");
  // The list begins with an item that would be a valid limit. After a failure it has to be empty,
  // so that an old amount is not mistaken for the current one. The caller must go by the result
  // −1, since an empty list alone also occurs after a success.
  ComPtr<IGTGSJMSXItems> items = Reported({{u"SXA031900470", u"8000"}});
  mgr_->FErrorInfo->AddError(kErrBusiness, u"earlier");
  EXPECT_EQ(mgr_->DownloadTsGTGSJMSX(items.get(), u"N001", kQ, kZ, 0, nullptr), -1);
  EXPECT_EQ(items->GetCount(), 0);
  const WideString reason = u"网络连接失败，请检查网络设置";
  // The earlier entry is gone, so the download clears the error information like InitTsJmCsPZ
  // does. The reason of the network layer is passed on unchanged as a business error.
  EXPECT_EQ(ErrorEntries(*mgr_), (std::vector<std::tuple<bool, int32_t, WideString>>{{false, kErrBusiness, reason}}));
  EXPECT_EQ(ErrorLines(host_.Debugger()).back(), u"[TJMSXManager.DownloadTsGTGSJMSX]  " + reason);

  // So the check of the claimed rows never reads a failed download as "not entitled".
  // A reply that is no JSON: logged, -1, nothing reported.
  ClearErrors(*mgr_);
  net_->Script().Clear();
  net_->LoadFixture(TW_SOURCE_DIR "/tests/fixtures/net/nr030_not_json.json");
  EXPECT_EQ(mgr_->DownloadTsGTGSJMSX(items.get(), u"N001", kQ, kZ, 0, nullptr), -1);
  EXPECT_TRUE(ErrorEntries(*mgr_).empty());
  // Only the beginning of the log line is compared. It names the method; the wording after it is
  // left open by the test.
  EXPECT_EQ(ErrorLines(host_.Debugger()).back().rfind(u"[TJMSXManager.DownloadTsGTGSJMSX]", 0), 0u);
}

TEST_F(JMXXChecksTest, DownloadWithoutArgumentsOrPersonSendsNothing) {
  ComPtr<IGTGSJMSXItems> items = Reported({{u"SXA031900470", u"8000"}});
  // The four calls lack one argument each. They are refused before anything else happens, and
  // without a log line, which is checked before the call with the unknown person adds one.
  EXPECT_EQ(mgr_->DownloadTsGTGSJMSX(nullptr, u"N001", kQ, kZ, 0, nullptr), -1);
  EXPECT_EQ(mgr_->DownloadTsGTGSJMSX(items.get(), u"", kQ, kZ, 0, nullptr), -1);
  EXPECT_EQ(mgr_->DownloadTsGTGSJMSX(items.get(), u"N001", u"", kZ, 0, nullptr), -1);
  EXPECT_EQ(mgr_->DownloadTsGTGSJMSX(items.get(), u"N001", kQ, u"", 0, nullptr), -1);
  EXPECT_TRUE(ErrorLines(host_.Debugger()).empty());
  // This person is well formed as an argument but not in the register, so no number can be put
  // into the request. That is worth a log line, yet nothing is put into the error information.
  EXPECT_EQ(mgr_->DownloadTsGTGSJMSX(items.get(), u"N999", kQ, kZ, 0, nullptr), -1);
  EXPECT_EQ(ErrorLines(host_.Debugger()),
            (std::vector<WideString>{u"[TJMSXManager.DownloadTsGTGSJMSX] 未查询到投资者信息。"}));
  EXPECT_TRUE(net_->Requests().empty());
  EXPECT_TRUE(ErrorEntries(*mgr_).empty());
  EXPECT_EQ(items->GetCount(), 1) << "the list is replaced only once a request is made";
}

// ---- The relief for high-end talents ----

// A talent-relief case: the tax and the taxable income, and the relief they must give.
struct TTalentCase {
  // Two inputs and the expected result as text, shared by two tests so that both go through the
  // same call and differ only in their numbers.
  const char16_t* ynse;
  const char16_t* ynssde;
  const char16_t* relief;
};

// The array is taken by reference, which lets the compiler deduce its length; passed as a pointer
// it could not be used in the loop. The manager is used through its interface, the way a caller
// sees it.
template <size_t N>
void ExpectTalentRelief(IJMSXManager& mgr, const TTalentCase (&cases)[N]) {
  for (const TTalentCase& c : cases) {
    // A new item for each case, so no amount of an earlier case can stay behind. The method
    // returns the relief, and the comparison is exact because both sides are decimal amounts.
    ComPtr<IGDRCJMSECALItem> item;
    mgr.NewGDRCJMSECALItem(item.put());
    item->SetJMSXDM(u"SXA031901340");
    item->SetYNSE(Amount(c.ynse));
    item->SetYNSSDE(Amount(c.ynssde));
    EXPECT_EQ(mgr.CalculateGdrcJmse(item.get()), Amount(c.relief)) << ToAnsi(c.ynse) << " " << ToAnsi(c.ynssde);
  }
}

TEST_F(JMXXChecksTest, TalentReliefIsTheTaxAboveFifteenPerCentAndNeverNegative) {
  // The limit of zero is applied to the difference: a tax of 40000 on 300000 lies 5000 below
  // fifteen per cent and gives 0, not a negative relief that would raise the tax. Exactly 45000
  // gives 0 as well, and one cent more gives one cent.
  const TTalentCase cases[] = {
      // 60000 − 0.15 × 300000 = 15000.00.
      {u"60000", u"300000", u"15000"},
      // 40000 − 45000 = −5000: 0.
      {u"40000", u"300000", u"0"},
      // Exactly 15 %: 0.
      {u"45000", u"300000", u"0"},
      // 45000.01 − 45000 = 0.01, exact in decimal → 0.01.
      {u"45000.01", u"300000", u"0.01"},
      // 12345.6789 − 0.15 × 1234.5678 = 12160.49373 → 12160.49.
      {u"12345.6789", u"1234.5678", u"12160.49"},
      // Rounded once to the cent, halves away from zero on the decimal value: 1000.005 → 1000.01.
      {u"1000.005", u"0", u"1000.01"},
      // 0.004 → 0.00.
      {u"0.004", u"0", u"0"},
  };
  ExpectTalentRelief(*mgr_, cases);
  // A missing item gives 0, the same as an item without relief, so the caller cannot tell the two
  // apart by the amount.
  EXPECT_EQ(mgr_->CalculateGdrcJmse(nullptr), Currency());
}

TEST_F(JMXXChecksTest, TalentTableAnswersByCodeRegionAndBusinessType) {
  // The codes come back in one fixed order, since they are compared as one comma text. A relief
  // added to the table has to be added to this text too.
  ComPtr<IStringList> codes;
  mgr_->GetGDRCJMSXDMList(codes.put());
  ASSERT_TRUE(codes);
  WideString comma;
  codes->GetCommaText(comma);
  EXPECT_EQ(comma, u"SXA031901196,SXA031901276,SXA031901277,SXA031901313,SXA031901314,SXA031901340,SXA031901342");

  ComPtr<IGDRCJMSXItem> row;
  // The code is written in lower case, so the lookup ignores letter case like the check of the
  // rows does. A code outside the table, as in the second lookup, gives no row.
  mgr_->GetGDRCJMSXItem(u"sxa031901276", row.put());
  ASSERT_TRUE(row);
  WideString text;
  row->GetYWLXDM(text);
  EXPECT_EQ(text, u"G012019A");
  EXPECT_FALSE(row->GetCanEdit());
  mgr_->GetGDRCJMSXItem(u"SXA031901222", row.put());
  EXPECT_FALSE(row);

  // The types are tried in the order of the list, and a type counts only if its row fits the
  // office's region. For 14600000000 the first type belongs to another region and is passed over,
  // and the second has no region and is taken.
  struct Case {
    const char16_t* office;
    std::vector<const char16_t*> types;  // empty: an empty list
    const char16_t* relief;              // empty: none
  } cases[] = {
      // The first type whose row lies in the region: "G012024A" is of 440115 anyway.
      {u"14404940000", {u"G012019B", u"G012024A"}, u"SXA031901277"},
      // The first type's row lies elsewhere; the second's has no region.
      {u"14600000000", {u"G012024A", u"G012026"}, u"SXA031901340"},
      {u"14404940000", {u"g012019a"}, u"SXA031901276"},
      {u"14401150000", {u"G012019A", u"G012030"}, u"SXA031901342"},
      {u"14401150000", {u"G012019A", u"G999"}, u""},
      // An office code too short for the region: no match, but rows without a region still do.
      {u"1", {u"G012018"}, u""},
      {u"", {u"G012026"}, u"SXA031901340"},
      {u"14600000000", {}, u""},
  };
  for (const Case& c : cases) {
    // Changed between the calls without telling the manager, so the region has to be read from the
    // agent at each call and must not be remembered.
    agent_->Data().ZgswjgDm = c.office;
    ComPtr<IGDRCJMSXItem> found;
    mgr_->GetGDRCJMSXXXByBMDYWLX(Strings(c.types).get(), found.put());
    // Stays empty when no row was found, which is how the table writes that case. One comparison
    // then serves both outcomes.
    WideString code;
    if (found) found->GetJMSXDM(code);
    EXPECT_EQ(code, c.relief) << ToAnsi(c.office) << " " << (c.types.empty() ? "" : ToAnsi(c.types[0]));
    // The rows without a region lie in every region.
    EXPECT_TRUE(mgr_->IsGDRCJMDQ()) << ToAnsi(c.office);
  }
  ComPtr<IGDRCJMSXItem> none;
  mgr_->GetGDRCJMSXXXByBMDYWLX(nullptr, none.put());
  EXPECT_FALSE(none);

  // The agent cannot be read: logged, False.
  host_.GlobalAccess().SetKjywrInfo(nullptr);
  // The answer is false although the relief without a region would fit any office: without the
  // agent the question cannot be answered, and the caller is not offered the relief on a guess.
  EXPECT_FALSE(mgr_->IsGDRCJMDQ());
  EXPECT_EQ(ErrorLines(host_.Debugger()).back(), u"[TJMSXManager.IsGDRCJMDQ]未取得当前扣缴义务人信息。");
}

TEST_F(JMXXChecksTest, SelectableItemsByRegionTypeAndWhatTheRemoteServiceReported) {
  // A reference to the dictionary's own data. The assignments further down, which exchange or
  // empty the catalogue, therefore take effect at the next call without loading anything again.
  TCodeDictData& d = dict_->Data();
  // Replaces the fixture's catalogue, so that the expected texts depend only on these five rows.
  // Their order is also the order of the names in the result: the veterans' item first, the talent
  // reliefs last.
  d.ReductionNatures = {
      {u"SXA031900470", u"0005011805", u"", u"2019-01-01", u""},
      {u"SXA031901222", u"0005049901", u"", u"2021-01-01", u"2027-12-31"},
      {u"SXA031901046", u"0005013613", u"", u"2019-01-01", u"2027-12-31"},
      {u"SXA031901340", u"0005039906", u"", u"2024-01-01", u""},
      {u"SXA031901277", u"0005039903", u"", u"2024-01-01", u""},
  };
  d.ReductionItems[u"SXA031901340"] = u"人才340";
  d.ReductionItems[u"SXA031901277"] = u"人才277";
  // The second claimed row has a nature other than the catalogue's 0005013613 for this item. In
  // the annual case it is therefore not offered, while the first row, with its own nature, is;
  // comparing the item alone would offer both.
  ComPtr<IJMSXItems> claimed = List({{u"SXA031900470", u"0005011805", u"1"}, {u"SXA031901046", u"0005013614", u"1"}});
  ComPtr<IGTGSJMSXItems> only046 = Reported({{u"SXA031901046", u"1"}});
  // A line break follows each name, the last one included. The result is the text of a list
  // control's lines, and a missing final break would make the comparison fail.
  const auto lines = [](std::vector<WideString> names) {
    WideString t;
    for (const WideString& n : names) t += n + u"\r\n";
    return t;
  };
  const WideString n340 = u"人才340", n277 = u"人才277";

  struct Case {
    const char* why;
    int32_t bblb = 1;
    const char16_t* kcnf = u"2022";
    // A single dash stands for a null pointer, while no entry stands for an empty list. The two
    // are different arguments, and neither of them offers a talent relief.
    std::vector<const char16_t*> types = {};  // {u"-"}: no list at all
    bool withDownload = true;
    bool withClaimed = false;
    WideString text;
  };
  // The halved levy is offered in all of these cases, as neither the download nor the claimed rows
  // restrict it. The veterans' item depends on both: it disappears when the download lacks it and
  // returns in the annual case through the claimed row. The relief of region 440494 is missing
  // even where its type is given, because the office is of 440115.
  const Case cases[] = {
      {.why = "prepayment after the remote limits: only reported items, talents by type",
       .types = {u"G012026"},
       .text = lines({kNameRelief, kName046, n340})},
      {.why = "no business types: no talent relief", .types = {u"-"}, .text = lines({kNameRelief, kName046})},
      {.why = "the type of a relief of another region",
       .types = {u"G012019B", u"G012026"},
       .text = lines({kNameRelief, kName046, n340})},
      {.why = "prepayment without a download", .withDownload = false, .text = lines({kName470, kNameRelief, kName046})},
      {.why = "before the remote limits", .kcnf = u"2024", .text = lines({kName470, kNameRelief, kName046})},
      {.why = "annual: only the items claimed with their own nature",
       .bblb = 2,
       .withClaimed = true,
       .text = lines({kName470, kNameRelief})},
      {.why = "annual without claimed rows", .bblb = 2, .text = lines({kNameRelief})},
  };
  for (const Case& c : cases) {
    agent_->Data().ZgswjgDm = u"14401150000";  // 277 belongs to 440494
    mgr_->FKCNF = c.kcnf;
    ComPtr<IStringList> types = (c.types.size() == 1 && WideString(c.types[0]) == u"-") ? nullptr : Strings(c.types);
    // The old text has to be overwritten, not extended. Where the catalogue is empty, the same
    // check further down shows that it is also replaced by nothing.
    WideString text = u"old";
    mgr_->InitJMSX(kQ, kZ, types.get(), c.bblb, c.withDownload ? only046.get() : nullptr,
                   c.withClaimed ? claimed.get() : nullptr, text);
    EXPECT_EQ(text, c.text) << c.why;
  }

  // In the region of 277 with its type, it is offered too.
  agent_->Data().ZgswjgDm = u"14404940000";
  WideString text;
  // No download is passed, so the veterans' item is back in the list although the configured year
  // is 2022. The type of 340 is not given, so of the two talent reliefs only 277 appears.
  mgr_->InitJMSX(kQ, kZ, Strings({u"G012019B"}).get(), 1, nullptr, nullptr, text);
  EXPECT_EQ(text, lines({kName470, kNameRelief, kName046, n277}));

  // The example of two items: a download without the veterans' item leaves the halved levy.
  d.ReductionNatures = {{u"SXA031900470", u"0005011805", u"", u"2019-01-01", u""},
                        {u"SXA031901222", u"0005049901", u"", u"2021-01-01", u"2027-12-31"}};
  mgr_->FKCNF = u"2022";
  // No types are passed either, so what is left out here is decided by the download alone: it
  // names an item that this smaller catalogue does not hold.
  mgr_->InitJMSX(kQ, kZ, nullptr, 1, only046.get(), nullptr, text);
  EXPECT_EQ(text, kNameRelief + u"\r\n");

  d.ReductionNatures.clear();
  text = u"old";
  mgr_->InitJMSX(kQ, kZ, nullptr, 1, nullptr, nullptr, text);
  EXPECT_EQ(text, u"");
}

// ---- Half-cent ties, worked by hand in decimal ----

// J ÷ 2 lands on half a cent (or just beside it): rounded once, halves away from zero. Worked in
// double, the first five came out one cent low.
TEST_F(JMXXChecksTest, HalvedLevyRoundsTiesAwayFromZeroOnTheDecimalValue) {
  // The other reliefs are given only as an amount outside the list, so S is exactly that amount.
  // It is chosen with up to four decimals to bring the half onto or next to half a cent.
  struct Case {
    const char16_t* limits;  // empty: the default limit 1000000
    const char16_t* ynssde;
    const char16_t* otherJmse;  // S
    const char16_t* relief;
  } cases[] = {
      // 917430.24 × 0.35 − 65500 − 80.594 = 255519.99; ÷ 2 = 127759.995 → 127760.00.
      {u"", u"917430.24", u"80.594", u"127760.00"},
      // 485652.05 × 0.30 − 40500 − 327.005 = 104868.61; ÷ 2 = 52434.305 → 52434.31.
      {u"", u"485652.05", u"327.005", u"52434.31"},
      // 540052 × 0.35 − 65500 − 173.21 = 123344.99; ÷ 2 = 61672.495 → 61672.50.
      {u"", u"540052", u"173.21", u"61672.50"},
      // 1000000 × 0.35 − 65500 − 47536.66 × 1000000 ÷ 2000000 = 260731.67; ÷ 2 = 130365.835
      // → 130365.84.
      {u"", u"2000000", u"47536.66", u"130365.84"},
      // 800000 × 0.35 − 65500 − 44212.66 × 800000 ÷ 1600000 = 192393.67; ÷ 2 = 96196.835 → 96196.84.
      {uR"([{"yxqq":"2024-01-01","yxqz":"2024-12-31","jbzsed":"800000"}])", u"1600000", u"44212.66", u"96196.84"},
      // 200000.05 × 0.20 − 10500 = 29500.01; ÷ 2 = 14750.005 → 14750.01.
      {u"", u"200000.05", u"0", u"14750.01"},
      // 284500 − 0.0301 ÷ 3 = 284499.989966…; ÷ 2 = 142249.994983… → 142249.99: just below the
      // half, which a share first taken to four decimals (0.0100) would have reached.
      {u"", u"3000000", u"0.0301", u"142249.99"},
      // 284500 − 0.0299 ÷ 3 = 284499.990033…; ÷ 2 = 142249.995016… → 142250.00.
      {u"", u"3000000", u"0.0299", u"142250.00"},
  };
  for (const Case& c : cases) {
    // 0 stands for the plain method and 2 for the Ex form. Both are tested because rounding once,
    // at the very end, has to hold in each of them.
    for (const int32_t kind : {0, 2}) {
      SCOPED_TRACE(ToAnsi(c.ynssde) + " " + ToAnsi(c.otherJmse) + (kind == 0 ? " CalcGtgshGbzs" : " Ex"));
      mgr_->FJBZSEDPZ = c.limits;
      // The row starts at 0 and all expected reliefs are above 0. A correct calculation thus
      // changes the row each time, which is why the result is always expected to be 1.
      ComPtr<IJMSXItems> list = List({{u"SXA031901222", u"0005049901", u"0"}});
      const int32_t result = kind == 0 ? mgr_->CalcGtgshGbzs(list.get(), Amount(c.ynssde), Amount(c.otherJmse))
                                       : mgr_->CalcGtgshGbzsEx(Prepaid(kind).get(), kQ, kZ, Amount(c.ynssde),
                                                               Amount(c.otherJmse), list.get());
      EXPECT_EQ(result, 1);
      EXPECT_EQ(At(*list, 0)->GetJMSE(), Amount(c.relief));
    }
  }
  EXPECT_TRUE(ErrorEntries(*mgr_).empty());
}

// YNSE − 0.15 × YNSSDE on half a cent: halves away from zero. Worked in double, the first three
// came out one cent low.
TEST_F(JMXXChecksTest, TalentReliefRoundsTiesAwayFromZeroOnTheDecimalValue) {
  // The product of fifteen per cent and a four-decimal income can need six decimals: 0.15 × 0.0001
  // = 0.000015. If it were first cut to four, it would vanish, the difference would stay at 0.005
  // and the result would be 0.01 instead of 0.
  const TTalentCase cases[] = {
      // 80092.81 − 65992.125 = 14100.685 → 14100.69.
      {u"80092.81", u"439947.5", u"14100.69"},
      // 230919.37 − 9828.765 = 221090.605 → 221090.61.
      {u"230919.37", u"65525.1", u"221090.61"},
      // 45000.005 − 45000 = 0.005 → 0.01.
      {u"45000.005", u"300000", u"0.01"},
      // 10 − 7.695 = 2.305 → 2.31.
      {u"10", u"51.3", u"2.31"},
      // 2.305 − 0 = 2.305 → 2.31.
      {u"2.305", u"0", u"2.31"},
      // 0.005 − 0.000015 = 0.004985 → 0.00: the product keeps its sixth decimal.
      {u"0.005", u"0.0001", u"0"},
      // 45000 − 45000.0015 = −0.0015: never below 0.
      {u"45000", u"300000.01", u"0"},
  };
  ExpectTalentRelief(*mgr_, cases);
}

}  // namespace
}  // namespace tarnwick
