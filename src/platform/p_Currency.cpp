#include "p_Currency.h"

#include <cmath>
#include <string>

#include "p_Exceptions.h"

namespace tarnwick {

namespace {

using Wide = __int128;
using UWide = unsigned __int128;

constexpr uint64_t kPow10[] = {1, 10, 100, 1000, 10000};
// 2^63, the magnitude of the most negative amount.
constexpr uint64_t kNegLimit = static_cast<uint64_t>(INT64_MAX) + 1;
// The most decimals a Decimal carries: 10^38 is the largest power of ten in 128 bits.
constexpr int kMaxScale = 38;

[[noreturn]] void RaiseRangeError() { throw ERangeError(WideString(u"Currency value out of range")); }

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

int ClampDecimals(int decimals) { return decimals < 0 ? 0 : decimals > 4 ? 4 : decimals; }

Wide Pow10(int n) {
  Wide p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

UWide Magnitude(Wide v) { return v < 0 ? 0 - static_cast<UWide>(v) : static_cast<UWide>(v); }

enum class TTie { ToEven, AwayFromZero };

// n ÷ d rounded to a whole number, on the exact remainder. Raises the range error for d = 0 and
// for a result that 128 bits cannot hold.
Wide RoundedQuotient(Wide n, Wide d, TTie tie) {
  if (d == 0) RaiseRangeError();
  const UWide un = Magnitude(n), ud = Magnitude(d);
  UWide q = un / ud;
  const UWide r = un % ud;
  const UWide rest = ud - r;  // r < ud, so no overflow; r > rest means past the half
  if (r > rest || (r == rest && (tie == TTie::AwayFromZero || (q & 1) != 0))) ++q;
  const bool negative = (n < 0) != (d < 0);
  const UWide limit = static_cast<UWide>(1) << 127;
  if (q > (negative ? limit : limit - 1)) RaiseRangeError();
  return negative ? static_cast<Wide>(0 - q) : static_cast<Wide>(q);
}

Wide Multiplied(Wide a, Wide b) {
  Wide r;
  if (__builtin_mul_overflow(a, b, &r)) RaiseRangeError();
  return r;
}

}  // namespace

void Currency::RaiseRange() { RaiseRangeError(); }

Currency Currency::FromWide(Wide tenThousandths) {
  if (tenThousandths < INT64_MIN || tenThousandths > INT64_MAX) RaiseRange();
  return FromRaw(static_cast<int64_t>(tenThousandths));
}

Currency Currency::FromDouble(double v) {
  // NaN fails the comparison.
  if (!(std::fabs(v) < 1e15)) RaiseRange();
  // From 2^48 on a double is a whole number of sixteenths, so its ten-thousandths are the exact
  // whole number sixteenths × 625, held against the range exactly: the product in double
  // precision would round a value just outside the range onto its end.
  if (std::fabs(v) >= 281474976710656.0) return FromWide(static_cast<Wide>(static_cast<int64_t>(v * 16.0)) * 625);
  // Below it the product stays far inside the range; nearbyint under the default rounding mode
  // (to nearest) rounds halves to even.
  return FromRaw(static_cast<int64_t>(std::nearbyint(v * static_cast<double>(kScale))));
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

Currency Currency::operator*(Currency o) const {
  // |raw × raw| <= 2^126: the product of two amounts always fits.
  return FromWide(RoundedQuotient(static_cast<Wide>(raw_) * o.raw_, kScale, TTie::ToEven));
}

Currency Currency::operator/(Currency o) const {
  // |raw| × 10^4 < 2^77.
  return FromWide(RoundedQuotient(static_cast<Wide>(raw_) * kScale, o.raw_, TTie::ToEven));
}

Currency Currency::MulWhole(Wide n) const { return FromWide(Multiplied(raw_, n)); }

Currency Currency::DivWhole(Wide n) const { return FromWide(RoundedQuotient(raw_, n, TTie::ToEven)); }

Currency Currency::RoundTo(int decimals) const {
  const Wide unit = static_cast<Wide>(kPow10[4 - ClampDecimals(decimals)]);
  return FromWide(RoundedQuotient(raw_, unit, TTie::AwayFromZero) * unit);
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
    if (mag > (kNegLimit - d) / 10)
      overflow = true;
    else
      mag = mag * 10 + d;
  };

  size_t digits = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i, ++digits) push(text[i]);
  int decimals = 0;
  int firstDropped = -1;     // the fifth decimal, if any
  bool droppedTail = false;  // any nonzero decimal after the fifth
  if (i < text.size() && text[i] == u'.') {
    for (++i; i < text.size() && IsDigit(text[i]); ++i, ++digits, ++decimals) {
      if (decimals < 4)
        push(text[i]);
      else if (decimals == 4)
        firstDropped = text[i] - u'0';
      else if (text[i] != u'0')
        droppedTail = true;
    }
  }
  if (digits == 0 || i != text.size()) return false;
  for (int k = decimals; k < 4 && !overflow; ++k) {
    if (mag > kNegLimit / 10)
      overflow = true;
    else
      mag *= 10;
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

  // Written backwards into a buffer: the digits of the decimals, the point, the whole part.
  const uint64_t unit = kPow10[decimals];
  char buffer[32];
  char* const end = buffer + sizeof buffer;
  char* p = end;
  uint64_t fraction = q % unit, whole = q / unit;
  for (int i = 0; i < decimals; ++i) {
    *--p = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
  }
  if (decimals > 0) *--p = '.';
  do {
    *--p = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  if (negative && q != 0) *--p = '-';
  return AnsiString(p, end);
}

WideString Currency::ToText(int decimals) const {
  const AnsiString s = ToAnsiText(decimals);  // ASCII only
  return WideString(s.begin(), s.end());
}

// ---- Decimal ----

Decimal::Decimal(int64_t units, int scale) : units_(units), scale_(scale) {
  if (scale < 0 || scale > kMaxScale) RaiseRangeError();
}

Decimal::Wide Decimal::UnitsAt(int scale) const {
  if (scale > kMaxScale) RaiseRangeError();
  return Multiplied(units_, Pow10(scale - scale_));
}

Decimal Decimal::operator+(const Decimal& o) const {
  Decimal r;
  r.scale_ = scale_ > o.scale_ ? scale_ : o.scale_;
  if (__builtin_add_overflow(UnitsAt(r.scale_), o.UnitsAt(r.scale_), &r.units_)) RaiseRangeError();
  return r;
}

Decimal Decimal::operator-(const Decimal& o) const {
  Decimal r;
  r.scale_ = scale_ > o.scale_ ? scale_ : o.scale_;
  if (__builtin_sub_overflow(UnitsAt(r.scale_), o.UnitsAt(r.scale_), &r.units_)) RaiseRangeError();
  return r;
}

Decimal Decimal::operator*(const Decimal& o) const {
  Decimal r;
  r.scale_ = scale_ + o.scale_;
  if (r.scale_ > kMaxScale) RaiseRangeError();
  r.units_ = Multiplied(units_, o.units_);
  return r;
}

Currency Decimal::RoundTo(int decimals) const { return Quotient(*this, Decimal(1, 0), decimals); }

Currency Decimal::ToAmount() const {
  if (scale_ <= 4) return Currency::FromWide(UnitsAt(4));
  return Currency::FromWide(RoundedQuotient(units_, Pow10(scale_ - 4), TTie::ToEven));
}

Currency Decimal::Quotient(const Decimal& numerator, const Decimal& denominator, int decimals) {
  // n × 10^-a ÷ (d × 10^-b) in units of 10^-(decimals) is n × 10^(b + decimals - a) ÷ d: the
  // power of ten goes to whichever side keeps it whole.
  decimals = ClampDecimals(decimals);
  const int shift = denominator.scale_ + decimals - numerator.scale_;
  Wide n = numerator.units_, d = denominator.units_;
  if (shift > kMaxScale || -shift > kMaxScale) RaiseRangeError();
  if (shift >= 0)
    n = Multiplied(n, Pow10(shift));
  else
    d = Multiplied(d, Pow10(-shift));
  const Wide rounded = RoundedQuotient(n, d, TTie::AwayFromZero);
  return Currency::FromWide(Multiplied(rounded, static_cast<Wide>(kPow10[4 - decimals])));
}

}  // namespace tarnwick
