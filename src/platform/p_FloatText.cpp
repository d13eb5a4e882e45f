/*
 * Converts between doubles and decimal text with two functions that share no state. Printing turns
 * the value into a string of decimal digits plus a point position, then rounds by carrying through
 * those characters, so no binary arithmetic can disturb a half. Reading checks the whole grammar
 * by hand before strtod runs, because strtod alone would also take hexadecimal, "inf" and "nan".
 */
#include "p_FloatText.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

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

bool TryTextToFloat(std::string_view text, double& out) {
  size_t b = 0, e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  std::string s(text.substr(b, e - b));
  if (s.empty()) return false;
  // Only the plain decimal grammar: sign, digits, point, digits, exponent.
  size_t i = 0;
  if (s[i] == '+' || s[i] == '-') ++i;
  size_t mantissaDigits = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++mantissaDigits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++mantissaDigits;
  }
  // Digits on one side of the point are enough: "5." and ".5" pass, "." does not.
  if (mantissaDigits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t expDigits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  if (i != s.size()) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  // An overflow such as "1e999" becomes infinity and is refused here, with out already
  // overwritten.
  return end == s.c_str() + s.size() && std::isfinite(out);
}

}  // namespace tarnwick
