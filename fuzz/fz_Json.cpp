// The JSON reader and writer on arbitrary text: reading never escapes an exception, and what is
// read and written again reads back to the same text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "fz_Support.h"
#include "platform/p_Json.h"

using namespace tarnwick;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ComPtr<ISuperObject> value;
  fuzzing::MustNotThrow("ParseJson", [&] { value = ParseJson(text); });
  if (!value) return 0;
  const WideString written = value->AsJSon();
  ComPtr<ISuperObject> again = ParseJson(std::u16string_view(written));
  fuzzing::Require(again != nullptr, "what the writer wrote is no JSON", written);
  fuzzing::Require(again->AsJSon() == written, "written again, the value reads differently", written);
  // A copy writes itself alike.
  fuzzing::Require(value->Clone()->AsJSon() == written, "a copy writes itself differently", written);
  return 0;
}
