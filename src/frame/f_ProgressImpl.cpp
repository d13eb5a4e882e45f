// The progress convention of long operations.
#include "f_ProgressImpl.h"

#include <random>

#include "../platform/p_Application.h"

namespace tarnwick {

TProgressRun::TProgressRun(IProgressView* viewOrNil, const WideString& message, TProgressBar bar) : bar_(bar) {
  if (viewOrNil)
    view_ = viewOrNil;
  else
    view_ = MakeObject<TDefaultProgressView>();
  view_->ShowProgress(message, 100, u"进度");
}

TProgressRun::~TProgressRun() {
  // The closing steps run whatever happened to the operation; a failure of one of them must
  // not keep the display open nor escape a destructor.
  try {
    SetPosition(100);
    Application().ProcessMessages();
  } catch (...) {}
  try {
    if (beforeHide_) beforeHide_();
  } catch (...) {}
  try {
    view_->HideProgress();
  } catch (...) {}
}

void TProgressRun::Start(int32_t first) {
  SetPosition(first);
  Application().ProcessMessages();
}

void TProgressRun::Step(int32_t step) {
  SetPosition(Position() + step);
  Application().ProcessMessages();
}

int32_t TProgressRun::Position() const {
  return bar_ == TProgressBar::Main ? view_->GetPosition() : view_->GetProgress();
}

void TProgressRun::SetPosition(int32_t value) {
  if (bar_ == TProgressBar::Main)
    view_->SetPosition(value);
  else
    view_->SetProgress(value);
}

namespace {
std::function<int32_t(int32_t)>& ActivitySource() {
  static std::function<int32_t(int32_t)> source;
  return source;
}
}  // namespace

int32_t ActivityDigit(int32_t upTo) {
  if (const auto& source = ActivitySource()) return source(upTo);
  static std::minstd_rand random{std::random_device{}()};
  return std::uniform_int_distribution<int32_t>(0, upTo)(random);
}

void SetActivityDigits(std::function<int32_t(int32_t upTo)> source) { ActivitySource() = std::move(source); }

}  // namespace tarnwick
