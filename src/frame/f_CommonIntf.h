// The chief header of the frame's helpers: text formatting and SQL, lenient date reading,
// tracing and logging, the boundary guards, and the small helpers below. A unit may include
// only the concern it uses instead.
#pragma once

#include <atomic>
#include <cstdint>
#include <iosfwd>

#include "../platform/p_Exceptions.h"
#include "../platform/p_String.h"
#include "f_BoundaryIntf.h"
#include "f_DateTextIntf.h"
#include "f_FormatIntf.h"
#include "f_LogIntf.h"

namespace tarnwick {

// ---- Counters and files ----

int32_t LockedIncrement(std::atomic<int32_t>& v);
int32_t LockedDecrement(std::atomic<int32_t>& v);

// Creates or empties the file and writes the bytes as they are (no byte-order mark, nothing
// appended). Raises EFCreateError when the file cannot be created or written.
void SaveTextToFile(const AnsiString& text, const AnsiString& fileName);
void WriteTextToStream(const AnsiString& text, std::ostream& stream);

// ---- Small helpers of the units ----

// The text a getter of an interface gives through its out text, as a value.
template <class I, class T>
T TextOf(I& object, void (I::*get)(T&)) {
  T text;
  (object.*get)(text);
  return text;
}

// The service, or the exception "无法取得<what>。" when the host gives none: for the host
// services a unit cannot do without.
template <class P>
P Required(P service, const char16_t* what) {
  if (!service) throw Exception(u"无法取得" + WideString(what) + u"。");
  return service;
}

}  // namespace tarnwick
