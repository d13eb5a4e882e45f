// The tax calculation of the annual declaration: hand-worked investors to the cent (half cents
// included), the enterprise totals by both profit rules, locked rows left alone, and the
// all-or-none write of a row that cannot be calculated.
#include <gtest/gtest.h>

#include "annual/t_NDSBWorld.h"
#include "rh_AppServices.h"
#include "rh_CodeDict.h"
#include "rh_HDXX.h"
#include "rh_Schedule.h"

namespace tarnwick {
namespace {

using annual_testing::At;
using annual_testing::Held;
using annual_testing::TNDSBWorld;
using testing_support::Amount;
using testing_support::ErrorEntries;
using testing_support::ErrorText;
using testing_support::ExpectSameProps;
using testing_support::FillEveryProperty;

// Fixture built afresh for each test, so figures and investors never leak from one test to the
// next. Inside one test, though, the table loops keep adding investors to the same declaration.
// That is harmless where a single row is handed to the manager, but a test that runs CalculateTax
// over the whole list has to reckon with every row it added.
class NDSBCalc : public ::testing::Test {
 protected:
  // The last day of the period matters beyond labelling the row: the total-profit rule is chosen
  // by comparing it with a date the host supplies, so moving it shifts the expectations of the
  // profit test.
  NDSBCalc() { QY().SetSKSSQZ(u"2024-12-31"); }

  INDSBQYItem& QY() { return *w.mgr->FNDSBQYItem; }

  // A new investor of the held declaration, named after the person.
  ComPtr<INDSBTZZItem> AddInvestor(const char16_t* name, const char16_t* skssqq = u"2024-01-01") {
    // UPDATESTATUS is left as the manager hands the row out, and such a row is treated as new:
    // with income present the basic deduction of 60000 is filled in. Tests that need a row to
    // behave as a saved one set the status themselves.
    ComPtr<INDSBTZZItem> row = Held(*w.mgr, &INDSBManager::NewNDSBTZZItem);
    row->SetNSRID(name);
    row->SetSKSSQQ(skssqq);
    row->SetSKSSQZ(u"2024-12-31");
    row->SetFPBL(Amount(u"100"));
    // SBZT 1 leaves the row open to calculation and download; the tests on locked rows use 2 and
    // 4.
    row->SetSBZT(1);
    // The same text serves as taxpayer id, name and identity number, which is why error messages
    // can be compared with the string passed in.
    row->SetHDXXTZZItem(
        MakeObject<refhost::THDXXTZZItem>(refhost::THDXXTZZData{name, name, u"201", name, Amount(u"100")}).get());
    w.mgr->FNDSBTZZItems->Add(row.get());
    return row;
  }

  // The cast to a reference throws when the summary is not the test host's own kind, so a wrong
  // setup fails loudly. The temporary pointer is gone on return; the reference stays usable
  // because the row itself holds the item, and must not be kept beyond the row.
  static refhost::TZYKCDJZZCSummaryItem& Donations(INDSBTZZItem& row) {
    return dynamic_cast<refhost::TZYKCDJZZCSummaryItem&>(*Held(row, &INDSBTZZItem::GetZYKCDJZZCSummaryItem));
  }
  // Hands out the item the row holds, not a copy, so values set through it are the ones the next
  // calculation reads.
  static ComPtr<IYJXXItem> Prepaid(INDSBTZZItem& row) { return Held(row, &INDSBTZZItem::GetYJXXItem); }
  static ComPtr<IJMSXItems> ReductionsOf(INDSBTZZItem& row) { return Held(row, &INDSBTZZItem::GetJMSXItems); }

  // A reduction row of the period with the given item and amount.
  static ComPtr<IJMSXItem> AddReduction(INDSBTZZItem& row, const char16_t* jmsxdm, const char16_t* jmse) {
    // The nature code set below is the one that counts as a halved-levy claim; a test that needs
    // another kind of reduction overwrites it on the returned row.
    ComPtr<IJMSXItem> r = Held(*GetJMSXManager(), &IJMSXManager::NewJMSXItem);
    r->SetJMSXDM(jmsxdm);
    r->SetJMXZDM(u"0005049901");
    r->SetSKSSQQ(u"2024-01-01");
    r->SetSKSSQZ(u"2024-12-31");
    r->SetJMSE(Amount(jmse));
    ReductionsOf(row)->Add(r.get());
    return r;
  }

  // Every figure of two investor rows alike (the two downloaded reduction lists are no figures).
  static void ExpectSameRow(INDSBTZZItem& a, INDSBTZZItem& b) {
    ExpectSameProps(a, b, {u"SCJYAJMSXItems", u"GTGSJMSXItems"});
  }

  // A copy of the row to compare with after the call.
  ComPtr<INDSBTZZItem> CopyOf(INDSBTZZItem& row) {
    // The copy is not added to the declaration, so no calculation over the list can reach it and
    // it keeps the values of the moment it was taken.
    ComPtr<INDSBTZZItem> copy = Held(*w.mgr, &INDSBManager::NewNDSBTZZItem);
    copy->Assign(&row);
    return copy;
  }

