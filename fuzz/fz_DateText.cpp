// The lenient date reader on arbitrary text: it reads a date or raises its reading error (after
// its log line), nothing else; a date it reads is a finite day number.
#include <cmath>
#include <cstdint>
#include <string>

#include "frame/f_DateTextIntf.h"
#include "fz_Support.h"

using namespace tarnwick;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const AnsiString text(reinterpret_cast<const char*>(data), size);
  fuzzing::MustNotThrow("StrToDateTimeEx", [&] {
    try {
      const double day = StrToDateTimeEx(text);
      fuzzing::Require(std::isfinite(day), "a date read as no number", ToWide(text));
    } catch (const EConvertError&) {}
  });
  return 0;
}
