/*
 * Checks the frame's shared helpers: formatting of statements and texts, lenient date reading,
 * amounts as JSON text, log lines, the guard around a call, file writing and the masking of
 * statements for the log. Where logging matters, a test puts a TRefHost on the stack, and what the
 * helpers write then arrives in its Debugger(), to be read back in call order; tests without a
 * host show that the helpers manage alone. The date tests change settings shared by the whole
 * process, so their fixture saves and restores them. The file tests work in a temporary folder
 * made and removed around each test.
 */
#include "frame/f_CommonIntf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "platform/p_DateTime.h"
#include "platform/p_Exceptions.h"
#include "rh_ErrorInfo.h"
#include "rh_Host.h"
#include "support/t_JsonAmounts.h"

namespace tarnwick {
namespace {

using refhost::TLogLine;
using refhost::TRefHost;
using Kind = TLogLine::Kind;

// Reads an amount for use as an argument. EXPECT_TRUE is needed here because the ASSERT macros
// return without a value and do not compile in a function that returns one; a text that cannot be
// parsed therefore marks the test as failed and the run goes on.
Currency Amount(std::u16string_view text) {
  Currency c;
  EXPECT_TRUE(Currency::TryParse(text, c)) << ToAnsi(text);
  return c;
}

// ---- FormatSQL and Format ----

struct FormatCase {
  // Becomes the last part of the test's name, so it must be unique in the list and hold only
  // letters, digits and underscores.
  const char* name;
  // Makes the text only when the test runs, so an exception or a failed Amount() counts against
  // its own case and not against the registration of the suite.
  std::function<AnsiString()> run;
  const char* expected;
};

class FormatSQLTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatSQLTest, WritesStatementText) { EXPECT_EQ(GetParam().run(), GetParam().expected); }

// Variadic because the preprocessor splits a braced argument list at its commas; __VA_ARGS__ puts
// the pieces together again.
#define SQL(...) [] { return FormatSQL(__VA_ARGS__); }

// The amounts pin the rounding: halves go away from zero, so 2.005 gives 2.01 and -2.005 gives
// -2.01, while -0.0049 rounds to zero and loses its sign. A double is first taken to fifteen
// significant digits: 2.675 is held in binary as slightly less, yet reads as 2.675 again and gives
// 2.68. A width pads with spaces on the left, so 1234.50 under %16.2f has nine spaces before it.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatSQLTest,
    ::testing::Values(
        FormatCase{"QuoteDoubled", SQL("SELECT * FROM T WHERE XM=%q", {"O'Brien"}),
                   "SELECT * FROM T WHERE XM='O''Brien'"},
        FormatCase{"OnlyQuotes", SQL("%q", {"''"}), "''''''"},
        FormatCase{"TagInCapitals", SQL("A=%Q AND B=%q", {"x", "y'"}), "A='x' AND B='y'''"},
        FormatCase{"WideTextQuoted", SQL("XM=%q", {u"张'三"}), "XM='张''三'"},
        FormatCase{"EmptyText", SQL("XM=%q", {""}), "XM=''"},
        FormatCase{"AmountPadded", SQL("%16.2f", {Amount(u"1234.5")}), "         1234.50"},
        FormatCase{"RatioPadded", SQL("%16.4f", {Amount(u"0.125")}), "          0.1250"},
        FormatCase{"AmountUnpadded", SQL("%.2f", {Amount(u"1234.5")}), "1234.50"},
        FormatCase{"AmountHalfAwayFromZero", SQL("%.2f,%.2f", {Amount(u"2.005"), Amount(u"-2.005")}), "2.01,-2.01"},
        FormatCase{"AmountRoundingToZeroHasNoSign", SQL("%.2f", {Amount(u"-0.0049")}), "0.00"},
        FormatCase{"AmountMoreDecimalsThanHeld", SQL("%.6f", {Amount(u"1.2345")}), "1.234500"},
        FormatCase{"DoubleFifteenDigitsThenHalfUp", SQL("%.2f,%.2f", {2.675, -2.675}), "2.68,-2.68"},
        FormatCase{"DoubleWidth", SQL("%8.1f", {0.05}), "     0.1"},
        FormatCase{"DoubleDefaultPrecision", SQL("%f", {1.0}), "1.00"},
        FormatCase{"Integer", SQL("%d,%d", {-42, 1000001}), "-42,1000001"},
        FormatCase{"TextUnchanged", SQL("SL=%s", {"'it''s'"}), "SL='it''s'"},
        FormatCase{"PercentSign", SQL("100%% of %q", {"a"}), "100% of 'a'"},
        // The doubled percent sign is the literal "%"; the "q" after it is plain text.
        FormatCase{"EscapedPercentBeforeQ", SQL("%%q", {}), "%q"},
        FormatCase{"Statement",
                   SQL("REPLACE INTO T(KJYWRID,NSRID,SRE,BL) VALUES(%d,%q,%16.2f,%16.4f)",
                       {7, "N'1", Amount(u"-3.5"), Amount(u"0.3333")}),
                   "REPLACE INTO T(KJYWRID,NSRID,SRE,BL) VALUES(7,'N''1',           -3.50,          0.3333)"}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

#undef SQL

// The third argument replaces %q as the quoting tag and is matched without regard to case, so "%T"
// finds %t. The other directives keep working beside it.
TEST(FormatSQL, OtherQuoteTag) {
  EXPECT_EQ(FormatSQL("A=%t,B=%s", {"x'", "y"}, "%T"), "A='x''',B=y");
  EXPECT_THROW(FormatSQL("A=%q", {"x"}, "%t"), EConvertError);  // then no directive of the runtime
}

// Each of the 10000 quotes is doubled and one is put at either end, which makes 20002 characters
// before the semicolon.
TEST(FormatSQL, LongTextWithManyQuotes) {
  const AnsiString value(10000, '\'');
  EXPECT_EQ(FormatSQL("%q;", {value}), "'" + AnsiString(20000, '\'') + "';");
}

// Arguments are not converted between kinds: even an integer for %f raises, so a caller has to
// pass 12.0 and not 12.
TEST(Format, MismatchedArgumentsRaiseConvertError) {
  EXPECT_THROW(Format("%d", {"12"}), EConvertError);     // text for an integer
  EXPECT_THROW(Format("%d", {1.5}), EConvertError);      // float for an integer
  EXPECT_THROW(Format("%s", {12}), EConvertError);       // integer for a text
  EXPECT_THROW(Format("%f", {12}), EConvertError);       // integer for a float
  EXPECT_THROW(Format("%d,%d", {1}), EConvertError);     // missing argument
  EXPECT_THROW(Format("%x", {1}), EConvertError);        // directive outside the subset
  EXPECT_THROW(Format("50%", {}), EConvertError);        // directive cut short
  EXPECT_THROW(FormatSQL("XM=%q", {5}), EConvertError);  // number for a quoted text
  EXPECT_THROW(FormatSQL("XM=%q", {}), EConvertError);   // missing argument
}

TEST(Format, SurplusArgumentsAreIgnored) { EXPECT_EQ(Format("%d", {1, 2}), "1"); }

// ---- The fixed settings and lenient date reading ----

TEST(FixedFormatSettings, ChangesOnlyTheDateAndTimeShapes) {
  const TFormatSettings& fs = FixedFormatSettings();
  const TFormatSettings locale = DefaultLocaleFormatSettings();
  EXPECT_EQ(fs.DateSeparator, u'-');
  EXPECT_EQ(fs.TimeSeparator, u':');
  EXPECT_EQ(fs.ShortDateFormat, u"yyyy-m-d");
  EXPECT_EQ(fs.LongDateFormat, u"yyyy-mm-dd");
  EXPECT_EQ(fs.ShortTimeFormat, u"hh:nn:ss");
  // Only the short time shape is fixed; the long one still comes from the locale.
  EXPECT_EQ(fs.LongTimeFormat, locale.LongTimeFormat);
  EXPECT_TRUE(fs.TimeAMString.empty());
  EXPECT_TRUE(fs.TimePMString.empty());
  EXPECT_EQ(fs.DecimalSeparator, locale.DecimalSeparator);
}

// Process settings under which none of the texts below can be read directly.
class StrToDateTimeExTest : public ::testing::Test {
 protected:
  // The settings are one object for the whole process, so a copy is taken before they are changed.
  // Without TearDown the "#" shapes would reach every test that runs later in the same process.
  void SetUp() override {
    saved_ = ProcessFormatSettings();
    ProcessFormatSettings().DateSeparator = u'#';
    ProcessFormatSettings().ShortDateFormat = u"d#m#yyyy";
  }
  void TearDown() override { ProcessFormatSettings() = saved_; }

 private:
  TFormatSettings saved_;
};

// The expected values are day numbers with the time of day added as a fraction, so 12:30 adds
// 12.5/24.
TEST_F(StrToDateTimeExTest, ReadsWhatTheProcessSettingsCannot) {
  const double jan31 = EncodeDate(2024, 1, 31);
  struct Case {
    const char* text;
    double expected;
  };
  const Case cases[] = {
      {"20240131", jan31},
      {"2024/1/31", jan31},
      {"2024.01.31", jan31},
      {"2024年1月31日", jan31},
      {"2024-01-31 12:30:00", jan31 + EncodeTime(12, 30, 0, 0)},
      {"  2024/01/31\t", jan31},
      {"2024年01月31日 08:05", jan31 + EncodeTime(8, 5, 0, 0)},
  };
  for (const Case& c : cases) {
    double v = 0;
    // An ASSERT, since the calls below stand outside such a check and would throw out of the test
    // on the same text.
    ASSERT_NO_THROW(v = StrToDateTimeEx(c.text)) << c.text;
    EXPECT_DOUBLE_EQ(v, c.expected) << c.text;
    // The date and time variants answer the same whole value: StrToDateEx does not cut off the
    // time, nor StrToTimeEx the date.
    EXPECT_DOUBLE_EQ(StrToDateEx(c.text), c.expected) << c.text;
    EXPECT_DOUBLE_EQ(StrToTimeEx(c.text), c.expected) << c.text;
  }
}

TEST_F(StrToDateTimeExTest, ProcessSettingsComeFirst) {
  // Readable both ways: the process settings say day before month, the fixed ones the reverse.
  ProcessFormatSettings().DateSeparator = u'-';
  ProcessFormatSettings().ShortDateFormat = u"yyyy-d-m";
  // Read as year, day, month this is 1 February; the fixed settings would have made it 2 January.
  EXPECT_DOUBLE_EQ(StrToDateTimeEx("2024-1-2"), EncodeDate(2024, 2, 1));
}

TEST_F(StrToDateTimeExTest, UnreadableTextIsLoggedAndRaises) {
  TRefHost host;
  EXPECT_THROW(StrToDateTimeEx("abc"), EConvertError);
  ASSERT_EQ(host.Debugger().Lines().size(), 1u);
  const TLogLine& line = host.Debugger().Lines()[0];
  EXPECT_EQ(line.kind, Kind::ErrorA);
  // Letters do not survive the normalisation, so the text part of the line is empty.
  EXPECT_EQ(line.text, u"转为日期失败，当前日期格式：" + DefaultLocaleFormatSettings().ShortDateFormat);
}

TEST_F(StrToDateTimeExTest, UnreadableTextWithoutHostStillRaises) {
  // Month 13 and day 45 fit no order of the parts. With no host to log to, the caller must still
  // get the conversion error and not a failure of the logging.
  EXPECT_THROW(StrToDateTimeEx("2024-13-45"), EConvertError);
}

// ---- JSON amounts ----

TEST(CurrencyToJsonText, SignificantDecimalsOnly) {
  for (const testing_support::TJsonAmount& c : testing_support::JsonAmounts()) {
    // Filled beforehand to show that the text is replaced and not appended to.
    WideString out = u"stale";
    CurrencyToJsonText(c.Amount, out);
    EXPECT_EQ(out, c.Text) << c.Amount.Raw();
    EXPECT_EQ(CurrencyToJsonText(c.Amount), c.Text);
  }
}

// ---- Tracing and error lines ----

TEST(LogError, RoutesByLeadingBracket) {
  // A text that begins with "[" goes out as ErrorW and any other as ErrorA, whether it was passed
  // narrow or wide.
  TRefHost host;
  host.Debugger().SetEnabled(false);  // error lines do not depend on the tracing switch
  LogError("[TYJSBManager.Init]失败", "x", 3);
  LogError("数据库错误");
  LogError("");
  LogError(WideString(u"[TNDSBManager.SaveNDSBData]异常"));
  LogError(WideString(u"宽文本"));
  // The test is made on the format, not on the text it makes.
  LogErrorFmt("[%s]%d", {"T.M", 5});
  LogErrorFmt("%s", {"[not a tag"});

  const std::vector<TLogLine>& lines = host.Debugger().Lines();
  // Stops the test on a wrong count, because the loop below uses the index of a line for
  // expected[] as well.
  ASSERT_EQ(lines.size(), 7u);
  struct Expected {
    Kind kind;
    const char16_t* text;
  };
  const Expected expected[] = {
      {Kind::ErrorW, u"[TYJSBManager.Init]失败"},
      {Kind::ErrorA, u"数据库错误"},
      {Kind::ErrorA, u""},
      {Kind::ErrorW, u"[TNDSBManager.SaveNDSBData]异常"},
      {Kind::ErrorA, u"宽文本"},
      {Kind::ErrorW, u"[T.M]5"},
      {Kind::ErrorA, u"[not a tag"},
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].kind, expected[i].kind) << i;
    EXPECT_EQ(lines[i].text, expected[i].text) << i;
  }
  EXPECT_EQ(lines[0].extra, u"x");
  EXPECT_EQ(lines[0].level, 3);
}

