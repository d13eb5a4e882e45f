// The tax calculation of a prepayment declaration: the enterprise's profit by levy mode, then
// each investor by the formula of its levy mode (taxable income, rate and tax, reductions,
// prepaid tax, tax due), the reset of a declaration's amounts and the names of the levy modes.
//
// Every formula is worked on the amounts' exact decimal values and rounded once: to the cent,
// halves away from zero, where a figure is a taxable income or a tax; a true quotient (a
// division by 1 − YSSDL or by the rate) is taken as one quotient and rounded the same way.
#include <vector>

#include "../declaration/f_DeclarationIntf.h"
#include "../frame/f_CommonIntf.h"
#include "../frame/f_ServiceIntf.h"
#include "../host/f_GlobalAccessIntf.h"
#include "../host/f_HDXXIntf.h"
#include "../platform/p_DateTime.h"
#include "../schedules/f_ZEV_SCJY_JMXXIntf.h"
#include "../schedules/f_ZEV_SCJY_TaxParamsIntf.h"
#include "f_ZEV_SCJY_YJSBImpl.h"

namespace tarnwick {

namespace {

// The levy modes (the enterprise row's SBFS) with their names and the names of their investor
// formulas (CalculateRow picks the formula).
struct TLevyMode {
  int32_t SBFS;
  const char16_t* Name;
  const char* Method;
};

const TLevyMode* LevyMode(int32_t sbfs);

ComPtr<IJMSXManager> Reductions() { return Required(GetJMSXManager(), u"减免事项服务"); }

// The investor as a failure names it: its name, or its person identifier when the assessment
// record names nobody.
WideString NamedInvestor(IYJSBTZZItem& item) {
  const WideString name = TYJSBManager::InvestorName(item);
  return name.empty() ? TextOf(item, &IYJSBTZZItem::GetNSRID) : name;
}

// The figures the calculation may write on an investor row, taken to be put back when the
// calculation of the row cannot finish. (The donation summary's caps are not among them: every
// calculation and check works them out again from its base before they are read.)
struct TRowFigures {
  Currency TZZJCFY, XZFJJCFY, YNSSDE, SL, SSKCS, YNSE, JMSE, YYJSE, SJYJ, SJYuJ, HXZGYJSE, YBTSE;
  int32_t UPDATESTATUS = 0;
  ComPtr<IJMSXItems> ReductionRows;  // a copy of the row's reduction rows

  explicit TRowFigures(IYJSBTZZItem& row)
      : TZZJCFY(row.GetTZZJCFY()),
        XZFJJCFY(row.GetXZFJJCFY()),
        YNSSDE(row.GetYNSSDE()),
        SL(row.GetSL()),
        SSKCS(row.GetSSKCS()),
        YNSE(row.GetYNSE()),
        JMSE(row.GetJMSE()),
        YYJSE(row.GetYYJSE()),
        SJYJ(row.GetSJYJ()),
        SJYuJ(row.GetSJYuJ()),
        HXZGYJSE(row.GetHXZGYJSE()),
        YBTSE(row.GetYBTSE()),
        UPDATESTATUS(row.GetUPDATESTATUS()) {
    ComPtr<IJMSXItems> own;
    row.GetJMSXItems(own.put());
    if (!own) return;
    Reductions()->NewJMSXItems(ReductionRows.put());
    ReductionRows->Assign(own.get());
  }

