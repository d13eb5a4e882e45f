// What every fuzz target shares: a found fault stops the run loudly (libFuzzer keeps the input
// that caused it), and an exception escaping a call counts as such a fault.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "platform/p_Exceptions.h"
#include "platform/p_String.h"

namespace tarnwick::fuzzing {

[[noreturn]] inline void Fault(const char* what, const WideString& detail) {
  std::fprintf(stderr, "FUZZ FAULT: %s: %s\n", what, ToAnsi(detail).c_str());
  std::abort();
}

inline void Require(bool holds, const char* what, const WideString& detail = {}) {
  if (!holds) Fault(what, detail);
}

// Runs `body`; an exception leaving it is a fault.
template <class Body>
void MustNotThrow(const char* what, Body&& body) {
  try {
    body();
  } catch (const Exception& e) {
    Fault(what, u"escaped exception: " + e.Message());
  } catch (const std::exception& e) {
    Fault(what, ToWide(std::string("escaped exception: ") + e.what()));
  } catch (...) {
    Fault(what, u"escaped exception of unknown kind");
  }
}

}  // namespace tarnwick::fuzzing
