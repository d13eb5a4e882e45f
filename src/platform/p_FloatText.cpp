#include "p_FloatText.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace tarnwick {

AnsiString FloatToFixed(double value, int decimals) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (decimals < 0) decimals = 0;
  if (decimals > 18) decimals = 18;

  // 15 significant digits: d.dddddddddddddde±XX
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
  std::string digits;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (std::isdigit(static_cast<unsigned char>(*p))) digits.push_back(*p);
  const int exponent = std::atoi(p + 1);
  // The value is 0.digits × 10^(exponent + 1); pointPos digits stand before the point.
  int pointPos = exponent + 1;

  // Keep pointPos + decimals digits, round the rest halves away from zero.
  const int keep = pointPos + decimals;
  // The value is below a tenth of the last printed place, so it cannot round up: 0.001 to one
  // decimal has pointPos -2 and keep -1.
  if (keep < 0) {
    digits = "0";
    pointPos = 1;
  } else {
    if (keep < static_cast<int>(digits.size())) {
      const bool up = digits[keep] >= '5';
      digits.resize(keep);
      if (up) {
        int i = keep - 1;
        for (; i >= 0; --i) {
          if (digits[i] == '9') {
            digits[i] = '0';
          } else {
            ++digits[i];
            break;
          }
        }
        // The carry ran off the front: 9.996 to two decimals turns 999 into 000, then 1000 with
        // the point after two digits, giving 10.00. With keep 0 the loop never runs, so 0.05 to
        // one decimal becomes 0.1 here too.
        if (i < 0) {
          digits.insert(digits.begin(), '1');
          ++pointPos;
        }
      }
    }
    while (static_cast<int>(digits.size()) < pointPos + decimals) digits.push_back('0');
  }

  std::string intPart, fracPart;
  if (pointPos <= 0) {
    intPart = "0";
    fracPart = std::string(-pointPos, '0') + digits;
  } else {
    intPart = digits.substr(0, pointPos);
    fracPart = digits.substr(pointPos);
  }
  // Fills in the decimals when keep was negative, where fracPart is still empty.
  fracPart.resize(decimals, '0');
  size_t nz = intPart.find_first_not_of('0');
  intPart = nz == std::string::npos ? "0" : intPart.substr(nz);

  // Tested after rounding, so that -0.004 to two decimals loses its sign.
  const bool isZero = intPart == "0" && fracPart.find_first_not_of('0') == std::string::npos;
  std::string out = (value < 0 && !isZero) ? "-" : "";
  out += intPart;
  if (decimals > 0) out += "." + fracPart;
  return out;
}

namespace {

__extension__ typedef unsigned __int128 UWide;
__extension__ typedef __int128 Wide;

// A number text as digits and a point: the value is 0.Digits × 10^Point, Digits without
// leading or trailing zeros (empty for zero).
struct TDecimalDigits {
  bool Negative = false;
  std::string Digits;
  int64_t Point = 0;
};

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

std::u16string_view Trimmed(std::u16string_view s) {
  while (!s.empty() && s.front() <= u' ') s.remove_prefix(1);
  while (!s.empty() && s.back() <= u' ') s.remove_suffix(1);
  return s;
}

bool ParseNumberText(std::u16string_view text, TDecimalDigits& out) {
  const std::u16string_view s = Trimmed(text);
  size_t i = 0;
  out = {};
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) out.Negative = s[i++] == u'-';
  size_t before = 0, digits = 0;
  for (; i < s.size() && IsDigit(s[i]); ++i, ++before, ++digits) out.Digits.push_back(static_cast<char>(s[i]));
  if (i < s.size() && s[i] == u'.')
    for (++i; i < s.size() && IsDigit(s[i]); ++i, ++digits) out.Digits.push_back(static_cast<char>(s[i]));
  if (digits == 0) return false;
  // The exponent held far from overflow: beyond it every value is out of range or 0 anyway.
  constexpr int64_t kExponentCap = 1'000'000'000'000;
  int64_t exponent = 0;
  if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
    ++i;
    bool minus = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) minus = s[i++] == u'-';
    size_t expDigits = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i, ++expDigits)
      if (exponent < kExponentCap) exponent = exponent * 10 + (s[i] - u'0');
    if (expDigits == 0) return false;
    if (minus) exponent = -exponent;
  }
  if (i != s.size()) return false;
  const size_t lead = out.Digits.find_first_not_of('0');
  if (lead == std::string::npos) {
    out.Digits.clear();
    out.Point = 0;
    return true;
  }
  out.Digits.erase(0, lead);
  out.Digits.erase(out.Digits.find_last_not_of('0') + 1);
  out.Point = static_cast<int64_t>(before) - static_cast<int64_t>(lead) + exponent;
  return true;
}

