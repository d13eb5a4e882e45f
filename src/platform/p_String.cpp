#include "p_String.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <type_traits>

namespace tarnwick {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Decodes one UTF-8 sequence at s[i], advancing i. An ill-formed sequence yields U+FFFD and
// consumes its maximal well-formed prefix (at least one byte), so that the byte after a
// truncated sequence starts afresh, as Unicode recommends.
char32_t DecodeUtf8(std::string_view s, size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i++]);
  if (b0 < 0x80) return b0;
  int more;
  char32_t cp;
  unsigned char lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    more = 1;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    more = 2;
    cp = b0 & 0x0F;
    if (b0 == 0xE0)
      lo = 0xA0;  // no overlong forms
    else if (b0 == 0xED)
      hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    more = 3;
    cp = b0 & 0x07;
    if (b0 == 0xF0)
      lo = 0x90;  // no overlong forms
    else if (b0 == 0xF4)
      hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return kReplacement;
  }
  for (int k = 0; k < more; ++k) {
    if (i >= s.size()) return kReplacement;
    const auto b = static_cast<unsigned char>(s[i]);
    const unsigned char min = k == 0 ? lo : 0x80, max = k == 0 ? hi : 0xBF;
    if (b < min || b > max) return kReplacement;
    cp = (cp << 6) | (b & 0x3F);
    ++i;
  }
  return cp;
}

// Decodes one UTF-16 code point at s[i], advancing i; an unpaired surrogate yields U+FFFD.
char32_t DecodeUtf16(std::u16string_view s, size_t& i) {
  const char16_t u = s[i++];
  if (u < 0xD800 || u > 0xDFFF) return u;
  if (u <= 0xDBFF && i < s.size() && s[i] >= 0xDC00 && s[i] <= 0xDFFF) {
    const char16_t l = s[i++];
    return 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (l - 0xDC00);
  }
  return kReplacement;
}

char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

}  // namespace

// Every statement and every value crosses between the two encodings, and nearly all of them are
// ASCII: ASCII text is copied eight units at a time, only the other characters go through the
// encoder or the decoder.

namespace {

// The units of an ASCII block are below 0x80 all together.
constexpr size_t kBlock = 8;

template <class Unit>
bool AsciiBlock(const Unit* s) {
  unsigned bits = 0;
  for (size_t k = 0; k < kBlock; ++k) bits |= static_cast<unsigned>(static_cast<std::make_unsigned_t<Unit>>(s[k]));
  return bits < 0x80;
}

// Writes the UTF-8 form of `cp` at `out`; answers the position after it.
char* PutUtf8(char* out, char32_t cp) {
  if (cp < 0x80) {
    *out++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out++ = static_cast<char>(0xC0 | (cp >> 6));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (cp >> 12));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (cp >> 18));
    *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

}  // namespace

WideString ToWide(std::string_view ansi) {
  // A UTF-16 text has at most as many units as its UTF-8 form has bytes: a four-byte sequence
  // gives two units, shorter ones and each ill-formed byte run one.
  const size_t n = ansi.size();
  WideString out(n, u'\0');
  char16_t* const begin = out.data();
  char16_t* w = begin;
  const char* const in = ansi.data();
  for (size_t i = 0; i < n;) {
    if (i + kBlock <= n && AsciiBlock(in + i)) {
      for (size_t k = 0; k < kBlock; ++k) w[k] = static_cast<unsigned char>(in[i + k]);
      w += kBlock;
      i += kBlock;
      continue;
    }
    const auto b = static_cast<unsigned char>(in[i]);
    if (b < 0x80) {
      *w++ = b;
      ++i;
      continue;
    }
    char32_t cp = DecodeUtf8(ansi, i);
    if (cp < 0x10000) {
      *w++ = static_cast<char16_t>(cp);
    } else {
      cp -= 0x10000;
      *w++ = static_cast<char16_t>(0xD800 + (cp >> 10));
      *w++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
  }
  out.resize(static_cast<size_t>(w - begin));
  return out;
}

AnsiString ToAnsi(std::u16string_view wide) {
  const size_t n = wide.size();
  const char16_t* const in = wide.data();
  // One byte a unit while the text is ASCII.
  AnsiString out(n, '\0');
  char* o = out.data();
  size_t i = 0;
  for (; i + kBlock <= n && AsciiBlock(in + i); i += kBlock)
    for (size_t k = 0; k < kBlock; ++k) o[i + k] = static_cast<char>(in[i + k]);
  for (; i < n && in[i] < 0x80; ++i) o[i] = static_cast<char>(in[i]);
  if (i == n) return out;
  // From the first other character on, at most three bytes a unit: a unit of its own gives at
  // most three, a surrogate pair (two units) four.
  out.resize(i + (n - i) * 3);
  char* const start = out.data();
  o = start + i;
  while (i < n) {
    if (i + kBlock <= n && AsciiBlock(in + i)) {
      for (size_t k = 0; k < kBlock; ++k) o[k] = static_cast<char>(in[i + k]);
      o += kBlock;
      i += kBlock;
      continue;
    }
    if (in[i] < 0x80) {
      *o++ = static_cast<char>(in[i++]);
      continue;
    }
    o = PutUtf8(o, DecodeUtf16(wide, i));
  }
  out.resize(static_cast<size_t>(o - start));
  return out;
}

std::string ToGBK(std::u16string_view wide) {
  std::string out;
  iconv_t cd = iconv_open("GBK", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    // No converter installed: keep ASCII, which GBK shares, and mark everything else.
    for (size_t i = 0; i < wide.size();) {
      const char32_t cp = DecodeUtf16(wide, i);
      out.push_back(cp < 0x80 ? static_cast<char>(cp) : '?');
    }
    return out;
  }
  // One code point at a time, so that a character GBK cannot hold becomes exactly one '?'.
  std::string utf8;
  char buf[16];
  for (size_t i = 0; i < wide.size();) {
    const char32_t cp = DecodeUtf16(wide, i);
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
      continue;
    }
    if (cp == kReplacement) {  // an unpaired surrogate, or a real U+FFFD: neither is in GBK
      out.push_back('?');
      continue;
    }
    utf8.clear();
    AppendUtf8(utf8, cp);
    char* in = utf8.data();
    size_t inLeft = utf8.size();
    char* o = buf;
    size_t outLeft = sizeof buf;
    if (iconv(cd, &in, &inLeft, &o, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) {
      out.push_back('?');
      iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    } else {
      out.append(buf, static_cast<size_t>(o - buf));
    }
  }
  iconv_close(cd);
  return out;
}

WideString UpperCase(std::u16string_view s) {
  WideString out(s);
  for (char16_t& c : out) c = AsciiUpper(c);
  return out;
}

bool SameText(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

WideString IntToWide(long long v) {
  const std::string s = std::to_string(v);
  return WideString(s.begin(), s.end());
}

}  // namespace tarnwick
