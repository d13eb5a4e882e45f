// The validation of a prepayment declaration: each investor's figures against their schedules,
// caps and signs, the donation caps and the halved levy, then the reductions service's own
// check; the enterprise's income figures and loss make-up; and the whole declaration (the
// shares of a partnership, the enterprise, every investor). Every check stops at its first
// failing rule and leaves that rule's message alone in the error information.
#include <vector>

#include "../declaration/f_DeclarationIntf.h"
#include "../frame/f_CommonIntf.h"
#include "../frame/f_ServiceIntf.h"
#include "../host/f_ScheduleIntf.h"
#include "../schedules/f_ZEV_SCJY_TaxParamsIntf.h"
#include "f_ZEV_SCJY_YJSBImpl.h"

namespace tarnwick {

namespace {

// The tax-deferred pension insurance: its share of the investor's share of the income (SRZE ×
// FPBL / 100 × 6 / 100, FPBL in per cent).
const Decimal kPensionShareOfIncome(kPensionPercentOfIncome, 4);

// The halved levy of individual businesses: its reduction item and nature.
constexpr const char16_t* kHalvedLevyJMSXDM = u"SXA031901222";
constexpr const char16_t* kHalvedLevyJMXZDM = u"0005049901";

constexpr const char16_t* kHalvedLevyMissing =
    u"纳税人符合个体工商户减半征收个人所得税优惠政策，但未享受该减免，请修改。";
constexpr const char16_t* kSharesAbove100 = u"当前投资者分配比例合计超过100%，请修改分配比例后再申报。";
constexpr const char16_t* kAssessedIncomeAbove =
    u"收入总额必须大于等于定期定额申报的\"累计计税依据合计值\"和\"累计核定计税依据合计值\"取大值";

template <class I, class S>
ComPtr<I> Held(S& object, void (S::*get)(I**)) {
  ComPtr<I> out;
  (object.*get)(out.put());
  return out;
}

}  // namespace

// ---- One investor ----

int32_t TYJSBManager::CheckDataForTZZItem(IYJSBTZZItem* item) {
  return Guarded("TYJSBManager.CheckDataForTZZItem", [&]() -> int32_t {
    FErrorInfo->Clear();
    if (!item) return Fail(u"未指明要检查的投资者。");
    if (const TRuleResult missing = MissingPart(true, false)) return Fail(*missing);
    if (const TRuleResult failure = InvestorRuleFailure(*item)) return Fail(*failure);

    // Last, the reductions service's own rules on the reduction rows: its messages (a warning
    // answers 4, for the host to confirm) become this check's.
    const ComPtr<IJMSXItems> reductions = Held(*item, &IYJSBTZZItem::GetJMSXItems);
    if (!reductions || reductions->GetCount() == 0) return 0;
    const ComPtr<IJMSXManager> jmsx = Required(GetJMSXManager(), u"减免事项服务");
    const ComPtr<IErrorInfo> theirs = Held(*jmsx, &IJMSXManager::GetErrorInfo);
    // Entries of the service's earlier calls are no findings of this check.
    if (theirs) theirs->Clear();
    const int32_t result = jmsx->CheckJMSX(1, reductions.get(), Held(*item, &IYJSBTZZItem::GetGTGSJMSXItems).get());
    if (result != 0 && theirs) FErrorInfo->AddErrors(theirs.get());
    return result;
  });
}

TRuleResult TYJSBManager::InvestorRuleFailure(IYJSBTZZItem& item) {
  IYJSBQYItem& qy = *FYJSBQYItem;
  const WideString name = InvestorName(item);
  const auto fails = [&](const WideString& text) { return FailsWith(name + text); };

  // The deduction of expenses: whole multiples of the monthly amount, at most one a month.
  const Currency cap =
      kDeductionPerMonth * MonthCount(TextOf(item, &IYJSBTZZItem::GetSKSSQQ), TextOf(item, &IYJSBTZZItem::GetSKSSQZ));
  const Currency deduction = item.GetTZZJCFY();
  const bool whole = deduction.Raw() % Currency::kScale == 0;
  if (deduction > cap || !whole || deduction.Raw() % kDeductionPerMonth.Raw() != 0)
    return fails(u" [投资者减除费用]必须是5000的倍数且不能超过" + cap.ToText(0) + u"元！");

  if (item.GetJMSE() > item.GetYNSE()) return fails(u" [减免税额]不能超过应纳税额！");
  const ComPtr<IJMSXItems> reductions = Held(item, &IYJSBTZZItem::GetJMSXItems);
  if (item.GetJMSE() != (reductions ? reductions->SumJMSE() : Currency()) + TreatyJmse(item))
    return fails(u" [减免税额]的主、附表填写金额不一致。");

  if (item.GetSYJKBX() > kHealthInsuranceCap) return fails(u" [商业健康保险]不能超过2400！");
  const ComPtr<ISYJKBXItems> health = Held(item, &IYJSBTZZItem::GetSYJKBXItems);
  if (item.GetSYJKBX() != (health ? health->SumJZBQKCJE() : Currency()))
    return fails(u" [商业健康保险]的主、附表填写金额不一致。");

  const Currency pensionCap =
      std::min((Decimal(qy.GetSRZE()) * Decimal(item.GetFPBL()) * kPensionShareOfIncome).RoundTo(2),
               kPensionCapPerMonth * MonthOf(TextOf(qy, &IYJSBQYItem::GetSKSSQZ)));
  if (item.GetSYYLBX() > pensionCap) return fails(u" [税延养老保险]不能超过Min（收入总额*分配比例*6%，12000）！");

  // The signs. A prepaid tax below 0 stands for a business whose halved levy was paid back.
  const ComPtr<IYJXXItem> prepaid = Held(item, &IYJSBTZZItem::GetYJXXItem);
  const bool refunded = prepaid && prepaid->GetGtgzJbzs();
  const struct {
    Currency Value;
    bool MayBeNegative;
    const char16_t* Text;
  } signs[] = {
      {item.GetFPBL(), false, u" [分配比例]不能小于0。"},
      {item.GetYNSSDE(), false, u" [应纳税所得额]不能小于0。"},
      {item.GetYNSE(), false, u" [应纳税额]不能小于0。"},
      {item.GetSL(), false, u" [税率]不能小于0。"},
      {item.GetSSKCS(), false, u" [速算扣除数]不能小于0。"},
      {item.GetYYJSE(), refunded, u" [已预缴税额]不能小于0。"},
      {item.GetSJYJ(), refunded, u" [实际已缴]不能小于0。"},
      {item.GetTZZJCFY(), false, u" [投资者减除费用]不能小于0。"},
      {item.GetJMSE(), false, u" [减免税额]不能小于0。"},
      {item.GetSYJKBX(), false, u" [商业健康保险]不能小于0。"},
      {item.GetSYYLBX(), false, u" [税延养老保险]不能小于0。"},
      {item.GetJBYLAOBXF(), false, u" [基本养老保险]不能小于0。"},
      {item.GetJBYLBXF(), false, u" [基本医疗保险]不能小于0。"},
      {item.GetSYBXF(), false, u" [失业保险]不能小于0。"},
      {item.GetZFGJJ(), false, u" [住房公积金]不能小于0。"},
      {item.GetQTKC(), false, u" [其他扣除]不能小于0。"},
      {item.GetZYKCDGRJZZC(), false, u" [准予扣除的捐赠额]不能小于0。"},
  };
  for (const auto& sign : signs)
    if (sign.Value < Currency() && !sign.MayBeNegative) return fails(sign.Text);

  if (TRuleResult donation = DonationRuleFailure(item, name)) return donation;

  const ComPtr<ISYYLBXItems> pension = Held(item, &IYJSBTZZItem::GetSYYLBXItems);
  if (item.GetSYYLBX() != (pension ? pension->SumBQKCJE() : Currency()))
    return fails(u" [税延养老保险]的主、附表填写金额不一致。");

  if (!CheckGtgsjbzsJmsx(item)) return FailsWith(kHalvedLevyMissing);
  return Passes();
}

TRuleResult TYJSBManager::DonationRuleFailure(IYJSBTZZItem& item, const WideString& name) {
  IYJSBQYItem& qy = *FYJSBQYItem;
  // The base of the caps: the investor's share of the profit less its deductions, in the levy
  // mode by actual profit only.
  Currency base;
  if (qy.GetSBFS() == 1) {
    if (item.GetUPDATESTATUS() == 3)
      item.SetTZZJCFY(kDeductionPerMonth *
                      MonthCount(TextOf(item, &IYJSBTZZItem::GetSKSSQQ), TextOf(item, &IYJSBTZZItem::GetSKSSQZ)));
    const Decimal share = Decimal(qy.GetLRZE() - qy.GetYQNDKS()) * Decimal(item.GetFPBL()) * Decimal(1, 2);
    base = std::max((share - Decimal(item.GetTZZJCFY() + item.GetZXKCHJ() + item.GetYFQDDQTKCHJ())).RoundTo(4),
                    Currency());
  }

  const ComPtr<IZEV_ZYKCDJZZCSummaryItem> summary = Held(item, &IYJSBTZZItem::GetZYKCDJZZCSummaryItem);
  if (!summary) return Passes();
  const ComPtr<ISummaryDetails> details = Held(*summary, &IZEV_ZYKCDJZZCSummaryItem::GetDetails);
  if (!details) return Passes();

  const Currency donated = item.GetZYKCDGRJZZC();
  if (!ValueOn<bool>(kDonationCapsByRows, TextOf(item, &IYJSBTZZItem::GetSKSSQQ).substr(0, 4)).value_or(false)) {
    if (donated > base) return FailsWith(name + u" [准予扣除的捐赠额]不能超过上限【" + base.ToText(2) + u"】！");
    return Passes();
  }
  summary->Calculate(base);
  const Currency total = summary->GetTotal();
  if (donated > total) return FailsWith(name + u" [准予扣除的捐赠额]不能超过上限【" + total.ToText(2) + u"】！");
  for (int32_t i = 0; i < details->GetCount(); ++i) {
    ComPtr<ISummaryDetail> detail;
    details->GetItem(i, detail.put());
    const Currency rowCap = summary->GetAmount(i);
    if (detail && detail->GetAmount() > rowCap)
      return FailsWith(name + u"【捐赠扣除附表】第" + ToWide(std::to_string(i + 1)) +
                       u"行：[实际扣除金额]不能超过上限【" + rowCap.ToText(2) + u"】！");
  }
  return Passes();
}

bool TYJSBManager::CheckGtgsjbzsJmsx(IYJSBTZZItem& item) {
  const ComPtr<IJMSXManager> jmsx = Required(GetJMSXManager(), u"减免事项服务");
  const WideString skssqq = TextOf(item, &IYJSBTZZItem::GetSKSSQQ);
  const WideString skssqz = TextOf(item, &IYJSBTZZItem::GetSKSSQZ);
  const ComPtr<IYJXXItem> prepaid = Held(item, &IYJSBTZZItem::GetYJXXItem);
  if (!jmsx->IsGtgshJbzsQYEx(skssqq, skssqz, FYJSBQYItem->GetJBZSLX(), prepaid.get())) return true;

  const ComPtr<IJMSXItems> reductions = Held(item, &IYJSBTZZItem::GetJMSXItems);
  ComPtr<IJMSXItem> claimed;
  if (reductions) reductions->FindByJMSXDMAndJMXZDM(kHalvedLevyJMSXDM, kHalvedLevyJMXZDM, claimed.put());
  if (claimed) return true;

  // What the halved levy would come to, worked on a trial copy of the rows that the row never
  // sees: missing only when it would be more than nothing. The trial row is of the row's
  // person and period, so that the limit of the period applies.
  const ComPtr<IJMSXItems> trial = Held(*jmsx, &IJMSXManager::NewJMSXItems);
  trial->Assign(reductions.get());
  const ComPtr<IJMSXItem> halved = Held(*jmsx, &IJMSXManager::NewJMSXItem);
  halved->SetNSRID(TextOf(item, &IYJSBTZZItem::GetNSRID));
  halved->SetBBLB(1);
  halved->SetSKSSQQ(skssqq);
  halved->SetSKSSQZ(skssqz);
  halved->SetJMSXDM(kHalvedLevyJMSXDM);
  halved->SetJMXZDM(kHalvedLevyJMXZDM);
  trial->Add(halved.get());
  jmsx->CalcGtgshGbzsEx(prepaid.get(), skssqq, skssqz, item.GetYNSSDE(), TreatyJmse(item), trial.get());
  ComPtr<IJMSXItem> computed;
  trial->FindByJMSXDMAndJMXZDM(kHalvedLevyJMSXDM, kHalvedLevyJMXZDM, computed.put());
  return !computed || computed->GetJMSE().IsZero();
}

// ---- The enterprise and the declaration ----

int32_t TYJSBManager::CheckYjsbData4Profit() {
  return Guarded("TYJSBManager.CheckYjsbData4Profit", [&] {
    if (const TRuleResult missing = MissingPart(true, true)) return Fail(*missing);
    if (const TRuleResult failure = ProfitRuleFailure()) return Fail(*failure);
    return 0;
  });
}

TRuleResult TYJSBManager::ProfitRuleFailure() {
  IYJSBQYItem& qy = *FYJSBQYItem;
  const Currency limit = kLargestIncomeFigure;
  const auto outOfRange = [](const char16_t* field) {
    return FailsWith(WideString(field) + u"值超出了范围，允许范围：[0]至[10000000000.00]");
  };
  const Currency zero;

  if (qy.GetLRZE() < zero && qy.GetYQNDKS() > zero) return FailsWith(u"[利润总额]为负数，[弥补以前年度亏损]只能填0。");
  if (qy.GetSRZE() < zero) return FailsWith(u"[收入总额]不能小于0。");
  if (qy.GetSRZE() > limit) return outOfRange(u"[收入总额]");
  if (qy.GetZYCKSR() < zero) return FailsWith(u"[其中：自营出口收入]不能小于0。");
  if (qy.GetZYCKSR() > limit) return outOfRange(u"[其中：自营出口收入]");
  if (qy.GetWTCKSR() < zero) return FailsWith(u"[其中：委托出口收入]不能小于0。");
  if (qy.GetWTCKSR() > limit) return outOfRange(u"[其中：委托出口收入]");
  if (qy.GetCKDLFSR() < zero) return FailsWith(u"[其中：出口代理费收入]不能小于0。");
  if (qy.GetQYXTZCZSY() > limit) return FailsWith(u"[其中：权益性投资处置收益]不可超过限额100亿元，请修改");
  if (qy.GetCKDLFSR() > limit) return outOfRange(u"[其中：出口代理费收入]");
  if (qy.GetMSSR() > limit) return outOfRange(u"[免税收入]");
  if (qy.GetDDJSSR() < zero) return FailsWith(u"[单独计税收入]不能小于0。");
  if (qy.GetDDJSSR() > limit) return outOfRange(u"[单独计税收入]");

  const ComPtr<ISRCKDLItems> exportAgency = Held(qy, &IYJSBQYItem::GetSRCKDLItems);
  if (qy.GetCKDLFSR() > zero && (!exportAgency || exportAgency->GetCount() == 0))
    return FailsWith(u"您当前存在出口代理费收入，但尚未报送《代理出口企业受托出口情况汇总表》，请先报送后再继续申报。");

  // The income of a business taxed by periodic fixed quota earlier in the year: the total
  // income may not fall below the assessed income on the first investor's prepaid-tax item.
  const int32_t sbfs = qy.GetSBFS();
  if (qy.GetQYLX() != 3 && (sbfs == 1 || sbfs == 3 || sbfs == 5 || sbfs == 7)) {
    ComPtr<IYJSBTZZItem> first;
    if (FYJSBTZZItems->GetCount() > 0) FYJSBTZZItems->GetItem(0, first.put());
    const ComPtr<IYJXXItem> prepaid = first ? Held(*first, &IYJSBTZZItem::GetYJXXItem) : nullptr;
    if (prepaid && prepaid->GetHXZGSRE() > zero && prepaid->GetHXZGSRE() > qy.GetSRZE())
      return FailsWith(kAssessedIncomeAbove + PlainNumber(prepaid->GetHXZGSRE()) + u"元。");
  }

  if (qy.GetCBFYZE() < zero) return FailsWith(u"[成本费用]不能小于0。");
  if (qy.GetYQNDKS() < zero) return FailsWith(u"[弥补以前年度亏损]不能小于0。");
  // A limit below 0: the remote service gave none.
  const Currency lossLimit = qy.GetMBYQNDKSSX();
  if (lossLimit >= zero && qy.GetYQNDKS() > lossLimit)
    return FailsWith(u"[弥补以前年度亏损额]不可超过【" +
                     ToWide(std::to_string(YearOf(TextOf(qy, &IYJSBQYItem::GetSKSSQQ)) - 1)) +
                     u"】年度经营所得申报《弥补以前年度亏损明细表》附表中[可结转以后年度弥补的亏额合计]金额【" +
                     lossLimit.ToText(2) + u"】元，请修改。");
  return Passes();
}

int32_t TYJSBManager::CheckYJSBData() {
  return Guarded("TYJSBManager.CheckYJSBData", [&] {
    FErrorInfo->Clear();
    if (const TRuleResult missing = MissingPart(true, true)) return Fail(*missing);
    return DoCheckYjsbData(FYJSBTZZItems.get());
  });
}

int32_t TYJSBManager::CheckYJSBData(IYJSBTZZItems* items) {
  return Guarded("TYJSBManager.CheckYJSBData", [&] {
    FErrorInfo->Clear();
    if (!items) return Fail(u"未指明要检查的投资者列表。");
    if (const TRuleResult missing = MissingPart(true, true)) return Fail(*missing);
    return DoCheckYjsbData(items);
  });
}

int32_t TYJSBManager::DoCheckYjsbData(IYJSBTZZItems* items) {
  return Guarded("TYJSBManager.DoCheckYjsbData", [&] {
    // The shares of a partnership are those of every investor the declaration holds, whichever
    // investors are being checked; a row marked deleted is none of them.
    if (FYJSBQYItem->GetQYLX() == 3 && LiveShares(FYJSBTZZItems.get()) > Currency::FromInt(100))
      return Fail(kSharesAbove100);
    if (CheckYjsbData4Profit() != 0) return -1;
    // Each investor's check leaves its own findings alone; a warning (4) does not stop the walk.
    for (const ComPtr<IYJSBTZZItem>& row : RowsOf<IYJSBTZZItem>(items))
      if (!MarkedDeleted(*row) && CheckDataForTZZItem(row.get()) == -1) return -1;
    return 0;
  });
}

}  // namespace tarnwick
