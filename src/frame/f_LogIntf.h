// Tracing and the error lines of the host's logger.
#pragma once

#include <cstdint>
#include <string_view>

#include "../platform/p_String.h"
#include "f_FormatIntf.h"

namespace tarnwick {

// Written only when the host's logger exists and its tracing is on.
void TraceEnter(const AnsiString& method, const AnsiString& extra = AnsiString());
void TraceLeave(const AnsiString& method, const AnsiString& extra = AnsiString());

// Writes the entry line now and the leave line on every way out of the scope.
class TTraceScope {
 public:
  explicit TTraceScope(const char* method) : method_(method) { TraceEnter(method_); }
  ~TTraceScope() { TraceLeave(method_); }
  TTraceScope(const TTraceScope&) = delete;
  TTraceScope& operator=(const TTraceScope&) = delete;

 private:
  const char* method_;
};

// A text beginning with "[" goes to the logger's wide error line, any other to its 8-bit
// one. Never fails.
void LogError(const AnsiString& text, const AnsiString& extra = AnsiString(), int32_t level = 0);
void LogError(const WideString& text);
// As LogError for the formatted text; the "[" test is made on the format.
void LogErrorFmt(std::string_view format, TFormatArgs args, const AnsiString& extra = AnsiString(), int32_t level = 0);

// The statement as it may stand in a log line: every quoted text literal is replaced by '***'
// (names, identity numbers, telephone numbers and addresses travel as such literals), while
// the statement's shape, its columns, numbers and codes outside quotes stay readable.
AnsiString MaskSQLForLog(std::string_view sql);

}  // namespace tarnwick
