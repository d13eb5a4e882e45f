// The progress convention of long operations.
#include "f_ProgressImpl.h"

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

}  // namespace tarnwick