  TNDSBWorld w;
};

// ---- One investor, every figure worked by hand ----

struct InvestorCase {
  // Every field has a default, so a case spells out just the figures that matter to it. A
  // forgotten expectation is therefore compared with zero (or the rate 0.05), not skipped.
  const char* what;
  // The start of the investor's own period decides the cap on pension insurance and personal
  // pension: there is none for 2021, while from the 2022 case on the two together count for at
  // most 12000.
  const char16_t* SKSSQQ = u"2024-01-01";  // the investor's period
  // The enterprise.
  const char16_t *SRZE = u"1", *NSTZHSD = u"0", *YQNDKS = u"0";
  // The investor.
  const char16_t* FPBL = u"100";
  // 3 marks a new row, whose basic deduction is worked out; with the default 0 the row counts as
  // saved and TZZJCFY is kept as given.
  int32_t UPDATESTATUS = 0;
  const char16_t *TZZJCFY = u"0", *ZXKC = u"0", *ZXFJKC = u"0", *SYJKBX = u"0", *SYYLBX = u"0", *GRYLJ = u"0",
                 *QT = u"0", *XZFJJCFY = u"0", *TZDK = u"0", *ZYKCDGRJZZC = u"0", *YYJSE = u"0";
  const char16_t* treaty = nullptr;  // the treaty item's JMSE
  // With 2 the treaty item counts as deleted and its amount is left out of the reduction.
  int32_t treatyStatus = 0;
  // Expected.
  const char16_t *eTZZJCFY = u"0", *eYFQDDQTKCHJ = u"0", *eYXKC = u"0", *eYNSSDE = u"0", *eSL = u"0.05", *eSSKCS = u"0",
                 *eYNSE = u"0", *eJMSE = u"0", *eYBTSE = u"0";
  // The share of income after the personal deductions and TZDK but before the donation itself,
  // kept to four decimals and never below zero in these cases. With 100000 of income, 75000.5 of
  // deductions and 1000 of TZDK it is 23999.5; the donation of 999.49 then leaves 23000.01
  // taxable.
  const char16_t* eBase = u"0";  // handed to the donation summary
};

// Each case runs the whole chain for one row: income less earlier losses times the share, less the
// deductions, then rate and quick deduction, reliefs and prepaid tax. For the first case that is
// 200000 - 60000 = 140000, times 0.2 less 10500 = 17500.
TEST_F(NDSBCalc, InvestorFiguresToTheCent) {
  // Rounding is to the cent with halves going up: 10001.01 at 50 per cent is 5000.505, so the
  // taxable income is 5000.51 while the donation base keeps 5000.505. The cap shows in the pair
  // 2021 and 2022: 2400 + 10000 + 5000 + 100 + 50 = 17550 without it, and 2400 + 12000 + 100 + 50
  // = 14550 with it. A refund is a negative YBTSE: 1500 - 100 - 2000 = -600.
  const InvestorCase cases[] = {
      {.what = "new row: basic deduction, share of the whole",
       .SRZE = u"1",
       .NSTZHSD = u"200000",
       .UPDATESTATUS = 3,
       .eTZZJCFY = u"60000",
       .eYXKC = u"60000",
       .eYNSSDE = u"140000",
       .eSL = u"0.2",
       .eSSKCS = u"10500",
       .eYNSE = u"17500",
       .eYBTSE = u"17500",
       .eBase = u"140000"},
      {.what = "new row without income: no basic deduction",
       .SRZE = u"0",
       .NSTZHSD = u"30000",
       .UPDATESTATUS = 3,
       .TZZJCFY = u"5",
       .eYNSSDE = u"30000",
       .eYNSE = u"1500",
       .eYBTSE = u"1500",
       .eBase = u"30000"},
      {.what = "saved row keeps the deduction the user gave",
       .NSTZHSD = u"120000",
       .TZZJCFY = u"30000",
       .eTZZJCFY = u"30000",
       .eYXKC = u"30000",
       .eYNSSDE = u"90000",
       .eSL = u"0.1",
       .eSSKCS = u"1500",
       .eYNSE = u"7500",
       .eYBTSE = u"7500",
       .eBase = u"90000"},
      {.what = "half a cent of income rounds up",
       .NSTZHSD = u"10001.01",
       .FPBL = u"50",
       .eYNSSDE = u"5000.51",
       .eYNSE = u"250.03",
       .eYBTSE = u"250.03",
       .eBase = u"5000.505"},
      {.what = "half a cent of tax rounds up",
       .NSTZHSD = u"100.10",
       .eYNSSDE = u"100.1",
       .eYNSE = u"5.01",
       .eYBTSE = u"5.01",
       .eBase = u"100.1"},
      {.what = "the donation base to four decimals, half away from zero",
       .NSTZHSD = u"0.0001",
       .FPBL = u"50",
       .eBase = u"0.0001"},
      {.what = "loss made up beyond the income: negative share",
       .NSTZHSD = u"10000",
       .YQNDKS = u"20000",
       .FPBL = u"50",
       .eYNSSDE = u"0"},
      {.what = "2021: pension insurance and personal pension without cap",
       .SKSSQQ = u"2021-01-01",
       .NSTZHSD = u"100000",
       .SYJKBX = u"2400",
       .SYYLBX = u"10000",
       .GRYLJ = u"5000",
       .QT = u"100",
       .XZFJJCFY = u"50",
       .eYFQDDQTKCHJ = u"17550",
       .eYXKC = u"17550",
       .eYNSSDE = u"82450",
       .eSL = u"0.1",
       .eSSKCS = u"1500",
       .eYNSE = u"6745",
       .eYBTSE = u"6745",
       .eBase = u"82450"},
      {.what = "2022: both capped at 12000",
       .SKSSQQ = u"2022-01-01",
       .NSTZHSD = u"100000",
       .SYJKBX = u"2400",
       .SYYLBX = u"10000",
       .GRYLJ = u"5000",
       .QT = u"100",
       .XZFJJCFY = u"50",
       .eYFQDDQTKCHJ = u"14550",
       .eYXKC = u"14550",
       .eYNSSDE = u"85450",
       .eSL = u"0.1",
       .eSSKCS = u"1500",
       .eYNSE = u"7045",
       .eYBTSE = u"7045",
       .eBase = u"85450"},
      {.what = "special, special additional, investment and donation deductions",
       .NSTZHSD = u"100000",
       .TZZJCFY = u"60000",
       .ZXKC = u"3000.5",
       .ZXFJKC = u"12000",
       .TZDK = u"1000",
       .ZYKCDGRJZZC = u"999.49",
       .eTZZJCFY = u"60000",
       .eYXKC = u"75000.5",
       .eYNSSDE = u"23000.01",
       .eYNSE = u"1150",
       .eYBTSE = u"1150",
       .eBase = u"23999.5"},
      {.what = "treaty relief and prepaid tax above the tax: refund",
       .NSTZHSD = u"30000",
       .YYJSE = u"2000",
       .treaty = u"100",
       .eYNSSDE = u"30000",
       .eYNSE = u"1500",
       .eJMSE = u"100",
       .eYBTSE = u"-600",
       .eBase = u"30000"},
      {.what = "a deleted treaty item lowers nothing",
       .NSTZHSD = u"30000",
       .treaty = u"100",
       .treatyStatus = 2,
       .eYNSSDE = u"30000",
       .eYNSE = u"1500",
       .eYBTSE = u"1500",
       .eBase = u"30000"},
  };
  for (const InvestorCase& c : cases) {
    SCOPED_TRACE(c.what);
    QY().SetSRZE(Amount(c.SRZE));
    QY().SetNSTZHSD(Amount(c.NSTZHSD));
    QY().SetYQNDKS(Amount(c.YQNDKS));
    // A new row per case keeps the deductions, treaty item and recorded donation bases of earlier
    // cases out of this one.
    ComPtr<INDSBTZZItem> row = AddInvestor(u"张三", c.SKSSQQ);
    row->SetFPBL(Amount(c.FPBL));
    // Has to be explicit, because a row fresh from the manager counts as new and would have the
    // TZZJCFY given below replaced.
    row->SetUPDATESTATUS(c.UPDATESTATUS);
    row->SetTZZJCFY(Amount(c.TZZJCFY));
    row->SetZXKC_JBYLAOBXF(Amount(c.ZXKC));
    row->SetZXFJKC_ZNJY(Amount(c.ZXFJKC));
    row->SetYFQDDQTKC_SYJKBX(Amount(c.SYJKBX));
    row->SetYFQDDQTKC_SYYLBX(Amount(c.SYYLBX));
    row->SetYFQDDQTKC_GRYLJ(Amount(c.GRYLJ));
    row->SetYFQDDQTKC_QT(Amount(c.QT));
    row->SetXZFJJCFY(Amount(c.XZFJJCFY));
    row->SetTZDK(Amount(c.TZDK));
    row->SetZYKCDGRJZZC(Amount(c.ZYKCDGRJZZC));
    row->SetYYJSE(Amount(c.YYJSE));
    if (c.treaty) {
      ComPtr<ISSXDItem> treaty = Held(*row, &INDSBTZZItem::GetSSXDItem);
      treaty->SetJMSE(Amount(c.treaty));
      treaty->SetUPDATESTATUS(c.treatyStatus);
    }
    ASSERT_EQ(w.mgr->CalculateTaxForTZZItem(row.get()), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
    EXPECT_EQ(row->GetTZZJCFY(), Amount(c.eTZZJCFY));
    EXPECT_EQ(row->GetYFQDDQTKCHJ(), Amount(c.eYFQDDQTKCHJ));
    EXPECT_EQ(row->GetYXKCDGRFYJQTKC(), Amount(c.eYXKC));
    EXPECT_EQ(row->GetYNSSDE(), Amount(c.eYNSSDE));
    EXPECT_EQ(row->GetSL(), Amount(c.eSL));
    EXPECT_EQ(row->GetSSKCS(), Amount(c.eSSKCS));
    EXPECT_EQ(row->GetYNSE(), Amount(c.eYNSE));
    EXPECT_EQ(row->GetJMSE(), Amount(c.eJMSE));
    EXPECT_EQ(row->GetYYJSE(), Amount(c.YYJSE)) << "no download answered the item";
    EXPECT_EQ(row->GetYBTSE(), Amount(c.eYBTSE));
    // Calculating alone does not mark the row as changed; the status moves when new prepaid
    // figures arrive, as a later test shows.
    EXPECT_EQ(row->GetUPDATESTATUS(), c.UPDATESTATUS);
    // Comparing the whole vector also proves that the donation summary was given its base exactly
    // once per calculation.
    EXPECT_EQ(Donations(*row).Bases(), std::vector<Currency>{Amount(c.eBase)});
  }
}

// A bound belongs to the lower bracket, and one cent more moves to the next. The quick deduction
// makes the tax continuous there: 30000 x 0.05 = 1500, and 30000.01 x 0.1 - 1500 = 1500.001, which
// rounds to the same 1500.
TEST_F(NDSBCalc, TaxAtEachBracketBound) {
  const struct {
    const char16_t *ynssde, *sl, *sskcs, *ynse;
  } cases[] = {
      {u"30000", u"0.05", u"0", u"1500"},       {u"30000.01", u"0.1", u"1500", u"1500"},
      {u"90000", u"0.1", u"1500", u"7500"},     {u"90000.01", u"0.2", u"10500", u"7500"},
      {u"300000", u"0.2", u"10500", u"49500"},  {u"300000.01", u"0.3", u"40500", u"49500"},
      {u"500000", u"0.3", u"40500", u"109500"}, {u"500000.01", u"0.35", u"65500", u"109500"},
  };
  // One row serves all the bounds, so rate, quick deduction and tax must each be overwritten by
  // the next calculation. The enterprise's SRZE is not set, so no basic deduction comes off and
  // the taxable income equals the figure put in.
  ComPtr<INDSBTZZItem> row = AddInvestor(u"张三");
  for (const auto& c : cases) {
    QY().SetNSTZHSD(Amount(c.ynssde));
    ASSERT_EQ(w.mgr->CalculateTaxForTZZItem(row.get()), 0);
    EXPECT_EQ(row->GetYNSSDE(), Amount(c.ynssde));
    EXPECT_EQ(row->GetSL(), Amount(c.sl)) << ToAnsi(c.ynssde);
    EXPECT_EQ(row->GetSSKCS(), Amount(c.sskcs)) << ToAnsi(c.ynssde);
    EXPECT_EQ(row->GetYNSE(), Amount(c.ynse)) << ToAnsi(c.ynssde);
  }
}

// Kinds 2 and 3 replace whatever was claimed by half of the tax left after the treaty benefit:
// (1500 - 100) / 2 = 700, and 800 with the treaty. The half is taken before rounding: 5.005 / 2 =
// 2.5025 gives 2.5, whereas half of the rounded 5.01 would give 2.51. Kind 1 keeps a claimed
// amount, higher or lower, and fills in the relief before the conversion when the claim is zero.
TEST_F(NDSBCalc, HalvedLevyByTheKindOfThePrepaidTaxItem) {
  const struct {
    const char* what;
    int32_t JBZSLX;
    const char16_t *NSTZHSD, *claimed, *treaty, *eJMSE, *eYBTSE;
  } cases[] = {
      {"no halved levy: the claimed amount stays", 0, u"30000", u"50", nullptr, u"50", u"1450"},
      {"halved levy: half of the tax", 2, u"30000", u"0", nullptr, u"750", u"750"},
      {"the same for kind 3", 3, u"30000", u"999", nullptr, u"750", u"750"},
      {"the treaty benefit first, then half of the rest", 2, u"30000", u"0", u"100", u"800", u"700"},
      {"half of the unrounded tax 5.005, to the cent", 2, u"100.10", u"0", nullptr, u"2.5", u"2.51"},
      {"converted: above the relief before the conversion stays", 1, u"30000", u"500", nullptr, u"500", u"1000"},
      {"converted: at it", 1, u"30000", u"300", nullptr, u"300", u"1200"},
      {"converted: below it stays", 1, u"30000", u"100", nullptr, u"100", u"1400"},
      {"converted: none claimed takes it", 1, u"30000", u"0", nullptr, u"300", u"1200"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QY().SetNSTZHSD(Amount(c.NSTZHSD));
    ComPtr<INDSBTZZItem> row = AddInvestor(u"张三");
    Prepaid(*row)->SetJBZSLX(c.JBZSLX);
    // Set for every kind, so the cases other than 1 also prove that this amount does not enter
    // their result.
    Prepaid(*row)->SetGZQJBZSE(Amount(u"300"));
    ComPtr<IJMSXItem> relief = AddReduction(*row, u"SXA031901222", c.claimed);
    if (c.treaty) Held(*row, &INDSBTZZItem::GetSSXDItem)->SetJMSE(Amount(c.treaty));
    ASSERT_EQ(w.mgr->CalculateTaxForTZZItem(row.get()), 0);
    EXPECT_EQ(row->GetJMSE(), Amount(c.eJMSE));
    EXPECT_EQ(row->GetYBTSE(), Amount(c.eYBTSE));
    // The row's JMSE is the sum of the relief row and the treaty benefit. The treaty part must not
    // be written into the relief row, or it would be counted twice.
    EXPECT_EQ(relief->GetJMSE() + (c.treaty ? Amount(c.treaty) : Currency()), Amount(c.eJMSE));

    // The relief step alone gives the same from the row's taxable income.
    relief->SetJMSE(Amount(c.claimed));
    // No relief can come out as -1, so a match afterwards shows that CalcJmse wrote the figure
    // itself rather than finding the one left by the full calculation.
    row->SetJMSE(Amount(u"-1"));
    ASSERT_EQ(w.mgr->CalcJmse(row.get()), 0);
    EXPECT_EQ(row->GetJMSE(), Amount(c.eJMSE));
  }
  EXPECT_EQ(w.mgr->CalcJmse(nullptr), -1);
}

// The halved-levy limit of the period that the setting cannot give as an amount fails the row,
// which keeps every figure, instead of giving it no relief at all.
TEST_F(NDSBCalc, AnUnreadableHalvedLevyLimitFailsTheRowInsteadOfGivingNoRelief) {
  QY().SetNSTZHSD(Amount(u"400000"));
  ComPtr<INDSBTZZItem> row = AddInvestor(u"张三");
  Prepaid(*row)->SetJBZSLX(3);
  ComPtr<IJMSXItem> relief = AddReduction(*row, u"SXA031901222", u"0");
  ASSERT_NO_FATAL_FAILURE(w.ExpectHalfRelievedWithinTheLimit(*row));

  for (const testing_support::TUnreadableLimit& c : testing_support::kUnreadableLimits) {
    SCOPED_TRACE(c.why);
    w.SetHalvedLevyLimits(testing_support::HalvedLevyLimitsOf2024(c.member));
    QY().SetNSTZHSD(Amount(u"450000"));
    const ComPtr<INDSBTZZItem> before = CopyOf(*row);
    const WideString reason = c.Reason();

    w.mgr->FErrorInfo->Clear();
    EXPECT_EQ(w.mgr->CalculateTaxForTZZItem(row.get()), -1);
    ExpectSameRow(*before, *row);
    EXPECT_EQ(relief->GetJMSE(), Amount(u"39750")) << "the relief row as it was";
    EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), u"张三的税款未能计算，其数据保持不变：" + reason);

    w.mgr->FErrorInfo->Clear();
    EXPECT_EQ(w.mgr->CalculateTax(), -1);
    ExpectSameRow(*before, *row);
    EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), u"以下投资者的税款未能计算，其数据保持不变：\n\r张三：" + reason);
  }
}

