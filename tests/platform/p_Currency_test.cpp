#include "platform/p_Currency.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/p_Exceptions.h"

namespace tarnwick {
namespace {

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
      {u"922337203685477.58075", false, 0},          // rounds up past the bound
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
    Currency v = Currency::FromRaw(-1);
    EXPECT_EQ(Currency::TryParse(c.text, v), c.ok) << ToAnsi(c.text);
    if (c.ok) {
      EXPECT_EQ(v.Raw(), c.raw) << ToAnsi(c.text);
    }
  }
}

struct TextCase {
  int64_t raw;
  int decimals;
  const char* text;
};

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
  for (const char16_t* text : {u"0.0001", u"-0.0001", u"123456789.1234", u"-922337203685477.5808"}) {
    Currency v;
    ASSERT_TRUE(Currency::TryParse(text, v));
    EXPECT_EQ(v.ToText(4), text);
  }
}

TEST(Currency, FromDoubleRoundsHalvesToEven) {
  // Values whose ten-thousandths are exact halves in binary, so the tie is real.
  const struct {
    double value;
    int64_t raw;
  } cases[] = {
      {0.03125, 312}, {0.15625, 1562}, {0.21875, 2188}, {-0.15625, -1562}, {-0.21875, -2188},
      {1234.5678, 12345678}, {-0.00004, 0}, {9.0e14, 9000000000000000000},
  };
  for (const auto& c : cases) EXPECT_EQ(Currency::FromDouble(c.value).Raw(), c.raw) << c.value;
  EXPECT_EQ((Currency::FromInt(1) * 0.03125).Raw(), 312);
}

TEST(Currency, FromDoubleRefusesWhatInt64CannotHold) {
  for (double v : {1e15, -1e15, 9223372036854775808.0 / 10000 * 1.0000001,
                   std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::quiet_NaN()})
    EXPECT_THROW(Currency::FromDouble(v), ERangeError) << v;
  EXPECT_THROW(Currency::FromInt(1) / 0.0, ERangeError);
}

TEST(Currency, SumsAreExactAndOverflowRaises) {
  Currency a, b, c;
  ASSERT_TRUE(Currency::TryParse(u"0.1", a));
  ASSERT_TRUE(Currency::TryParse(u"0.2", b));
  ASSERT_TRUE(Currency::TryParse(u"0.3", c));
  EXPECT_EQ(a + b, c);
  EXPECT_EQ(c - b, a);
  EXPECT_EQ((Currency::Max() + Currency::Min()).Raw(), -1);

  const Currency one = Currency::FromRaw(1);
  EXPECT_THROW(Currency::Max() + one, ERangeError);
  EXPECT_THROW(Currency::Min() - one, ERangeError);
  EXPECT_THROW(Currency::Min() + -one, ERangeError);
  EXPECT_THROW(Currency::FromRaw(0) - Currency::Min(), ERangeError);
  Currency acc = Currency::Max();
  EXPECT_THROW(acc += one, ERangeError);
  EXPECT_EQ(acc, Currency::Max()) << "a failed sum leaves the operand unchanged";
}

}  // namespace
}  // namespace tarnwick
