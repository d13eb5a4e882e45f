// Helpers shared by every unit: SQL text, lenient date reading, tracing and error lines, the
// boundary guard of manager operations, files, and the JSON text of amounts.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <initializer_list>
#include <iosfwd>
#include <string_view>
#include <variant>

#include "../host/f_ErrorInfoIntf.h"
#include "../platform/p_Currency.h"
#include "../platform/p_FormatSettings.h"

namespace tarnwick {

// ---- Formatting ----

// One argument of Format/FormatSQL.
class TFormatArg {
 public:
  TFormatArg(int v) : v_(static_cast<int64_t>(v)) {}
  TFormatArg(long v) : v_(static_cast<int64_t>(v)) {}
  TFormatArg(long long v) : v_(static_cast<int64_t>(v)) {}
  TFormatArg(unsigned v) : v_(static_cast<int64_t>(v)) {}
  TFormatArg(double v) : v_(v) {}
  TFormatArg(Currency v) : v_(v) {}
  TFormatArg(const char* v) : v_(AnsiString(v ? v : "")) {}
  TFormatArg(const AnsiString& v) : v_(v) {}
  TFormatArg(const char16_t* v) : v_(WideString(v ? v : u"")) {}
  TFormatArg(const WideString& v) : v_(v) {}

  using Value = std::variant<int64_t, double, Currency, AnsiString, WideString>;
  const Value& value() const { return v_; }

 private:
  Value v_;
};
using TFormatArgs = std::initializer_list<TFormatArg>;

// The runtime's format: "%d", "%s", "%f" with optional width and precision ("%16.2f",
// "%.2f"), "%%". Amounts round to the precision halves away from zero. Raises EConvertError
// for a directive without argument or of the wrong kind.
AnsiString Format(std::string_view format, TFormatArgs args);

// SQL text: every occurrence of the quote tag (any letter case) becomes a text directive that
// writes its argument as an SQL string literal, each embedded single quote doubled. Linear in
// the length of the result.
AnsiString FormatSQL(std::string_view format, TFormatArgs args, std::string_view quoteTag = "%q");

// ---- Dates ----

// The fixed settings: date separator "-", time separator ":", short date "yyyy-m-d", long
// date "yyyy-mm-dd", short time "hh:nn:ss", no morning or afternoon markers. Built once, from
// the default locale, when the library loads.
const TFormatSettings& FixedFormatSettings();

// Lenient reading: process settings first, then the text normalised (20240131, 2024/1/31,
// 2024.01.31, 2024年1月31日) and read with the fixed settings, then with the default locale's.
// Logs "%s转为日期失败，当前日期格式：%s" and raises EConvertError when all fail.
double StrToDateTimeEx(const AnsiString& text);
double StrToDateEx(const AnsiString& text);
double StrToTimeEx(const AnsiString& text);

// ---- Tracing and logging ----

// Written only when the host's logger exists and its tracing is on.
void TraceEnter(const AnsiString& method, const AnsiString& extra = AnsiString());
void TraceLeave(const AnsiString& method, const AnsiString& extra = AnsiString());

// Writes the entry line now and the leave line on every way out of the scope.
class TTraceScope {
 public:
  explicit TTraceScope(const char* method) : method_(method) { TraceEnter(method_); }
  ~TTraceScope() { TraceLeave(method_); }
  TTraceScope(const TTraceScope&) = delete;
  TTraceScope& operator=(const TTraceScope&) = delete;

 private:
  const char* method_;
};

// A text beginning with "[" goes to the logger's wide error line, any other to its 8-bit
// one. Never fails.
void LogError(const AnsiString& text, const AnsiString& extra = AnsiString(), int32_t level = 0);
void LogError(const WideString& text);
// As LogError for the formatted text; the "[" test is made on the format.
void LogErrorFmt(std::string_view format, TFormatArgs args, const AnsiString& extra = AnsiString(),
                 int32_t level = 0);

// The statement as it may stand in a log line: every quoted text literal is replaced by '***'
// (names, identity numbers, telephone numbers and addresses travel as such literals), while
// the statement's shape, its columns, numbers and codes outside quotes stay readable.
AnsiString MaskSQLForLog(std::string_view sql);

// ---- The boundary of manager operations ----

namespace detail {
// Logs "[method]" followed by the message and, when errors is given, adds the message with
// code 1000001.
void ReportCaught(const char* method, IErrorInfo* errors, const std::exception& e);
}  // namespace detail

// Runs one public manager operation: traced under "TClass.Method"; an exception that
// escapes the body is logged and, when `errors` is given, added to them; the operation then
// answers `onException`. Nothing escapes.
template <class F, class R = decltype(std::declval<F&>()())>
R GuardedCall(const char* method, IErrorInfo* errors, F&& body, R onException) {
  TTraceScope trace(method);
  try {
    return body();
  } catch (const std::exception& e) {
    detail::ReportCaught(method, errors, e);
  } catch (...) {
    detail::ReportCaught(method, errors, std::runtime_error("unknown exception"));
  }
  return onException;
}

// ---- Counters, files, JSON ----

int32_t LockedIncrement(std::atomic<int32_t>& v);
int32_t LockedDecrement(std::atomic<int32_t>& v);

// Creates or empties the file and writes the bytes as they are (no byte-order mark, nothing
// appended). Raises EFCreateError when the file cannot be created or written.
void SaveTextToFile(const AnsiString& text, const AnsiString& fileName);
void WriteTextToStream(const AnsiString& text, std::ostream& stream);

// "0.00" for zero, two decimals for whole amounts, otherwise only the significant decimals.
void CurrencyToJsonText(Currency amount, WideString& out);
WideString CurrencyToJsonText(Currency amount);

}  // namespace tarnwick