// The share of the balance is 2000 x 50 per cent = 1000 and the prepaid tax on record is 1000, so
// 2000 is credited; a correction gets the 300 used before on top. The tax is 180000 x 50 per cent
// x 0.1 - 1500 = 7500, leaving 5500 or 5200 due. The row is marked changed when SJYJ or SJYuJ
// differ from before; in the third case YYJSE alone moves from 5 to 2000 and the status stays 0.
TEST_F(NDSBCalc, PrepaidTaxIsCreditedOnceADownloadAnsweredTheItem) {
  const struct {
    const char* what;
    int32_t SBLX, itemStatus;
    const char16_t *SJYJ, *SJYuJ, *YYJSE;  // before
    const char16_t *eSJYJ, *eSJYuJ, *eYYJSE, *eYBTSE;
    int32_t eUPDATESTATUS;
  } cases[] = {
      {"normal declaration: the share of the balance", 0, 1, u"0", u"0", u"0", u"1000", u"1000", u"2000", u"5500", 1},
      {"correction: what the person used comes back", 1, 1, u"0", u"0", u"0", u"1000", u"1300", u"2300", u"5200", 1},
      {"same prepaid figures: the row is not marked", 0, 1, u"1000", u"1000", u"5", u"1000", u"1000", u"2000", u"5500",
       0},
      {"not downloaded: the prepaid tax stays", 0, 2, u"7", u"8", u"123", u"7", u"8", u"123", u"7377", 0},
  };
  QY().SetNSTZHSD(Amount(u"180000"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<INDSBTZZItem> row = AddInvestor(u"张三");
    row->SetFPBL(Amount(u"50"));
    // Starts as unchanged, so that a 1 afterwards can come from nothing but the calculation.
    row->SetUPDATESTATUS(0);
    row->SetSBLX(c.SBLX);
    row->SetSJYJ(Amount(c.SJYJ));
    row->SetSJYuJ(Amount(c.SJYuJ));
    row->SetYYJSE(Amount(c.YYJSE));
    ComPtr<IYJXXItem> item = Prepaid(*row);
    // 1 means that a download has filled the item. With 2 the figures set below are ignored and
    // the row's own prepaid tax is used: 7500 - 123 = 7377.
    item->SetUPDATESTATUS(c.itemStatus);
    item->SetYJSEYE(Amount(u"2000"));
    item->SetYJSE(Amount(u"1000"));
    item->SetZRRYSBSYYJSE(Amount(u"300"));
    ASSERT_EQ(w.mgr->CalculateTaxForTZZItem(row.get()), 0);
    EXPECT_EQ(row->GetYNSE(), Amount(u"7500"));
    EXPECT_EQ(row->GetSJYJ(), Amount(c.eSJYJ));
    EXPECT_EQ(row->GetSJYuJ(), Amount(c.eSJYuJ));
    EXPECT_EQ(row->GetYYJSE(), Amount(c.eYYJSE));
    EXPECT_EQ(row->GetYBTSE(), Amount(c.eYBTSE));
    EXPECT_EQ(row->GetUPDATESTATUS(), c.eUPDATESTATUS);
  }
}

TEST_F(NDSBCalc, ARowThatCannotBeCalculatedKeepsEveryFigureAndIsNamed) {
  QY().SetSRZE(Amount(u"100000"));
  ComPtr<INDSBTZZItem> failing = AddInvestor(u"张三");
  failing->SetUPDATESTATUS(3);
  // Figures that the calculation could not produce for this row, so any partial write would show.
  failing->SetYNSSDE(Amount(u"1.2345"));
  failing->SetYBTSE(Amount(u"-3"));
  // Without the failure, the halved levy would put a non-zero amount into the relief row: 40000
  // taxable gives 2500 of tax and 1250 of relief. This is what makes the later check for zero
  // meaningful.
  Prepaid(*failing)->SetJBZSLX(3);
  ComPtr<IJMSXItem> relief = AddReduction(*failing, u"SXA031901222", u"0");
  // The prepaid balance cannot be shared out: the prepaid tax, the last step, fails.
  Prepaid(*failing)->SetUPDATESTATUS(1);
  // Adding even 1 to the largest Currency overflows. The prepaid calculation answers that with -1,
  // after all the other figures have been worked out, so the test covers a failure at the latest
  // possible moment.
  Prepaid(*failing)->SetYJSEYE(Currency::Max());
  Prepaid(*failing)->SetYSYYJSE(Amount(u"1"));
  const ComPtr<INDSBTZZItem> before = CopyOf(*failing);
  // Added after the failing row to show that the calculation goes on past a failure instead of
  // stopping there.
  ComPtr<INDSBTZZItem> fine = AddInvestor(u"李四");

  // The call reports -1 although the second investor was calculated; a caller cannot read that
  // result as nothing having changed.
  EXPECT_EQ(w.mgr->CalculateTax(), -1);
  ExpectSameRow(*before, *failing);
  EXPECT_EQ(relief->GetJMSE(), Currency()) << "the halved levy as it was";
  EXPECT_TRUE(Donations(*failing).Bases().empty()) << "the donations were not measured";
  EXPECT_EQ(fine->GetYNSSDE(), Amount(u"40000"));
  EXPECT_EQ(Donations(*fine).Bases(), std::vector<Currency>{Amount(u"40000")});
  auto entries = ErrorEntries(*w.mgr);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(std::get<1>(entries[0]), kErrBusiness);
  EXPECT_EQ(std::get<2>(entries[0]), u"以下投资者的税款未能计算，其数据保持不变：\n\r张三：未能计算已预缴税额。");

  // One investor alone; an exception inside the formula is a failure of the row as well.
  w.mgr->FErrorInfo->Clear();
  EXPECT_EQ(w.mgr->CalculateTaxForTZZItem(failing.get()), -1);
  ExpectSameRow(*before, *failing);
  EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), u"张三的税款未能计算，其数据保持不变：未能计算已预缴税额。");
  // Takes the prepaid step out of play, so that the next failure comes from the share alone.
  Prepaid(*failing)->SetUPDATESTATUS(0);
  // The percentage itself still fits into a Currency, but its product with the income of 100000
  // does not. The exception has to be turned into -1 and its text into the reason, with the row
  // untouched as before.
  failing->SetFPBL(Amount(u"900000000000000"));
  w.mgr->FErrorInfo->Clear();
  EXPECT_EQ(w.mgr->CalculateTaxForTZZItem(failing.get()), -1);
  EXPECT_EQ(failing->GetYNSSDE(), Amount(u"1.2345"));
  EXPECT_EQ(relief->GetJMSE(), Currency());
  EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), u"张三的税款未能计算，其数据保持不变：Currency value out of range");
  w.mgr->FErrorInfo->Clear();
  EXPECT_EQ(w.mgr->CalculateTaxForTZZItem(nullptr), -1);
  EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), u"未指明要计算税款的投资者。");
}

