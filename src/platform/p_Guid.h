// 16-byte interface identifiers, written and read in the braced text form
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" that the host uses as service names.
#pragma once

#include <cstdint>
#include <string>

namespace tarnwick {

struct TGUID {
  uint32_t D1 = 0;
  uint16_t D2 = 0;
  uint16_t D3 = 0;
  uint8_t D4[8] = {};

  constexpr bool operator==(const TGUID&) const = default;
};

namespace guid_detail {
constexpr int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  // Reaching this in a constant expression is a compile error, which is the point:
  // a misspelt identifier must never build.
  throw "invalid hexadecimal digit in GUID text";
}
constexpr uint64_t Hex(const char* s, int from, int count) {
  uint64_t v = 0;
  for (int i = 0; i < count; ++i) v = v * 16 + static_cast<uint64_t>(HexValue(s[from + i]));
  return v;
}
}  // namespace guid_detail

// Parses the braced 38-character form. Usable at compile time, so every interface
// carries its identifier as a constant parsed from exactly the text the host writes.
template <size_t N>
constexpr TGUID GuidFromText(const char (&s)[N]) {
  static_assert(N == 39, "GUID text must be {8-4-4-4-12} in braces");
  if (s[0] != '{' || s[9] != '-' || s[14] != '-' || s[19] != '-' || s[24] != '-' || s[37] != '}')
    throw "malformed GUID text";
  TGUID g;
  g.D1 = static_cast<uint32_t>(guid_detail::Hex(s, 1, 8));
  g.D2 = static_cast<uint16_t>(guid_detail::Hex(s, 10, 4));
  g.D3 = static_cast<uint16_t>(guid_detail::Hex(s, 15, 4));
  g.D4[0] = static_cast<uint8_t>(guid_detail::Hex(s, 20, 2));
  g.D4[1] = static_cast<uint8_t>(guid_detail::Hex(s, 22, 2));
  for (int i = 0; i < 6; ++i) g.D4[2 + i] = static_cast<uint8_t>(guid_detail::Hex(s, 25 + 2 * i, 2));
  return g;
}

// The standard text form: braces, upper-case hexadecimal, groups 8-4-4-4-12.
std::u16string GuidToString(const TGUID& g);

// Reads the braced form at run time; false when the text is not a GUID.
bool TryStringToGuid(const std::u16string& text, TGUID& out);

}  // namespace tarnwick
