// The tax calculation of a prepayment declaration: the enterprise step of every levy mode, the
// investor formulas against hand-worked figures (to the cent, half cents included), the
// negative tax due, the all-or-none write of a row that cannot be calculated, the locked rows
// that neither the calculation nor the reset may touch, and the names of the levy modes.
#include <gtest/gtest.h>

#include <algorithm>

#include "prepayment/t_YJSBWorld.h"
#include "rh_HDXX.h"

namespace tarnwick {
namespace {

using prepayment_testing::Held;
using prepayment_testing::TYJSBWorld;
using testing_support::Amount;
using testing_support::ErrorEntries;
using testing_support::ErrorText;
using testing_support::ExpectSameProps;
using testing_support::FillEveryProperty;
using testing_support::LogLines;

// GoogleTest builds a new fixture for each test, so levy mode, investors and host settings of one
// test do not reach the next. The tests set the enterprise row through QY(), add investors with
// AddInvestor and then read the results from the same row objects.
class YJSBCalc : public ::testing::Test {
 protected:
  IYJSBQYItem& QY() { return *w.mgr->FYJSBQYItem; }

  // A new investor of the held declaration, named after the person.
  ComPtr<IYJSBTZZItem> AddInvestor(const char16_t* name, const char16_t* fpbl = u"100") {
    // The returned pointer is the row the manager calculates, so a test can go on setting
    // properties after the row was added and read the results from it.
    ComPtr<IYJSBTZZItem> row = Held(*w.mgr, &IYJSBManager::NewYJSBTZZItem);
    row->SetNSRID(name);
    // Three months by default, which the monthly figures are multiplied by. Tests that need
    // another length or a December end set SKSSQZ afterwards.
    row->SetSKSSQQ(u"2024-01-01");
    row->SetSKSSQZ(u"2024-03-31");
    row->SetFPBL(Amount(fpbl));
    // The share is given twice, on the row and on its HDXXTZZItem, and both must agree. A test
    // that wants another share passes it here.
    row->SetHDXXTZZItem(
        MakeObject<refhost::THDXXTZZItem>(refhost::THDXXTZZData{name, name, u"201", name, Amount(fpbl)}).get());
    w.mgr->FYJSBTZZItems->Add(row.get());
    return row;
  }

  // Returns the row's own item, not a copy, so setting a figure on it changes what the next
  // calculation sees. The row must still have the item.
  static ComPtr<IYJXXItem> Prepaid(IYJSBTZZItem& row) { return Held(row, &IYJSBTZZItem::GetYJXXItem); }

  // The halved levy of individual businesses claimed by the row, for a business that has it.
  static void ClaimHalvedLevy(IYJSBTZZItem& row) {
    // The claim has two parts: JBZSLX on the prepaid-tax item and a relief item in the row's list.
    // The relief item has the fixed period January to March 2024, whatever period the row has.
    Prepaid(row)->SetJBZSLX(3);
    ComPtr<IJMSXItem> relief = Held(*GetJMSXManager(), &IJMSXManager::NewJMSXItem);
    relief->SetJMSXDM(u"SXA031901222");
    relief->SetJMXZDM(u"0005049901");
    relief->SetSKSSQQ(u"2024-01-01");
    relief->SetSKSSQZ(u"2024-03-31");
    Held(row, &IYJSBTZZItem::GetJMSXItems)->Add(relief.get());
  }

  // A copy of the row to compare with after the call.
  ComPtr<IYJSBTZZItem> CopyOf(IYJSBTZZItem& row) {
    // The copy is not added to FYJSBTZZItems, so the calculation does not reach it and it keeps
    // the state from before the call.
    ComPtr<IYJSBTZZItem> copy = Held(*w.mgr, &IYJSBManager::NewYJSBTZZItem);
    copy->Assign(&row);
    return copy;
  }