// ---- The whole declaration ----

TEST_F(NDSBCalc, TotalProfitFollowsTheRuleInForceAtTheEndOfThePeriod) {
  const struct {
    const char* what;
    const char16_t* from;  // nullptr: the host has no such parameter
    const char16_t *lrze, *nstzhsd;
  } cases[] = {
      {"no parameter: income less costs and bond interest", nullptr, u"59000", u"59300"},
      {"in force from the period's last day", u"2024-12-31", u"-1500.5", u"-1200.5"},
      {"in force a day later", u"2025-01-01", u"59000", u"59300"},
      {"a version that no longer holds at the end of the period", u"old", u"59000", u"59300"},
  };
  // The enterprise's subtotals are its own sums: CBFYZE of its parts, NSTZZJE of the
  // adjustments.
  QY().SetSRZE(Amount(u"100000"));
  QY().SetCBFYZE_YYCB(Amount(u"30000"));
  QY().SetCBFYZE_QTZC(Amount(u"10000"));
  QY().SetCBFYZE(Amount(u"1"));
  QY().SetGZLXSR(Amount(u"1000"));
  QY().SetYYLR(Amount(u"-2000"));
  QY().SetYYWSR(Amount(u"800.5"));
  QY().SetYYWZC(Amount(u"301"));
  QY().SetNSTZZJE_ZGFLF(Amount(u"500"));
  QY().SetNSTZJSE(Amount(u"200"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.from && WideString(c.from) == u"old") {
      // Valid through 2023 only: asked at the period's end, the host has no such parameter.
      w.host.DKDJCompany().RemoveParam(u"SB_JYSD_SCJYB_SXRQ");
      w.host.DKDJCompany().AddParamVersion(u"SB_JYSD_SCJYB_SXRQ", {u"", u"2023-12-31", u"2023-01-01"});
    } else if (c.from)
      w.host.DKDJCompany().SetParam(u"SB_JYSD_SCJYB_SXRQ", c.from);
    else
      w.host.DKDJCompany().RemoveParam(u"SB_JYSD_SCJYB_SXRQ");
    ASSERT_EQ(w.mgr->CalculateTax(), 0);
    EXPECT_EQ(QY().GetCBFYZE(), Amount(u"40000"));
    EXPECT_EQ(QY().GetNSTZZJE(), Amount(u"500"));
    EXPECT_EQ(QY().GetLRZE(), Amount(c.lrze));
    EXPECT_EQ(QY().GetNSTZHSD(), Amount(c.nstzhsd));
  }
}

