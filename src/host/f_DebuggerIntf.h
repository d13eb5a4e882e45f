// The host's logger.
#pragma once

#include "../platform/p_Object.h"

namespace tarnwick {

struct IDebugger : IInterface {
  static constexpr TGUID IID = GuidFromText("{58D16229-D65F-4693-BEA3-29BD8E9ECAD9}");
  using Parent = IInterface;

  // Tracing is wanted; error lines are written whatever this says.
  virtual bool GetEnabled() = 0;
  virtual void TraceEnter(const WideString& method, const WideString& extra) = 0;
  virtual void TraceLeave(const WideString& method, const WideString& extra) = 0;
  // An error line in the system code page.
  virtual void LogErrorA(const AnsiString& message, const AnsiString& extra, int32_t level) = 0;
  // An error line as wide text.
  virtual void LogErrorW(const WideString& message, const WideString& extra, int32_t level) = 0;
};

}  // namespace tarnwick
