// The validation of an annual declaration: each investor's deductions against the caps of its
// tax year, the signs, the main form against its schedules, the donation caps, the talent relief
// and the halved levy, then the reductions service's own check; the enterprise's income
// statement, tax adjustments and loss make-up; and the whole declaration (the shares of a
// partnership, the enterprise, every investor), whose talent reliefs left unclaimed and
// confirmations reach the host in a hint file. A failing check leaves its first failing rule's
// message alone in the error information; the checks change no figure of the declaration.
#include <algorithm>
#include <utility>
#include <vector>

#include "../declaration/f_DeclarationIntf.h"
#include "../frame/f_CommonIntf.h"
#include "../frame/f_RuleIntf.h"
#include "../frame/f_ServiceIntf.h"
#include "../host/f_CodeDictIntf.h"
#include "../host/f_GlobalAccessIntf.h"
#include "../host/f_ScheduleIntf.h"
#include "../host/f_TaxNsrIntf.h"
#include "../schedules/f_ZEV_SCJY_TaxParamsIntf.h"
#include "f_ZEV_SCJY_NDSBImpl.h"

namespace tarnwick {

namespace {

// The tax-deferred pension insurance: at most the year's cap; until the personal pension came in
// the insurance and the pension together too, and the insurance also within its share of the
// investor's share of the income (SRZE × FPBL / 100 × 6 / 100, FPBL in per cent).
const Decimal kPensionShareOfIncome(kPensionPercentOfIncome, 4);
// The upper bound of the shares of a partnership, in per cent.
constexpr int64_t kWholeShare = 100;
// The report kind of the annual declaration, as the reductions service knows it.
constexpr int32_t kAnnualKind = 2;

// The separator of the hint file's blocks, and its line end (line feed, then carriage return).
constexpr size_t kSeparatorLength = 66;
constexpr const char16_t* kHintLineEnd = u"\n\r";
constexpr const char16_t* kHintFileExtension = u".~tmp";

// The form to go to when the income after tax adjustments differs from the loss make-up schedule.
constexpr const char16_t* kLossScheduleForm = u"MBYQNDFB";

constexpr const char16_t* kHalvedLevyMissing =
    u"纳税人符合个体工商户减半征收个人所得税优惠政策，但未享受该减免，请修改。";
constexpr const char16_t* kSharesAbove100 = u"当前投资者分配比例合计超过100%，请修改分配比例后再申报。";
constexpr const char16_t* kNoInvestors = u"参数异常，投资者信息不能为空。";
constexpr const char16_t* kExportAgencyWithoutSummary =
    u"您当前存在出口代理费收入，但尚未报送《代理出口企业受托出口情况汇总表》，请先报送后再继续申报。";
constexpr const char16_t* kLossScheduleDiffers =
    u"[纳税调整后所得]的金额与《弥补以前年度亏损明细表》中本年度的[纳税调整后所得]金额不一致，请确认是否前往修改？";

// How an enterprise figure is bounded: N not below 0, R within 0 to the limit (the range
// message), L within the limit (the limit message).
enum class TBound { N, R, L };

struct TFigureRule {
  Currency (INDSBQYItem::*Get)();
  const char16_t* Label;
  std::vector<TBound> Bounds;
};

// The income statement's figures in the order they are checked; the agency fees come twice, the
// second time with their range and the summary they need.
const TFigureRule kStatementFigures[] = {
    {&INDSBQYItem::GetSRZE, u"[收入总额]", {TBound::N, TBound::R}},
    {&INDSBQYItem::GetGZLXSR, u"[国债利息收入]", {TBound::N}},
    {&INDSBQYItem::GetZYCKSR, u"[其中：自营出口收入]", {TBound::N, TBound::R}},
    {&INDSBQYItem::GetWTCKSR, u"[其中：委托出口收入]", {TBound::N, TBound::R}},
    {&INDSBQYItem::GetCKDLFSR, u"[其中：出口代理费收入]", {TBound::N}},
    {&INDSBQYItem::GetSYYSS_QYXTZCZSY, u"[其中：权益性投资处置收益]", {TBound::L}},
    {&INDSBQYItem::GetCKDLFSR, u"[其中：出口代理费收入]", {TBound::R}},
};
const TFigureRule kExpenseAndGainFigures[] = {
    {&INDSBQYItem::GetYYZC_YYCB, u"[营业成本]", {TBound::N, TBound::L}},
    {&INDSBQYItem::GetYYZC_SJJFJ, u"[税金及附加]", {TBound::N, TBound::L}},
    {&INDSBQYItem::GetYYZC_XSFY, u"[销售费用]", {TBound::N, TBound::L}},
    {&INDSBQYItem::GetYYZC_GLFY, u"[管理费用]", {TBound::N, TBound::L}},
    {&INDSBQYItem::GetYYZC_CWFY, u"[财务费用]", {TBound::N, TBound::L}},
    {&INDSBQYItem::GetSYYSS_TZSY, u"[投资收益]", {TBound::L}},
    {&INDSBQYItem::GetSYYSS_ZCCZSY, u"[资产处置收益]", {TBound::L}},
    {&INDSBQYItem::GetSYYSS_JCKTQSY, u"[净敞口套期收益]", {TBound::L}},
    {&INDSBQYItem::GetSYYSS_GYJZBDSY, u"[公允价值变动收益]", {TBound::L}},
    {&INDSBQYItem::GetSYYSS_QTSY, u"[其他收益]", {TBound::N, TBound::L}},
    {&INDSBQYItem::GetSYYSS_XYJZSS, u"[信用减值损失]", {TBound::L}},
    {&INDSBQYItem::GetSYYSS_ZCJZSS, u"[资产减值损失]", {TBound::L}},
    {&INDSBQYItem::GetYYLR, u"[营业利润]", {TBound::N, TBound::R}},
    {&INDSBQYItem::GetYYWSR, u"[营业外收入]", {TBound::N, TBound::R}},
    {&INDSBQYItem::GetYYWZC, u"[营业外支出]", {TBound::N, TBound::R}},
    {&INDSBQYItem::GetMSSR, u"[免税收入]", {TBound::R}},
    {&INDSBQYItem::GetDDJSSR, u"[单独计税收入]", {TBound::N, TBound::R}},
};

// The tax-adjustment increases, none below 0.
const std::pair<Currency (INDSBQYItem::*)(), const char16_t*> kAdjustmentIncreases[] = {
    {&INDSBQYItem::GetNSTZZJE_ZGFLF, u"[职工福利费]"},
    {&INDSBQYItem::GetNSTZZJE_ZGJYJF, u"[职工教育经费]"},
    {&INDSBQYItem::GetNSTZZJE_GHJF, u"[工会经费]"},
    {&INDSBQYItem::GetNSTZZJE_LXZC, u"[利息支出]"},
    {&INDSBQYItem::GetNSTZZJE_YWZDF, u"[业务招待费]"},
    {&INDSBQYItem::GetNSTZZJE_GGFHYWXCF, u"[广告费和业务宣传费]"},
    {&INDSBQYItem::GetNSTZZJE_JYHGYSYJZ, u"[教育和公益事业捐赠]"},
    {&INDSBQYItem::GetNSTZZJE_ZFGJJ, u"[住房公积金]"},
    {&INDSBQYItem::GetNSTZZJE_SHBXF, u"[社会保险费]"},
    {&INDSBQYItem::GetNSTZZJE_ZJFY, u"[折旧费用]"},
    {&INDSBQYItem::GetNSTZZJE_WXZCTX, u"[无形资产摊销]"},
    {&INDSBQYItem::GetNSTZZJE_ZCSS, u"[资产损失]"},
    {&INDSBQYItem::GetNSTZZJE_QT, u"[其他]"},
    {&INDSBQYItem::GetNSTZZJE_GRSDSSK, u"[个人所得税税款]"},
    {&INDSBQYItem::GetNSTZZJE_SSZNJ, u"[税收滞纳金]"},
    {&INDSBQYItem::GetNSTZZJE_FJFKHBMSCWDSS, u"[罚金、罚款和被没收财物的损失]"},
    {&INDSBQYItem::GetNSTZZJE_BFHKCGDDJZZC, u"[不符合扣除规定的捐赠支出]"},
    {&INDSBQYItem::GetNSTZZJE_ZZZC, u"[赞助支出]"},
    {&INDSBQYItem::GetNSTZZJE_YYGRHJTDZC, u"[用于个人和家庭的支出]"},
    {&INDSBQYItem::GetNSTZZJE_YQDSCJYSRWGDQTZC, u"[与取得生产经营收入无关的其他支出]"},
    {&INDSBQYItem::GetNSTZZJE_TZZGZXJZC, u"[投资者工资薪金支出]"},
    {&INDSBQYItem::GetNSTZZJE_GJSWZJGDBZKCDZC, u"[国家税务总局规定不准扣除的支出]"},
};

// The first bound of `rule` the figure breaks, as its message.
TRuleResult FigureFailure(INDSBQYItem& qy, const TFigureRule& rule) {
  const Currency value = (qy.*rule.Get)();
  const WideString label = rule.Label;
  for (TBound bound : rule.Bounds) {
    if (bound == TBound::N && value < Currency()) return FailsWith(label + u"不能小于0。");
    if (bound == TBound::R && value > kLargestIncomeFigure)
      return FailsWith(label + u"值超出了范围，允许范围：[0]至[" + kLargestIncomeFigure.ToText(2) + u"]");
    if (bound == TBound::L && value > kLargestIncomeFigure) return FailsWith(label + u"不可超过限额100亿元，请修改");
  }
  return Passes();
}

// The name the host's code dictionary gives a reduction item.
WideString ReliefName(const WideString& jmsxdm) {
  WideString name;
  Required(GetCodeTable48(), u"减免事项代码表")->GetName(jmsxdm, name);
  return name;
}

ComPtr<IJMSXManager> Reductions() { return Required(GetJMSXManager(), u"减免事项服务"); }

// The talent relief that the investor's business types qualify for; nil when none does.
ComPtr<IGDRCJMSXItem> TalentReliefOf(IJMSXManager& jmsx, INDSBTZZItem& item) {
  ComPtr<IGDRCJMSXItem> talent;
  jmsx.GetGDRCJMSXXXByBMDYWLX(OutOf(&item, &INDSBTZZItem::GetGdrcYwlxDms).get(), talent.put());
  return talent;
}

// One block of the hint file: what it is about (a relief's code, or a confirmation's text) and
// the lines of the investors it concerns.
struct THintBlock {
  WideString Heading;
  WideString Lines;
};

}  // namespace

// ---- One investor ----

int32_t TNDSBManager::CheckDataForTZZItem(INDSBTZZItem* item) { return CheckInvestor(item).Result; }

TNDSBManager::TInvestorFindings TNDSBManager::CheckInvestor(INDSBTZZItem* item) {
  // A caught exception is logged only: the host of this operation reads no error entry for it.
  return GuardedCall(
      "TNDSBManager.CheckDataForTZZItem", nullptr,
      [&] {
        TInvestorFindings found;
        FErrorInfo->Clear();
        if (!item) {
          Fail(u"未指明要检查的投资者。");
          return found;
        }
        const WideString name = AssessedName(*item);
        if (const TRuleResult failure = InvestorRuleFailure(*item, name)) {
          Fail(*failure);
          return found;
        }
        if (const TRuleResult failure = DonationRuleFailure(*item, name)) {
          Fail(*failure);
          return found;
        }

        // The talent relief: one the investor qualifies for but does not claim is a hint for
        // the user to confirm, given only when no later rule fails; a claimed one that is not
        // left as entered must be what its calculation gives.
        const ComPtr<IJMSXManager> jmsx = Reductions();
        const ComPtr<IJMSXItems> reductions = OutOf(item, &INDSBTZZItem::GetJMSXItems);
        WideString talentHint;
        if (const ComPtr<IGDRCJMSXItem> talent = TalentReliefOf(*jmsx, *item)) {
          const WideString jmsxdm = TextOf(*talent, &IGDRCJMSXItem::GetJMSXDM);
          ComPtr<IJMSXItem> claimed;
          if (reductions)
            reductions->FindByJMSXDMAndJMXZDM(jmsxdm, TextOf(*talent, &IGDRCJMSXItem::GetJMXZDM), claimed.put());
          if (!claimed) {
            found.UnclaimedTalent = jmsxdm;
            talentHint = u"该纳税人符合" + ReliefName(jmsxdm) + u"政策，但未享受该减免，请确认是否继续。";
          } else if (!talent->GetCanEdit()) {
            const ComPtr<IGDRCJMSECALItem> calculation = OutOf(jmsx.get(), &IJMSXManager::NewGDRCJMSECALItem);
            const WideString claimedCode = TextOf(*claimed, &IJMSXItem::GetJMSXDM);
            calculation->SetJMSXDM(claimedCode);
            calculation->SetYNSE(item->GetYNSE());
            calculation->SetYNSSDE(item->GetYNSSDE());
            if (jmsx->CalculateGdrcJmse(calculation.get()) != claimed->GetJMSE()) {
              FErrorInfo->AddError(kErrBusiness, u"申报表信息发生变化，是否自动对" + ReliefName(claimedCode) +
                                                     u"进行减免税额的重新计算？");
              found.Result = 3;
              return found;
            }
          }
        }

        if (!CheckGtgsjbzsJmsx(item)) {
          Fail(kHalvedLevyMissing);
          return found;
        }

        // The reductions service's own rules on the rows; only what this call of it reports
        // is passed on, a warning (4) as a confirmation.
        std::vector<WideString> confirmations;
        if (reductions && reductions->GetCount() > 0) {
          const ComPtr<IErrorInfo> theirs = OutOf(jmsx.get(), &IJMSXManager::GetErrorInfo);
          if (theirs) theirs->Clear();
          const int32_t result =
              jmsx->CheckJMSX(kAnnualKind, reductions.get(), OutOf(item, &INDSBTZZItem::GetGTGSJMSXItems).get());
          if (result != 0 && result != 4) {
            if (theirs) FErrorInfo->AddErrors(theirs.get());
            found.Result = result;
            return found;
          }
          WideString text;
          if (result == 4 && theirs) theirs->GetErrorText(text);
          if (!text.empty()) confirmations.push_back(text);
        }

        if (talentHint.empty() && confirmations.empty()) {
          found.Result = 0;
          return found;
        }
        if (!talentHint.empty()) FErrorInfo->AddError(kErrBusiness, talentHint);
        for (const WideString& text : confirmations) FErrorInfo->AddError(kErrBusiness, text);
        found.Confirmations = std::move(confirmations);
        found.Result = 4;
        return found;
      },
      TInvestorFindings{});
}

TRuleResult TNDSBManager::InvestorRuleFailure(INDSBTZZItem& item, const WideString& name) {
  const auto fails = [&](const WideString& text) { return FailsWith(name + text); };
  const Currency zero;
  const WideString startYear = TextOf(item, &INDSBTZZItem::GetSKSSQQ).substr(0, 4);
  const WideString endYear = TextOf(item, &INDSBTZZItem::GetSKSSQZ).substr(0, 4);

  // The caps of the special additional deductions.
  if (item.GetZXFJKC_JXJY() > kContinuingEducationCap)
    return fails(u" [继续教育]不能超过" + PlainNumber(kContinuingEducationCap) + u"元！");
  if (item.GetZXFJKC_ZFDKLX() > kHousingLoanInterestCap)
    return fails(u" [住房贷款利息]不能超过" + PlainNumber(kHousingLoanInterestCap) + u"元！");
  if (item.GetZXFJKC_ZFZJ() > kHousingRentCap)
    return fails(u" [住房租金]不能超过" + PlainNumber(kHousingRentCap) + u"元！");
  if (item.GetZXFJKC_ZFDKLX() > zero && item.GetZXFJKC_ZFZJ() > zero)
    return fails(u" [住房贷款利息]与[住房租金]不能同时填写！");
  const Currency elderlyCap = ValueOn<Currency>(kElderlySupportCap, startYear).value_or(kElderlySupportCap[0].Value);
  if (item.GetZXFJKC_SYLR() > elderlyCap) return fails(u" [赡养老人]不能超过" + PlainNumber(elderlyCap) + u"元！");
  if (item.GetYFQDDQTKC_SYJKBX() > kHealthInsuranceCap) return fails(u" [商业健康保险]不能超过2400！");

  // The signs, up to the pension deductions.
  const struct {
    Currency Value;
    const char16_t* Text;
  } signs[] = {
      {item.GetFPBL(), u" [分配比例]不能小于0。"},
      {item.GetTZZJCFY(), u" [投资者减除费用]不能小于0。"},
      {item.GetZXKC_JBYLAOBXF(), u" [基本养老保险]不能小于0。"},
      {item.GetZXKC_JBYLBXF(), u" [基本医疗保险]不能小于0。"},
      {item.GetZXKC_SYBXF(), u" [失业保险]不能小于0。"},
      {item.GetZXKC_ZFGJJ(), u" [住房公积金]不能小于0。"},
      {item.GetZXFJKC_ZNJY(), u" [子女教育]不能小于0。"},
      {item.GetZXFJKC_JXJY(), u" [继续教育]不能小于0。"},
      {item.GetZXFJKC_DBYL(), u" [大病医疗]不能小于0。"},
      {item.GetZXFJKC_ZFDKLX(), u" [住房贷款利息]不能小于0。"},
      {item.GetZXFJKC_ZFZJ(), u" [住房租金]不能小于0。"},
      {item.GetZXFJKC_SYLR(), u" [赡养老人]不能小于0。"},
      {item.GetZXFJKC_YYEZH(), u" [3岁以下婴幼儿照护]不能小于0。"},
      {item.GetYFQDDQTKC_SYJKBX(), u" [商业健康保险]不能小于0。"},
      {item.GetYFQDDQTKC_SYYLBX(), u" [税延养老保险]不能小于0。"},
      {item.GetYFQDDQTKC_GRYLJ(), u" [个人养老金]不能小于0。"},
  };
  for (const auto& sign : signs)
    if (sign.Value < zero) return fails(sign.Text);

  const bool oldPensionRule = !ValueOn<bool>(kPersonalPensionInForce, startYear).value_or(false);
  if (oldPensionRule && item.GetYFQDDQTKC_SYYLBX() + item.GetYFQDDQTKC_GRYLJ() > kPensionCapPerYear)
    return fails(ToWide(Format(" [个人养老金]与[税延养老保险]合计不可超过%.2f元，请确认。", {kPensionCapPerYear})));

  // The signs of the remaining deductions and of the tax figures. A prepaid tax below 0 stands
  // for a business whose halved levy was paid back.
  const ComPtr<IYJXXItem> prepaid = OutOf(&item, &INDSBTZZItem::GetYJXXItem);
  const bool refunded = prepaid && prepaid->GetGtgzJbzs();
  const struct {
    Currency Value;
    bool MayBeNegative;
    const char16_t* Text;
  } taxSigns[] = {
      {item.GetYFQDDQTKC_QT(), false, u" [其他]不能小于0。"},
      {item.GetTZDK(), false, u" [投资抵扣]不能小于0。"},
      {item.GetZYKCDGRJZZC(), false, u" [准予扣除的个人捐赠支出]不能小于0。"},
      {item.GetYNSSDE(), false, u" [应纳税所得额]不能小于0。"},
      {item.GetSL(), false, u" [税率]不能小于0。"},
      {item.GetSSKCS(), false, u" [速算扣除数]不能小于0。"},
      {item.GetYNSE(), false, u" [应纳税额]不能小于0。"},
      {item.GetJMSE(), false, u" [减免税额]不能小于0。"},
      {item.GetYYJSE(), refunded, u" [已预缴税额]不能小于0。"},
      {item.GetSJYJ(), refunded, u" [实际已缴]不能小于0。"},
  };
  for (const auto& sign : taxSigns)
    if (sign.Value < zero && !sign.MayBeNegative) return fails(sign.Text);

  // The main form against its schedules, and the pension cap of the year the period ends in.
  const ComPtr<ISYJKBXItems> health = OutOf(&item, &INDSBTZZItem::GetSYJKBXItems);
  if (item.GetYFQDDQTKC_SYJKBX() != (health ? health->SumJZBQKCJE() : zero))
    return fails(u" [商业健康保险]的主、附表填写金额不一致。");
  Currency pensionCap = kPensionCapPerYear;
  if (!ValueOn<bool>(kPersonalPensionInForce, endYear).value_or(false)) {
    const Currency share =
        (Decimal(FNDSBQYItem->GetSRZE()) * Decimal(item.GetFPBL()) * kPensionShareOfIncome).RoundTo(2);
    pensionCap = std::min(pensionCap, share);
  }
  if (item.GetYFQDDQTKC_SYYLBX() > pensionCap)
    return fails(u" [税延养老保险]不能超过" + PlainNumber(pensionCap) + u"！");
  const ComPtr<ISYYLBXItems> pension = OutOf(&item, &INDSBTZZItem::GetSYYLBXItems);
  if (item.GetYFQDDQTKC_SYYLBX() != (pension ? pension->SumBQKCJE() : zero))
    return fails(u" [税延养老保险]的主、附表填写金额不一致。");

  if (item.GetJMSE() > item.GetYNSE()) return fails(u" [减免税额]不能超过应纳税额！");
  const ComPtr<IJMSXItems> reductions = OutOf(&item, &INDSBTZZItem::GetJMSXItems);
  if (item.GetJMSE() != (reductions ? reductions->SumJMSE() : zero) + TreatyReduction(item))
    return fails(u" [减免税额]的主、附表填写金额不一致。");
  return Passes();
}

TRuleResult TNDSBManager::DonationRuleFailure(INDSBTZZItem& item, const WideString& name) {
  const ComPtr<IZEV_ZYKCDJZZCSummaryItem> summary = OutOf(&item, &INDSBTZZItem::GetZYKCDJZZCSummaryItem);
  if (!summary) return Passes();
  const ComPtr<ISummaryDetails> details = OutOf(summary.get(), &IZEV_ZYKCDJZZCSummaryItem::GetDetails);
  if (!details || details->GetCount() == 0) return Passes();

  // The base: the investor's share of the income after tax adjustments and the losses made up,
  // exact and taken to four decimals once, less the deductions and the investment deduction.
  INDSBQYItem& qy = *FNDSBQYItem;
  const Currency share =
      (Decimal(qy.GetNSTZHSD() - qy.GetYQNDKS()) * Decimal(item.GetFPBL()) * Decimal(1, 2)).RoundTo(4);
  const Currency base = std::max(share - item.GetYXKCDGRFYJQTKC() - item.GetTZDK(), Currency());

  const Currency donated = item.GetZYKCDGRJZZC();
  const auto aboveCap = [&](Currency cap) {
    return FailsWith(name + u" [准予扣除的个人捐赠支出]不能超过上限【" + PlainNumber(cap) + u"】！");
  };
  if (!ValueOn<bool>(kDonationCapsByRows, TextOf(item, &INDSBTZZItem::GetSKSSQQ).substr(0, 4)).value_or(false))
    return donated > base ? aboveCap(base) : Passes();

  summary->Calculate(base);
  const Currency total = summary->GetTotal();
  if (donated > total) return aboveCap(total);
  for (int32_t i = 0; i < details->GetCount(); ++i) {
    ComPtr<ISummaryDetail> detail;
    details->GetItem(i, detail.put());
    const Currency rowCap = summary->GetAmount(i);
    if (detail && detail->GetAmount() > rowCap)
      return FailsWith(name +
                       ToWide(Format("【捐赠扣除附表】第%d行：[实际扣除金额]不能超过上限【%.2f】！", {i + 1, rowCap})));
  }
  return Passes();
}

// ---- The enterprise ----

int32_t TNDSBManager::CheckNDSBData4Profit(WideString& formName) {
  return Guarded("TNDSBManager.CheckNDSBData4Profit", [&] {
    if (const TRuleResult failure = ProfitRuleFailure(formName)) return Fail(*failure);
    return 0;
  });
}

TRuleResult TNDSBManager::ProfitRuleFailure(WideString& formName) {
  INDSBQYItem& qy = *FNDSBQYItem;
  const Currency zero;
  if (qy.GetGZLXSR() > qy.GetSRZE()) return FailsWith(u"[其中：国债利息收入]不能大于[收入总额]。");
  if (qy.GetNSTZHSD() > zero && qy.GetYQNDKS() > qy.GetNSTZHSD())
    return FailsWith(u"[弥补以前年度亏损]不能大于[纳税调整后所得]。");

  for (const TFigureRule& rule : kStatementFigures)
    if (TRuleResult failure = FigureFailure(qy, rule)) return failure;
  const ComPtr<ISRCKDLItems> exportAgency = OutOf(&qy, &INDSBQYItem::GetSRCKDLItems);
  if (qy.GetCKDLFSR() > zero && (!exportAgency || exportAgency->GetCount() == 0))
    return FailsWith(kExportAgencyWithoutSummary);
  for (const TFigureRule& rule : kExpenseAndGainFigures)
    if (TRuleResult failure = FigureFailure(qy, rule)) return failure;
  for (const auto& [get, label] : kAdjustmentIncreases)
    if ((qy.*get)() < zero) return FailsWith(u"[纳税调整增加额]中" + WideString(label) + u"不能小于0。");
  if (qy.GetNSTZJSE() < zero) return FailsWith(u"[纳税调整减少额]不能小于0。");
  if (qy.GetYQNDKS() < zero) return FailsWith(u"[弥补以前年度亏损]不能小于0。");

  // The income after tax adjustments as the loss make-up schedule has it for this year.
  if (const ComPtr<IMBYQNDKSItems> schedule = OutOf(&qy, &INDSBQYItem::GetMBYQNDKSItems)) {
    const ComPtr<IMBYQNDKSItem> thisYear = OutOf(schedule.get(), &IMBYQNDKSItems::FindCurrentYearItem);
    if (thisYear && thisYear->GetNSTZHSD() != qy.GetNSTZHSD()) {
      formName = kLossScheduleForm;
      return FailsWith(kLossScheduleDiffers);
    }
  }

  // The limit of the loss make-up the remote service gave (below 0: none known).
  const Currency lossLimit = qy.GetMBYQNDKSSX();
  if (lossLimit >= zero && qy.GetYQNDKS() > lossLimit)
    return FailsWith(
        ToWide(Format("[弥补以前年度亏损额]不可超过【%d】年度经营所得申报《弥补以前年度亏损明细表》附表中["
                      "可结转以后年度弥补的亏额合计]金额【%.2f】元，请修改。",
                      {YearOf(TextOf(qy, &INDSBQYItem::GetSKSSQQ)) - 1, lossLimit})));
  return Passes();
}

// ---- The whole declaration ----

int32_t TNDSBManager::CheckNDSBData() {
  // A caught exception is logged only, as the host of this operation expects.
  return GuardedCall(
      "TNDSBManager.CheckNDSBData", nullptr,
      [&] {
        FErrorInfo->Clear();
        return DoCheckNDSBData(FNDSBTZZItems.get());
      },
      int32_t{-1});
}

int32_t TNDSBManager::CheckNDSBData(INDSBTZZItems* items) {
  return Guarded("TNDSBManager.CheckNDSBData", [&] {
    if (!items || items->GetCount() == 0) return Fail(kNoInvestors);
    return DoCheckNDSBData(items);
  });
}

int32_t TNDSBManager::DoCheckNDSBData(INDSBTZZItems* items) {
  return Guarded("TNDSBManager.DoCheckNDSBData", [&]() -> int32_t {
    // The shares of a partnership are those of every investor the declaration holds, whichever
    // investors are being checked; a row marked deleted is none of them.
    if (FNDSBQYItem->GetQYLX() == 3 && LiveShares(FNDSBTZZItems.get()) > Currency::FromInt(kWholeShare))
      return Fail(kSharesAbove100);
    WideString formName;
    if (CheckNDSBData4Profit(formName) != 0) return -1;

    // The hints, by talent relief in the order of the relief codes, then the confirmations
    // asked for, each once, in the order they first came.
    const ComPtr<IJMSXManager> jmsx = Reductions();
    std::vector<THintBlock> talentBlocks;
    {
      const ComPtr<IStringList> codes = OutOf(jmsx.get(), &IJMSXManager::GetGDRCJMSXDMList);
      for (int32_t i = 0; codes && i < codes->GetCount(); ++i) {
        WideString code;
        codes->GetString(i, code);
        talentBlocks.push_back({code, WideString()});
      }
    }
    std::vector<THintBlock> confirmationBlocks;
    bool hinted = false;

    for (const ComPtr<INDSBTZZItem>& row : ListRows(items)) {
      if (MarkedDeleted(*row)) continue;
      const TInvestorFindings found = CheckInvestor(row.get());
      if (found.Result == -1 || found.Result == 3) return found.Result;
      if (found.Result != 4) continue;

      // The investor as the hint names it: the assessed name (else the register's), the
      // identity document's kind and number. A person the register does not know has no line.
      ComPtr<INsrItem> person;
      Required(GetTaxNsrManager(), u"纳税人信息管理组件")
          ->FindNsrByNSRID(TextOf(*row, &INDSBTZZItem::GetNSRID), person.put());
      WideString line;
      if (person) {
        WideString name = AssessedName(*row);
        if (name.empty()) person->GetXM(name);
        WideString kind, kindName, number;
        person->GetZZLX(kind);
        person->GetZZHM(number);
        Required(GetCodeTable20(), u"证件类型代码表")->GetName(kind, kindName);
        line = ToWide(Format("%s【%s：%s】", {name, kindName, number})) + kHintLineEnd;
      }
      if (!found.UnclaimedTalent.empty() && !line.empty()) {
        const auto block = std::find_if(talentBlocks.begin(), talentBlocks.end(), [&](const THintBlock& b) {
          return SameText(b.Heading, found.UnclaimedTalent);
        });
        if (block != talentBlocks.end()) {
          block->Lines += line;
          hinted = true;
        }
      }
      // A confirmation reaches the host even for a person without a line.
      for (const WideString& text : found.Confirmations) {
        auto block = std::find_if(confirmationBlocks.begin(), confirmationBlocks.end(),
                                  [&](const THintBlock& b) { return b.Heading == text; });
        if (block == confirmationBlocks.end()) block = confirmationBlocks.insert(block, {text, WideString()});
        block->Lines += line;
        hinted = true;
      }
    }
    if (!hinted) return 0;

    const WideString separator = WideString(kSeparatorLength, u'-') + kHintLineEnd;
    WideString text;
    for (const THintBlock& block : talentBlocks)
      if (!block.Lines.empty())
        text += u"以下纳税人符合" + ReliefName(block.Heading) + u"政策，但未享受该减免，请确认是否继续。" +
                kHintLineEnd + block.Lines + separator;
    for (const THintBlock& block : confirmationBlocks) text += block.Heading + kHintLineEnd + block.Lines + separator;
    return WriteHintFile(ToGBK(text));
  });
}

int32_t TNDSBManager::WriteHintFile(const AnsiString& text) {
  // The text names persons and their documents: it goes only into the file the host named, and
  // a failure says why without it.
  const ComPtr<IBaseFuncs> funcs = Required(GetBaseFuncs(), u"基础函数组件");
  WideString fileName;
  try {
    funcs->GetTempFileName(kHintFileExtension, fileName);
  } catch (...) {
    return Fail(u"无法取得提示文件的文件名：" + CurrentExceptionMessage());
  }
  if (fileName.empty()) return Fail(u"无法取得提示文件的文件名：主程序未给出文件名。");
  try {
    funcs->SaveTextToFile(text, fileName);
  } catch (...) {
    return Fail(u"无法写入提示文件：" + CurrentExceptionMessage());
  }
  FErrorInfo->AddError(kErrFileName, fileName);
  return 4;
}

}  // namespace tarnwick
