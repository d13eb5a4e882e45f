/*
 * Checks how text becomes a date serial under given format settings: separator, part order, AM and
 * PM markers and the century window. Tables of texts go through ExpectReadings, which parses each
 * one and compares it as formatted text, while the tests that depend on today's date compute their
 * expected year from the local clock. Reading is strict, so a text with anything left over, a
 * missing part or a value out of range is refused as a whole.
 */
#include "platform/p_FormatSettings.h"

#include <gtest/gtest.h>

#include <ctime>

#include "platform/p_DateTime.h"

namespace tarnwick {
namespace {

// The reading as "yyyy-MM-dd hh:mm:ss.zzz", so that a failure shows what was read.
WideString Show(double v) {
  int h, n, s, ms;
  DecodeTime(v, h, n, s, ms);
  // Adding 1000 and dropping the first digit pads to three places: 5 becomes "1005", then "005".
  const std::string z = std::to_string(1000 + ms).substr(1);
  return FormatDateTimeISO(v) + u"." + ToWide(z);
}

int ThisYear() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900.
  return local.tm_year + 1900;
}

TFormatSettings DashSettings() {
  TFormatSettings fs;
  fs.DateSeparator = u'-';
  fs.ShortDateFormat = u"yyyy-m-d";
  fs.TimeAMString = u"AM";
  fs.TimePMString = u"PM";
  return fs;
}

TFormatSettings WithOrder(const char16_t* format) {
  TFormatSettings fs;
  fs.ShortDateFormat = format;
  return fs;
}

TEST(FormatSettings, DefaultsAreThoseOfAChineseDesktop) {
  const TFormatSettings fs = DefaultLocaleFormatSettings();
  EXPECT_EQ(fs.ShortDateFormat, u"yyyy/M/d");
  EXPECT_EQ(fs.DateSeparator, u'/');
  EXPECT_EQ(fs.TimeSeparator, u':');
  EXPECT_EQ(fs.TimeAMString, u"上午");
  EXPECT_EQ(fs.TimePMString, u"下午");
  EXPECT_EQ(ProcessFormatSettings().ShortDateFormat, fs.ShortDateFormat);
  // Equal addresses show that repeated calls return one shared object, not a fresh copy.
  EXPECT_EQ(&ProcessFormatSettings(), &ProcessFormatSettings());
}

struct ReadCase {
  const char16_t* text;
  const char16_t* reading;  // nullptr: refused
};

void ExpectReadings(const TFormatSettings& fs, std::initializer_list<ReadCase> cases) {
  for (const auto& c : cases) {
    double v = -7;
    const bool ok = TryStrToDateTime(c.text, v, fs);
    if (c.reading) {
      // A mismatch is reported without leaving the loop, so one bad row does not hide the rows
      // after it. The value is compared only after a successful read, because v holds no reading
      // otherwise.
      EXPECT_TRUE(ok) << ToAnsi(c.text);
      if (ok) {
        EXPECT_EQ(Show(v), c.reading) << ToAnsi(c.text);
      }
    } else {
      EXPECT_FALSE(ok) << ToAnsi(c.text) << " read as " << ToAnsi(Show(v));
    }
  }
}

TEST(FormatSettings, ReaderUnderTheDefaults) {
  // With a marker, hour 12 counts as zero and the afternoon adds 12: 12:00 上午 is 00:00, 12:00 下午
  // is 12:00 and 1:05 下午 is 13:05. A time alone lands on day zero, 1899-12-30. A time needs at
  // least hours and minutes, so a bare "12" is refused.
  ExpectReadings(DefaultLocaleFormatSettings(),
                 {
                     {u"2024/1/31", u"2024-01-31 00:00:00.000"},
                     {u"2024/01/31 12:30:00", u"2024-01-31 12:30:00.000"},
                     {u"  2024/1/31   7:05  ", u"2024-01-31 07:05:00.000"},
                     {u"2024/2/29 23:59:59.999", u"2024-02-29 23:59:59.999"},
                     {u"0030/1/2", u"0030-01-02 00:00:00.000"},  // four digits: no century window
                     {u"9999/12/31", u"9999-12-31 00:00:00.000"},
                     {u"2024/1/31 1:05 下午", u"2024-01-31 13:05:00.000"},
                     {u"2024/1/31 1:05下午", u"2024-01-31 13:05:00.000"},
                     {u"2024/1/31 12:00 上午", u"2024-01-31 00:00:00.000"},
                     {u"2024/1/31 12:00 下午", u"2024-01-31 12:00:00.000"},
                     {u"12:30", u"1899-12-30 12:30:00.000"},  // a time alone
                     {u"8:15:30 上午", u"1899-12-30 08:15:30.000"},
                     {u"1899/12/29 6:00", u"1899-12-29 06:00:00.000"},
                     // Refused.
                     {u"", nullptr},
                     {u"   ", nullptr},
                     {u"2024-01-31", nullptr},  // not the settings' separator
                     {u"2024/2/30", nullptr},
                     {u"2023/2/29", nullptr},
                     {u"2024/13/1", nullptr},
                     {u"2024/0/1", nullptr},
                     {u"10000/1/1", nullptr},
                     {u"2024/1/31 24:00", nullptr},
                     {u"2024/1/31 12:60", nullptr},
                     {u"2024/1/31 12:30:60", nullptr},
                     {u"2024/1/31 13:00 下午", nullptr},  // an hour above 12 with a marker
                     {u"2024/1/31 12:30 AM", nullptr},    // not this locale's marker
                     {u"2024/1/31 12:30 x", nullptr},
                     {u"2024/1/31x", nullptr},
                     {u"2024/1/31T12:30", nullptr},
                     {u"2024/1/31 12", nullptr},
                     {u"2024/1/31 12:", nullptr},
                     {u"2024/1/31 12:30:", nullptr},
                     {u"2024/1/", nullptr},
                     {u"/1/31", nullptr},
                     {u"2024//31", nullptr},
                     {u"2024/1/31/5", nullptr},
                     {u"12", nullptr},
                     {u"下午", nullptr},
                     {u"-2024/1/31", nullptr},
                 });
}

TEST(FormatSettings, ReaderWithDashSeparatorAndLatinMarkers) {
  // Markers match in either case, so "pm" and "Am" are read although the settings hold capitals.
  // The slash and the Chinese marker are refused here, since they belong to other settings.
  ExpectReadings(DashSettings(), {
                                     {u"2024-01-31 12:30:00", u"2024-01-31 12:30:00.000"},
                                     {u"2024-1-31", u"2024-01-31 00:00:00.000"},
                                     {u"2024-1-31 1:30 pm", u"2024-01-31 13:30:00.000"},
                                     {u"2024-1-31 12:15 Am", u"2024-01-31 00:15:00.000"},
                                     {u"12:15 AM", u"1899-12-30 00:15:00.000"},
                                     {u"2024/01/31", nullptr},
                                     {u"2024-01-31 1:30 下午", nullptr},
                                 });
}

TEST(FormatSettings, ReaderFollowsTheFormatsPartOrder) {
  // The order comes from the format and is not guessed from the values: "31/1/2024" would need a
  // month 31, so it is refused and not read as day first.
  ExpectReadings(WithOrder(u"M/d/yyyy"), {
                                             {u"1/31/2024", u"2024-01-31 00:00:00.000"},
                                             {u"31/1/2024", nullptr},
                                             {u"2024/1/31", nullptr},
                                         });
  ExpectReadings(WithOrder(u"d/M/yyyy"), {
                                             {u"31/1/2024", u"2024-01-31 00:00:00.000"},
                                             {u"1/31/2024", nullptr},
                                         });
}

TEST(FormatSettings, MarkersAreIgnoredWhenTheSettingsHaveNone) {
  TFormatSettings fs = DashSettings();
  fs.TimeAMString.clear();
  fs.TimePMString.clear();
  // An empty marker must not count as a match. The plain time is read as it stands, and "PM" is
  // then left over text, which refuses the whole.
  ExpectReadings(fs, {{u"1:30", u"1899-12-30 01:30:00.000"}, {u"1:30 PM", nullptr}});
}

TEST(FormatSettings, TwoPartDatesAreInTheCurrentYear) {
  const int year = ThisYear();
  double v = 0;
  // With the year absent, the two numbers keep the order that month and day have in the format, so
  // "3/4" is March 4 here and "4/3" is the same day under d/M/yyyy.
  ASSERT_TRUE(TryStrToDateTime(u"3/4 10:00", v, DefaultLocaleFormatSettings()));
  EXPECT_EQ(v, EncodeDate(year, 3, 4) + EncodeTime(10, 0, 0, 0));
  ASSERT_TRUE(TryStrToDateTime(u"4/3", v, WithOrder(u"d/M/yyyy")));
  EXPECT_EQ(v, EncodeDate(year, 3, 4));
}

TEST(FormatSettings, ShortYearsFallInTheCenturyWindow) {
  // Window 50: a short year lands in the hundred years that start 50 years before this one.
  const int year = ThisYear();
  auto read = [](int shortYear, int window) {
    TFormatSettings fs;
    fs.TwoDigitYearCenturyWindow = window;
    // Only the last two digits go into the text, and a value below 10 is written as a single
    // digit, so one-digit years can pass through here too.
    const WideString text = ToWide(std::to_string(shortYear % 100)) + u"/6/1";
    double v = 0;
    // EXPECT is needed because the ASSERT macros return without a value and cannot be used in a
    // lambda that returns one.
    EXPECT_TRUE(TryStrToDateTime(text, v, fs)) << ToAnsi(text);
    int y, m, d;
    DecodeDate(v, y, m, d);
    return y;
  };
  // These two calls sit on either side of the window's edge. If this year were 2024, the window
  // would be 1974 to 2073, so "73" reads as 2073 and "74" as 1974.
  EXPECT_EQ(read(year + 49, 50), year + 49);
  EXPECT_EQ(read(year + 50, 50), year - 50);
  EXPECT_EQ(read(year, 50), year);
  EXPECT_EQ(read(year + 4, 50), year + 4);
  EXPECT_EQ(read(year - 46, 50), year - 46);
  // A zero window leaves the short year in this century.
  EXPECT_EQ(read(year + 60, 0), year / 100 * 100 + (year + 60) % 100);

  double v = 0;
  ASSERT_TRUE(TryStrToDateTime(u"05/1/2", v, DefaultLocaleFormatSettings()));
  int y, m, d;
  DecodeDate(v, y, m, d);
  EXPECT_EQ(y % 100, 5) << "two digits with a leading zero are a short year too";
}

TEST(FormatSettings, TimeBeforeTheEpochCountsAwayFromZero) {
  double v = 0;
  ASSERT_TRUE(TryStrToDateTime(u"1899/12/29 06:00", v, DefaultLocaleFormatSettings()));
  // December 29 is day -1, and its quarter day is subtracted to give -1.25. Adding it would give
  // -0.75, which decodes as 18:00 on December 30.
  EXPECT_EQ(v, -1.25);
}

}  // namespace
}  // namespace tarnwick
