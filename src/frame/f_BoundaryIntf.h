// The boundary of the library's operations: nothing thrown inside an operation, by the library
// or by a host it called, crosses it. Every operation that must not raise runs its body through
// one of the guards here instead of a try block of its own.
#pragma once

#include <type_traits>
#include <utility>

#include "../host/f_ErrorInfoIntf.h"
#include "../platform/p_String.h"
#include "f_LogIntf.h"

namespace tarnwick {

// The message of the exception being handled: an exception of the library its message, anything
// else thrown "unknown exception". Only inside a catch block.
WideString CurrentExceptionMessage();

// What a caught exception adds to an operation's error information: its message alone, or the
// text of its log line ("[method]" followed by the message). Each service keeps to one.
enum class TCaughtEntry { Message, LogLine };

// Logs "[method]" followed by the message of the exception being handled and, when `errors` is
// given, adds the message (or that whole line) with code 1000001. Only inside a catch block;
// never raises.
void ReportCaughtException(const char* method, IErrorInfo* errors, TCaughtEntry entry = TCaughtEntry::Message);

// Runs one public manager operation: traced under "TClass.Method"; an exception that escapes
// the body is logged and, when `errors` is given, added to them; the operation then answers
// `onException`. Nothing escapes.
template <class F, class R = decltype(std::declval<F&>()())>
[[nodiscard]] R GuardedCall(const char* method, IErrorInfo* errors, F&& body, R onException,
                            TCaughtEntry entry = TCaughtEntry::Message) {
  TTraceScope trace(method);
  try {
    return body();
  } catch (...) {
    ReportCaughtException(method, errors, entry);
  }
  return onException;
}

// Runs an operation whose failures only go to the log (list copies, a row's own checks): an
// exception that escapes the body is logged as "[method]" + message, and the operation answers
// `onException` (nothing, for a body without result). Not traced.
template <class F, class R = decltype(std::declval<F&>()())>
requires(!std::is_void_v<R>) [[nodiscard]] R LoggedCall(const char* method, F&& body, R onException) {
  try {
    return body();
  } catch (...) {
    ReportCaughtException(method, nullptr);
  }
  return onException;
}

template <class F>
requires std::is_void_v<decltype(std::declval<F&>()())>
void LoggedCall(const char* method, F&& body) {
  try {
    body();
  } catch (...) {
    ReportCaughtException(method, nullptr);
  }
}

}  // namespace tarnwick