// Logging often happens while another error is being handled, so a mismatch between format and
// arguments must not raise: the raw format is written instead.
TEST(LogError, FormatThatDoesNotFitIsWrittenAsItIs) {
  TRefHost host;
  EXPECT_NO_THROW(LogErrorFmt("[T.M]%d", {"text"}));
  ASSERT_EQ(host.Debugger().Lines().size(), 1u);
  EXPECT_EQ(host.Debugger().Lines()[0].text, u"[T.M]%d");
}

TEST(LogError, WithoutHostDoesNothing) {
  EXPECT_NO_THROW(LogError("[T.M]x"));
  EXPECT_NO_THROW(LogErrorFmt("%d", {1}));
  EXPECT_NO_THROW(TraceEnter("T.M"));
}

TEST(LogError, WithoutDebuggerDoesNothing) {
  TRefHost host;
  host.Factory().SetDebuggerAvailable(false);
  EXPECT_NO_THROW(LogError("x"));
  EXPECT_NO_THROW(TraceEnter("T.M"));
  // The reference host keeps its debugger object even while the factory withholds it, so the test
  // can still see that nothing was written.
  EXPECT_TRUE(host.Debugger().Lines().empty());
}

TEST(TraceEnter, FollowsTheTracingSwitch) {
  TRefHost host;
  host.Debugger().SetEnabled(false);
  TraceEnter("TYJSBManager.Init");
  TraceLeave("TYJSBManager.Init");
  EXPECT_TRUE(host.Debugger().Lines().empty());

  host.Debugger().SetEnabled(true);
  TraceEnter("TYJSBManager.Init", "e");
  TraceLeave("TYJSBManager.Init");
  const std::vector<TLogLine>& lines = host.Debugger().Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].kind, Kind::TraceEnter);
  EXPECT_EQ(lines[0].text, u"TYJSBManager.Init");
  EXPECT_EQ(lines[0].extra, u"e");
  EXPECT_EQ(lines[1].kind, Kind::TraceLeave);
  EXPECT_EQ(lines[1].extra, u"");
}

