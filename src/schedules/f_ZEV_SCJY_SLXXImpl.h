// The rate table of the tax on business-operation income.
#pragma once

#include "../frame/f_BusinessImpl.h"
#include "f_ZEV_SCJY_SLXXIntf.h"

namespace tarnwick {

// One bracket of the yearly taxable income.
struct TRateBracket {
  Currency UpTo;  // the highest income of the bracket, inclusive; not used when Open
  bool Open;      // the last bracket: no upper bound
  Currency Rate;  // a fraction
  Currency QuickDeduction;
};

// The five-bracket progressive rate table of the tax on business-operation income.
//
// Rule: a bracket holds the incomes above the previous bracket's upper bound, up to and
// including its own; the first bracket starts at 0 (inclusive), the last has no upper bound.
// Amounts carry four decimals, so a bracket is not bounded below by "previous bound + 0.01":
// an unrounded income such as 30000.005 lies in the second bracket, not between two brackets.
//
// The quick deductions make the tax continuous at every bound (bound x rate - deduction is the
// same with the rates of the brackets on both sides), so the tax ranges of the brackets follow
// the same rule: bracket 1 from 0 to 1500, then above 1500 to 7500, above 7500 to 49500, above
// 49500 to 109500, above 109500.
inline constexpr TRateBracket kBusinessIncomeRates[] = {
    {Currency::FromInt(30000), false, Currency::FromRaw(500), Currency::FromInt(0)},
    {Currency::FromInt(90000), false, Currency::FromRaw(1000), Currency::FromInt(1500)},
    {Currency::FromInt(300000), false, Currency::FromRaw(2000), Currency::FromInt(10500)},
    {Currency::FromInt(500000), false, Currency::FromRaw(3000), Currency::FromInt(40500)},
    {Currency::Max(), true, Currency::FromRaw(3500), Currency::FromInt(65500)},
};

// The rate table. Made directly by each manager that calculates tax and held as ISLXXManager;
// it is not a registered service. The table is fixed, so the object has no state of its own.
class TSLXXManager final : public TBusinessImpl<ISLXXManager> {
  TW_PUBLISHED(TSLXXManager, TBusinessImpl<ISLXXManager>, TW_NO_PROPS)

 public:
  [[nodiscard]] int32_t GetSLAndSSKCSByYNSSDE(Currency ynssde, Currency& sl, Currency& sskcs) override;
  [[nodiscard]] int32_t GetSLAndSSKCSByYNSE(Currency ynse, Currency& sl, Currency& sskcs) override;
};

}  // namespace tarnwick
