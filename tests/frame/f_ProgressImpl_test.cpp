/*
 * Drives TProgressRun against a view that records its calls and compares the recorded sequence
 * with an expected one. The closing steps, which are the final 100, a pump and the hiding, come
 * when the run object is destroyed, so the tests keep the run inside Download or an inner block
 * and look at the record only afterwards. The last test calls the default view directly.
 */
#include "frame/f_ProgressImpl.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/p_Application.h"
#include "rh_Progress.h"

namespace tarnwick {
namespace {

using refhost::TRecordingProgressView;
using Calls = std::vector<std::string>;

// A download of `batches` batches: first position 20, then one step of 20 before each batch;
// the batch numbered `failAt` (from 1) raises.
void Download(IProgressView* view, int batches, int failAt = 0) {
  // As a local, the run is destroyed on a normal return and on the throw below alike, which is
  // what closes the display after a failed batch.
  TProgressRun run(view, u"正在获取预缴信息");
  run.Start(20);
  for (int i = 1; i <= batches; ++i) {
    run.Step(20);
    // The step comes before the throw, so a failing batch has already moved the bar: with failAt 2
    // the positions are 20, 40, 60 and then the closing 100.
    if (i == failAt) throw std::runtime_error("batch failed");
  }
}

TEST(ProgressRun, StepsThenFinalHundredAndHide) {
  ComPtr<TRecordingProgressView> view = MakeObject<TRecordingProgressView>();
  Download(view.get(), 3);
  const Calls expected = {
      "ShowProgress(正在获取预缴信息,100,进度)",
      "SetPosition(20)",
      "pump",
      "SetPosition(40)",
      "pump",
      "SetPosition(60)",
      "pump",
      "SetPosition(80)",
      "pump",
      "SetPosition(100)",
      "pump",
      "HideProgress()",
  };
  EXPECT_EQ(view->Changes(), expected);
  EXPECT_FALSE(view->Shown());
}

TEST(ProgressRun, FailingBodyStillEndsAtHundredAndHides) {
  ComPtr<TRecordingProgressView> view = MakeObject<TRecordingProgressView>();
  EXPECT_THROW(Download(view.get(), 3, 2), std::runtime_error);
  const Calls expected = {
      "ShowProgress(正在获取预缴信息,100,进度)",
      "SetPosition(20)",
      "pump",
      "SetPosition(40)",
      "pump",
      "SetPosition(60)",
      "pump",
      "SetPosition(100)",
      "pump",
      "HideProgress()",
  };
  EXPECT_EQ(view->Changes(), expected);
}

TEST(ProgressRun, SecondBarIsMovedByItsOwnOperations) {
  ComPtr<TRecordingProgressView> view = MakeObject<TRecordingProgressView>();
  {
    // There is no Start here, so the steps count from 0 to 10 and 20. The closing 100 must also go
    // through SetProgress, never SetPosition.
    TProgressRun run(view.get(), u"正在启动更正", TProgressBar::Second);
    run.Step(10);
    run.Step(10);
  }
  const Calls expected = {
      "ShowProgress(正在启动更正,100,进度)",
      "SetProgress(10)",
      "pump",
      "SetProgress(20)",
      "pump",
      "SetProgress(100)",
      "pump",
      "HideProgress()",
  };
  EXPECT_EQ(view->Changes(), expected);
}

TEST(ProgressRun, PositionsAreNotCapped) {
  ComPtr<TRecordingProgressView> view = MakeObject<TRecordingProgressView>();
  {
    TProgressRun run(view.get(), u"m");
    run.Start(90);
    run.Step(20);
  }
  const Calls changes = view->Changes();
  ASSERT_GE(changes.size(), 4u);
  // Entry 0 is ShowProgress, 1 and 2 are SetPosition(90) and its pump, so entry 3 is the step to
  // 90 + 20 = 110, beyond the 100 given as maximum.
  EXPECT_EQ(changes[3], "SetPosition(110)");
  EXPECT_EQ(changes[changes.size() - 3], "SetPosition(100)");
}

TEST(ProgressRun, BeforeHideRunsAfterTheFinalPumpWhileShown) {
  ComPtr<TRecordingProgressView> view = MakeObject<TRecordingProgressView>();
  Calls seen;
  bool shown = false;
  {
    TProgressRun run(view.get(), u"m");
    run.BeforeHide([&] {
      // The copy freezes the record at the moment of the callback; HideProgress is added to the
      // view's own record later.
      seen = view->Changes();
      shown = view->Shown();
    });
    run.Start(20);
  }
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[seen.size() - 2], "SetPosition(100)");
  EXPECT_EQ(seen.back(), "pump");
  EXPECT_TRUE(shown);
  EXPECT_EQ(view->Changes().back(), "HideProgress()");
}

TEST(ProgressRun, WithoutViewRunsSilentlyOnTheDefault) {
  const long pumps = Application().PumpCount();
  {
    TProgressRun run(nullptr, u"正在获取预缴信息");
    ASSERT_NE(run.View(), nullptr);
    run.Start(20);
    run.Step(20);
    // The default view reads back 0, so each step sets the step size itself.
    EXPECT_EQ(run.View()->GetPosition(), 0);
    EXPECT_EQ(run.View()->GetProgress(), 0);
  }
  // Start, Step and the closing 100 pump once each; showing and hiding do not. The counter belongs
  // to the application, hence the difference.
  EXPECT_EQ(Application().PumpCount() - pumps, 3);
  EXPECT_NO_THROW(Download(nullptr, 3));
}

TEST(DefaultProgressView, AcceptsEveryCall) {
  ComPtr<IProgressView> view = MakeObject<TDefaultProgressView>();
  view->ShowProgress(u"m", 100, u"进度");
  view->SetPosition(50);
  view->SetProgress(70);
  view->BeginRange(0, 50);
  view->EndRange();
  EXPECT_EQ(view->GetPosition(), 0);
  EXPECT_EQ(view->GetProgress(), 0);
  view->HideProgress();
}

}  // namespace
}  // namespace tarnwick