TEST_F(NDSBCalc, AnEnterpriseStepThatRaisesIsLoggedOnlyAndReachesNoInvestor) {
  QY().SetSKSSQZ(u"no date");
  QY().SetLRZE(Amount(u"5"));
  ComPtr<INDSBTZZItem> row = AddInvestor(u"张三");
  row->SetYNSSDE(Amount(u"42"));
  EXPECT_EQ(w.mgr->CalculateTax(), -1);
  EXPECT_EQ(QY().GetLRZE(), Amount(u"5"));
  EXPECT_EQ(row->GetYNSSDE(), Amount(u"42"));
  EXPECT_TRUE(ErrorEntries(*w.mgr).empty());
  const std::vector<WideString> logged = testing_support::ErrorLines(w.host.Debugger());
  ASSERT_FALSE(logged.empty());
  EXPECT_EQ(logged.back().rfind(u"[TNDSBManager.CalculateTax]", 0), 0u) << ToAnsi(logged.back());
}

// Rows with SBZT 2 or 4 are passed over by the calculation of the whole declaration. The open row
// is there to show that the run did work: 100000 - 20000 - 60000 = 20000, taxed at 0.05 gives
// 1000.
TEST_F(NDSBCalc, LockedInvestorsKeepEverythingThroughTheWholeCalculation) {
  QY().SetSRZE(Amount(u"100000"));
  QY().SetCBFYZE_YYCB(Amount(u"20000"));
  ComPtr<INDSBTZZItem> open = AddInvestor(u"张三");
  open->SetUPDATESTATUS(3);
  std::vector<std::pair<ComPtr<INDSBTZZItem>, ComPtr<INDSBTZZItem>>> locked;
  for (int32_t sbzt : {2, 4}) {
    ComPtr<INDSBTZZItem> row = AddInvestor(sbzt == 2 ? u"李四" : u"王五");
    // Filling comes first because it overwrites every property, the two statuses included; they
    // are given their real values right after.
    FillEveryProperty(*row, 40 + sbzt);
    row->SetSBZT(sbzt);
    // Status 3 and, below, an answered prepaid item are the conditions under which an open row
    // would be rewritten, so the row stays as it is because of SBZT and nothing else.
    row->SetUPDATESTATUS(3);
    AddReduction(*row, u"SXA031901222", u"12.34");
    Held(*row, &INDSBTZZItem::GetSSXDItem)->SetJMSE(Amount(u"7"));
    Prepaid(*row)->SetUPDATESTATUS(1);
    // The copy is taken last, once the row has all its values.
    locked.emplace_back(row, CopyOf(*row));
  }
  ASSERT_EQ(w.mgr->CalculateTax(), 0);
  EXPECT_EQ(open->GetYNSSDE(), Amount(u"20000"));
  EXPECT_EQ(open->GetYBTSE(), Amount(u"1000"));
  for (const auto& [row, before] : locked) {
    ExpectSameRow(*row, *before);
    ASSERT_EQ(ReductionsOf(*row)->GetCount(), 1);
    EXPECT_EQ(ReductionsOf(*row)->SumJMSE(), Amount(u"12.34"));
    EXPECT_EQ(Held(*row, &INDSBTZZItem::GetSSXDItem)->GetJMSE(), Amount(u"7"));
    ExpectSameProps(*Prepaid(*row), *Prepaid(*before));
    EXPECT_TRUE(Donations(*row).Bases().empty());
  }

  // Handed over on its own, a locked row is calculated.
  ASSERT_EQ(w.mgr->CalculateTaxForTZZItem(locked[0].first.get()), 0);
  EXPECT_NE(locked[0].first->GetYNSSDE(), locked[0].second->GetYNSSDE());
}

