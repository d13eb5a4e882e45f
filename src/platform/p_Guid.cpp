/*
 * Turns a TGUID into its braced 38-character text and back. Writing goes through AppendHex, which
 * pads each field with zeros; reading checks the length and punctuation first, then takes the
 * digits field by field through ReadHex. Both directions rely on the same fixed layout, so a
 * change to one needs the same change in the other.
 */
#include "p_Guid.h"

namespace tarnwick {

namespace {

constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";

// Works from the highest digit down, which yields the leading zeros: 0x1A with 4 digits gives
// "001A".
void AppendHex(std::u16string& out, uint64_t v, int digits) {
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out.push_back(kHexDigits[(v >> shift) & 0xF]);
}

int WideHexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// Reads `count` hex digits at `from`; false on any other character.
bool ReadHex(const std::u16string& s, size_t from, int count, uint64_t& v) {
  v = 0;
  for (int i = 0; i < count; ++i) {
    const int d = WideHexValue(s[from + i]);
    if (d < 0) return false;
    v = v * 16 + static_cast<uint64_t>(d);
  }
  return true;
}

}  // namespace

std::u16string GuidToString(const TGUID& g) {
  std::u16string s;
  s.reserve(38);
  s.push_back(u'{');
  AppendHex(s, g.D1, 8);
  s.push_back(u'-');
  AppendHex(s, g.D2, 4);
  s.push_back(u'-');
  AppendHex(s, g.D3, 4);
  s.push_back(u'-');
  AppendHex(s, g.D4[0], 2);
  AppendHex(s, g.D4[1], 2);
  s.push_back(u'-');
  for (int i = 2; i < 8; ++i) AppendHex(s, g.D4[i], 2);
  s.push_back(u'}');
  return s;
}

bool TryStringToGuid(const std::u16string& text, TGUID& out) {
  // The length test stands first so that the fixed indexes after it, and those in ReadHex, stay
  // inside the text.
  if (text.size() != 38 || text[0] != u'{' || text[9] != u'-' || text[14] != u'-' || text[19] != u'-' ||
      text[24] != u'-' || text[37] != u'}')
    return false;
  // Filled locally, so out keeps its old value when a digit fails.
  TGUID g;
  uint64_t v = 0;
  if (!ReadHex(text, 1, 8, v)) return false;
  g.D1 = static_cast<uint32_t>(v);
  if (!ReadHex(text, 10, 4, v)) return false;
  g.D2 = static_cast<uint16_t>(v);
  if (!ReadHex(text, 15, 4, v)) return false;
  g.D3 = static_cast<uint16_t>(v);
  for (int i = 0; i < 2; ++i) {
    if (!ReadHex(text, 20 + 2 * i, 2, v)) return false;
    g.D4[i] = static_cast<uint8_t>(v);
  }
  for (int i = 0; i < 6; ++i) {
    if (!ReadHex(text, 25 + 2 * i, 2, v)) return false;
    g.D4[2 + i] = static_cast<uint8_t>(v);
  }
  out = g;
  return true;
}

}  // namespace tarnwick
