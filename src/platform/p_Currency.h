// Amounts: fixed point with four decimals over a 64-bit integer (ten-thousandths).
//
// Every operation works on the exact values and rounds at most once, as stated below; a result
// outside the range raises ERangeError ("Currency value out of range"). Nothing wraps.
// - Sums, differences and negation are exact.
// - A product or quotient of two amounts, or of an amount and a whole number, is worked on the
//   exact decimal values in 128 bits and rounded once to four decimals, halves to even; that is
//   how stored amounts are rounded everywhere.
// - The product and quotient with a double are for true ratios only, a factor that is no decimal
//   of its own (a share of two unrelated quantities, a measured rate): they go through double
//   precision and come back rounded the same way. For an amount times a rate or a percentage
//   held as an amount, use the exact product (or Decimal), never the double.
// - A tax figure of several steps is worked in Decimal (below), which rounds nothing until the
//   figure is taken, once, to the cent.
#pragma once

#include <compare>
#include <concepts>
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
  static constexpr Currency FromInt(int64_t whole) {
    if (whole > INT64_MAX / kScale || whole < INT64_MIN / kScale) RaiseRange();
    return FromRaw(whole * kScale);
  }
  // Rounds to four decimals, halves to even; raises ERangeError outside the range.
  static Currency FromDouble(double v);
  static constexpr Currency Max() { return FromRaw(INT64_MAX); }
  static constexpr Currency Min() { return FromRaw(INT64_MIN); }

  constexpr int64_t Raw() const { return raw_; }
  double ToDouble() const { return static_cast<double>(raw_) / kScale; }
  constexpr bool IsZero() const { return raw_ == 0; }

  constexpr auto operator<=>(const Currency&) const = default;
  constexpr Currency operator-() const {
    if (raw_ == INT64_MIN) RaiseRange();
    return FromRaw(-raw_);
  }
  Currency operator+(Currency o) const;
  Currency operator-(Currency o) const;
  Currency& operator+=(Currency o) { return *this = *this + o; }
  Currency& operator-=(Currency o) { return *this = *this - o; }

  // Exact in 128 bits, rounded once to four decimals, halves to even.
  Currency operator*(Currency o) const;
  Currency operator/(Currency o) const;  // a zero divisor raises ERangeError
  template <std::integral T>
  requires(!std::same_as<T, bool>) Currency operator*(T n) const { return MulWhole(static_cast<Wide>(n)); }
  template <std::integral T>
  requires(!std::same_as<T, bool>) Currency operator/(T n) const { return DivWhole(static_cast<Wide>(n)); }
  // True ratios only (see above): through double, rounded to four decimals, halves to even.
  Currency operator*(double f) const { return FromDouble(ToDouble() * f); }
  Currency operator/(double d) const { return FromDouble(ToDouble() / d); }

  // The value with `decimals` (0 to 4) decimals, halves away from zero, exact on the stored
  // value: the rounding of tax figures to the cent.
  Currency RoundTo(int decimals) const;

  // Reads a decimal text exactly ("-12.345", "1e3" is refused), the whole range included; more
  // than four decimals are rounded halves to even. Leading and trailing blanks are not accepted.
  static bool TryParse(std::u16string_view text, Currency& out);
  // The value with exactly `decimals` (0 to 4) decimals, halves away from zero, no grouping:
  // the "#0.00" form for 2.
  WideString ToText(int decimals) const;
  AnsiString ToAnsiText(int decimals) const;

 private:
  friend class Decimal;
  __extension__ typedef __int128 Wide;

  [[noreturn]] static void RaiseRange();
  // The amount of `tenThousandths`, or ERangeError.
  static Currency FromWide(Wide tenThousandths);
  Currency MulWhole(Wide n) const;
  Currency DivWhole(Wide n) const;

  int64_t raw_ = 0;
};

// An exact decimal, the intermediate of a tax formula: a 128-bit whole number of units of
// 10^-scale. Sums, differences and products are exact (a product adds the scales, a sum takes
// the larger one), so products of amounts and rates keep every digit; the figure is rounded
// once, by RoundTo or, where the formula has a true quotient, by Quotient. A value that leaves
// 128 bits raises ERangeError, as does a result outside the range of Currency.
class Decimal {
 public:
  constexpr Decimal() = default;
  // The exact value of an amount.
  constexpr explicit Decimal(Currency c) : units_(c.Raw()), scale_(4) {}
  // units × 10^-scale (scale 0 to 38): Decimal(15, 2) is 0.15, Decimal(2, 0) is 2.
  Decimal(int64_t units, int scale);

  Decimal operator+(const Decimal& o) const;
  Decimal operator-(const Decimal& o) const;
  Decimal operator*(const Decimal& o) const;

  // The value with `decimals` (0 to 4) decimals, halves away from zero.
  Currency RoundTo(int decimals) const;
  // The value as an amount is stored: four decimals, halves to even.
  Currency ToAmount() const;
  // numerator ÷ denominator, worked exactly and rounded once to `decimals` (0 to 4), halves away
  // from zero. A zero denominator raises ERangeError.
  static Currency Quotient(const Decimal& numerator, const Decimal& denominator, int decimals);

 private:
  using Wide = Currency::Wide;

  // The value in units of 10^-scale, or ERangeError when that does not fit.
  Wide UnitsAt(int scale) const;

  Wide units_ = 0;
  int scale_ = 0;
};

}  // namespace tarnwick
