// The rate table of the tax on business-operation income: the rate and quick deduction for a
// taxable income or for a tax amount. A plain data object that each calculating manager makes
// for itself (TSLXXManager); no service, no accessor.
#pragma once

#include <cstdint>

#include "../frame/f_BusinessIntf.h"

namespace tarnwick {

struct ISLXXManager : IBusinessObject {
  static constexpr TGUID IID = GuidFromText("{D468E531-D01C-4F93-9505-4AE60E98E2AC}");
  using Parent = IBusinessObject;

  // The bracket of a taxable income: its rate (a fraction) and quick deduction. 0 whether or
  // not a bracket holds the income (both outs 0 when none does, as for a negative income); -1
  // only after a caught exception, which is logged.
  virtual int32_t GetSLAndSSKCSByYNSSDE(Currency ynssde, Currency& sl, Currency& sskcs) = 0;
  // The same for a tax amount, by the tax range each bracket's incomes give.
  virtual int32_t GetSLAndSSKCSByYNSE(Currency ynse, Currency& sl, Currency& sskcs) = 0;
};

}  // namespace tarnwick
