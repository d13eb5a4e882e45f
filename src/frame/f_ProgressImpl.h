// The do-nothing progress view and the progress convention of long operations.
#pragma once

#include <cstdint>
#include <functional>

#include "../host/f_ProgressIntf.h"

namespace tarnwick {

// Stands in for the host's display when an operation is given none: accepts every call and
// shows nothing; both positions always read 0.
class TDefaultProgressView final : public TInterfacedImpl<IProgressView> {
 public:
  int32_t GetProgress() override { return 0; }
  int32_t GetPosition() override { return 0; }
  void SetProgress(int32_t) override {}
  void SetPosition(int32_t) override {}
  void ShowProgress(const WideString&, int32_t, const WideString&) override {}
  void HideProgress() override {}
  void BeginRange(int32_t, int32_t) override {}
  void EndRange() override {}
};

// Which position of the display an operation moves: the downloads the main one, the
// correction workflow the second one.
enum class TProgressBar { Main, Second };

// A random whole number from 0 to `upTo`, for the positions some operations show only to show
// that something happens. Tests replace the source with SetActivityDigits to see exact positions;
// an empty function restores the random one.
int32_t ActivityDigit(int32_t upTo);
void SetActivityDigits(std::function<int32_t(int32_t upTo)> source);

// One long operation's use of the display. Construction opens it (a TDefaultProgressView
// stands in for nil) with the message, maximum 100 and caption "进度"; Start and Step move
// the chosen position and let the host's message loop run once; destruction, on every way
// out, sets the position to 100, lets the loop run, runs the BeforeHide action and closes the
// display. Positions are not capped: steps may carry them past 100 before the final 100.
class TProgressRun {
 public:
  TProgressRun(IProgressView* viewOrNil, const WideString& message, TProgressBar bar = TProgressBar::Main);
  ~TProgressRun();
  TProgressRun(const TProgressRun&) = delete;
  TProgressRun& operator=(const TProgressRun&) = delete;

  // Sets the position to `first`.
  void Start(int32_t first);
  // Sets the position to its current value plus `step`.
  void Step(int32_t step);
  // Work that belongs to the end of the operation after the final position and before the
  // display closes (freeing a request group).
  void BeforeHide(std::function<void()> action) { beforeHide_ = std::move(action); }

  IProgressView* View() const { return view_.get(); }

 private:
  int32_t Position() const;
  void SetPosition(int32_t value);

  ComPtr<IProgressView> view_;
  TProgressBar bar_;
  std::function<void()> beforeHide_;
};

}  // namespace tarnwick