// An investor marked deleted waits for the save that removes it: the calculation leaves it as it
// is, also when its figures could not be worked, and calculates the others.
TEST_F(NDSBCalc, AnInvestorMarkedDeletedIsLeftOutOfTheWholeCalculation) {
  QY().SetSRZE(Amount(u"100000"));
  QY().SetCBFYZE_YYCB(Amount(u"20000"));
  ComPtr<INDSBTZZItem> open = AddInvestor(u"张三");
  open->SetUPDATESTATUS(3);
  ComPtr<INDSBTZZItem> deleted = AddInvestor(u"李四");
  deleted->SetFPBL(Amount(u"900000000000000"));  // a share no amount holds
  deleted->SetUPDATESTATUS(2);
  const ComPtr<INDSBTZZItem> before = CopyOf(*deleted);

  EXPECT_EQ(w.mgr->CalculateTax(), 0);
  EXPECT_TRUE(ErrorEntries(*w.mgr).empty());
  ExpectSameRow(*before, *deleted);
  EXPECT_TRUE(Donations(*deleted).Bases().empty());
  EXPECT_EQ(open->GetYNSSDE(), Amount(u"20000"));

  deleted->SetUPDATESTATUS(1);
  EXPECT_EQ(w.mgr->CalculateTax(), -1) << "the same investor, live, cannot be calculated";
}

