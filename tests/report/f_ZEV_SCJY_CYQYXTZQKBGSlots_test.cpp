// The slot layout of the holdings report's interfaces, which the host calls by position (see
// t_SlotOrder.h for how a position is read).
#include <gtest/gtest.h>

#include "report/f_ZEV_SCJY_CYQYXTZQKBGMgrIntf.h"
#include "support/t_SlotOrder.h"

namespace tarnwick {
namespace {

using testing_support::ExpectOwnSlots;

// Pins the method order of the report's interfaces: each list names an interface's methods in the
// order of their positions, so reordering the declarations means breaking what the host calls.
TEST(CYQYXTZQKBGSlots, ConditionHoldingAndList) {
  {
    using I = ICYQYXTZQKBGQueryCondition;
#define S(Name) TW_SLOT(I, Name)
    ExpectOwnSlots<I>({S(GetBGRQQ), S(SetBGRQQ), S(GetBGRQZ), S(SetBGRQZ)});
#undef S
  }
  {
    using I = ICYQYXTZQKBGItem;
#define S(Name) TW_SLOT(I, Name)
    // Getters and setters come in groups here, five and five, then six and six, not in pairs as in
    // the condition.
    ExpectOwnSlots<I>({
        S(GetQYXTZXXXH), S(GetSFCYQYXTZ), S(GetXGRQ), S(GetYXQQ), S(GetYXQZ),          S(SetQYXTZXXXH),
        S(SetSFCYQYXTZ), S(SetXGRQ),      S(SetYXQQ), S(SetYXQZ), S(GetBTZDWZGSWJGDM), S(GetBTZDWNSRSBH),
        S(GetBTZDWMC),   S(GetBTZDWDJXH), S(GetCYBL), S(GetCYCB), S(SetBTZDWZGSWJGDM), S(SetBTZDWNSRSBH),
        S(SetBTZDWMC),   S(SetBTZDWDJXH), S(SetCYBL), S(SetCYCB),
    });
#undef S
  }
  ExpectOwnSlots<ICYQYXTZQKBGItems>({TW_SLOT(ICYQYXTZQKBGItems, GetItem), TW_SLOT(ICYQYXTZQKBGItems, SetItem)});
}

TEST(CYQYXTZQKBGSlots, Service) {
  using I = ICYQYXTZQKBGManager;
#define S(Name) TW_SLOT(I, Name)
  // QuerySFCYQYXTZ stands last; putting it beside QueryQyxtzxx would shift the three methods
  // between them.
  ExpectOwnSlots<I>({
      S(GetErrorInfo),
      S(QueryQyxtzxx),
      S(SaveQyxtzxx),
      S(NewCYQYXTZQKBGQueryCondition),
      S(NewCYQYXTZQKBGItem),
      S(QuerySFCYQYXTZ),
  });
#undef S
}

}  // namespace
}  // namespace tarnwick
