// The rate table of the tax on business-operation income.
#include "f_ZEV_SCJY_SLXXImpl.h"

#include <optional>

#include "../frame/f_BoundaryIntf.h"

namespace tarnwick {

namespace {

// The tax of the bracket's highest income; none for the open bracket, whose range has no top
// (its bound, the largest amount, must never be multiplied: the product would not fit).
std::optional<Currency> TopTax(const TRateBracket& b) {
  if (b.Open) return std::nullopt;
  return b.UpTo * b.Rate - b.QuickDeduction;
}

// The first bracket whose range holds `value`, by the rule of kBusinessIncomeRates; `top`
// gives a bracket's inclusive upper bound (none: unbounded). Nil when none holds it.
template <class Top>
const TRateBracket* FindBracket(Currency value, Top top) {
  std::optional<Currency> previousTop;  // none before the first bracket, which starts at 0
  for (const TRateBracket& b : kBusinessIncomeRates) {
    const std::optional<Currency> ownTop = top(b);
    const bool aboveLow = previousTop ? value > *previousTop : value >= Currency();
    const bool belowTop = !ownTop || value <= *ownTop;
    if (aboveLow && belowTop) return &b;
    if (!ownTop) break;
    previousTop = ownTop;
  }
  return nullptr;
}

int32_t Lookup(const char* method, const TRateBracket* (*find)(Currency), Currency value, Currency& sl,
               Currency& sskcs) {
  return GuardedCall(
      method, nullptr,
      [&] {
        sl = Currency();
        sskcs = Currency();
        if (const TRateBracket* b = find(value)) {
          sl = b->Rate;
          sskcs = b->QuickDeduction;
        }
        return 0;
      },
      -1);
}

const TRateBracket* BracketOfIncome(Currency income) {
  return FindBracket(income, [](const TRateBracket& b) -> std::optional<Currency> {
    if (b.Open) return std::nullopt;
    return b.UpTo;
  });
}

const TRateBracket* BracketOfTax(Currency tax) { return FindBracket(tax, &TopTax); }

}  // namespace

int32_t TSLXXManager::GetSLAndSSKCSByYNSSDE(Currency ynssde, Currency& sl, Currency& sskcs) {
  return Lookup("TSLXXManager.GetSLAndSSKCSByYNSSDE", &BracketOfIncome, ynssde, sl, sskcs);
}

int32_t TSLXXManager::GetSLAndSSKCSByYNSE(Currency ynse, Currency& sl, Currency& sskcs) {
  return Lookup("TSLXXManager.GetSLAndSSKCSByYNSE", &BracketOfTax, ynse, sl, sskcs);
}

}  // namespace tarnwick
