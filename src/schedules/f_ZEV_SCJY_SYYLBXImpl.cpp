#include "f_ZEV_SCJY_SYYLBXImpl.h"

#include <algorithm>
#include <set>

#include "../frame/f_CommonIntf.h"
#include "../frame/f_DBAccessIntf.h"
#include "../frame/f_RuleIntf.h"
#include "../frame/f_ServiceIntf.h"
#include "../host/f_GlobalAccessIntf.h"
#include "../module/TarnwickUnits.h"
#include "../platform/p_DateTime.h"
#include "f_ZEV_SCJY_TaxParamsIntf.h"

namespace tarnwick {

namespace {

TServiceAccessor<ISYYLBXManager> gSYYLBXManager({ISYYLBXManager::IID, u"创建生产经营税延养老保险接口失败！",
                                                 u"[SYYLBXManager]"});

// The columns after the key of a person's rows, in the order of the INSERT.
const TPersonRowsTable kSYYLBXTable(
    "ZEV_SCJY_SYYLBXMXB", u"税延养老保险",
    {{"SYYLZHBH"}, {"BSJYM"}, {"SBKCYF_Q"}, {"SBKCYF_Z"}, {"NDBF"}, {"YDBF"}, {"BQKCJE"}});

// A deduction month "yyyymm" whose month part compares, as text, above "12".
bool MonthAboveDecember(const WideString& yyyymm) { return yyyymm.substr(4, 2) > u"12"; }

// The rules of one row's fields, in order. An exception is logged and fails the row without a
// message.
TRuleResult FieldRules(ISYYLBXItem& row) {
  return LoggedCall(
      "TSYYLBXManager.DoCheckSYYLBX",
      [&]() -> TRuleResult {
        const WideString zhbh = TextOf(row, &ISYYLBXItem::GetSYYLZHBH);
        const WideString from = TextOf(row, &ISYYLBXItem::GetSBKCYF_Q);
        const WideString to = TextOf(row, &ISYYLBXItem::GetSBKCYF_Z);
        const WideString bsjym = TextOf(row, &ISYYLBXItem::GetBSJYM);
        static constexpr const char16_t* kBadMonth = u"申报扣除月份格式不正确，请填写格式如：201801";
        static constexpr const char16_t* kMonthAbove12 =
            u"申报扣除月份格式不正确，请填写格式如：201801，月份不能超过12";
        if (zhbh.empty()) return FailsWith(u"【税延养老账户编号】不能为空。");
        if (from.empty() || to.empty()) return FailsWith(u"【申报扣除月份】不能为空。");
        if (from.size() != 6) return FailsWith(kBadMonth);
        if (MonthAboveDecember(from)) return FailsWith(kMonthAbove12);
        if (to.size() != 6) return FailsWith(kBadMonth);
        if (MonthAboveDecember(to)) return FailsWith(kMonthAbove12);
        if (from > to) return FailsWith(u"申报扣除月份起不能大于申报扣除月份止。");
        if (bsjym.empty()) return FailsWith(u"【报税校验码】不能为空。");
        if (bsjym.size() != 4 || !Required(GetBaseFuncs(), u"基础函数组件")->IsDigits(bsjym))
          return FailsWith(u"【报税校验码】必须为四位数字。");
        // A negative premium or deduction would lower the total compared with the cap and so hide
        // a row over it: refused as a zero one is. A negative monthly premium is refused as the
        // yearly one.
        const Currency ndbf = row.GetNDBF();
        if (ndbf.IsZero()) return FailsWith(u"【年度保费】不能为空。");
        if (ndbf < Currency()) return FailsWith(u"【年度保费】不能小于0。");
        if (row.GetYDBF() < Currency()) return FailsWith(u"【月度保费】不能小于0。");
        if (row.GetYDBF() > ndbf) return FailsWith(u"【月度保费】不能大于【年度保费】。");
        const Currency bqkcje = row.GetBQKCJE();
        if (bqkcje.IsZero()) return FailsWith(u"【本期扣除金额】不能为空。");
        if (bqkcje < Currency()) return FailsWith(u"【本期扣除金额】不能小于0。");
        return Passes();
      },
      FailsWith(u""));
}

// Every row's field rules, then no account and code twice (letter case aside): the first
// failure, naming its row.
TRuleResult RowRules(ISYYLBXItems& items) {
  std::set<WideString> seen;  // account + "+" + code, upper case
  for (int32_t i = 0; i < items.GetCount(); ++i) {
    ComPtr<ISYYLBXItem> row;
    items.GetItem(i, row.put());
    if (!row) continue;
    const WideString line = u"【行" + IntToWide(i + 1) + u"】";
    if (TRuleResult failure = FieldRules(*row)) return FailsWith(line + *failure);
    const WideString zhbh = TextOf(*row, &ISYYLBXItem::GetSYYLZHBH);
    const WideString bsjym = TextOf(*row, &ISYYLBXItem::GetBSJYM);
    if (!seen.insert(UpperCase(zhbh + u"+" + bsjym)).second)
      return FailsWith(line + u"税延养老账户编号/报税校验码【" + zhbh + u"," + bsjym + u"】已存在，请勿重复添加。");
  }
  return Passes();
}

// The deduction cap: the lower of the pension's share of the income base (income × rate / 100)
// and the monthly cap for each month up to the period end's month; for an annual declaration
// once the personal pension is in force by the year of the period end (its first four
// characters, compared as text), the year's cap instead; in every case no more than the rows'
// annual premiums together. The base is an amount (four decimals, halves to even) before the
// share is taken; the share of it is exact and rounded once to the cent, halves away from zero.

Currency DeductionCap(const WideString& skssqz, int month, bool annual, Currency income, Currency rate,
                      Currency premium) {
  const Currency base = (Decimal(income) * Decimal(rate) * Decimal(1, 2)).ToAmount();
  Currency cap =
      std::min((Decimal(kPensionPercentOfIncome, 2) * Decimal(base)).RoundTo(2), kPensionCapPerMonth * month);
  if (annual && ValueOn<bool>(kPersonalPensionInForce, skssqz.substr(0, 4)).value_or(false)) cap = kPensionCapPerYear;
  return std::min(cap, premium);
}

}  // namespace

ComPtr<ISYYLBXManager> GetSYYLBXManager() { return gSYYLBXManager.Get(); }

TSYYLBXManager::TSYYLBXManager() : FRows(kSYYLBXTable) {}

int32_t TSYYLBXManager::CheckSYYLBX(const WideString& /*skssqq*/, const WideString& skssqz, Currency income,
                                    Currency rate, ISYYLBXItems* items) {
  return Guarded("TSYYLBXManager.CheckSYYLBX", [&] {
    FErrorInfo->Clear();
    if (!items || items->GetCount() == 0) return 0;
    if (TRuleResult failure = RowRules(*items)) return Fail(*failure);

    Currency premium;
    for (int32_t i = 0; i < items->GetCount(); ++i)
      if (ComPtr<ISYYLBXItem> row = ItemAs<ISYYLBXItem>(*items, i)) premium += row->GetNDBF();
    // The period end gives the months of the cap: one that is no date fails with its text.
    double end = 0;
    try {
      end = StrToDateEx(ToAnsi(skssqz));
    } catch (...) {
      return Fail(u"税款所属期止[" + skssqz + u"]不是有效的日期，无法计算税延养老保险扣除上限。");
    }
    int year = 0, month = 0, day = 0;
    DecodeDate(end, year, month, day);
    ComPtr<ISYYLBXItem> first = ItemAs<ISYYLBXItem>(*items, 0);
    const Currency cap = DeductionCap(skssqz, month, first && first->GetBBLB() == 2, income, rate, premium);
    if (items->SumBQKCJE() > cap)
      return Fail(u"税延养老保险扣除上限为" + cap.ToText(2) + u"，您填写的值已超上限，请注意。");
    return 0;
  });
}

void InitSYYLBXUnit() { AddServiceUnit<ISYYLBXManager, TSYYLBXManager>(); }

}  // namespace tarnwick
