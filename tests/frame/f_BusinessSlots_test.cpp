// The slot layout of the two interfaces every row, list and service begins with: the host calls
// them by position (see t_SlotOrder.h for how a position is read).
#include <gtest/gtest.h>

#include "frame/f_BusinessIntf.h"
#include "support/t_SlotOrder.h"

namespace tarnwick {
namespace {

using testing_support::ExpectOwnSlots;
using testing_support::SlotEnd;

TEST(BusinessSlots, CountedInterfaceBusinessObjectAndList) {
  // The three counting operations come first, so a reading of positions that is off shows here.
  EXPECT_EQ(testing_support::SlotOf(&IInterface::QueryInterface), 0);
  EXPECT_EQ(testing_support::SlotOf(&IInterface::_Release), 2);
  EXPECT_EQ(SlotEnd<IInterface>(), 3);
  {
    using I = IBusinessObject;
#define S(Name) TW_SLOT(I, Name)
    ExpectOwnSlots<I>({
        S(GetTag),
        S(GetRefCount),
        S(GetPropDataType),
        S(GetPropDataTypeByName),
        S(GetPropCount),
        S(GetPropName),
        S(GetPropText),
        S(GetPropTextByName),
        S(SetTag),
        S(SetPropText),
        S(SetPropTextByName),
        S(GetObject),
        S(Assign),
        S(ClearProps),
        S(HasProp),
        S(IndexOfProp),
    });
#undef S
  }
  using I = IItems;
#define S(Name) TW_SLOT(I, Name)
  ExpectOwnSlots<I>({
      S(Get),
      S(GetCount),
      S(GetOnNotify),
      S(SetOnNotify),
      S(Put),
      S(GetObject),
      S(Clear),
      S(Delete),
      S(Exchange),
      S(Add),
  });
#undef S
}

}  // namespace
}  // namespace tarnwick
