#include <cstdio>

#include "rh_Host.h"
#include "rh_Terminal.h"

namespace tarnwick::refhost {

void TDebugger::TraceEnter(const WideString& method, const WideString& extra) {
  lines_.push_back({TLogLine::Kind::TraceEnter, method, extra, 0});
}

void TDebugger::TraceLeave(const WideString& method, const WideString& extra) {
  lines_.push_back({TLogLine::Kind::TraceLeave, method, extra, 0});
}

void TDebugger::LogErrorA(const AnsiString& message, const AnsiString& extra, int32_t level) {
  lines_.push_back({TLogLine::Kind::ErrorA, ToWide(message), ToWide(extra), level});
  WriteError(lines_.back());
}

void TDebugger::LogErrorW(const WideString& message, const WideString& extra, int32_t level) {
  lines_.push_back({TLogLine::Kind::ErrorW, message, extra, level});
  WriteError(lines_.back());
}

// One line per error: "error <level> <text>", the extra text after a tab when there is one.
void TDebugger::WriteError(const TLogLine& line) {
  if (logFile_.empty() && !echo_) return;
  const std::string head = "error " + std::to_string(line.level) + " ";
  if (echo_) {
    // The terminal's copy: a message may quote names, whose controls must not reach it raw.
    std::string shown = head + EscapeForTerminal(ToAnsi(line.text));
    if (!line.extra.empty()) shown += "\t" + EscapeForTerminal(ToAnsi(line.extra));
    std::fputs((shown + "\n").c_str(), stderr);
  }
  std::string text = head + ToAnsi(line.text);
  if (!line.extra.empty()) text += "\t" + ToAnsi(line.extra);
  text += "\n";
  if (logFile_.empty()) return;
  // Opened per line so that the file is complete whenever the process stops; a file that
  // cannot be opened loses the line, never the call.
  if (std::FILE* f = std::fopen(logFile_.c_str(), "ab")) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
}

}  // namespace tarnwick::refhost
