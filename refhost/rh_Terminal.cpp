#include "rh_Terminal.h"

#include <cstdint>
#include <cstdio>

namespace tarnwick::refhost {
namespace {

bool MustEscape(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F || c == 0x2028 ||
         c == 0x2029 || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

void AppendEscape(std::string& out, const char* form, uint32_t value) {
  char text[16];
  const int n = std::snprintf(text, sizeof text, form, static_cast<unsigned>(value));
  out.append(text, static_cast<size_t>(n));
}

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at the start of `s` and its code point; 0 when
// the first byte starts none (a stray continuation, an overlong form, a surrogate, beyond
// U+10FFFF, a sequence cut short).
size_t Decode(std::string_view s, char32_t& c) {
  const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = b(0);
  if (lead < 0x80) {
    c = lead;
    return 1;
  }
  size_t length;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
  } else {
    return 0;
  }
  if (s.size() < length || b(1) < low || b(1) > high) return 0;
  for (size_t i = 2; i < length; ++i)
    if (!IsContinuation(b(i))) return 0;
  c = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) c = (c << 6) | (b(i) & 0x3F);
  return length;
}

}  // namespace

std::string EscapeForTerminal(std::string_view utf8, TLineBreaks breaks) {
  std::string out;
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    char32_t c = 0;
    const size_t length = Decode(utf8, c);
    if (length == 0) {
      AppendEscape(out, "\\x{%02X}", static_cast<unsigned char>(utf8[0]));
      utf8.remove_prefix(1);
      continue;
    }
    if (MustEscape(c) && !(c == U'\n' && breaks == TLineBreaks::Keep)) {
      AppendEscape(out, "\\u{%02X}", static_cast<uint32_t>(c));
    } else {
      out.append(utf8.substr(0, length));
    }
    utf8.remove_prefix(length);
  }
  return out;
}

}  // namespace tarnwick::refhost
