/*
 * Runs the message pump of one lazily built application object.
 */
#include "p_Application.h"

namespace tarnwick {

void TApplication::ProcessMessages() {
  // Counts calls without a hook too.
  ++pumps_;
  if (hook_) hook_();
}

TApplication& Application() {
  static TApplication app;
  return app;
}

}  // namespace tarnwick