// ---- The boundary guard ----

TEST(GuardedCall, CaughtExceptionIsTracedLoggedAndAdded) {
  TRefHost host;
  host.Debugger().SetEnabled(true);
  ComPtr<refhost::TErrorInfo> errors = MakeObject<refhost::TErrorInfo>();
  // The body's exception does not leave the guard: the caller gets the last value, here -1. The
  // leave line comes after the error line, so enter and leave stay paired on failure too.
  const int32_t r = GuardedCall(
      "TNDSBManager.SaveNDSBData", errors.get(), []() -> int32_t { throw EConvertError(WideString(u"坏数据")); }, -1);
  EXPECT_EQ(r, -1);

  const std::vector<TLogLine>& lines = host.Debugger().Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].kind, Kind::TraceEnter);
  EXPECT_EQ(lines[1].kind, Kind::ErrorW);
  EXPECT_EQ(lines[1].text, u"[TNDSBManager.SaveNDSBData]坏数据");
  EXPECT_EQ(lines[2].kind, Kind::TraceLeave);
  const auto entries = TRefHost::Entries(errors.get());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0], std::make_tuple(false, kErrException, WideString(u"坏数据")));

  // A service that keeps the log line's text in its entries.
  errors->Clear();
  // TCaughtEntry::LogLine puts the method in brackets before the message in the entry; by default
  // the entry holds the message alone.
  EXPECT_EQ(GuardedCall(
                "TNDSBManager.FillTZDK", errors.get(), []() -> int32_t { throw EConvertError(WideString(u"坏数据")); },
                -1, TCaughtEntry::LogLine),
            -1);
  EXPECT_EQ(TRefHost::Entries(errors.get()),
            (std::vector{std::make_tuple(false, kErrException, WideString(u"[TNDSBManager.FillTZDK]坏数据"))}));
}

