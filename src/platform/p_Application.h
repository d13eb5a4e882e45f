// Stand-in for the runtime's application object: the window handle that a plug-in adopts from
// its host, and the message pump that long operations run after each progress step.
#pragma once

#include <functional>

#include "p_WindowClass.h"

namespace tarnwick {

class TApplication {
 public:
  THandle Handle() const { return handle_; }
  void SetHandle(THandle h) { handle_ = h; }

  // Runs the hook the host installed, if any; otherwise does nothing.
  void ProcessMessages();
  void SetMessageHook(std::function<void()> hook) { hook_ = std::move(hook); }
  long PumpCount() const { return pumps_; }

 private:
  THandle handle_ = 0;
  std::function<void()> hook_;
  long pumps_ = 0;
};

// One application object per process, shared by the host and every library it loads.
TApplication& Application();

}  // namespace tarnwick