// The magnitude in units of 10^-decimals, rounded once halves to even; false when it passes
// 2^64 (no reader's range comes near).
bool ScaledMagnitude(const TDecimalDigits& d, int decimals, UWide& out) {
  out = 0;
  if (d.Digits.empty()) return true;
  const int64_t whole = d.Point + decimals;  // digits before the point of the scaled value
  if (whole > 20) return false;
  const int64_t size = static_cast<int64_t>(d.Digits.size());
  for (int64_t k = 0; k < whole; ++k)
    out = out * 10 + static_cast<unsigned>(k < size ? d.Digits[static_cast<size_t>(k)] - '0' : 0);
  if (whole >= 0 && whole < size) {
    // The digits have no trailing zeros: any digit after the first dropped one makes it more
    // than a half.
    const int first = d.Digits[static_cast<size_t>(whole)] - '0';
    const bool more = size > whole + 1;
    if (first > 5 || (first == 5 && (more || (out & 1) != 0))) ++out;
  }
  return out <= (static_cast<UWide>(1) << 64);
}

// The signed value in units of 10^-decimals within [minValue, maxValue].
TNumberText ReadScaled(std::u16string_view text, int decimals, int64_t minValue, int64_t maxValue, int64_t& out) {
  TDecimalDigits d;
  if (!ParseNumberText(text, d)) return TNumberText::NoNumber;
  UWide magnitude = 0;
  if (!ScaledMagnitude(d, decimals, magnitude)) return TNumberText::OutOfRange;
  const Wide value = d.Negative ? -static_cast<Wide>(magnitude) : static_cast<Wide>(magnitude);
  if (value < minValue || value > maxValue) return TNumberText::OutOfRange;
  out = static_cast<int64_t>(value);
  return TNumberText::Number;
}

}  // namespace

TNumberText ReadAmountText(std::u16string_view text, Currency& out) {
  int64_t raw = 0;
  const TNumberText read = ReadScaled(text, 4, INT64_MIN, INT64_MAX, raw);
  if (read == TNumberText::Number) out = Currency::FromRaw(raw);
  return read;
}

TNumberText ReadWholeText(std::u16string_view text, int64_t minValue, int64_t maxValue, int64_t& out) {
  return ReadScaled(text, 0, minValue, maxValue, out);
}

TNumberText ReadRatioText(std::u16string_view text, double& out) {
  TDecimalDigits d;
  if (!ParseNumberText(text, d)) return TNumberText::NoNumber;
  double value = 0;
  if (!d.Digits.empty()) {
    // The significant digits and their exponent, so that the double is the nearest to the
    // exact value whatever the text's own form.
    const std::string normal = "0." + d.Digits + "e" + std::to_string(d.Point);
    const auto [end, error] = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    if (error == std::errc::result_out_of_range) {
      if (d.Point > 0) return TNumberText::OutOfRange;
      value = 0;  // too small for a double
    } else if (error != std::errc() || end != normal.data() + normal.size() || !std::isfinite(value)) {
      return TNumberText::OutOfRange;
    }
    if (d.Negative) value = -value;
  }
  out = value;
  return TNumberText::Number;
}

}  // namespace tarnwick
