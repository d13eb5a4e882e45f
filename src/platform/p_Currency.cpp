#include "p_Currency.h"

#include <cmath>
#include <string>

#include "p_Exceptions.h"

namespace tarnwick {

namespace {

constexpr uint64_t kPow10[] = {1, 10, 100, 1000, 10000};
// 2^63, the magnitude of the most negative amount.
constexpr uint64_t kNegLimit = static_cast<uint64_t>(INT64_MAX) + 1;

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

[[noreturn]] void RaiseRange() { throw ERangeError(WideString(u"Currency value out of range")); }

}  // namespace

Currency Currency::FromDouble(double v) {
  // nearbyint under the default rounding mode (to nearest) rounds halves to even.
  const double r = std::nearbyint(v * static_cast<double>(kScale));
  // NaN fails both comparisons; 2^63 itself is out of range, -2^63 is in.
  if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) RaiseRange();
  return FromRaw(static_cast<int64_t>(r));
}

Currency Currency::operator+(Currency o) const {
  int64_t r;
  if (__builtin_add_overflow(raw_, o.raw_, &r)) RaiseRange();
  return FromRaw(r);
}

Currency Currency::operator-(Currency o) const {
  int64_t r;
  if (__builtin_sub_overflow(raw_, o.raw_, &r)) RaiseRange();
  return FromRaw(r);
}

bool Currency::TryParse(std::u16string_view text, Currency& out) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';

  // The magnitude in ten-thousandths; anything past 2^63 is out of range in either sign.
  uint64_t mag = 0;
  bool overflow = false;
  auto push = [&](char16_t c) {
    const uint64_t d = static_cast<uint64_t>(c - u'0');
    if (mag > (kNegLimit - d) / 10) overflow = true;
    else mag = mag * 10 + d;
  };

  size_t digits = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i, ++digits) push(text[i]);
  int decimals = 0;
  int firstDropped = -1;       // the fifth decimal, if any
  bool droppedTail = false;    // any nonzero decimal after the fifth
  if (i < text.size() && text[i] == u'.') {
    for (++i; i < text.size() && IsDigit(text[i]); ++i, ++digits, ++decimals) {
      if (decimals < 4) push(text[i]);
      else if (decimals == 4) firstDropped = text[i] - u'0';
      else if (text[i] != u'0') droppedTail = true;
    }
  }
  if (digits == 0 || i != text.size()) return false;
  for (int k = decimals; k < 4 && !overflow; ++k) {
    if (mag > kNegLimit / 10) overflow = true;
    else mag *= 10;
  }
  if (overflow) return false;

  // Halves to even on the exact decimal digits.
  if (firstDropped > 5 || (firstDropped == 5 && (droppedTail || (mag & 1) != 0))) ++mag;
  if (mag > (negative ? kNegLimit : static_cast<uint64_t>(INT64_MAX))) return false;

  // 0 - mag in unsigned arithmetic gives the two's-complement negative, 2^63 included.
  out = FromRaw(negative ? static_cast<int64_t>(0 - mag) : static_cast<int64_t>(mag));
  return true;
}

AnsiString Currency::ToAnsiText(int decimals) const {
  if (decimals < 0) decimals = 0;
  if (decimals > 4) decimals = 4;
  const bool negative = raw_ < 0;
  const uint64_t mag = negative ? 0 - static_cast<uint64_t>(raw_) : static_cast<uint64_t>(raw_);
  // Drop the unwanted decimals, halves away from zero on the magnitude.
  const uint64_t div = kPow10[4 - decimals];
  uint64_t q = mag / div;
  if ((mag % div) * 2 >= div && div > 1) ++q;

  const uint64_t unit = kPow10[decimals];
  AnsiString s = negative && q != 0 ? "-" : "";
  s += std::to_string(q / unit);
  if (decimals > 0) {
    std::string frac = std::to_string(q % unit);
    s += '.';
    s.append(static_cast<size_t>(decimals) - frac.size(), '0');
    s += frac;
  }
  return s;
}

WideString Currency::ToText(int decimals) const {
  const AnsiString s = ToAnsiText(decimals);  // ASCII only
  return WideString(s.begin(), s.end());
}

}  // namespace tarnwick