// ---- The halved-levy check of the investor checks ----

TEST_F(NDSBCalc, HalvedLevyCheckFailsOnlyForAReliefDueButNotClaimed) {
  // An agent entitled to the halved levy in 2024 (registration kind 1, no excluded word, a
  // credit code of a configured prefix).
  ComPtr<refhost::TKjywrInfo> agent = MakeObject<refhost::TKjywrInfo>(1001);
  agent->Data().Name = u"张记小吃店";
  agent->Data().Kzztdjlx = u"1";
  agent->Data().Shxydm = u"92440300MA5G000000";
  w.host.GlobalAccess().SetKjywrInfo(agent.get());
  ComPtr<refhost::TCodeDict> dict =
      refhost::TCodeDict::LoadFromFile(TW_SOURCE_DIR "/tests/fixtures/codedict/codedict.json");
  w.host.Factory().RegisterHostService(ICodeDict::IID, static_cast<ICodeDict*>(dict.get()));
  w.host.DKDJCompany().LoadFixture(TW_SOURCE_DIR "/tests/fixtures/company/params.json");

  const struct {
    const char* what;
    int32_t enterpriseKind, itemKind;
    const char16_t* YNSSDE;
    const char16_t* claimed;  // the relief row's JMXZDM; nullptr: none
    const char16_t* treaty;
    int32_t treatyStatus;
    bool passes;
  } cases[] = {
      {"the declaration has no halved levy", 0, 2, u"30000", nullptr, nullptr, 0, true},
      {"claimed, whatever its amount", 2, 2, u"30000", u"0005049901", nullptr, 0, true},
      {"another nature of the item is no claim", 2, 2, u"30000", u"0005049999", nullptr, 0, false},
      {"due and not claimed", 2, 2, u"30000", nullptr, nullptr, 0, false},
      {"nothing due on no income", 2, 2, u"0", nullptr, nullptr, 0, true},
      {"nothing due for the investor's kind", 2, 0, u"30000", nullptr, nullptr, 0, true},
      {"the treaty benefit takes the whole tax", 2, 2, u"100", nullptr, u"5", 0, true},
      {"a deleted treaty item takes nothing", 2, 2, u"100", nullptr, u"5", 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QY().SetJBZSLX(c.enterpriseKind);
    ComPtr<INDSBTZZItem> row = AddInvestor(u"张三");
    row->SetYNSSDE(Amount(c.YNSSDE));
    Prepaid(*row)->SetJBZSLX(c.itemKind);
    // An unrelated reduction in every case, which must neither count as a claim nor be lost or
    // changed by the check.
    AddReduction(*row, u"SXA011013003", u"1")->SetJMXZDM(u"0001013611");
    // The amount is zero on purpose: the presence of the row with the right nature is the claim.
    if (c.claimed) AddReduction(*row, u"SXA031901222", u"0")->SetJMXZDM(c.claimed);
    if (c.treaty) {
      ComPtr<ISSXDItem> treaty = Held(*row, &INDSBTZZItem::GetSSXDItem);
      treaty->SetJMSE(Amount(c.treaty));
      treaty->SetUPDATESTATUS(c.treatyStatus);
    }
    const int32_t count = ReductionsOf(*row)->GetCount();
    const Currency sum = ReductionsOf(*row)->SumJMSE();
    EXPECT_EQ(w.mgr->CheckGtgsjbzsJmsx(row.get()), c.passes);
    EXPECT_EQ(ReductionsOf(*row)->GetCount(), count) << "the row's own reductions stay";
    EXPECT_EQ(ReductionsOf(*row)->SumJMSE(), sum);
  }
  EXPECT_FALSE(w.mgr->CheckGtgsjbzsJmsx(nullptr));
}

// ---- The prepaid-tax download ----

std::string Fixture(const char* name) { return std::string(TW_SOURCE_DIR "/tests/fixtures/net/") + name; }

// The request names people by the file number of the register (9001 to 9003), so each investor
// needs a register record for its absence from the body to mean anything.
TEST_F(NDSBCalc, DownloadAsksForOpenInvestorsUnderTheAnnualFormAndLeavesLockedOnesAlone) {
  w.net->LoadFixture(Fixture("nr009_annual_answers.json"));
  ComPtr<INDSBTZZItem> open = AddInvestor(u"张三");
  w.host.TaxNsr().Add(u"张三", u"张三", u"201", u"Z1", u"9001");
  open->SetFPBL(Amount(u"50"));
  open->SetUPDATESTATUS(0);
  open->SetYNSE(Amount(u"7500"));
  // Kept as a marker: the download refreshes the prepaid figures but must not touch the tax due,
  // even though YYJSE changes.
  open->SetYBTSE(Amount(u"42"));
  std::vector<std::pair<ComPtr<INDSBTZZItem>, ComPtr<INDSBTZZItem>>> locked;
  for (int32_t sbzt : {2, 4}) {
    ComPtr<INDSBTZZItem> row = AddInvestor(sbzt == 2 ? u"李四" : u"王五");
    FillEveryProperty(*row, 60 + sbzt);
    const WideString nsrid = sbzt == 2 ? u"李四" : u"王五";
    // The fill has replaced the id, and without the right one the register would not find the
    // person.
    row->SetNSRID(nsrid);
    row->SetSBZT(sbzt);
    w.host.TaxNsr().Add(nsrid, nsrid, u"201", nsrid, sbzt == 2 ? u"9002" : u"9003");
    // Answered by an earlier download: a declared row is not recomputed all the same.
    Prepaid(*row)->SetUPDATESTATUS(1);
    // Were the row recomputed after the download, this balance would change its prepaid figures
    // and the comparison would fail.
    Prepaid(*row)->SetYJSEYE(Amount(u"5000"));
    ComPtr<INDSBTZZItem> copy = CopyOf(*row);
    // The copy gets a prepaid item of its own holding the present values, so that the final
    // comparison cannot be of one object with itself.
    ComPtr<IYJXXItem> item = Held(*w.mgr->FYJXXManager, &IYJXXManager::NewYJXXItem);
    item->Assign(Prepaid(*row).get());
    copy->SetYJXXItem(item.get());
    locked.emplace_back(row, copy);
  }

  ASSERT_EQ(w.mgr->DownloadYJXX(u"2024-01-01", u"2024-12-31", w.mgr->FNDSBTZZItems.get(), nullptr), 0)
      << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
  EXPECT_EQ(open->GetSJYJ(), Amount(u"1000"));
  EXPECT_EQ(open->GetSJYuJ(), Amount(u"1000"));
  EXPECT_EQ(open->GetYYJSE(), Amount(u"2000"));
  EXPECT_EQ(open->GetUPDATESTATUS(), 1);
  EXPECT_EQ(open->GetYBTSE(), Amount(u"42")) << "the tax due waits for the next calculation";
  ASSERT_EQ(w.net->Requests().size(), 1u);
  const WideString& body = w.net->Requests()[0].Body;
  EXPECT_NE(body.find(u"\"9001\""), WideString::npos);
  // Searched without quotes, unlike the number above, so that a locked person's number is caught
  // anywhere in the body.
  EXPECT_EQ(body.find(u"9002"), WideString::npos);
  EXPECT_EQ(body.find(u"9003"), WideString::npos);
  for (const auto& [row, before] : locked) {
    ExpectSameRow(*row, *before);
    ExpectSameProps(*Prepaid(*row), *Prepaid(*before));
  }

  // Every row locked: nobody is asked, nothing changes.
  ComPtr<INDSBTZZItems> declared = Held(*w.mgr, &INDSBManager::NewNDSBTZZItems);
  for (const auto& [row, before] : locked) declared->Add(row.get());
  // Drops the request of the first download; otherwise the check for no requests would see it.
  w.net->ClearRecording();
  // A list whose rows are all locked is a success with nothing to do, unlike an empty list, which
  // is refused with -1.
  EXPECT_EQ(w.mgr->DownloadYJXX(u"2024-01-01", u"2024-12-31", declared.get(), nullptr), 0);
  EXPECT_TRUE(w.net->Requests().empty());
  for (const auto& [row, before] : locked) ExpectSameRow(*row, *before);
}

TEST_F(NDSBCalc, DownloadRefusesAnEmptyRequestQuietlyAndPassesOnTheServiceFailure) {
  ComPtr<INDSBTZZItem> row = AddInvestor(u"张三");
  w.host.TaxNsr().Add(u"张三", u"张三", u"201", u"Z1", u"9001");
  ComPtr<INDSBTZZItems> none = Held(*w.mgr, &INDSBManager::NewNDSBTZZItems);
  const struct {
    const char16_t *skssqq, *skssqz;
    INDSBTZZItems* items;
  } refused[] = {
      {u"", u"2024-12-31", w.mgr->FNDSBTZZItems.get()},
      {u"2024-01-01", u"", w.mgr->FNDSBTZZItems.get()},
      {u"2024-01-01", u"2024-12-31", none.get()},
      {u"2024-01-01", u"2024-12-31", nullptr},
  };
  for (const auto& c : refused) {
    w.mgr->FErrorInfo->AddError(1, u"old");
    EXPECT_EQ(w.mgr->DownloadYJXX(c.skssqq, c.skssqz, c.items, nullptr), -1);
    EXPECT_TRUE(ErrorEntries(*w.mgr).empty());
  }
  EXPECT_TRUE(w.net->Requests().empty());

  w.net->LoadFixture(Fixture("nr009_annual_fails.json"));
  row->SetYYJSE(Amount(u"5"));
  EXPECT_EQ(w.mgr->DownloadYJXX(u"2024-01-01", u"2024-12-31", w.mgr->FNDSBTZZItems.get(), nullptr), -1);
  ComPtr<IErrorInfo> theirs = Held(*w.mgr->FYJXXManager, &IYJXXManager::GetErrorInfo);
  EXPECT_FALSE(ErrorText(theirs.get()).empty());
  EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), ErrorText(theirs.get()));
  EXPECT_EQ(row->GetYYJSE(), Amount(u"5"));

  // Answered, but the share of the balance leaves the range of amounts.
  w.net->Script().Clear();
  w.net->LoadFixture(Fixture("nr009_annual_answers.json"));
  row->SetFPBL(Amount(u"900000000000000"));
  EXPECT_EQ(w.mgr->DownloadYJXX(u"2024-01-01", u"2024-12-31", w.mgr->FNDSBTZZItems.get(), nullptr), -1);
  EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), u"张三的已预缴税额未能计算。");
  EXPECT_EQ(row->GetYYJSE(), Amount(u"5"));
  EXPECT_EQ(w.mgr->DoCalculateYYJSE(nullptr), -1);
}

}  // namespace
}  // namespace tarnwick
