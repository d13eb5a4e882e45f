/*
 * Checks that the application object is one shared instance that counts its message pumps and runs
 * an optional hook on each.
 */
#include "platform/p_Application.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(Application, ProcessMessagesCountsAndRunsTheHook) {
  TApplication& app = Application();
  EXPECT_EQ(&app, &Application());
  // The object outlives this test, so the count is compared with its starting value, not with
  // zero.
  const long before = app.PumpCount();
  int hookRuns = 0;
  app.SetMessageHook([&] { ++hookRuns; });
  app.ProcessMessages();
  app.ProcessMessages();
  EXPECT_EQ(hookRuns, 2);
  // The hook refers to a local variable and has to be removed before the test returns.
  app.SetMessageHook(nullptr);
  app.ProcessMessages();  // no hook: only counted
  EXPECT_EQ(hookRuns, 2);
  EXPECT_EQ(app.PumpCount(), before + 3);
}

}  // namespace
}  // namespace tarnwick
