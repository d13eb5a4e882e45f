// The tax calculation of the annual declaration: the enterprise totals (LRZE by the rule in force
// at the end of the period, NSTZHSD), then each unlocked investor: deduction subtotals, taxable
// income from the investor's share, rate and tax, relief (halved levy and treaty benefit),
// prepaid tax and the tax still due; the prepaid-tax download and the halved-levy check of the
// investor checks.
//
// Every formula is worked on the amounts' exact decimal values and rounded once: to the cent,
// halves away from zero, for the taxable income and the tax; to four decimals for the donation
// base. An investor's figures are written all or none.
#include <algorithm>
#include <optional>
#include <vector>

#include "../declaration/f_DeclarationIntf.h"
#include "../frame/f_CommonIntf.h"
#include "../frame/f_ServiceIntf.h"
#include "../host/f_DKDJCompanyIntf.h"
#include "../host/f_HDXXIntf.h"
#include "../host/f_ScheduleIntf.h"
#include "../schedules/f_ZEV_SCJY_JMXXIntf.h"
#include "../schedules/f_ZEV_SCJY_TaxParamsIntf.h"
#include "f_ZEV_SCJY_NDSBImpl.h"

namespace tarnwick {

namespace {

// From this date (a host parameter, valid by the end of the period) the total profit follows
// from the operating profit and the non-operating income and expenses.
constexpr const char16_t* kProfitRuleParam = u"SB_JYSD_SCJYB_SXRQ";
// The annual form, as the prepaid-tax download names it.
constexpr const char16_t* kAnnualForm = u"A061001032";
// The halved levy of individual businesses: reduction item and nature.
constexpr const char16_t* kHalvedLevyJMSXDM = u"SXA031901222";
constexpr const char16_t* kHalvedLevyJMXZDM = u"0005049901";

ComPtr<IJMSXManager> Reductions() { return Required(GetJMSXManager(), u"减免事项服务"); }

WideString Text(INDSBTZZItem& item, void (INDSBTZZItem::*get)(WideString&)) { return TextOf(item, get); }

// The three prepaid-tax figures of a row.
struct TPrepaid {
  Currency SJYJ, SJYuJ, YYJSE;
};

// The prepaid tax of the row for tax `ynse` and relief `jmse`; nothing when the prepaid-tax
// service failed.
std::optional<TPrepaid> PrepaidFigures(IYJXXManager& service, INDSBTZZItem& item, IYJXXItem* prepaid, Currency ynse,
                                       Currency jmse) {
  TPrepaid p;
  if (service.CalculateYYJSE(item.GetSBLX(), prepaid, ynse, jmse, item.GetFPBL(), p.SJYJ, p.SJYuJ, p.YYJSE) != 0)
    return std::nullopt;
  return p;
}

// A changed prepaid tax alone is no change of the figures the row was saved with: only SJYJ and
// SJYuJ mark it.
void WritePrepaid(INDSBTZZItem& item, const TPrepaid& p) {
  const bool changed = p.SJYJ != item.GetSJYJ() || p.SJYuJ != item.GetSJYuJ();
  item.SetSJYJ(p.SJYJ);
  item.SetSJYuJ(p.SJYuJ);
  item.SetYYJSE(p.YYJSE);
  if (changed) item.SetUPDATESTATUS(1);
}

// The relief of the row for taxable income `ynssde`: the halved levy recomputed in a copy of
// the row's reduction rows (a failure it caught raises; the bound of a converted unit does not
// stop the calculation, its message stays with the reductions service), their sum and the
// treaty benefit. The worked amounts reach the
// row's own rows only through WriteReductions, once every step has succeeded.
struct TRelief {
  Currency JMSE;
  ComPtr<IJMSXItems> Rows;  // the worked copy; nil when the row has no reduction list
};

TRelief Relief(INDSBTZZItem& item, IYJXXItem* prepaid, Currency ynssde, IJMSXItems* own) {
  TRelief r;
  if (own) {
    Reductions()->NewJMSXItems(r.Rows.put());
    Required(r.Rows, u"减免事项列表")->Assign(own);
  }
  const Currency treaty = TreatyReduction(item);
  HalvedLevyOfRelief(*Reductions(), prepaid, Text(item, &INDSBTZZItem::GetSKSSQQ), Text(item, &INDSBTZZItem::GetSKSSQZ),
                     ynssde, treaty, r.Rows.get());
  r.JMSE = (r.Rows ? r.Rows->SumJMSE() : Currency()) + treaty;
  return r;
}

// The worked amounts into the row's own reduction rows, row by row: the rows stay the objects
// the host may hold.
void WriteReductions(IJMSXItems* own, const TRelief& relief) {
  for (int32_t i = 0; own && relief.Rows && i < own->GetCount() && i < relief.Rows->GetCount(); ++i) {
    ComPtr<IJMSXItem> mine, worked;
    own->GetItem(i, mine.put());
    relief.Rows->GetItem(i, worked.put());
    if (mine && worked) mine->SetJMSE(worked->GetJMSE());
  }
}

// Every figure the calculation of one investor writes.
struct TFigures {
  Currency TZZJCFY, ZXKCHJ, ZXFJKCHJ, YFQDDQTKCHJ, YXKCDGRFYJQTKC, YNSSDE, SL, SSKCS, YNSE, JMSE, YBTSE;
  std::optional<TPrepaid> Prepaid;  // nothing: the prepaid tax stays as it is
};

}  // namespace

WideString TNDSBManager::NamedInvestor(INDSBTZZItem& item) {
  const ComPtr<IHDXXTZZItem> assessed = OutOf(&item, &INDSBTZZItem::GetHDXXTZZItem);
  WideString name;
  if (assessed) assessed->GetXM(name);
  return name.empty() ? Text(item, &INDSBTZZItem::GetNSRID) : name;
}

// ---- The whole declaration ----

int32_t TNDSBManager::CalculateTax() {
  // A caught exception is logged only; an investor that cannot be calculated keeps its figures
  // and is named in the error information, the others are calculated all the same.
  return GuardedCall(
      "TNDSBManager.CalculateTax", nullptr,
      [&] {
        CalculateEnterpriseTotals();
        std::vector<WideString> failed;
        for (const ComPtr<INDSBTZZItem>& row : ListRows(FNDSBTZZItems.get())) {
          // A locked investor keeps its figures; one marked deleted waits for the save that
          // removes it.
          if (row->SBLock() || MarkedDeleted(*row)) continue;
          if (const TRuleResult failure = CalculateRow(*row)) failed.push_back(NamedInvestor(*row) + u"：" + *failure);
        }
        if (failed.empty()) return 0;
        return Fail(UncalculatedInvestorsText(failed));
      },
      -1);
}

void TNDSBManager::CalculateEnterpriseTotals() {
  INDSBQYItem& qy = *FNDSBQYItem;
  qy.CalcCBFYZE();
  qy.CalcYYZC();
  qy.CalcSYYSS();
  qy.CalcMSSR();
  qy.CalcNSTZZJE();

  const WideString skssqz = TextOf(qy, &INDSBQYItem::GetSKSSQZ);
  ComPtr<ICompanyParam> param;
  Required(GetDKDJCompanyManager(), u"代扣代缴系统管理组件")
      ->GetParam(kProfitRuleParam, StrToDateEx(ToAnsi(skssqz)), param.put());
  WideString from;
  if (param) param->GetValue(from);
  // The date is compared as text: a "yyyy-mm-dd" value orders as the dates do.
  const bool laterRule = param && from <= skssqz;
  const Currency lrze =
      laterRule ? qy.GetYYLR() + qy.GetYYWSR() - qy.GetYYWZC() : qy.GetSRZE() - qy.GetCBFYZE() - qy.GetGZLXSR();
  const Currency nstzhsd = lrze + qy.GetNSTZZJE() - qy.GetNSTZJSE() - qy.GetMSSR() - qy.GetDDJSSR();
  qy.SetLRZE(lrze);
  qy.SetNSTZHSD(nstzhsd);
}

// ---- One investor ----

int32_t TNDSBManager::CalculateTaxForTZZItem(INDSBTZZItem* item) {
  return GuardedCall(
      "TNDSBManager.CalculateTaxForTZZItem", nullptr,
      [&] {
        if (!item) return Fail(u"未指明要计算税款的投资者。");
        if (const TRuleResult failure = CalculateRow(*item))
          return Fail(NamedInvestor(*item) + u"的税款未能计算，其数据保持不变：" + *failure);
        return 0;
      },
      -1);
}

TRuleResult TNDSBManager::CalculateRow(INDSBTZZItem& item) {
  try {
    INDSBQYItem& qy = *FNDSBQYItem;
    TFigures f;

    f.TZZJCFY = item.GetTZZJCFY();
    if (item.GetUPDATESTATUS() == 3) f.TZZJCFY = qy.GetSRZE().IsZero() ? Currency() : kDeductionPerYear;
    f.ZXKCHJ = item.GetZXKC_JBYLAOBXF() + item.GetZXKC_JBYLBXF() + item.GetZXKC_SYBXF() + item.GetZXKC_ZFGJJ();
    f.ZXFJKCHJ = item.GetZXFJKC_ZNJY() + item.GetZXFJKC_JXJY() + item.GetZXFJKC_DBYL() + item.GetZXFJKC_ZFDKLX() +
                 item.GetZXFJKC_ZFZJ() + item.GetZXFJKC_SYLR() + item.GetZXFJKC_YYEZH();
    // Once the personal pension is in force (by the year of the period's start), the insurance
    // and the pension count together up to the year's cap; before, without a cap.
    const Currency pension = item.GetYFQDDQTKC_SYYLBX() + item.GetYFQDDQTKC_GRYLJ();
    const bool capped =
        ValueOn<bool>(kPersonalPensionInForce, std::u16string_view(Text(item, &INDSBTZZItem::GetSKSSQQ)).substr(0, 4))
            .value_or(false);
    f.YFQDDQTKCHJ = item.GetYFQDDQTKC_SYJKBX() + item.GetYFQDDQTKC_QT() +
                    (capped ? std::min(pension, kPensionCapPerYear) : pension) + item.GetXZFJJCFY();
    f.YXKCDGRFYJQTKC = f.TZZJCFY + f.ZXKCHJ + f.ZXFJKCHJ + f.YFQDDQTKCHJ;

    const Decimal share = ShareByFPBL(Decimal(qy.GetNSTZHSD() - qy.GetYQNDKS()), item.GetFPBL());
    const Decimal beforeDonations = share - Decimal(f.YXKCDGRFYJQTKC) - Decimal(item.GetTZDK());
    f.YNSSDE = std::max((beforeDonations - Decimal(item.GetZYKCDGRJZZC())).RoundTo(2), Currency());

    if (FSLXXManager->GetSLAndSSKCSByYNSSDE(f.YNSSDE, f.SL, f.SSKCS) != 0)
      return FailsWith(u"未能取得应纳税所得额的适用税率。");
    f.YNSE = (Decimal(f.YNSSDE) * Decimal(f.SL) - Decimal(f.SSKCS)).RoundTo(2);

    const ComPtr<IYJXXItem> prepaid = OutOf(&item, &INDSBTZZItem::GetYJXXItem);
    const ComPtr<IJMSXItems> reductions = OutOf(&item, &INDSBTZZItem::GetJMSXItems);
    const TRelief relief = Relief(item, prepaid.get(), f.YNSSDE, reductions.get());
    f.JMSE = relief.JMSE;

    // The prepaid tax is credited once a download has answered the row's prepaid-tax item.
    Currency yyjse = item.GetYYJSE();
    if (prepaid && prepaid->GetUPDATESTATUS() == 1) {
      f.Prepaid = PrepaidFigures(*FYJXXManager, item, prepaid.get(), f.YNSE, f.JMSE);
      if (!f.Prepaid) return FailsWith(u"未能计算已预缴税额。");
      yyjse = f.Prepaid->YYJSE;
    }
    f.YBTSE = f.YNSE - f.JMSE - yyjse;

    // The donation summary measures its deductible donations against the base; no step here
    // reads back what it works out, so it is told last, just before the row is written.
    if (const ComPtr<IZEV_ZYKCDJZZCSummaryItem> donations = OutOf(&item, &INDSBTZZItem::GetZYKCDJZZCSummaryItem))
      donations->Calculate(std::max(beforeDonations.RoundTo(4), Currency()));

    WriteReductions(reductions.get(), relief);
    item.SetTZZJCFY(f.TZZJCFY);
    item.SetZXKCHJ(f.ZXKCHJ);
    item.SetZXFJKCHJ(f.ZXFJKCHJ);
    item.SetYFQDDQTKCHJ(f.YFQDDQTKCHJ);
    item.SetYXKCDGRFYJQTKC(f.YXKCDGRFYJQTKC);
    item.SetYNSSDE(f.YNSSDE);
    item.SetSL(f.SL);
    item.SetSSKCS(f.SSKCS);
    item.SetYNSE(f.YNSE);
    item.SetJMSE(f.JMSE);
    if (f.Prepaid) WritePrepaid(item, *f.Prepaid);
    item.SetYBTSE(f.YBTSE);
    return Passes();
  } catch (...) {
    ReportCaughtException("TNDSBManager.CalculateTaxForTZZItem", nullptr);
    return FailsWith(CurrentExceptionMessage());
  }
}

// ---- The internal steps ----

int32_t TNDSBManager::DoCalculateYYJSE(INDSBTZZItem* item) {
  return GuardedCall(
      "TNDSBManager.DoCalculateYYJSE", nullptr,
      [&] {
        if (!item) return -1;
        const ComPtr<IYJXXItem> prepaid = OutOf(item, &INDSBTZZItem::GetYJXXItem);
        const std::optional<TPrepaid> p =
            PrepaidFigures(*FYJXXManager, *item, prepaid.get(), item->GetYNSE(), item->GetJMSE());
        if (!p) return -1;
        WritePrepaid(*item, *p);
        return 0;
      },
      -1);
}

int32_t TNDSBManager::CalcJmse(INDSBTZZItem* item) {
  return GuardedCall(
      "TNDSBManager.CalcJmse", nullptr,
      [&] {
        if (!item) return -1;
        const ComPtr<IJMSXItems> reductions = OutOf(item, &INDSBTZZItem::GetJMSXItems);
        const TRelief relief =
            Relief(*item, OutOf(item, &INDSBTZZItem::GetYJXXItem).get(), item->GetYNSSDE(), reductions.get());
        WriteReductions(reductions.get(), relief);
        item->SetJMSE(relief.JMSE);
        return 0;
      },
      -1);
}

bool TNDSBManager::CheckGtgsjbzsJmsx(INDSBTZZItem* item) {
  return GuardedCall(
      "TNDSBManager.CheckGtgsjbzsJmsx", nullptr,
      [&] {
        if (!item) return false;
        const WideString skssqq = Text(*item, &INDSBTZZItem::GetSKSSQQ);
        const WideString skssqz = Text(*item, &INDSBTZZItem::GetSKSSQZ);
        const ComPtr<IYJXXItem> prepaid = OutOf(item, &INDSBTZZItem::GetYJXXItem);
        const ComPtr<IJMSXManager> jmsx = Reductions();
        if (!jmsx->IsGtgshJbzsQYEx(skssqq, skssqz, FNDSBQYItem->GetJBZSLX(), prepaid.get())) return true;

        const ComPtr<IJMSXItems> own = OutOf(item, &INDSBTZZItem::GetJMSXItems);
        ComPtr<IJMSXItem> claimed;
        if (own) own->FindByJMSXDMAndJMXZDM(kHalvedLevyJMSXDM, kHalvedLevyJMXZDM, claimed.put());
        if (claimed) return true;

        // What the relief would come to, worked out on a copy: the row's own list stays as it is.
        ComPtr<IJMSXItems> trial;
        jmsx->NewJMSXItems(trial.put());
        Required(trial, u"减免事项列表")->Assign(own.get());
        ComPtr<IJMSXItem> relief;
        jmsx->NewJMSXItem(relief.put());
        Required(relief, u"减免事项");
        relief->SetJMSXDM(kHalvedLevyJMSXDM);
        relief->SetJMXZDM(kHalvedLevyJMXZDM);
        trial->Add(relief.get());
        jmsx->CalcGtgshGbzsEx(prepaid.get(), skssqq, skssqz, item->GetYNSSDE(), TreatyReduction(*item), trial.get());
        return relief->GetJMSE().IsZero();
      },
      false);
}

// ---- The prepaid-tax download ----

int32_t TNDSBManager::DownloadYJXX(const WideString& skssqq, const WideString& skssqz, INDSBTZZItems* items,
                                   IProgressView* progress) {
  return GuardedCall(
      "TNDSBManager.DownloadYJXX", nullptr,
      [&] {
        FErrorInfo->Clear();
        if (skssqq.empty() || skssqz.empty() || !items || items->GetCount() == 0) return -1;
        // Locked investors are neither asked about nor recalculated: what they declared stays.
        std::vector<ComPtr<INDSBTZZItem>> rows;
        for (const ComPtr<INDSBTZZItem>& row : ListRows(items))
          if (!row->SBLock()) rows.push_back(row);
        ComPtr<IYJXXItems> asked;
        FYJXXManager->NewYJXXItems(asked.put());
        Required(asked, u"预缴信息列表");
        for (const ComPtr<INDSBTZZItem>& row : rows) {
          const ComPtr<IYJXXItem> prepaid = OutOf(row.get(), &INDSBTZZItem::GetYJXXItem);
          if (!prepaid) continue;
          prepaid->SetNSRID(Text(*row, &INDSBTZZItem::GetNSRID));
          prepaid->SetSKSSQQ(Text(*row, &INDSBTZZItem::GetSKSSQQ));
          prepaid->SetSKSSQZ(Text(*row, &INDSBTZZItem::GetSKSSQZ));
          asked->Add(prepaid.get());
        }
        if (asked->GetCount() > 0 &&
            FYJXXManager->DownLoadYJXX(skssqq, skssqz, asked.get(), kAnnualForm, progress) == -1) {
          ServiceFailed(*FErrorInfo, *FYJXXManager);
          return -1;
        }
        for (const ComPtr<INDSBTZZItem>& row : rows) {
          const ComPtr<IYJXXItem> prepaid = OutOf(row.get(), &INDSBTZZItem::GetYJXXItem);
          if (!prepaid || prepaid->GetUPDATESTATUS() != 1) continue;
          if (DoCalculateYYJSE(row.get()) == -1) return Fail(NamedInvestor(*row) + u"的已预缴税额未能计算。");
        }
        return 0;
      },
      -1);
}

}  // namespace tarnwick