  void PutBack(IYJSBTZZItem& row) const {
    row.SetTZZJCFY(TZZJCFY);
    row.SetXZFJJCFY(XZFJJCFY);
    row.SetYNSSDE(YNSSDE);
    row.SetSL(SL);
    row.SetSSKCS(SSKCS);
    row.SetYNSE(YNSE);
    row.SetJMSE(JMSE);
    row.SetYYJSE(YYJSE);
    row.SetSJYJ(SJYJ);
    row.SetSJYuJ(SJYuJ);
    row.SetHXZGYJSE(HXZGYJSE);
    row.SetYBTSE(YBTSE);
    row.SetUPDATESTATUS(UPDATESTATUS);
    ComPtr<IJMSXItems> own;
    row.GetJMSXItems(own.put());
    if (own && ReductionRows) own->Assign(ReductionRows.get());
  }
};

ComPtr<IYJXXItem> PrepaidItem(IYJSBTZZItem& item) {
  ComPtr<IYJXXItem> prepaid;
  item.GetYJXXItem(prepaid.put());
  return prepaid;
}

void FloorAtZero(IYJSBTZZItem& item) {
  if (item.GetYNSSDE() < Currency()) item.SetYNSSDE(Currency());
}

// The deductions of the investor: its own deduction of expenses, the special and the other
// deductions.
Decimal Deductions(IYJSBTZZItem& item) { return Decimal(item.GetTZZJCFY() + item.GetZXKCHJ() + item.GetYFQDDQTKCHJ()); }

// The investor's share (FPBL, per cent) of an amount, exact.
Decimal ShareOf(const Decimal& amount, IYJSBTZZItem& item) { return ShareByFPBL(amount, item.GetFPBL()); }

// The default deduction of a row not yet confirmed: so much a month, when the remote service
// confirmed that the investor takes it, otherwise none.
void DefaultDeduction(IYJSBTZZItem& item) {
  const int32_t months =
      TYJSBManager::MonthCount(TextOf(item, &IYJSBTZZItem::GetSKSSQQ), TextOf(item, &IYJSBTZZItem::GetSKSSQZ));
  item.SetTZZJCFY(item.GetSFZHSDWXSJCFY() ? kDeductionPerMonth * months : Currency());
}

}  // namespace

// ---- Shared pieces ----

int32_t TYJSBManager::MonthOf(const WideString& date) {
  int year = 0, month = 0, day = 0;
  DecodeDate(StrToDateEx(ToAnsi(date)), year, month, day);
  return month;
}

int32_t TYJSBManager::MonthCount(const WideString& skssqq, const WideString& skssqz) {
  return MonthOf(skssqz) - MonthOf(skssqq) + 1;
}

WideString TYJSBManager::InvestorName(IYJSBTZZItem& item) { return AssessedName(item); }

Currency TYJSBManager::TreatyJmse(IYJSBTZZItem& item) { return TreatyReduction(item); }

// ---- The operations ----

int32_t TYJSBManager::CalculateTax() {
  return Guarded("TYJSBManager.CalculateTax", [&] {
    FErrorInfo->Clear();
    if (const TRuleResult missing = MissingPart(true, true)) return Fail(*missing);
    IYJSBQYItem& qy = *FYJSBQYItem;
    const int32_t sbfs = qy.GetSBFS();
    if (!LevyMode(sbfs)) return 0;

    // The enterprise's profit and the business income to be shared, worked out before either
    // is written.
    Currency lrze, btzdwjysd = qy.GetBTZDWJYSD();
    switch (sbfs) {
      case 1:
        lrze = qy.GetSRZE() - qy.GetCBFYZE();
        btzdwjysd = lrze - qy.GetYQNDKS();
        break;
      case 3:
      case 5:
      case 7:
        btzdwjysd = qy.GetSRZE();
        break;
      case 4:
        // The income derived from the cost at the assessed rate, stored at four decimals.
        if (qy.GetYSSDL() == Currency::FromInt(1))
          return Fail(u"核定应税所得率为100%，无法由成本费用换算收入总额，请检查核定信息。");
        btzdwjysd = qy.GetCBFYZE() / (Currency::FromInt(1) - qy.GetYSSDL());
        break;
      case 6:
        lrze = qy.GetSRZE();
        break;
      default:
        break;
    }
    qy.SetLRZE(lrze);
    qy.SetBTZDWJYSD(btzdwjysd);

    // A locked investor (declared or awaiting the answer to its declaration) keeps its figures;
    // one marked deleted waits for the save that removes it.
    std::vector<WideString> failed;
    for (const ComPtr<IYJSBTZZItem>& row : RowsOf<IYJSBTZZItem>(FYJSBTZZItems.get())) {
      if (row->SBLock() || MarkedDeleted(*row)) continue;
      if (const TRuleResult failure = CalculateRow(*row)) failed.push_back(NamedInvestor(*row) + u"：" + *failure);
    }
    if (failed.empty()) return 0;
    return Fail(UncalculatedInvestorsText(failed));
  });
}

int32_t TYJSBManager::CalculateTaxForTZZItem(IYJSBTZZItem* item) {
  return Guarded("TYJSBManager.CalculateTaxForTZZItem", [&] {
    FErrorInfo->Clear();
    if (!item) return Fail(u"未指明要计算税款的投资者。");
    if (const TRuleResult missing = MissingPart(true, false)) return Fail(*missing);
    if (const TRuleResult failure = CalculateRow(*item))
      return Fail(NamedInvestor(*item) + u"的税款未能计算，其数据保持不变：" + *failure);
    return 0;
  });
}

TRuleResult TYJSBManager::CalculateRow(IYJSBTZZItem& item) {
  const TLevyMode* mode = LevyMode(FYJSBQYItem->GetSBFS());
  if (!mode) return Passes();
  const TRowFigures before(item);
  try {
    TTraceScope trace(mode->Method);
    switch (mode->SBFS) {
      case 1:
        DoCalculateTax_ABQJSDYNSSDE(item);
        break;
      case 2:
        DoCalculateTax_SNYYNSSDEDBL(item);
        break;
      case 3:
        DoCalculateTax_ASRZEHDYNSSDL(item);
        break;
      case 4:
        DoCalculateTax_ACBFYHDYSSDL(item);
        break;
      case 5:
        DoCalculateTax_QTFSSDL(item);
        break;
      case 6:
        DoCalculateTax_HDYNSSDE(item);
        break;
      default:
        DoCalculateTax_QTFSZSL(item);
        break;
    }
    return Passes();
  } catch (...) {
    ReportCaughtException(mode->Method, nullptr);
    const WideString reason = CurrentExceptionMessage();
    LoggedCall("TYJSBManager.CalculateTaxForTZZItem", [&] { before.PutBack(item); });
    return FailsWith(reason);
  }
}

void TYJSBManager::GetSBFSName(int32_t sbfs, WideString& out) {
  out.clear();
  if (const TLevyMode* mode = LevyMode(sbfs)) {
    out = mode->Name;
    return;
  }
  LogError(AnsiString("[TYJSBManager.GetSBFSName] iSBFS = ") + std::to_string(sbfs));
}

void TYJSBManager::ResetTax() {
  // The operation has no result: a caught exception is only logged.
  (void)GuardedCall(
      "TYJSBManager.ResetTax", nullptr,
      [&] {
        const std::vector<ComPtr<IYJSBTZZItem>> rows = RowsOf<IYJSBTZZItem>(FYJSBTZZItems.get());
        // A declared (or declaring) investor keeps what it declared, and so does the enterprise row
        // that its declaration shares with every other investor of the period.
        bool anyLocked = false;
        for (const ComPtr<IYJSBTZZItem>& row : rows) anyLocked = anyLocked || row->SBLock();

        if (!anyLocked) {
          IYJSBQYItem& qy = *FYJSBQYItem;
          qy.SetSRZE({});
          qy.SetZYCKSR({});
          qy.SetWTCKSR({});
          qy.SetCKDLFSR({});
          qy.SetQYXTZCZSY({});
          qy.SetCBFYZE({});
          qy.SetLRZE({});
          qy.SetMSSR({});
          qy.SetDDJSSR({});
          qy.SetYQNDKS({});
          qy.SetBTZDWJYSD({});
          qy.SetCSBZ(WideString());
          ComPtr<ISRCKDLItems> exports;
          ComPtr<ISRQYXTZCZSYItems> disposals;
          ComPtr<ISRMSSXItems> exempt;
          qy.GetSRCKDLItems(exports.put());
          qy.GetSRQYXTZCZSYItems(disposals.put());
          qy.GetSRMSSXItems(exempt.put());
          if (exports) exports->Clear();
          if (disposals) disposals->Clear();
          if (exempt) exempt->Clear();
        }

        for (const ComPtr<IYJSBTZZItem>& row : rows) {
          if (row->SBLock()) continue;
          IYJSBTZZItem& r = *row;
          r.SetSNYYNSSDE({});
          r.SetYNSSDE({});
          r.SetYNSE({});
          r.SetSL({});
          r.SetSSKCS({});
          r.SetYYJSE({});
          r.SetSJYJ({});
          r.SetSJYuJ({});
          r.SetTZZJCFY({});
          r.SetJMSE({});
          r.SetSYJKBX({});
          r.SetSYYLBX({});
          r.SetJBYLAOBXF({});
          r.SetJBYLBXF({});
          r.SetSYBXF({});
          r.SetZFGJJ({});
          r.SetQTKC({});
          r.SetYBTSE({});
          r.SetZYKCDGRJZZC({});
          r.SetUPDATESTATUS(3);
        }
        return 0;
      },
      -1);
}

bool TYJSBManager::IsLastPeriodOfYear(const WideString& skssqz) {
  return LoggedCall(
      "TYJSBManager.IsLastPeriodOfYear", [&] { return LastPeriodOfYear(skssqz); }, false);
}

bool TYJSBManager::LastPeriodOfYear(const WideString& skssqz) {
  // December always ends a year; an earlier month does when the assessment service says so.
  if (MonthOf(skssqz) == 12) return true;
  const ComPtr<IHDXXManager> hdxx = Required(GetHDXXManager(), u"核定信息服务");
  return hdxx->GetFlag37() && hdxx->GetValue38(skssqz);
}

int32_t TYJSBManager::DoCalculateYYJSE(IYJSBTZZItem* item) {
  return GuardedCall(
      "TYJSBManager.DoCalculateYYJSE", nullptr,
      [&] {
        if (!item) return -1;
        const ComPtr<IYJXXItem> prepaid = PrepaidItem(*item);
        Currency sjyj, sjyuj, yyjse;
        if (FYJXXManager->CalculateYYJSE(item->GetSBLX(), prepaid.get(), item->GetYNSE(), item->GetJMSE(),
                                         item->GetFPBL(), sjyj, sjyuj, yyjse) != 0)
          return -1;
        const Currency hxzgyjse = prepaid->GetHXZGYJSE();
        // A changed credit alone is no change of the prepaid-tax figures the row was saved with.
        const bool changed = sjyj != item->GetSJYJ() || sjyuj != item->GetSJYuJ() || hxzgyjse != item->GetHXZGYJSE();
        item->SetSJYJ(sjyj);
        item->SetSJYuJ(sjyuj);
        item->SetYYJSE(yyjse);
        item->SetHXZGYJSE(hxzgyjse);
        if (changed) item->SetUPDATESTATUS(1);
        return 0;
      },
      -1);
}

// ---- The steps the formulas share ----

void TYJSBManager::RateAndTaxByIncome(IYJSBTZZItem& item) {
  Currency sl, sskcs;
  if (FSLXXManager->GetSLAndSSKCSByYNSSDE(item.GetYNSSDE(), sl, sskcs) != 0)
    throw Exception(u"未能取得应纳税所得额的适用税率。");
  item.SetSL(sl);
  item.SetSSKCS(sskcs);
  item.SetYNSE((Decimal(item.GetYNSSDE()) * Decimal(sl) - Decimal(sskcs)).RoundTo(2));
}

void TYJSBManager::CalcJmse(IYJSBTZZItem& item) {
  ComPtr<IJMSXItems> reductions;
  item.GetJMSXItems(reductions.put());
  const Currency treaty = TreatyJmse(item);
  // Recomputes the halved levy of individual businesses in the reduction rows. A failure it
  // caught fails the row (which is then put back); the bound of a converted unit does not stop
  // the calculation (its message stays with the reductions service).
  HalvedLevyOfRelief(*Reductions(), PrepaidItem(item).get(), TextOf(item, &IYJSBTZZItem::GetSKSSQQ),
                     TextOf(item, &IYJSBTZZItem::GetSKSSQZ), item.GetYNSSDE(), treaty, reductions.get());
  item.SetJMSE((reductions ? reductions->SumJMSE() : Currency()) + treaty);
}

void TYJSBManager::PrepaidTaxStep(IYJSBTZZItem& item) {
  // Until the prepaid-tax information has been downloaded its item holds no figures, only the
  // row holds the credit it was saved with: that credit stands (a reload downloads nothing).
  const ComPtr<IYJXXItem> prepaid = PrepaidItem(item);
  if (prepaid && prepaid->GetUPDATESTATUS() != 1) return;
  if (DoCalculateYYJSE(&item) != 0) throw Exception(u"未能计算已预缴税额。");
}

void TYJSBManager::TaxDueStep(IYJSBTZZItem& item, bool keepNegativeInLastPeriod) {
  const Currency due = item.GetYNSE() - item.GetJMSE() - item.GetYYJSE();
  // A negative tax due stands only where the year is settled: in its last period, and only in
  // the modes that may pay back.
  const bool keep =
      due < Currency() && keepNegativeInLastPeriod && LastPeriodOfYear(TextOf(item, &IYJSBTZZItem::GetSKSSQZ));
  item.SetYBTSE(due < Currency() && !keep ? Currency() : due);
}

void TYJSBManager::TaxFromIncome(IYJSBTZZItem& item, bool keepNegativeInLastPeriod) {
  FloorAtZero(item);
  RateAndTaxByIncome(item);
  CalcJmse(item);
  PrepaidTaxStep(item);
  TaxDueStep(item, keepNegativeInLastPeriod);
}

Currency TYJSBManager::AssessedIncomeLessDeductions(IYJSBTZZItem& item) {
  IYJSBQYItem& qy = *FYJSBQYItem;
  return (ShareOf(Decimal(qy.GetSRZE()) * Decimal(qy.GetYSSDL()), item) - Deductions(item)).RoundTo(2);
}

// ---- The levy-mode formulas ----

// 1: the actual profit, shared, less the deductions and the donations.
void TYJSBManager::DoCalculateTax_ABQJSDYNSSDE(IYJSBTZZItem& item) {
  if (item.GetUPDATESTATUS() == 3) {
    DefaultDeduction(item);
    if (item.GetSFXSXZFJCFY()) item.SetXZFJJCFY({});
  }
  IYJSBQYItem& qy = *FYJSBQYItem;
  const Decimal base =
      ShareOf(Decimal(qy.GetLRZE() - qy.GetYQNDKS() - qy.GetMSSR() - qy.GetDDJSSR()), item) - Deductions(item);
  ComPtr<IZEV_ZYKCDJZZCSummaryItem> donations;
  item.GetZYKCDJZZCSummaryItem(donations.put());
  if (donations) donations->Calculate(std::max(base.RoundTo(4), Currency()));
  item.SetYNSSDE((base - Decimal(item.GetZYKCDGRJZZC())).RoundTo(2));
  FloorAtZero(item);
  RateAndTaxByIncome(item);
  CalcJmse(item);
  // Without prepaid-tax information nothing is credited (the other modes fail on it).
  if (PrepaidItem(item)) PrepaidTaxStep(item);
  TaxDueStep(item, false);
}

// 2: last year's taxable income, so much a month, while the row is not yet confirmed.
void TYJSBManager::DoCalculateTax_SNYYNSSDEDBL(IYJSBTZZItem& item) {
  item.SetTZZJCFY({});
  if (item.GetUPDATESTATUS() == 3)
    item.SetYNSSDE(item.GetSNYYNSSDE() *
                   MonthCount(TextOf(item, &IYJSBTZZItem::GetSKSSQQ), TextOf(item, &IYJSBTZZItem::GetSKSSQZ)));
  TaxFromIncome(item, false);
}

// 3: the assessed rate on the income, shared, less the special and other deductions.
void TYJSBManager::DoCalculateTax_ASRZEHDYNSSDL(IYJSBTZZItem& item) {
  item.SetTZZJCFY({});
  item.SetYNSSDE(AssessedIncomeLessDeductions(item));
  TaxFromIncome(item, true);
}

// 4: the assessed rate on the income derived from the cost, CBFYZE × YSSDL ÷ (1 − YSSDL),
// shared, less the special and other deductions; one quotient, rounded once.
void TYJSBManager::DoCalculateTax_ACBFYHDYSSDL(IYJSBTZZItem& item) {
  item.SetTZZJCFY({});
  IYJSBQYItem& qy = *FYJSBQYItem;
  if (qy.GetYSSDL() == Currency::FromInt(1)) throw Exception(u"核定应税所得率为100%，无法由成本费用换算应纳税所得额。");
  const Decimal costShare = Decimal(Currency::FromInt(1)) - Decimal(qy.GetYSSDL());
  const Decimal hundred(100, 0);
  const Decimal numerator = Decimal(qy.GetCBFYZE()) * Decimal(qy.GetYSSDL()) * Decimal(item.GetFPBL()) -
                            Deductions(item) * hundred * costShare;
  item.SetYNSSDE(Decimal::Quotient(numerator, hundred * costShare, 2));
  TaxFromIncome(item, true);
}

// 5: as 3, with the default deduction of a row not yet confirmed.
void TYJSBManager::DoCalculateTax_QTFSSDL(IYJSBTZZItem& item) {
  if (item.GetUPDATESTATUS() == 3) DefaultDeduction(item);
  item.SetYNSSDE(AssessedIncomeLessDeductions(item));
  TaxFromIncome(item, true);
}

// 6: the assessed taxable income of a month, shared, for the months of the period; no
// deduction is subtracted.
void TYJSBManager::DoCalculateTax_HDYNSSDE(IYJSBTZZItem& item) {
  item.SetTZZJCFY({});
  const int32_t months = MonthCount(TextOf(item, &IYJSBTZZItem::GetSKSSQQ), TextOf(item, &IYJSBTZZItem::GetSKSSQZ));
  item.SetYNSSDE((ShareOf(Decimal(FYJSBQYItem->GetYYNSSDE()), item) * Decimal(months, 0)).RoundTo(2));
  TaxFromIncome(item, true);
}

// 7: the tax is the levy rate (held in YSSDL) on the shared income; the taxable income is the
// one of the rate table that gives this tax, (SSKCS + tax) ÷ SL.
void TYJSBManager::DoCalculateTax_QTFSZSL(IYJSBTZZItem& item) {
  item.SetTZZJCFY({});
  IYJSBQYItem& qy = *FYJSBQYItem;
  const Currency tax = ShareOf(Decimal(qy.GetSRZE()) * Decimal(qy.GetYSSDL()), item).RoundTo(2);
  Currency sl, sskcs;
  if (FSLXXManager->GetSLAndSSKCSByYNSE(tax, sl, sskcs) != 0) throw Exception(u"未能取得应纳税额的适用税率。");
  if (sl.IsZero()) throw Exception(u"应纳税额不在税率表的范围内，无法换算应纳税所得额。");
  item.SetSL(sl);
  item.SetSSKCS(sskcs);
  item.SetYNSSDE(Decimal::Quotient(Decimal(sskcs) + Decimal(tax), Decimal(sl), 2));
  FloorAtZero(item);
  item.SetYNSE(tax);
  CalcJmse(item);
  PrepaidTaxStep(item);
  TaxDueStep(item, true);
}

namespace {

constexpr TLevyMode kLevyModes[] = {
    {1, u"据实预缴", "TYJSBManager.DoCalculateTax_ABQJSDYNSSDE"},
    {2, u"按上年应纳税所得额预缴", "TYJSBManager.DoCalculateTax_SNYYNSSDEDBL"},
    {3, u"核定应税所得率征收（能准确核算收入总额的）", "TYJSBManager.DoCalculateTax_ASRZEHDYNSSDL"},
    {4, u"核定应税所得率征收（能准确核算成本费用的）", "TYJSBManager.DoCalculateTax_ACBFYHDYSSDL"},
    {5, u"按税务机关认可的其他方式（所得率）", "TYJSBManager.DoCalculateTax_QTFSSDL"},
    {6, u"核定应纳税所得额征收", "TYJSBManager.DoCalculateTax_HDYNSSDE"},
    {7, u"按税务机关认可的其他方式（征收率）", "TYJSBManager.DoCalculateTax_QTFSZSL"},
};

const TLevyMode* LevyMode(int32_t sbfs) {
  for (const TLevyMode& mode : kLevyModes)
    if (mode.SBFS == sbfs) return &mode;
  return nullptr;
}

}  // namespace

}  // namespace tarnwick
