// Decimal text of floating-point values as the runtime prints them: the value is first taken
// to 15 significant digits, then rounded to the wanted decimals halves away from zero. So a
// double holding 2.675 (really 2.67499999...) prints as 2.68, as users expect.
//
// And the one rule by which every reader of number text (amounts, ratios and whole numbers of
// replies, settings and stored values) reads it:
// - Blanks around the number (any character up to U+0020) are ignored.
// - A number is an optional "+" or "-", decimal digits with an optional fraction ("12", "12.5",
//   ".5" and "12." alike, at least one digit), and an optional exponent ("e" or "E", an optional
//   sign, digits). Nothing else is a number: no grouping, no "inf" or "nan", no hexadecimal, no
//   full-width digits, no empty text.
// - Its value is the exact decimal value of the text, in exponent form too ("1.00005e0" is
//   "1.00005"), rounded once to the reader's unit: halves to even.
// - A value beyond the reader's range (an amount past the range of Currency, as in "1e20" or
//   "1e400"; a ratio past the double range) is refused as out of range, never held to the range
//   or read as 0; a value too small for the unit reads as 0.
// - A text that is no number gets the reader's own fallback: each caller keeps the one its
//   rule gives (0, a flag value, a format error).
#pragma once

#include <cstdint>
#include <string_view>

#include "p_Currency.h"
#include "p_String.h"

namespace tarnwick {

// Fixed notation with exactly `decimals` decimals (0 to 18), no grouping, "-" for negatives,
// never "-0.00". Infinity and NaN print as "INF", "-INF" and "NAN".
AnsiString FloatToFixed(double value, int decimals);

// What a reader made of a text under the rule above.
enum class TNumberText { Number, NoNumber, OutOfRange };

// An amount: four decimals, the range of Currency.
TNumberText ReadAmountText(std::u16string_view text, Currency& out);
// A whole number within [minValue, maxValue].
TNumberText ReadWholeText(std::u16string_view text, int64_t minValue, int64_t maxValue, int64_t& out);
// A true ratio: the double nearest to the value.
TNumberText ReadRatioText(std::u16string_view text, double& out);

}  // namespace tarnwick