TEST(GuardedCall, SuccessAnswersTheBodysValue) {
  TRefHost host;
  EXPECT_EQ(GuardedCall(
                "T.M", nullptr, [] { return 0; }, -1),
            0);
  // Throws an int, so the guard has to catch more than the Exception classes, and it has to do so
  // with no error list to add to.
  EXPECT_EQ(GuardedCall(
                "T.M", nullptr, []() -> bool { throw 1; }, false),
            false);
  // Two guarded calls leave one line, the error of the second: a new host starts with tracing off,
  // so there are no enter or leave lines.
  ASSERT_EQ(host.Debugger().Lines().size(), 1u);
  EXPECT_EQ(host.Debugger().Lines()[0].text.rfind(u"[T.M]", 0), 0u);
}

// ---- Files ----

class SaveTextToFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the folder's name, so tests of this fixture that run side by side
    // do not touch each other's files.
    dir_ = std::filesystem::temp_directory_path() /
           ("tw_frame_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Path(const char* name) const { return (dir_ / name).string(); }
  static std::string Read(const std::string& path) {
    // Binary mode, so that "\r\n" is compared byte for byte on every platform.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::filesystem::path dir_;
};

// The second text is much shorter than the first, so a file that was overwritten but not cut would
// still end in "x".
TEST_F(SaveTextToFileTest, ReplacesALongerFileExactly) {
  const std::string path = Path("hint.txt");
  SaveTextToFile(AnsiString(1000, 'x'), path);
  SaveTextToFile("第1行\r\n", path);
  EXPECT_EQ(Read(path), "第1行\r\n");
}

TEST_F(SaveTextToFileTest, EmptyTextLeavesEmptyFile) {
  const std::string path = Path("empty.txt");
  SaveTextToFile("old", path);
  SaveTextToFile("", path);
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

// The folders above the file do not exist and SaveTextToFile does not create them. Only the path
// is looked for in the message; its other words may change.
TEST_F(SaveTextToFileTest, UncreatableFileRaisesNamingIt) {
  const std::string path = Path("no/such/folder/x.txt");
  try {
    SaveTextToFile("x", path);
    FAIL() << "no error";
  } catch (const EFCreateError& e) {
    EXPECT_NE(e.Message().find(ToWide(path)), WideString::npos);
  }
}

TEST(WriteTextToStream, WritesTheBytes) {
  std::ostringstream out;
  // The length is given because a string built from the literal alone would end at the zero byte.
  WriteTextToStream(std::string("a\0b", 3), out);
  WriteTextToStream("", out);
  EXPECT_EQ(out.str(), std::string("a\0b", 3));
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

// Numbers, names and padding stay readable. A doubled quote does not end a literal, so 'O''Brien'
// becomes one '***' and no part of the name is left over; a literal that is never closed is masked
// to the end of the text and given its closing quote.
TEST(MaskSQLForLog, HidesEveryTextLiteralAndKeepsTheShape) {
  struct Case {
    const char* sql;
    const char* logged;
  } cases[] = {
      {"INSERT INTO T(A,B,C) VALUES(1,'110101199001011234','O''Brien')", "INSERT INTO T(A,B,C) VALUES(1,'***','***')"},
      {"DELETE FROM T WHERE KJYWRID=7 AND NSRID=''", "DELETE FROM T WHERE KJYWRID=7 AND NSRID=''"},
      {"UPDATE T SET JE=         1234.50 WHERE X='a'", "UPDATE T SET JE=         1234.50 WHERE X='***'"},
      {"SELECT 'unterminated", "SELECT '***'"},
  };
  for (const Case& c : cases) EXPECT_EQ(MaskSQLForLog(c.sql), c.logged) << c.sql;
}

}  // namespace
}  // namespace tarnwick
