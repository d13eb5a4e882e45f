/*
 * Takes the window class registry through one life cycle: names match without regard to letter
 * case, a second registration replaces the first, and a failed lookup leaves the output alone.
 */
#include "platform/p_WindowClass.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(WindowClass, RegisterLookUpReplaceUnregister) {
  // Only the two addresses count; they tell which registration a lookup found.
  static const int routinesA = 1, routinesB = 2;
  ASSERT_TRUE(RegisterWindowClass(u"TWindowClassTest", &routinesA, 11));

  TWndClassInfo info;
  ASSERT_TRUE(GetClassInfo(0, u"twindowclasstest", info)) << "letter case is ignored";
  EXPECT_EQ(info.WndProc, &routinesA);
  EXPECT_EQ(info.Instance, 11u);
  // The registered spelling comes back, not the one used for the lookup.
  EXPECT_EQ(info.ClassName, u"TWindowClassTest");

  ASSERT_TRUE(RegisterWindowClass(u"TWINDOWCLASSTEST", &routinesB));
  ASSERT_TRUE(GetClassInfo(0, u"TWindowClassTest", info));
  EXPECT_EQ(info.WndProc, &routinesB) << "registering again replaces";

  EXPECT_TRUE(UnregisterWindowClass(u"TWindowClassTEST"));
  EXPECT_FALSE(GetClassInfo(0, u"TWindowClassTest", info));
  EXPECT_FALSE(UnregisterWindowClass(u"TWindowClassTest"));
}

TEST(WindowClass, EmptyAndUnknownNames) {
  static const int routines = 0;
  EXPECT_FALSE(RegisterWindowClass(u"", &routines));
  TWndClassInfo info;
  info.ClassName = u"untouched";
  EXPECT_FALSE(GetClassInfo(0, u"TNoSuchClass", info));
  EXPECT_EQ(info.ClassName, u"untouched");
}

}  // namespace
}  // namespace tarnwick
