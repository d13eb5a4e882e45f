/*
 * Pins down the arithmetic of amounts held as a 64-bit count of ten-thousandths, and of the wider
 * Decimal used for formulas. Most tests walk a table of cases, going in through text or raw counts
 * so that the expected figures are exact. Two rounding rules live side by side: parsing, products,
 * quotients and ToAmount take halves to even, while printing, RoundTo and Decimal::Quotient take
 * them away from zero. A result outside the range must raise ERangeError instead of wrapping,
 * except in TryParse, which answers false.
 */
#include "platform/p_Currency.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>
#include <string>

#include "platform/p_Exceptions.h"

namespace tarnwick {
namespace {

// raw counts ten-thousandths, so 12.345 is 123450. It has no meaning when ok is false.
struct ParseCase {
  const char16_t* text;
  bool ok;
  int64_t raw;
};

TEST(Currency, TryParseReadsDecimalTextExactly) {
  const ParseCase cases[] = {
      {u"0", true, 0},
      {u"12.345", true, 123450},
      {u"-12.345", true, -123450},
      {u"+7", true, 70000},
      {u"1.", true, 10000},
      {u".5", true, 5000},
      {u"-.5", true, -5000},
      {u"0.1", true, 1000},  // exact, unlike the double 0.1
      {u"000000000000000000000001.5", true, 15000},
      // Past four decimals: halves to even on the decimal digits themselves.
      {u"1.23456", true, 12346},
      {u"1.23455", true, 12346},
      {u"1.23445", true, 12344},
      {u"1.234450000001", true, 12345},
      {u"-1.23455", true, -12346},
      {u"0.00005", true, 0},
      {u"0.00015", true, 2},
      {u"0.99995", true, 10000},
      // The ends of the range.
      {u"922337203685477.5807", true, INT64_MAX},
      {u"-922337203685477.5808", true, INT64_MIN},
      {u"-922337203685477.58075", true, INT64_MIN},  // rounds up onto the bound
      {u"922337203685477.5808", false, 0},
      {u"922337203685477.58075", false, 0},  // rounds up past the bound
      {u"-922337203685477.5809", false, 0},
      {u"99999999999999999999999", false, 0},
      // Only the plain grammar.
      {u"", false, 0},
      {u"-", false, 0},
      {u".", false, 0},
      {u"-.", false, 0},
      {u" 1", false, 0},
      {u"1 ", false, 0},
      {u"1e3", false, 0},
      {u"1,000", false, 0},
      {u"1.2.3", false, 0},
      {u"--1", false, 0},
      {u"+-1", false, 0},
      {u"0x10", false, 0},
      {u"１", false, 0},  // full-width digit
  };
  for (const auto& c : cases) {
    // No case expects -1, so a parse that reports success without storing a value fails the
    // comparison below.
    Currency v = Currency::FromRaw(-1);
    EXPECT_EQ(Currency::TryParse(c.text, v), c.ok) << ToAnsi(c.text);
    // For refused text just the answer is checked; what v holds afterwards is left open.
    if (c.ok) {
      EXPECT_EQ(v.Raw(), c.raw) << ToAnsi(c.text);
    }
  }
}

// raw is again in ten-thousandths, and decimals says how many of the four places are printed:
// 12345678 is 1234.5678, which prints as 1234.57 with two.
struct TextCase {
  int64_t raw;
  int decimals;
  const char* text;
};

// Printing differs from parsing on a tie: 1250 is 0.1250 and prints as 0.13, where halves to even
// would give 0.12. The sign is decided after rounding, so -49 loses it and -50 keeps it.
TEST(Currency, ToTextRoundsHalvesAwayFromZero) {
  const TextCase cases[] = {
      {12345678, 2, "1234.57"},
      {12345678, 0, "1235"},
      {12345678, 4, "1234.5678"},
      {12345678, 3, "1234.568"},
      {1250, 2, "0.13"},
      {-1250, 2, "-0.13"},
      {1249, 2, "0.12"},
      {-49, 2, "0.00"},  // rounds to zero: no sign
      {-50, 2, "-0.01"},
      {-4999, 0, "0"},
      {-5000, 0, "-1"},
      {0, 4, "0.0000"},
      {99995, 2, "10.00"},  // the carry reaches the integer part
      {10000000, 1, "1000.0"},
      {INT64_MAX, 2, "922337203685477.58"},
      {INT64_MIN, 4, "-922337203685477.5808"},
      {INT64_MIN, 0, "-922337203685478"},
  };
  for (const auto& c : cases) {
    const Currency v = Currency::FromRaw(c.raw);
    EXPECT_EQ(v.ToAnsiText(c.decimals), c.text) << c.raw << " with " << c.decimals;
    EXPECT_EQ(v.ToText(c.decimals), ToWide(c.text)) << c.raw << " with " << c.decimals;
  }
}

TEST(Currency, ParseAndPrintRoundTrip) {
  // Text comes back unchanged only if it is already in the printed form, with four decimals, no
  // plus sign and no spare zeros in front; "1." would return as 1.0000. The last value is the
  // smallest amount, whose magnitude has no positive int64 counterpart.
  for (const char16_t* text : {u"0.0001", u"-0.0001", u"123456789.1234", u"-922337203685477.5808"}) {
    Currency v;
    ASSERT_TRUE(Currency::TryParse(text, v));
    EXPECT_EQ(v.ToText(4), text);
  }
}

// 0.15625 is 1562.5 ten-thousandths and goes down to the even 1562, while 0.21875 is 2187.5 and
// goes up to 2188. 1234.5678 has no exact binary form, so it shows that the nearest count is taken
// and not the truncated one.
TEST(Currency, FromDoubleRoundsHalvesToEven) {
  // Values whose ten-thousandths are exact halves in binary, so the tie is real.
  const struct {
    double value;
    int64_t raw;
  } cases[] = {
      {0.03125, 312},    {0.15625, 1562},       {0.21875, 2188}, {-0.15625, -1562},
      {-0.21875, -2188}, {1234.5678, 12345678}, {-0.00004, 0},   {9.0e14, 9000000000000000000},
  };
  for (const auto& c : cases) EXPECT_EQ(Currency::FromDouble(c.value).Raw(), c.raw) << c.value;
  // Multiplying by a double follows the same rule: 10000 × 0.03125 is 312.5, which becomes 312.
  EXPECT_EQ((Currency::FromInt(1) * 0.03125).Raw(), 312);
}

TEST(Currency, FromDoubleRefusesWhatInt64CannotHold) {
  // The doubles next to the ends of the range lie 0.0442 outside them; the product with 10000
  // in double precision would round them onto the ends.
  for (double v : {1e15, -1e15, 9223372036854775808.0 / 10000 * 1.0000001, -922337203685477.625, 922337203685477.625,
                   std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::quiet_NaN()})
    EXPECT_THROW(Currency::FromDouble(v), ERangeError) << std::setprecision(17) << v;
  // The doubles just inside them.
  EXPECT_EQ(Currency::FromDouble(-922337203685477.5).Raw(), INT64_MIN + 808);
  // Doubles of this size are 0.125 apart, so .5 and the refused .625 are neighbours. Here the
  // count ends in 5000 and INT64_MAX ends in 5807, hence the 807.
  EXPECT_EQ(Currency::FromDouble(922337203685477.5).Raw(), INT64_MAX - 807);
  // Dividing by a floating-point zero must raise too; an infinity or NaN has no amount to stand
  // for it.
  EXPECT_THROW(Currency::FromInt(1) / 0.0, ERangeError);
}

TEST(Currency, SumsAreExactAndOverflowRaises) {
  Currency a, b, c;
  ASSERT_TRUE(Currency::TryParse(u"0.1", a));
  ASSERT_TRUE(Currency::TryParse(u"0.2", b));
  ASSERT_TRUE(Currency::TryParse(u"0.3", c));
  EXPECT_EQ(a + b, c);
  EXPECT_EQ(c - b, a);
  // The range reaches one step further below zero than above it, so its two ends add up to
  // -0.0001.
  EXPECT_EQ((Currency::Max() + Currency::Min()).Raw(), -1);

  const Currency one = Currency::FromRaw(1);
  EXPECT_THROW(Currency::Max() + one, ERangeError);
  EXPECT_THROW(Currency::Min() - one, ERangeError);
  EXPECT_THROW(Currency::Min() + -one, ERangeError);
  // Zero minus the smallest amount is 2^63 ten-thousandths, one more than the largest, so
  // subtraction cannot be written as adding a negated operand without its own check.
  EXPECT_THROW(Currency::FromRaw(0) - Currency::Min(), ERangeError);
  Currency acc = Currency::Max();
  // The range has to be checked before acc is written, or a caller that catches the error would go
  // on with a wrapped total.
  EXPECT_THROW(acc += one, ERangeError);
  EXPECT_EQ(acc, Currency::Max()) << "a failed sum leaves the operand unchanged";
}

// The Whole variants take an int64_t as the right operand and the plain ones an amount, so both
// overloads of * and / are exercised.
enum class TOp { Text, Neg, FromInt, Add, Sub, Mul, MulWhole, Div, DivWhole, RoundTo };

// The operands are kept as text so that no literal passes through double on its way in. b is null
// for the operations with one operand, and Apply does not read it there.
struct AmountCase {
  const char* why;
  TOp op;
  const char16_t* a;
  const char16_t* b;       // an amount, or a whole number for FromInt's a, MulWhole, DivWhole, RoundTo
  const char16_t* result;  // with four decimals; nullptr: the range error
};

// A non-fatal check is needed because gtest's ASSERT macros return without a value and do not
// compile in a function that returns one. After a failure the test goes on with whatever c holds.
Currency Parsed(const char16_t* text) {
  Currency c;
  EXPECT_TRUE(Currency::TryParse(text, c)) << ToAnsi(text);
  return c;
}

// Covers the full int64_t range, which the FromInt case with 9223372036854775807 needs.
int64_t Whole(const char16_t* text) { return std::stoll(ToAnsi(text)); }

// Evaluates a single case and lets ERangeError pass through, so the caller can expect either a
// value or the error from the same call.
Currency Apply(const AmountCase& c) {
  switch (c.op) {
    case TOp::Text:
      return Parsed(c.a);
    case TOp::Neg:
      return -Parsed(c.a);
    case TOp::FromInt:
      return Currency::FromInt(Whole(c.a));
    case TOp::Add:
      return Parsed(c.a) + Parsed(c.b);
    case TOp::Sub:
      return Parsed(c.a) - Parsed(c.b);
    case TOp::Mul:
      return Parsed(c.a) * Parsed(c.b);
    case TOp::MulWhole:
      return Parsed(c.a) * Whole(c.b);
    case TOp::Div:
      return Parsed(c.a) / Parsed(c.b);
    case TOp::DivWhole:
      return Parsed(c.a) / Whole(c.b);
    case TOp::RoundTo:
      return Parsed(c.a).RoundTo(static_cast<int>(Whole(c.b)));
  }
  // Reached by no enumerator, since each case returns; it gives the function a value on the path
  // after the switch.
  return Currency();
}

// Every operation on amounts is exact or raises: products and quotients are rounded once to four
// decimals, halves to even on the exact value; RoundTo rounds halves away from zero. Amounts
// above 10^11 are where a detour through double loses the fourth decimal.
TEST(Currency, EveryOperationIsExactOrRaises) {
  // These are INT64_MAX and INT64_MIN ten-thousandths. The magnitude of kMin is one step larger
  // than kMax, which is why negating it, or multiplying or dividing it by -1, is out of range.
  const char16_t* kMax = u"922337203685477.5807";
  const char16_t* kMin = u"-922337203685477.5808";
  // Worked ties: 123456789012.3455 × 0.5 ends in .17275 and goes up to .1728, while .3457 × 0.5
  // ends in .17285 and goes down to .1728. Rounding can itself leave the range: kMin to three
  // decimals would end in .581, below the smallest amount.
  const AmountCase cases[] = {
      {"text in and out", TOp::Text, u"1000000000000.0001", nullptr, u"1000000000000.0001"},
      {"text in and out", TOp::Text, u"999999999999.9999", nullptr, u"999999999999.9999"},
      {"largest", TOp::Text, kMax, nullptr, kMax},
      {"smallest", TOp::Text, kMin, nullptr, kMin},
      {"negation", TOp::Neg, kMax, nullptr, u"-922337203685477.5807"},
      {"negation", TOp::Neg, u"-922337203685477.5807", nullptr, kMax},
      {"negation of the smallest", TOp::Neg, kMin, nullptr, nullptr},
      {"whole", TOp::FromInt, u"922337203685477", nullptr, u"922337203685477.0000"},
      {"whole", TOp::FromInt, u"-922337203685477", nullptr, u"-922337203685477.0000"},
      {"whole too large", TOp::FromInt, u"922337203685478", nullptr, nullptr},
      {"whole too small", TOp::FromInt, u"-922337203685478", nullptr, nullptr},
      {"whole that would wrap", TOp::FromInt, u"9223372036854775807", nullptr, nullptr},
      {"sum", TOp::Add, u"1000000000000.0001", u"999999999999.9999", u"2000000000000.0000"},
      {"sum onto the largest", TOp::Add, u"922337203685477.5806", u"0.0001", kMax},
      {"sum past the largest", TOp::Add, kMax, u"0.0001", nullptr},
      {"difference onto the smallest", TOp::Sub, u"-922337203685477.5807", u"0.0001", kMin},
      {"difference past the smallest", TOp::Sub, kMin, u"0.0001", nullptr},
      {"difference past the largest", TOp::Sub, u"0", kMin, nullptr},
      {"product", TOp::Mul, u"1000000000000.0001", u"1", u"1000000000000.0001"},
      {"product", TOp::Mul, u"917430.24", u"0.35", u"321100.5840"},
      {"product of eight decimals", TOp::Mul, u"123456789.1234", u"1234567.8901", u"152415787666596.5665"},
      {"product tie to even, up", TOp::Mul, u"123456789012.3455", u"0.5", u"61728394506.1728"},
      {"product tie to even, down", TOp::Mul, u"123456789012.3457", u"0.5", u"61728394506.1728"},
      {"product tie to even, zero", TOp::Mul, u"0.0001", u"0.5", u"0.0000"},
      {"product tie, negative", TOp::Mul, u"-0.0003", u"0.5", u"-0.0002"},
      {"product past the tie", TOp::Mul, u"0.0001", u"0.5001", u"0.0001"},
      {"product onto the largest", TOp::Mul, kMax, u"1", kMax},
      {"product of the smallest by -1", TOp::Mul, kMin, u"-1", nullptr},
      {"product too large", TOp::Mul, u"100000000000", u"100000", nullptr},
      {"product by a whole number", TOp::MulWhole, u"1000000000000.0001", u"3", u"3000000000000.0003"},
      {"product by a whole number", TOp::MulWhole, u"-0.0001", u"-7", u"0.0007"},
      {"product by a whole number too large", TOp::MulWhole, kMax, u"2", nullptr},
      {"product of the smallest by -1", TOp::MulWhole, kMin, u"-1", nullptr},
      {"quotient", TOp::Div, u"2", u"3", u"0.6667"},
      {"quotient", TOp::Div, u"1000000000000.0003", u"3", u"333333333333.3334"},
      {"quotient", TOp::Div, u"987654321.9876", u"0.0007", u"1410934745696.5714"},
      {"quotient exact", TOp::Div, u"1000000000000.0001", u"1", u"1000000000000.0001"},
      {"quotient tie to even", TOp::Div, u"0.0001", u"2", u"0.0000"},
      {"quotient tie to even, negative", TOp::Div, u"-0.0003", u"2", u"-0.0002"},
      {"quotient too large", TOp::Div, kMax, u"0.5", nullptr},
      {"quotient of the smallest by -1", TOp::Div, kMin, u"-1", nullptr},
      {"quotient by zero", TOp::Div, u"1", u"0", nullptr},
      {"quotient by a whole number, tie", TOp::DivWhole, u"1000000000000.0001", u"2", u"500000000000.0000"},
      {"quotient by a whole number, tie", TOp::DivWhole, u"1000000000000.0003", u"2", u"500000000000.0002"},
      {"quotient by a whole number", TOp::DivWhole, kMin, u"2", u"-461168601842738.7904"},
      {"quotient of the smallest by -1", TOp::DivWhole, kMin, u"-1", nullptr},
      {"quotient by zero", TOp::DivWhole, u"1", u"0", nullptr},
      {"to the cent, half away", TOp::RoundTo, u"2.305", u"2", u"2.3100"},
      {"to the cent, half away", TOp::RoundTo, u"-2.305", u"2", u"-2.3100"},
      {"to the cent, below the half", TOp::RoundTo, u"2.3049", u"2", u"2.3000"},
      {"to the cent, carry", TOp::RoundTo, u"127759.995", u"2", u"127760.0000"},
      {"the largest to the cent", TOp::RoundTo, kMax, u"2", u"922337203685477.5800"},
      {"the largest to a whole number", TOp::RoundTo, kMax, u"0", nullptr},
      {"the smallest to three decimals", TOp::RoundTo, kMin, u"3", nullptr},
      {"four decimals: unchanged", TOp::RoundTo, kMin, u"4", kMin},
  };
  for (const AmountCase& c : cases) {
    SCOPED_TRACE(std::string(c.why) + ": " + ToAnsi(c.a) + (c.b ? " " + ToAnsi(c.b) : std::string()));
    if (c.result) {
      // Four decimals are all that an amount holds, so this text shows the stored count without a
      // second rounding.
      EXPECT_EQ(Apply(c).ToText(4), c.result);
    } else {
      EXPECT_THROW(Apply(c), ERangeError);
    }
  }
}

// A formula over amounts keeps every digit in Decimal and rounds once, halves away from zero.
TEST(Decimal, RoundsOnceAtTheEnd) {
  // Decimal takes units and a scale: Decimal(35, 2) is 0.35. The product is 321100.584, less 65500
  // and 80.594 leaves 255519.99, and half of that lies exactly between two cents.
  const Decimal income(Parsed(u"917430.24")), other(Parsed(u"80.594"));
  // (917430.24 × 0.35 − 65500 − 80.594) ÷ 2 = 127759.995 exactly.
  const Decimal j = income * Decimal(35, 2) - Decimal(65500, 0) - other;
  EXPECT_EQ(Decimal::Quotient(j, Decimal(2, 0), 2).ToText(4), u"127760.0000");
  EXPECT_EQ(Decimal::Quotient(j, Decimal(2, 0), 4).ToText(4), u"127759.9950");
  // The negated figure must mirror the positive one, since halves move away from zero on both
  // sides.
  EXPECT_EQ(Decimal::Quotient(Decimal(0, 0) - j, Decimal(2, 0), 2).ToText(4), u"-127760.0000");
  // Eight decimals are kept: 0.0001 × 0.5 is 0.00005, rounded away from zero only at the end.
  EXPECT_EQ((Decimal(Parsed(u"0.0001")) * Decimal(5, 1)).RoundTo(4).ToText(4), u"0.0001");
  // 0.0001 × 0.49999 is 0.000049999, just short of the half, so it must vanish; rounding in two
  // stages could lift it to 0.0001.
  EXPECT_EQ((Decimal(Parsed(u"0.0001")) * Decimal(49999, 5)).RoundTo(4).ToText(4), u"0.0000");
  // A quotient that does not terminate, either sign of the divisor.
  EXPECT_EQ(Decimal::Quotient(Decimal(2, 0), Decimal(3, 0), 2).ToText(4), u"0.6700");
  // 1 ÷ -8 is -0.125, a tie with the sign on the divisor: away from zero gives -0.13, where halves
  // to even would give -0.12.
  EXPECT_EQ(Decimal::Quotient(Decimal(1, 0), Decimal(-8, 0), 2).ToText(4), u"-0.1300");
  EXPECT_EQ(Decimal(Currency::Min()).RoundTo(4), Currency::Min());
  // Out of range: a zero divisor, a figure past the amounts, a product past 128 bits.
  EXPECT_THROW(Decimal::Quotient(Decimal(1, 0), Decimal(0, 0), 2), ERangeError);
  // Decimal(1, 4) is 0.0001, which takes the figure one step past the largest amount.
  EXPECT_THROW((Decimal(Currency::Max()) + Decimal(1, 4)).RoundTo(4), ERangeError);
  // Two factors of nearly 2^63 give about 2^126, which a signed 128-bit integer still holds; the
  // third takes the product to about 2^189.
  EXPECT_THROW(Decimal(Currency::Max()) * Decimal(Currency::Max()) * Decimal(Currency::Max()), ERangeError);
  // A scale of 39 stands for 10^39, while a signed 128-bit integer ends near 1.7 × 10^38.
  EXPECT_THROW(Decimal(1, 39), ERangeError);
}

// As an amount, a Decimal keeps four decimals and rounds halves to even, as stored amounts do.
TEST(Decimal, AsAnAmountRoundsHalvesToEven) {
  // The value is units ÷ 10^scale. 1491665 at scale 5 is 14.91665, a tie that stays at the even
  // 14.9166, and 14916651 at scale 6 is just past it and gives 14.9167. The last case falls short
  // of the half by one unit in the tenth decimal, so rounding digit by digit would wrongly lift
  // it.
  const struct {
    int64_t units;
    int scale;
    const char16_t* amount;
  } cases[] = {
      {1491665, 5, u"14.9166"},  {1491675, 5, u"14.9168"}, {-1491665, 5, u"-14.9166"}, {14916651, 6, u"14.9167"},
      {66416654, 6, u"66.4167"}, {12, 1, u"1.2000"},       {5, 0, u"5.0000"},          {149166499999, 10, u"14.9166"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Decimal(c.units, c.scale).ToAmount().ToText(4), c.amount) << c.units << "e-" << c.scale;
  EXPECT_EQ(Decimal(Currency::Min()).ToAmount(), Currency::Min());
  // Decimal(5, 5) is 0.00005, half a step. The largest amount ends in an odd 7, so the tie goes up
  // to 8 and out of range.
  EXPECT_THROW((Decimal(Currency::Max()) + Decimal(5, 5)).ToAmount(), ERangeError);
}

}  // namespace
}  // namespace tarnwick
