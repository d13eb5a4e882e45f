// Amounts: fixed point with four decimals over a 64-bit integer (ten-thousandths).
//
// Sums and differences are exact. Products and quotients go through double and come back to
// four decimals, halves to even; that is how stored amounts are rounded everywhere.
#pragma once

#include <compare>
#include <cstdint>
#include <string_view>

#include "p_String.h"

namespace tarnwick {

class Currency {
 public:
  static constexpr int64_t kScale = 10000;

  constexpr Currency() = default;
  static constexpr Currency FromRaw(int64_t tenThousandths) {
    Currency c;
    c.raw_ = tenThousandths;
    return c;
  }
  static constexpr Currency FromInt(int64_t whole) { return FromRaw(whole * kScale); }
  // Rounds to four decimals, halves to even; raises ERangeError outside the range.
  static Currency FromDouble(double v);
  static constexpr Currency Max() { return FromRaw(INT64_MAX); }
  static constexpr Currency Min() { return FromRaw(INT64_MIN); }

  constexpr int64_t Raw() const { return raw_; }
  double ToDouble() const { return static_cast<double>(raw_) / kScale; }
  constexpr bool IsZero() const { return raw_ == 0; }

  constexpr auto operator<=>(const Currency&) const = default;
  constexpr Currency operator-() const { return FromRaw(-raw_); }
  Currency operator+(Currency o) const;
  Currency operator-(Currency o) const;
  Currency& operator+=(Currency o) { return *this = *this + o; }
  Currency& operator-=(Currency o) { return *this = *this - o; }
  Currency operator*(double f) const { return FromDouble(ToDouble() * f); }
  Currency operator*(Currency o) const { return FromDouble(ToDouble() * o.ToDouble()); }
  Currency operator/(double d) const { return FromDouble(ToDouble() / d); }
  Currency operator/(Currency o) const { return FromDouble(ToDouble() / o.ToDouble()); }

  // Reads a decimal text exactly ("-12.345", "1e3" is refused); more than four decimals are
  // rounded halves to even. Leading and trailing blanks are not accepted here.
  static bool TryParse(std::u16string_view text, Currency& out);
  // The value with exactly `decimals` (0 to 4) decimals, halves away from zero, no grouping:
  // the "#0.00" form for 2.
  WideString ToText(int decimals) const;
  AnsiString ToAnsiText(int decimals) const;

 private:
  int64_t raw_ = 0;
};

}  // namespace tarnwick