  TYJSBWorld w;
};

TEST_F(YJSBCalc, EnterpriseStepDerivesProfitAndSharedIncomeByLevyMode) {
  // Mode 1 gives 100000 - 40000 = 60000 and, less the 10000 of YQNDKS, 50000 to share. Mode 4
  // works the income back from the cost: 90000 ÷ (1 - 0.1) = 100000, and 10000 ÷ 0.7 = 14285.7143,
  // kept to four decimals. Mode 6 takes SRZE as LRZE and does not subtract the cost.
  const struct Case {
    int32_t sbfs;
    const char16_t *srze, *cbfyze, *yssdl, *lrze, *btzdwjysd;
  } cases[] = {
      {1, u"100000", u"40000", u"0", u"60000", u"50000"},  // loss make-up 10000 below
      {2, u"100000", u"40000", u"0", u"0", u"777"},        // the stored shared income stays
      {3, u"100000", u"40000", u"0.1", u"0", u"100000"},  {4, u"0", u"90000", u"0.1", u"0", u"100000"},
      {4, u"0", u"10000", u"0.3", u"0", u"14285.7143"},   {4, u"0", u"20.02", u"0.2", u"0", u"25.025"},
      {5, u"100000", u"40000", u"0.1", u"0", u"100000"},  {6, u"100000", u"40000", u"0", u"100000", u"777"},
      {7, u"100000", u"40000", u"0.02", u"0", u"100000"},
  };
  for (const Case& c : cases) {
    QY().SetSBFS(c.sbfs);
    QY().SetSRZE(Amount(c.srze));
    QY().SetCBFYZE(Amount(c.cbfyze));
    QY().SetYSSDL(Amount(c.yssdl));
    QY().SetYQNDKS(Amount(u"10000"));
    // 123 and 777 are marks set again in each round. No case expects 123, so LRZE is written in
    // all seven modes, while an expected 777 shows that modes 2 and 6 leave BTZDWJYSD alone.
    QY().SetLRZE(Amount(u"123"));
    QY().SetBTZDWJYSD(Amount(u"777"));
    EXPECT_EQ(w.mgr->CalculateTax(), 0) << c.sbfs;
    EXPECT_EQ(QY().GetLRZE(), Amount(c.lrze)) << c.sbfs;
    EXPECT_EQ(QY().GetBTZDWJYSD(), Amount(c.btzdwjysd)) << c.sbfs << " " << ToAnsi(c.cbfyze);
  }

  // No levy mode: nothing changes, and the error information is emptied.
  for (int32_t sbfs : {0, 8}) {
    QY().SetSBFS(sbfs);
    QY().SetLRZE(Amount(u"123"));
    // An old entry is planted to show that CalculateTax empties the list even when it has nothing
    // to calculate.
    w.mgr->FErrorInfo->AddError(1, u"old");
    EXPECT_EQ(w.mgr->CalculateTax(), 0);
    EXPECT_EQ(QY().GetLRZE(), Amount(u"123"));
    EXPECT_TRUE(ErrorEntries(*w.mgr).empty());
  }
}

TEST_F(YJSBCalc, AnAssessedRateOfOneOnTheCostFailsBeforeAnythingIsWritten) {
  QY().SetSBFS(4);
  QY().SetCBFYZE(Amount(u"90000"));
  // Mode 4 divides the cost by 1 - YSSDL, which is 0 here. The enterprise step has to notice this
  // before it writes, and the investors are then not started.
  QY().SetYSSDL(Amount(u"1"));
  QY().SetLRZE(Amount(u"5"));
  ComPtr<IYJSBTZZItem> row = AddInvestor(u"张三");
  row->SetYNSSDE(Amount(u"42"));
  EXPECT_EQ(w.mgr->CalculateTax(), -1);
  EXPECT_EQ(QY().GetLRZE(), Amount(u"5"));
  EXPECT_EQ(row->GetYNSSDE(), Amount(u"42")) << "no investor reached";
  // An entry is a tuple of a flag, an error code and a message; element 2 is the text shown to the
  // user.
  const auto entries = ErrorEntries(*w.mgr);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(std::get<2>(entries[0]), u"核定应税所得率为100%，无法由成本费用换算收入总额，请检查核定信息。");
}

// One investor, calculated in the enterprise row's levy mode; every figure worked by hand.
struct TaxCase {
  // The defaults let a case name just the inputs it is about. The cases use designated
  // initializers, which must follow the order of declaration, so moving a field here breaks those
  // that name it. This text is also the trace of a failing case.
  const char* what;
  int32_t SBFS;
  // The enterprise.
  const char16_t *SRZE = u"0", *CBFYZE = u"0", *YQNDKS = u"0", *MSSR = u"0", *YSSDL = u"0", *YYNSSDE = u"0";
  // The investor.
  const char16_t *FPBL = u"100", *SKSSQZ = u"2024-03-31";
  // In the cases 3 marks a new row, whose deduction or income is filled in by the calculation, and
  // it is still 3 afterwards. With 0 or 1 the entered figures stand and the row ends at 1.
  int32_t UPDATESTATUS = 1;
  // For a new row the first flag decides about the default deduction: with it TZZJCFY becomes
  // 15000 for three months, without it an entered 5000 becomes 0.
  bool SFZHSDWXSJCFY = false, SFXSXZFJCFY = false;
  const char16_t *TZZJCFY = u"0", *XZFJJCFY = u"0", *JBYLAOBXF = u"0", *ZYKCDGRJZZC = u"0", *SNYYNSSDE = u"0",
                 *YNSSDE = u"0";
  bool halvedLevy = false;
  int32_t prepaidStatus = 1;           // 2: not yet downloaded
  const char16_t* prepaidYJSE = u"0";  // tax already paid for the period
  bool lastPeriodByHost = false;       // the assessment service ends the year early
  // The cases fill this by position, so a field inserted or moved here shifts the values of their
  // expect lists.
  struct {
    const char16_t *TZZJCFY, *XZFJJCFY, *YNSSDE, *SL, *SSKCS, *YNSE, *JMSE, *YYJSE, *YBTSE;
    int32_t UPDATESTATUS;
  } expect;
};

TEST_F(YJSBCalc, EveryLevyModeGivesTheHandWorkedFigures) {
  // Mode 1 traced with an entered deduction: 60000 - 10000 - 2000 - 5000 - 1000 - 1000 - 500 =
  // 40500, and 40500 × 0.1 - 1500 = 2550. The default deduction is 5000 a month and does not come
  // from the entered figure, since the new row of mode 5 enters none and gets 15000 too. Where it
  // is not confirmed, TZZJCFY and XZFJJCFY fall to 0 but JBYLAOBXF still counts: 50000 - 1000 =
  // 49000.
  const TaxCase cases[] = {
      // 1: (60000 − 10000) − (15000 + 1000) = 34000, bracket 2: 3400 − 1500.
      {.what = "1, new row, default deduction of three months",
       .SBFS = 1,
       .SRZE = u"100000",
       .CBFYZE = u"40000",
       .YQNDKS = u"10000",
       .UPDATESTATUS = 3,
       .SFZHSDWXSJCFY = true,
       .TZZJCFY = u"5000",
       .JBYLAOBXF = u"1000",
       .prepaidStatus = 2,
       .expect = {u"15000", u"0", u"34000", u"0.1", u"1500", u"1900", u"0", u"0", u"1900", 3}},
      {.what = "1, new row, deduction not confirmed, the pension deduction dropped",
       .SBFS = 1,
       .SRZE = u"100000",
       .CBFYZE = u"40000",
       .YQNDKS = u"10000",
       .UPDATESTATUS = 3,
       .SFXSXZFJCFY = true,
       .TZZJCFY = u"5000",
       .XZFJJCFY = u"2000",
       .JBYLAOBXF = u"1000",
       .prepaidStatus = 2,
       .expect = {u"0", u"0", u"49000", u"0.1", u"1500", u"3400", u"0", u"0", u"3400", 3}},
      // Exempt income and donations come off; the entered deduction stands; prepaid 3000 > tax.
      {.what = "1, entered deduction, prepaid above the tax: no refund",
       .SBFS = 1,
       .SRZE = u"100000",
       .CBFYZE = u"40000",
       .YQNDKS = u"10000",
       .MSSR = u"2000",
       .TZZJCFY = u"5000",
       .XZFJJCFY = u"1000",
       .JBYLAOBXF = u"1000",
       .ZYKCDGRJZZC = u"500",
       .prepaidYJSE = u"3000",
       .expect = {u"5000", u"1000", u"40500", u"0.1", u"1500", u"2550", u"0", u"3000", u"0", 1}},
      {.what = "1, deductions above the profit",
       .SBFS = 1,
       .SRZE = u"10000",
       .CBFYZE = u"9000",
       .TZZJCFY = u"5000",
       .expect = {u"5000", u"0", u"0", u"0.05", u"0", u"0", u"0", u"0", u"0", 1}},
      {.what = "2, new row: last year's income for two months",
       .SBFS = 2,
       .SKSSQZ = u"2024-02-29",
       .UPDATESTATUS = 3,
       .TZZJCFY = u"5000",
       .SNYYNSSDE = u"1000.5",
       .YNSSDE = u"9",
       .expect = {u"0", u"0", u"2001", u"0.05", u"0", u"100.05", u"0", u"0", u"100.05", 3}},
      {.what = "2, entered income stands, prepaid above the tax",
       .SBFS = 2,
       .UPDATESTATUS = 0,
       .SNYYNSSDE = u"1000",
       .YNSSDE = u"3000",
       .prepaidYJSE = u"200",
       .expect = {u"0", u"0", u"3000", u"0.05", u"0", u"150", u"0", u"200", u"0", 1}},
      // 200000 × 0.1 × 50 % = 10000.
      {.what = "3, share of the assessed income",
       .SBFS = 3,
       .SRZE = u"200000",
       .YSSDL = u"0.1",
       .FPBL = u"50",
       .TZZJCFY = u"5000",
       .expect = {u"0", u"0", u"10000", u"0.05", u"0", u"500", u"0", u"0", u"500", 1}},
      {.what = "3, half cents: 246 × 0.05 = 12.30, tax 0.615",
       .SBFS = 3,
       .SRZE = u"246",
       .YSSDL = u"0.05",
       .expect = {u"0", u"0", u"12.3", u"0.05", u"0", u"0.62", u"0", u"0", u"0.62", 1}},
      {.what = "3, half cents: 1000.01 × 0.5 = 500.005",
       .SBFS = 3,
       .SRZE = u"1000.01",
       .YSSDL = u"0.5",
       .expect = {u"0", u"0", u"500.01", u"0.05", u"0", u"25", u"0", u"0", u"25", 1}},
      {.what = "3, halved levy: half of the tax",
       .SBFS = 3,
       .SRZE = u"200000",
       .YSSDL = u"0.1",
       .FPBL = u"50",
       .halvedLevy = true,
       .expect = {u"0", u"0", u"10000", u"0.05", u"0", u"500", u"250", u"0", u"250", 1}},
      {.what = "3, halved levy of a half-cent tax: 0.3075",
       .SBFS = 3,
       .SRZE = u"246",
       .YSSDL = u"0.05",
       .halvedLevy = true,
       .expect = {u"0", u"0", u"12.3", u"0.05", u"0", u"0.62", u"0.31", u"0", u"0.31", 1}},
      {.what = "3, prepaid above the tax in December: the refund stays",
       .SBFS = 3,
       .SRZE = u"200000",
       .YSSDL = u"0.1",
       .FPBL = u"50",
       .SKSSQZ = u"2024-12-31",
       .prepaidYJSE = u"800",
       .expect = {u"0", u"0", u"10000", u"0.05", u"0", u"500", u"0", u"800", u"-300", 1}},
      {.what = "3, prepaid above the tax in March: none",
       .SBFS = 3,
       .SRZE = u"200000",
       .YSSDL = u"0.1",
       .FPBL = u"50",
       .prepaidYJSE = u"800",
       .expect = {u"0", u"0", u"10000", u"0.05", u"0", u"500", u"0", u"800", u"0", 1}},
      {.what = "3, prepaid above the tax in March, the host ends the year there",
       .SBFS = 3,
       .SRZE = u"200000",
       .YSSDL = u"0.1",
       .FPBL = u"50",
       .prepaidYJSE = u"800",
       .lastPeriodByHost = true,
       .expect = {u"0", u"0", u"10000", u"0.05", u"0", u"500", u"0", u"800", u"-300", 1}},
      {.what = "4, income from the cost",
       .SBFS = 4,
       .CBFYZE = u"90000",
       .YSSDL = u"0.1",
       .expect = {u"0", u"0", u"10000", u"0.05", u"0", u"500", u"0", u"0", u"500", 1}},
      // 10000 × 0.3 ÷ 0.7 − 1000 = 3285.714…
      {.what = "4, one quotient less the deductions",
       .SBFS = 4,
       .CBFYZE = u"10000",
       .YSSDL = u"0.3",
       .JBYLAOBXF = u"1000",
       .expect = {u"0", u"0", u"3285.71", u"0.05", u"0", u"164.29", u"0", u"0", u"164.29", 1}},
      {.what = "4, half cents: 20.02 × 0.2 ÷ 0.8 = 5.005",
       .SBFS = 4,
       .CBFYZE = u"20.02",
       .YSSDL = u"0.2",
       .expect = {u"0", u"0", u"5.01", u"0.05", u"0", u"0.25", u"0", u"0", u"0.25", 1}},
      {.what = "4, prepaid above the tax in December",
       .SBFS = 4,
       .CBFYZE = u"90000",
       .YSSDL = u"0.1",
       .SKSSQZ = u"2024-12-31",
       .prepaidYJSE = u"600",
       .expect = {u"0", u"0", u"10000", u"0.05", u"0", u"500", u"0", u"600", u"-100", 1}},
      // 1000000 × 0.1 − 15000 = 85000; without the confirmation 100000 in bracket 3.
      {.what = "5, new row, default deduction",
       .SBFS = 5,
       .SRZE = u"1000000",
       .YSSDL = u"0.1",
       .UPDATESTATUS = 3,
       .SFZHSDWXSJCFY = true,
       .SFXSXZFJCFY = true,
       .XZFJJCFY = u"0",
       .expect = {u"15000", u"0", u"85000", u"0.1", u"1500", u"7000", u"0", u"0", u"7000", 3}},
      {.what = "5, new row, deduction not confirmed",
       .SBFS = 5,
       .SRZE = u"1000000",
       .YSSDL = u"0.1",
       .UPDATESTATUS = 3,
       .TZZJCFY = u"5000",
       .expect = {u"0", u"0", u"100000", u"0.2", u"10500", u"9500", u"0", u"0", u"9500", 3}},
      {.what = "5, prepaid above the tax in December",
       .SBFS = 5,
       .SRZE = u"100000",
       .YSSDL = u"0.1",
       .SKSSQZ = u"2024-12-31",
       .TZZJCFY = u"5000",
       .prepaidYJSE = u"300",
       .expect = {u"5000", u"0", u"5000", u"0.05", u"0", u"250", u"0", u"300", u"-50", 1}},
      // 5000 × 40 % × 3 months; the deductions do not count.
      {.what = "6, assessed income for the months",
       .SBFS = 6,
       .YYNSSDE = u"5000",
       .FPBL = u"40",
       .TZZJCFY = u"5000",
       .JBYLAOBXF = u"1000",
       .expect = {u"0", u"0", u"6000", u"0.05", u"0", u"300", u"0", u"0", u"300", 1}},
      {.what = "6, half cents: 1000.01 × 50 %",
       .SBFS = 6,
       .YYNSSDE = u"1000.01",
       .FPBL = u"50",
       .SKSSQZ = u"2024-01-31",
       .expect = {u"0", u"0", u"500.01", u"0.05", u"0", u"25", u"0", u"0", u"25", 1}},
      {.what = "6, prepaid above the tax in December",
       .SBFS = 6,
       .YYNSSDE = u"1000",
       .SKSSQZ = u"2024-12-31",
       .prepaidYJSE = u"700",
       .expect = {u"0", u"0", u"12000", u"0.05", u"0", u"600", u"0", u"700", u"-100", 1}},
      // Tax 2000 lies in bracket 2 (7500 at most): (1500 + 2000) ÷ 0.1.
      {.what = "7, income from the tax",
       .SBFS = 7,
       .SRZE = u"100000",
       .YSSDL = u"0.02",
       .TZZJCFY = u"5000",
       .expect = {u"0", u"0", u"35000", u"0.1", u"1500", u"2000", u"0", u"0", u"2000", 1}},
      // Tax 1234.57 (1234.567) in bracket 1: ÷ 0.05 = 24691.4.
      {.what = "7, the tax rounded first",
       .SBFS = 7,
       .SRZE = u"123456.7",
       .YSSDL = u"0.01",
       .expect = {u"0", u"0", u"24691.4", u"0.05", u"0", u"1234.57", u"0", u"0", u"1234.57", 1}},
      {.what = "7, prepaid above the tax in December",
       .SBFS = 7,
       .SRZE = u"100000",
       .YSSDL = u"0.02",
       .SKSSQZ = u"2024-12-31",
       .prepaidYJSE = u"2500",
       .expect = {u"0", u"0", u"35000", u"0.1", u"1500", u"2000", u"0", u"2500", u"-500", 1}},
  };
  for (const TaxCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one manager. Without this the rows of earlier cases would be calculated
    // again under the new mode.
    w.mgr->FYJSBTZZItems->Clear();
    QY().SetSBFS(c.SBFS);
    QY().SetSRZE(Amount(c.SRZE));
    QY().SetCBFYZE(Amount(c.CBFYZE));
    QY().SetYQNDKS(Amount(c.YQNDKS));
    QY().SetMSSR(Amount(c.MSSR));
    QY().SetYSSDL(Amount(c.YSSDL));
    QY().SetYYNSSDE(Amount(c.YYNSSDE));
    // Both settings are written in each round, also when false; otherwise the case in which the
    // host ends the year in March would change the March cases after it.
    w.host.HDXX().SetFlag37(c.lastPeriodByHost);
    w.host.HDXX().SetValue38(c.SKSSQZ, c.lastPeriodByHost);

    ComPtr<IYJSBTZZItem> row = AddInvestor(u"张三", c.FPBL);
    row->SetSKSSQZ(c.SKSSQZ);
    row->SetUPDATESTATUS(c.UPDATESTATUS);
    row->SetSFZHSDWXSJCFY(c.SFZHSDWXSJCFY);
    row->SetSFXSXZFJCFY(c.SFXSXZFJCFY);
    row->SetTZZJCFY(Amount(c.TZZJCFY));
    row->SetXZFJJCFY(Amount(c.XZFJJCFY));
    row->SetJBYLAOBXF(Amount(c.JBYLAOBXF));
    row->SetZYKCDGRJZZC(Amount(c.ZYKCDGRJZZC));
    row->SetSNYYNSSDE(Amount(c.SNYYNSSDE));
    row->SetYNSSDE(Amount(c.YNSSDE));
    // This and the next two lines work on the same prepaid-tax item; ClaimHalvedLevy sets JBZSLX,
    // which they leave as it is.
    if (c.halvedLevy) ClaimHalvedLevy(*row);
    Prepaid(*row)->SetUPDATESTATUS(c.prepaidStatus);
    Prepaid(*row)->SetYJSE(Amount(c.prepaidYJSE));

    // Ends the test at the first failing case and prints the manager's own error text, which says
    // more than the return value.
    ASSERT_EQ(w.mgr->CalculateTax(), 0) << ToAnsi(testing_support::ErrorText(w.mgr->FErrorInfo.get()));
    // Modes 1 and 5 can keep a deduction. In the cases of modes 2, 3, 6 and 7 an entered 5000
    // comes back as 0, because their formulas do not use it.
    EXPECT_EQ(row->GetTZZJCFY(), Amount(c.expect.TZZJCFY));
    EXPECT_EQ(row->GetXZFJJCFY(), Amount(c.expect.XZFJJCFY));
    // Income is rounded to cents with halves going up: 1000.01 × 0.5 = 500.005 gives 500.01. Mode
    // 7 runs backwards, from the tax to the income: (2000 + 1500) ÷ 0.1 = 35000.
    EXPECT_EQ(row->GetYNSSDE(), Amount(c.expect.YNSSDE));
    EXPECT_EQ(row->GetSL(), Amount(c.expect.SL));
    EXPECT_EQ(row->GetSSKCS(), Amount(c.expect.SSKCS));
    // Worked from the rounded income and rounded again: 12.30 × 0.05 = 0.615 gives 0.62.
    EXPECT_EQ(row->GetYNSE(), Amount(c.expect.YNSE));
    EXPECT_EQ(row->GetJMSE(), Amount(c.expect.JMSE));
    EXPECT_EQ(row->GetYYJSE(), Amount(c.expect.YYJSE));
    // Tax less relief less prepaid tax. In the mode 3 cases 500 - 800 stays -300 if the period
    // ends the year, by December or by the host, and becomes 0 in March.
    EXPECT_EQ(row->GetYBTSE(), Amount(c.expect.YBTSE));
    EXPECT_EQ(row->GetUPDATESTATUS(), c.expect.UPDATESTATUS);
  }
}

TEST_F(YJSBCalc, PrepaidTaxNotYetDownloadedIsNotCreditedByActualProfit) {
  QY().SetSBFS(1);
  QY().SetSRZE(Amount(u"100000"));
  ComPtr<IYJSBTZZItem> row = AddInvestor(u"张三");
  // 77 and 66 differ from the 3000 below and from 0, so the test notices both a wrong credit and a
  // cleared figure.
  row->SetYYJSE(Amount(u"77"));
  row->SetSJYJ(Amount(u"66"));
  Prepaid(*row)->SetYJSE(Amount(u"3000"));  // on an item still waiting for its download
  ASSERT_EQ(w.mgr->CalculateTax(), 0);
  EXPECT_EQ(row->GetYYJSE(), Amount(u"77"));
  EXPECT_EQ(row->GetSJYJ(), Amount(u"66"));
  EXPECT_EQ(row->GetUPDATESTATUS(), 3);
}

// A period stored with 1000.00 prepaid keeps it through open, calculate, save in every levy
// mode: a reloaded row's prepaid-tax information is not downloaded, so it holds no figures to
// credit. Once downloaded, the downloaded figures are credited.
TEST(YJSBCalcStored, AReloadedRowKeepsItsStoredPrepaidTaxUntilTheDownload) {
  const WideString kQ = u"2024-01-01", kZ = u"2024-03-31";
  for (int32_t sbfs = 1; sbfs <= 7; ++sbfs) {
    SCOPED_TRACE(sbfs);
    // A world of its own for each mode, so that what one mode saves is not loaded by the next.
    TYJSBWorld w;
    // An ASSERT inside a lambda leaves just the lambda. A failed step is reported with the
    // manager's error text, but the test goes on to the next step.
    auto ok = [&](int32_t result) { ASSERT_EQ(result, 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get())); };
    // Looks the row up anew at each call, because Init loads the declaration again and the pointer
    // from before it would show the old row.
    auto investor = [&] {
      ComPtr<IYJSBTZZItem> row;
      w.mgr->FYJSBTZZItems->FindByNSRID(u"P1", row.put());
      return row;
    };
    // The last value, 9001, is the zrrdah of the reply further down; it is what ties the
    // downloaded figures to this investor.
    w.host.TaxNsr().Add(u"P1", u"张三", u"201", u"P1", u"9001");
    IYJSBQYItem& qy = *w.mgr->FYJSBQYItem;
    qy.SetSKSSQQ(kQ);
    qy.SetSKSSQZ(kZ);
    qy.SetSBFS(sbfs);
    // The figures give a tax above 1000 in each mode. Modes 1 to 5 all arrive at an income of
    // 100000: 1000000 - 900000, the entered YNSSDE, 1000000 × 0.1, and 900000 ÷ 0.9 × 0.1. Mode 6
    // takes 100000 for three months, and mode 7 has a tax of 100000.
    qy.SetSRZE(Amount(u"1000000"));
    qy.SetCBFYZE(Amount(u"900000"));
    qy.SetYSSDL(Amount(u"0.1"));
    qy.SetYYNSSDE(Amount(u"100000"));
    ComPtr<IYJSBTZZItem> row = Held(*w.mgr, &IYJSBManager::NewYJSBTZZItem);
    row->SetNSRID(u"P1");
    row->SetSKSSQQ(kQ);
    row->SetSKSSQZ(kZ);
    row->SetFPBL(Amount(u"100"));
    row->SetYNSSDE(Amount(u"100000"));  // mode 2 keeps the entered income
    row->SetUPDATESTATUS(1);
    const ComPtr<IYJXXItem> downloaded = Held(*row, &IYJSBTZZItem::GetYJXXItem);
    downloaded->SetYJSE(Amount(u"1000"));
    // Marks the item as downloaded. Without it the 1000 would not be credited and there would be
    // nothing to store.
    downloaded->SetUPDATESTATUS(1);
    w.mgr->FYJSBTZZItems->Add(row.get());
    ok(w.mgr->CalculateTax());
    ok(w.mgr->SaveObject());
    ASSERT_EQ(row->GetYYJSE(), Amount(u"1000"));
    // Kept as the yardstick for both later comparisons.
    const Currency due = row->GetYBTSE();
    ASSERT_GT(due, Currency()) << "a tax above the prepaid";

    // Load, calculate, save and load again without a download in between. If the calculation took
    // the reloaded, empty item for a payment of 0, the second load would show 0 in place of 1000.
    ok(w.mgr->Init(kQ, kZ));
    ok(w.mgr->CalculateTax());
    ok(w.mgr->SaveObject());
    ok(w.mgr->Init(kQ, kZ));
    EXPECT_EQ(investor()->GetYYJSE(), Amount(u"1000"));
    EXPECT_EQ(investor()->GetSJYJ(), Amount(u"1000"));
    EXPECT_EQ(investor()->GetYBTSE(), due);

    // The download brings 400.00 paid: credited, and the tax due rises by the difference.
    w.net->Script().AddReply(u"NR009",
                             u"{\"data\": [{\"zrrdah\": \"9001\", \"yjseye\": \"0\", \"zrrysyyjse\": \"0\", "
                             u"\"ysyyjse\": \"0\", \"zrrysbsyyjse\": \"0\", \"yjse\": \"400\"}]}");
    ok(w.mgr->DownloadYJXX(kQ, kZ, w.mgr->FYJSBTZZItems.get(), nullptr));
    ok(w.mgr->CalculateTax());
    ok(w.mgr->SaveObject());
    ok(w.mgr->Init(kQ, kZ));
    EXPECT_EQ(investor()->GetYYJSE(), Amount(u"400"));
    EXPECT_EQ(investor()->GetSJYJ(), Amount(u"400"));
    // 1000 was credited before and 400 is now, so the tax due rises by 600.
    EXPECT_EQ(investor()->GetYBTSE(), due + Amount(u"600"));
  }
}

TEST_F(YJSBCalc, ARowThatCannotBeCalculatedKeepsEveryFigureAndIsNamed) {
  QY().SetSBFS(7);
  // Mode 7 gives a tax of -100 × 0.02 = -2, so the way back from tax to income has no bracket to
  // use.
  QY().SetSRZE(Amount(u"-100"));  // a tax below 0: no bracket, no rate to divide by
  QY().SetYSSDL(Amount(u"0.02"));
  ComPtr<IYJSBTZZItem> failing = AddInvestor(u"张三");
  // Gives the properties values of their own, so that a changed one shows up in the comparison.
  // The period, SBZT and the relief are set afterwards because the filling would overwrite them,
  // and the copy is taken last.
  FillEveryProperty(*failing, 7);
  failing->SetSKSSQQ(u"2024-01-01");
  failing->SetSKSSQZ(u"2024-03-31");
  // 1 is an open row. With 2 or 4 the row would be locked and the calculation would pass over it
  // without an error.
  failing->SetSBZT(1);
  ClaimHalvedLevy(*failing);
  const ComPtr<IYJSBTZZItem> before = CopyOf(*failing);

  EXPECT_EQ(w.mgr->CalculateTax(), -1);
  ExpectSameProps(*before, *failing);
  EXPECT_EQ(failing->GetYNSSDE(), before->GetYNSSDE()) << "to the last decimal";
  const ComPtr<IJMSXItems> reductions = Held(*failing, &IYJSBTZZItem::GetJMSXItems);
  ASSERT_EQ(reductions->GetCount(), 1);
  // The relief amount sits on the relief item, not on the row, so the property comparison would
  // not notice a change to it.
  EXPECT_EQ(reductions->SumJMSE(), Currency()) << "the halved levy as it was";
  auto entries = ErrorEntries(*w.mgr);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(std::get<1>(entries[0]), kErrBusiness);
  EXPECT_EQ(std::get<2>(entries[0]),
            u"以下投资者的税款未能计算，其数据保持不变：\n\r张三：应纳税额不在税率表的范围内，无法换算应纳税所得额。");

  // A step that fails late (no prepaid-tax information) puts back what the earlier steps wrote;
  // the other investors are calculated.
  QY().SetSBFS(3);
  QY().SetSRZE(Amount(u"200000"));
  QY().SetYSSDL(Amount(u"0.1"));
  // In mode 3 the income and the tax can be worked, and the calculation gets as far as the prepaid
  // tax before it fails. By then figures have been written, and they have to be put back.
  failing->SetYJXXItem(nullptr);
  const ComPtr<IYJSBTZZItem> again = CopyOf(*failing);
  ComPtr<IYJSBTZZItem> fine = AddInvestor(u"李四", u"50");
  // The result is -1 although the second investor was calculated: 200000 × 0.1 × 50 % = 10000, tax
  // 500. One entry names those that failed.
  EXPECT_EQ(w.mgr->CalculateTax(), -1);
  ExpectSameProps(*again, *failing);
  EXPECT_EQ(fine->GetYNSE(), Amount(u"500"));
  entries = ErrorEntries(*w.mgr);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(std::get<2>(entries[0]), u"以下投资者的税款未能计算，其数据保持不变：\n\r张三：未能计算已预缴税额。");

  // One investor alone.
  EXPECT_EQ(w.mgr->CalculateTaxForTZZItem(failing.get()), -1);
  ExpectSameProps(*again, *failing);
  // For a single investor the message starts with the name and has no list.
  EXPECT_EQ(std::get<2>(ErrorEntries(*w.mgr).at(0)), u"张三的税款未能计算，其数据保持不变：未能计算已预缴税额。");
  EXPECT_EQ(w.mgr->CalculateTaxForTZZItem(fine.get()), 0);
  // A successful call also clears the entry left by the failed one before it.
  EXPECT_TRUE(ErrorEntries(*w.mgr).empty());
  EXPECT_EQ(w.mgr->CalculateTaxForTZZItem(nullptr), -1);
}

// The halved-levy limit of the period that the setting cannot give as an amount fails the row,
// which keeps every figure, instead of giving it no relief at all.
TEST_F(YJSBCalc, AnUnreadableHalvedLevyLimitFailsTheRowInsteadOfGivingNoRelief) {
  QY().SetSBFS(6);
  QY().SetYYNSSDE(Amount(u"400000"));
  ComPtr<IYJSBTZZItem> row = AddInvestor(u"张三");
  // One month, so the assessed 400000 of mode 6 counts once.
  row->SetSKSSQZ(u"2024-01-31");
  ClaimHalvedLevy(*row);
  // A fatal failure in the helper would just return from the helper; this wrapper ends the test
  // too. The row it leaves behind, with its relief, is the starting point of the loop.
  ASSERT_NO_FATAL_FAILURE(w.ExpectHalfRelievedWithinTheLimit(*row));
  EXPECT_EQ(row->GetYNSSDE(), Amount(u"400000"));

  for (const testing_support::TUnreadableLimit& c : testing_support::kUnreadableLimits) {
    SCOPED_TRACE(c.why);
    w.SetHalvedLevyLimits(testing_support::HalvedLevyLimitsOf2024(c.member));
    // Differs from the 400000 already calculated, so any figure written before the failure would
    // show up against the copy.
    QY().SetYYNSSDE(Amount(u"450000"));
    const ComPtr<IYJSBTZZItem> before = CopyOf(*row);
    const WideString reason = c.Reason();

    EXPECT_EQ(w.mgr->CalculateTaxForTZZItem(row.get()), -1);
    ExpectSameProps(*before, *row);
    // Still the relief worked for 400000: neither replaced by one for 450000 nor set to 0.
    EXPECT_EQ(Held(*row, &IYJSBTZZItem::GetJMSXItems)->SumJMSE(), Amount(u"39750")) << "the relief row as it was";
    EXPECT_EQ(ErrorEntries(*w.mgr), (std::vector<std::tuple<bool, int32_t, WideString>>{
                                        {false, kErrBusiness, u"张三的税款未能计算，其数据保持不变：" + reason}}));

    // The same failure through the calculation of all investors. The reason is the same and just
    // the text around it changes.
    EXPECT_EQ(w.mgr->CalculateTax(), -1);
    ExpectSameProps(*before, *row);
    EXPECT_EQ(ErrorEntries(*w.mgr),
              (std::vector<std::tuple<bool, int32_t, WideString>>{
                  {false, kErrBusiness, u"以下投资者的税款未能计算，其数据保持不变：\n\r张三：" + reason}}));
  }
}

TEST_F(YJSBCalc, LockedInvestorsAreNeverChangedByTheCalculationOrTheReset) {
  QY().SetSBFS(3);
  QY().SetSRZE(Amount(u"200000"));
  QY().SetYSSDL(Amount(u"0.1"));
  ComPtr<IYJSBTZZItem> open = AddInvestor(u"李四", u"50");
  for (int32_t sbzt : {2, 4}) {
    SCOPED_TRACE(sbzt);
    // Set again in each round because the reset below clears it. It explains the expected income:
    // 200000 × 0.1 × 50 % - 100 = 9900.
    open->SetQTKC(Amount(u"100"));
    ComPtr<IYJSBTZZItem> locked = AddInvestor(u"张三");
    FillEveryProperty(*locked, 11);
    locked->SetSKSSQQ(u"2024-01-01");
    locked->SetSKSSQZ(u"2024-03-31");
    // Set after the filling, which would overwrite it. 2 and 4 are the locked states tested here.
    locked->SetSBZT(sbzt);
    const ComPtr<IYJSBTZZItem> before = CopyOf(*locked);
    const ComPtr<IYJSBQYItem> qyBefore = Held(*w.mgr, &IYJSBManager::NewYJSBQYItem);

    // A locked investor is passed over without an error, so the result stays 0.
    EXPECT_EQ(w.mgr->CalculateTax(), 0);
    ExpectSameProps(*before, *locked);
    EXPECT_EQ(open->GetYNSSDE(), Amount(u"9900"));

    // The reset clears the open investor only; the shared enterprise row stays as declared.
    qyBefore->AssignFrom(&QY());
    w.mgr->ResetTax();
    ExpectSameProps(*before, *locked);
    EXPECT_TRUE(qyBefore->Equals(&QY()));
    EXPECT_EQ(open->GetYNSSDE(), Currency());
    EXPECT_EQ(open->GetQTKC(), Currency());
    EXPECT_EQ(open->GetUPDATESTATUS(), 3);
    // The share is a setting and not a figure, so the reset keeps it.
    EXPECT_EQ(open->GetFPBL(), Amount(u"50"));
    // Removes the locked row, which was added last, so the next round again has one open and one
    // locked investor.
    w.mgr->FYJSBTZZItems->Delete(w.mgr->FYJSBTZZItems->GetCount() - 1);
  }
}

// An investor marked deleted waits for the save that removes it: the calculation leaves it as it
// is, also when its figures could not be worked, and calculates the others.
TEST_F(YJSBCalc, AnInvestorMarkedDeletedIsLeftOutOfTheCalculation) {
  QY().SetSBFS(3);
  QY().SetSRZE(Amount(u"200000"));
  QY().SetYSSDL(Amount(u"0.1"));
  ComPtr<IYJSBTZZItem> open = AddInvestor(u"李四", u"50");
  // The income would be 20000 × 90000000000000 %, about 1.8 × 10^16, which cannot be worked as an
  // amount.
  ComPtr<IYJSBTZZItem> deleted = AddInvestor(u"张三", u"90000000000000");  // a share no amount holds
  // 2 marks the row as deleted.
  deleted->SetUPDATESTATUS(2);
  const ComPtr<IYJSBTZZItem> before = CopyOf(*deleted);

  EXPECT_EQ(w.mgr->CalculateTax(), 0);
  EXPECT_TRUE(ErrorEntries(*w.mgr).empty());
  ExpectSameProps(*before, *deleted);
  EXPECT_EQ(open->GetYNSE(), Amount(u"500"));

  // The counter-check: with the mark gone the same figures fail, so the result 0 above came from
  // the mark and not from the figures.
  deleted->SetUPDATESTATUS(1);
  EXPECT_EQ(w.mgr->CalculateTax(), -1) << "the same investor, live, cannot be calculated";
}

TEST_F(YJSBCalc, ResetClearsTheFiguresOfAnOpenDeclarationAndKeepsItsSetting) {
  ComPtr<IYJSBTZZItem> row = AddInvestor(u"张三", u"60");
  FillEveryProperty(*row, 3);
  // An open row, set after the filling. With a locked investor the reset would leave both this row
  // and the enterprise row as they are.
  row->SetSBZT(1);
  FillEveryProperty(QY(), 5);
  ComPtr<ISRMSSXItem> exempt = NewObject<TSRMSSXItem>();
  Held(QY(), &IYJSBQYItem::GetSRMSSXItems)->Add(exempt.get());
  const ComPtr<IYJSBTZZItem> before = CopyOf(*row);
  const ComPtr<IYJSBQYItem> qyBefore = Held(*w.mgr, &IYJSBManager::NewYJSBQYItem);
  qyBefore->AssignFrom(&QY());

  w.mgr->ResetTax();
  // The names are the properties that may differ; the others must match the copy. The loop below
  // then checks that the listed amounts are really zero, so a property newly cleared by the reset
  // belongs in both lists.
  ExpectSameProps(*before, *row,
                  {u"SNYYNSSDE", u"YNSSDE",  u"YNSE", u"SL",     u"SSKCS",       u"YYJSE",       u"SJYJ",
                   u"SJYuJ",     u"TZZJCFY", u"JMSE", u"SYJKBX", u"SYYLBX",      u"JBYLAOBXF",   u"JBYLBXF",
                   u"SYBXF",     u"ZFGJJ",   u"QTKC", u"YBTSE",  u"ZYKCDGRJZZC", u"UPDATESTATUS"});
  for (Currency v : {row->GetSNYYNSSDE(), row->GetYNSSDE(), row->GetYNSE(), row->GetSL(), row->GetSSKCS(),
                     row->GetYYJSE(), row->GetSJYJ(), row->GetSJYuJ(), row->GetTZZJCFY(), row->GetJMSE(),
                     row->GetSYJKBX(), row->GetSYYLBX(), row->GetJBYLAOBXF(), row->GetJBYLBXF(), row->GetSYBXF(),
                     row->GetZFGJJ(), row->GetQTKC(), row->GetYBTSE(), row->GetZYKCDGRJZZC()})
    EXPECT_EQ(v, Currency());
  // 3 is the state of a new row, so the next calculation fills in the defaults again.
  EXPECT_EQ(row->GetUPDATESTATUS(), 3);

  // With no locked investor the reset clears the enterprise row too, which is the opposite of the
  // locked case above.
  ExpectSameProps(*qyBefore, QY(),
                  {u"SRZE", u"ZYCKSR", u"WTCKSR", u"CKDLFSR", u"QYXTZCZSY", u"CBFYZE", u"LRZE", u"MSSR", u"DDJSSR",
                   u"YQNDKS", u"BTZDWJYSD", u"CSBZ"});
  for (Currency v :
       {QY().GetSRZE(), QY().GetZYCKSR(), QY().GetWTCKSR(), QY().GetCKDLFSR(), QY().GetQYXTZCZSY(), QY().GetCBFYZE(),
        QY().GetLRZE(), QY().GetMSSR(), QY().GetDDJSSR(), QY().GetYQNDKS(), QY().GetBTZDWJYSD()})
    EXPECT_EQ(v, Currency());
  WideString csbz;
  QY().GetCSBZ(csbz);
  EXPECT_TRUE(csbz.empty());
  // The exempt item added before the reset is gone; the list itself stays.
  EXPECT_EQ(Held(QY(), &IYJSBQYItem::GetSRMSSXItems)->GetCount(), 0);
}

TEST_F(YJSBCalc, TheLastPeriodOfAYearIsDecemberOrWhatTheAssessmentServiceSays) {
  EXPECT_TRUE(w.mgr->IsLastPeriodOfYear(u"2024-12-31"));
  EXPECT_FALSE(w.mgr->IsLastPeriodOfYear(u"2024-06-30"));
  // The host names June as the last period, but its answer counts once SetFlag37 is on. It applies
  // to that date alone, so September stays false, and a text that is no date gives false and does
  // not raise.
  w.host.HDXX().SetValue38(u"2024-06-30", true);
  EXPECT_FALSE(w.mgr->IsLastPeriodOfYear(u"2024-06-30")) << "only while the switch is on";
  w.host.HDXX().SetFlag37(true);
  EXPECT_TRUE(w.mgr->IsLastPeriodOfYear(u"2024-06-30"));
  EXPECT_FALSE(w.mgr->IsLastPeriodOfYear(u"2024-09-30"));
  EXPECT_FALSE(w.mgr->IsLastPeriodOfYear(u"no date"));
}

TEST_F(YJSBCalc, LevyModesHaveTheirNames) {
  const char16_t* names[] = {u"据实预缴",
                             u"按上年应纳税所得额预缴",
                             u"核定应税所得率征收（能准确核算收入总额的）",
                             u"核定应税所得率征收（能准确核算成本费用的）",
                             u"按税务机关认可的其他方式（所得率）",
                             u"核定应纳税所得额征收",
                             u"按税务机关认可的其他方式（征收率）"};
  // The modes count from 1 and the array from 0, hence sbfs - 1.
  for (int32_t sbfs = 1; sbfs <= 7; ++sbfs) {
    WideString name;
    w.mgr->GetSBFSName(sbfs, name);
    EXPECT_EQ(name, names[sbfs - 1]);
  }
  // Filled beforehand to show that an unknown mode empties the output and does not leave the old
  // name in it.
  WideString name = u"stale";
  w.mgr->GetSBFSName(8, name);
  EXPECT_TRUE(name.empty());
  const auto lines = LogLines(w.host.Debugger());
  // Searches for a part of the line, so other text around the message does not matter.
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const WideString& l) {
    return l.find(u"[TYJSBManager.GetSBFSName] iSBFS = 8") != WideString::npos;
  }));
}

}  // namespace
}  // namespace tarnwick
