// Decimal text of floating-point values as the runtime prints them: the value is first taken
// to 15 significant digits, then rounded to the wanted decimals halves away from zero. So a
// double holding 2.675 (really 2.67499999...) prints as 2.68, as users expect.
#pragma once

#include "p_String.h"

namespace tarnwick {

// Fixed notation with exactly `decimals` decimals (0 to 18), no grouping, "-" for negatives,
// never "-0.00". Infinity and NaN print as "INF", "-INF" and "NAN".
AnsiString FloatToFixed(double value, int decimals);

// Reads a decimal number with optional sign, fraction and exponent, after trimming blanks;
// false for anything else (hexadecimal, "inf", "nan", trailing junk, empty).
bool TryTextToFloat(std::string_view text, double& out);

}  // namespace tarnwick
