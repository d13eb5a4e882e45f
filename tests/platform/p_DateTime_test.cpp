/*
 * Checks date serials, which are doubles whose integer part counts days from 1899-12-30 and whose
 * absolute fraction is the time of day. The tests encode a date or time, compare the serial with a
 * fixed number or with the previous day's, and decode it again, so that neither direction can
 * drift unnoticed. Dates run from year 1 to year 9999, and times are resolved to the millisecond.
 */
#include "platform/p_DateTime.h"

#include <gtest/gtest.h>

#include "platform/p_Exceptions.h"

namespace tarnwick {
namespace {

struct DateCase {
  int y, m, d;
  double serial;
};

TEST(DateTime, DayCountsFromTheEpoch) {
  const DateCase cases[] = {
      {1899, 12, 30, 0},    {1899, 12, 31, 1},    {1900, 1, 1, 2},     {1899, 12, 29, -1},      {1900, 2, 28, 60},
      {1900, 3, 1, 61},  // 1900 has no 29th
      {2000, 2, 29, 36585}, {2024, 2, 29, 45351}, {2024, 3, 1, 45352}, {1, 1, 1, kMinDateTime}, {9999, 12, 31, 2958465},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.serial) << c.y << "-" << c.m << "-" << c.d;
    int y, m, d;
    DecodeDate(c.serial, y, m, d);
    // Packing the parts into one number compares them all at once: 2024-02-29 becomes 20240229,
    // which is still readable in a failure.
    EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d) << c.serial;
  }
}

TEST(DateTime, EveryDayOfLeapAndCommonYearsRoundTrips) {
  for (int year : {1, 4, 100, 400, 1600, 1899, 1900, 2000, 2023, 2024, 2100, 9999}) {
    ASSERT_EQ(DaysInMonth(year, 2), IsLeapYear(year) ? 29 : 28) << year;
    // Starting one below January 1 lets the first day pass the same "previous plus one" check as
    // the days after it.
    double previous = EncodeDate(year, 1, 1) - 1;
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= DaysInMonth(year, month); ++day) {
        const double serial = EncodeDate(year, month, day);
        ASSERT_EQ(serial, previous + 1) << year << "-" << month << "-" << day;
        int y, m, d;
        DecodeDate(serial, y, m, d);
        ASSERT_EQ(y * 10000 + m * 100 + d, year * 10000 + month * 100 + day);
        previous = serial;
      }
    }
  }
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_TRUE(IsLeapYear(2024));
  EXPECT_FALSE(IsLeapYear(2023));
}

TEST(DateTime, InvalidDatesAndTimesAreRefused) {
  // Year 0 and year 10000 are the days just outside the range, next to 0001-01-01 and 9999-12-31.
  const int dates[][3] = {{2023, 2, 29}, {1900, 2, 29}, {2024, 4, 31}, {2024, 13, 1}, {2024, 0, 1},
                          {2024, 1, 0},  {0, 12, 31},   {10000, 1, 1}, {-1, 1, 1}};
  for (const auto& d : dates) {
    // 7 is a marker value: if it is still there after the call, the refused date wrote nothing.
    double v = 7;
    EXPECT_FALSE(IsValidDate(d[0], d[1], d[2]));
    EXPECT_FALSE(TryEncodeDate(d[0], d[1], d[2], v));
    EXPECT_EQ(v, 7) << "the out-parameter is left alone";
    EXPECT_THROW(EncodeDate(d[0], d[1], d[2]), EConvertError);
  }
  const int times[][4] = {{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}, {0, 0, 0, -1}};
  for (const auto& t : times) {
    double v = 7;
    EXPECT_FALSE(TryEncodeTime(t[0], t[1], t[2], t[3], v));
    EXPECT_THROW(EncodeTime(t[0], t[1], t[2], t[3]), EConvertError);
  }
}

struct Moment {
  double serial;
  const char16_t* text;  // yyyy-MM-dd hh:mm:ss
  int msec;
};

TEST(DateTime, DecodeRoundsToMillisecondsAndFollowsTheSignConvention) {
  // The time is the fraction times 86400000 ms, rounded. For 0.52083 that is 44999712 ms, or
  // 12:29:59.712.
  const Moment cases[] = {
      {EncodeDate(2024, 2, 29) + EncodeTime(12, 30, 0, 0), u"2024-02-29 12:30:00", 0},
      {EncodeTime(0, 0, 11, 0), u"1899-12-30 00:00:11", 0},  // 11 s multiplies back to 10999.999... ms
      {45351 + 0.52083, u"2024-02-29 12:29:59", 712},
      {EncodeDate(2024, 2, 29) + EncodeTime(23, 59, 59, 999), u"2024-02-29 23:59:59", 999},
      {EncodeDate(2024, 2, 29) + 0.99999999999, u"2024-03-01 00:00:00", 0},  // rounds into the next day
      {EncodeTime(7, 5, 3, 1), u"1899-12-30 07:05:03", 1},
      // Before the epoch the integer part is the day and the absolute fraction the time.
      {-1.25, u"1899-12-29 06:00:00", 0},
      {-0.5, u"1899-12-30 12:00:00", 0},
      {EncodeDate(1800, 6, 15) - EncodeTime(18, 0, 0, 0), u"1800-06-15 18:00:00", 0},
      {kMinDateTime, u"0001-01-01 00:00:00", 0},
      {2958465.999, u"9999-12-31 23:58:33", 600},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatDateTimeISO(c.serial), c.text) << c.serial;
    int h, n, s, ms;
    DecodeTime(c.serial, h, n, s, ms);
    EXPECT_EQ(ms, c.msec) << c.serial;
  }
  EXPECT_EQ(FormatDateISO(-1.25), u"1899-12-29");
  EXPECT_EQ(FormatTimeISO(-1.25), u"06:00:00");
}

TEST(DateTime, EveryMillisecondEncodedDecodesBack) {
  // A sample of times across the day; each must come back to the millisecond.
  for (int ms = 0; ms < 86400000; ms += 86400000 / 9973) {
    // The step is 8663 ms, so seconds and milliseconds both vary between samples. The first step
    // gives 0:00:08.663.
    const int h = ms / 3600000, n = ms / 60000 % 60, s = ms / 1000 % 60, z = ms % 1000;
    // A larger day number leaves fewer bits for the fraction. At 2958465 neighbouring doubles are
    // about 0.04 ms apart, still fine enough to round to the right millisecond.
    for (double day : {0.0, 45351.0, 2958465.0}) {
      int h2, n2, s2, z2;
      DecodeTime(day + EncodeTime(h, n, s, z), h2, n2, s2, z2);
      ASSERT_EQ(((h2 * 60 + n2) * 60 + s2) * 1000 + z2, ms) << day;
    }
  }
}

TEST(DateTime, HasTimeOfDayIgnoresSubMillisecondNoise) {
  EXPECT_FALSE(HasTimeOfDay(45351.0));
  // 1e-10 of a day is about 0.009 ms, which rounds to zero milliseconds.
  EXPECT_FALSE(HasTimeOfDay(45351.0 + 1e-10));
  EXPECT_FALSE(HasTimeOfDay(-2.0));
  EXPECT_TRUE(HasTimeOfDay(45351.0 + EncodeTime(0, 0, 0, 1)));
  EXPECT_TRUE(HasTimeOfDay(-1.25));
}

}  // namespace
}  // namespace tarnwick
