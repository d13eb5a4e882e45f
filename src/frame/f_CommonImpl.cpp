// The shared helpers: the runtime's format subset and SQL text, lenient date reading, the
// trace and error lines, the boundary report, counters, files and the JSON text of amounts.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <span>
#include <utility>
#include <vector>

#include "../platform/p_Exceptions.h"
#include "../platform/p_FloatText.h"
#include "../platform/p_Json.h"
#include "f_CommonIntf.h"
#include "f_ServiceIntf.h"

namespace tarnwick {

namespace {

// ---- Formatting ----

[[noreturn]] void RaiseInvalidFormat(std::string_view format) {
  // Raised for a "%" with nothing after it, an unsupported type letter, or an argument whose kind
  // does not fit its directive.
  throw EConvertError(ToWide("Format '" + AnsiString(format) + "' invalid or incompatible with argument"));
}

[[noreturn]] void RaiseNoArgument(std::string_view format) {
  throw EConvertError(ToWide("No argument for format '" + AnsiString(format) + "'"));
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One more digit of a width or precision; absurd values stop growing instead of overflowing.
int Accumulate(int value, char digit) {
  // The limit is tested before the multiplication, so the largest result is 1048575 * 10 + 9 =
  // 10485759, which fits an int; digits after that are ignored.
  constexpr int kLimit = 1 << 20;
  return value >= kLimit ? value : value * 10 + (digit - '0');
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// An empty tag matches nowhere, which is how Format switches quoting off. The caller keeps pos
// within the text, because the subtraction is unsigned and would wrap otherwise.
bool MatchesTagAt(std::string_view text, size_t pos, std::string_view tag) {
  if (tag.empty() || text.size() - pos < tag.size()) return false;
  for (size_t i = 0; i < tag.size(); ++i)
    if (AsciiLower(text[pos + i]) != AsciiLower(tag[i])) return false;
  return true;
}

// The decimal separator of the process's settings as 8-bit text.
AnsiString DecimalSeparator() {
  const char16_t sep = ProcessFormatSettings().DecimalSeparator;
  return ToAnsi(std::u16string_view(&sep, 1));
}

// Fixed-point text as the runtime writes it: "-" only for a value that does not round to
// zero, the process's decimal separator in place of ".".
AnsiString WithSeparator(AnsiString text) {
  // "-0.00" loses its sign, while "-0.01" keeps it because of the 1. This test comes before the
  // separator is replaced, since it recognises only "." between the zeros.
  if (!text.empty() && text[0] == '-' && text.find_first_not_of("-0.") == AnsiString::npos) text.erase(0, 1);
  const size_t dot = text.find('.');
  if (dot != AnsiString::npos) text.replace(dot, 1, DecimalSeparator());
  return text;
}

// An amount with `precision` decimals, halves away from zero on its exact value; beyond its
// four decimals only zeros follow.
AnsiString FixedFromCurrency(Currency c, int precision) {
  // With precision 6, 1.5 is first written as "1.5000" and then gets "00". Zeros are added only
  // above four decimals, so there is already a decimal point in front of them.
  AnsiString text = c.ToAnsiText(precision > 4 ? 4 : precision);
  if (precision > 4) text.append(static_cast<size_t>(precision - 4), '0');
  return WithSeparator(std::move(text));
}

// Width counts bytes, not characters, so multi-byte text gets fewer blanks than its visible length
// suggests. A body longer than the width is written whole, never cut.
void Pad(AnsiString& out, const AnsiString& body, int width, bool leftAlign) {
  const size_t w = width > 0 ? static_cast<size_t>(width) : 0;
  if (body.size() >= w) {
    out += body;
  } else if (leftAlign) {
    out += body;
    out.append(w - body.size(), ' ');
  } else {
    out.append(w - body.size(), ' ');
    out += body;
  }
}

// Answers a pointer into the argument itself or to scratch, and null for a number. FormatImpl
// passes the same scratch for each directive, so the text must be used or copied before the next
// call.
const AnsiString* ArgText(const TFormatArg& arg, AnsiString& scratch) {
  if (const auto* a = std::get_if<AnsiString>(&arg.value())) return a;
  if (const auto* w = std::get_if<WideString>(&arg.value())) {
    scratch = ToAnsi(*w);
    return &scratch;
  }
  return nullptr;
}

// Cuts 8-bit text to at most n bytes without splitting a character.
AnsiString CutText(const AnsiString& s, size_t n) {
  // Past this return s[n] exists and is the first byte to be dropped. While it is a UTF-8
  // continuation byte the cut moves left: for "a年" (4 bytes) and n = 3 it passes two continuation
  // bytes, stops at n = 1 and leaves "a".
  if (s.size() <= n) return s;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return s.substr(0, n);
}

// Doubles each single quote inside the text, so O'Brien becomes 'O''Brien'. MaskSQLForLog reads
// literals by the same doubling rule.
void AppendQuoted(AnsiString& out, const AnsiString& text) {
  out += '\'';
  for (char ch : text) {
    out += ch;
    if (ch == '\'') out += '\'';
  }
  out += '\'';
}

// Only a reservation hint: a low guess costs a reallocation, not correctness. A UTF-16 unit needs
// at most 3 bytes in UTF-8, 2 more cover the quotes, and 20 is the length of the longest int64_t,
// sign included.
size_t EstimatedLength(std::string_view format, std::span<const TFormatArg> args) {
  size_t n = format.size();
  for (const TFormatArg& a : args) {
    if (const auto* s = std::get_if<AnsiString>(&a.value()))
      n += s->size() + 2;
    else if (const auto* w = std::get_if<WideString>(&a.value()))
      n += w->size() * 3 + 2;
    else
      n += 20;
  }
  return n;
}

// The one formatter behind Format and FormatSQL: one pass over the format, each directive
// taking the next argument. `quoteTag` empty means no quote directive.
AnsiString FormatImpl(std::string_view format, std::span<const TFormatArg> args, std::string_view quoteTag) {
  AnsiString out;
  out.reserve(EstimatedLength(format, args));
  // Quote tags and "%" directives draw from this one cursor, so arguments are matched strictly by
  // position. Running out raises an error; arguments left over at the end are ignored.
  auto next = args.begin();
  AnsiString scratch;
  size_t i = 0;
  while (i < format.size()) {
    // The tag is tested before the general "%" handling, because "%q" would otherwise reach the
    // type check and be rejected. It takes no width or precision.
    if (MatchesTagAt(format, i, quoteTag)) {
      if (next == args.end()) RaiseNoArgument(format);
      const AnsiString* text = ArgText(*next++, scratch);
      if (!text) RaiseInvalidFormat(format);
      AppendQuoted(out, *text);
      i += quoteTag.size();
      continue;
    }
    const char ch = format[i];
    if (ch != '%') {
      out += ch;
      ++i;
      continue;
    }
    // "%" ["-"] [width] ["." precision] type
    size_t j = i + 1;
    if (j >= format.size()) RaiseInvalidFormat(format);
    // "%%" writes one percent sign and consumes no argument.
    if (format[j] == '%') {
      out += '%';
      i = j + 1;
      continue;
    }
    bool leftAlign = false;
    if (format[j] == '-') {
      leftAlign = true;
      ++j;
    }
    int width = 0;
    while (j < format.size() && IsDigit(format[j])) width = Accumulate(width, format[j++]);
    // -1 means that no precision was given, which differs from 0: "%f" gets two decimals, but
    // "%.f" and "%.0f" get none.
    int precision = -1;
    if (j < format.size() && format[j] == '.') {
      ++j;
      precision = 0;
      while (j < format.size() && IsDigit(format[j])) precision = Accumulate(precision, format[j++]);
    }
    if (j >= format.size()) RaiseInvalidFormat(format);
    const char type = AsciiLower(format[j]);
    // The type is checked before an argument is taken, so an unknown letter is reported as an
    // invalid format even when the arguments have run out.
    if (type != 'd' && type != 's' && type != 'f') RaiseInvalidFormat(format);
    if (next == args.end()) RaiseNoArgument(format);
    const TFormatArg& arg = *next++;
    AnsiString body;
    switch (type) {
      case 'd': {
        const auto* v = std::get_if<int64_t>(&arg.value());
        if (!v) RaiseInvalidFormat(format);
        const bool negative = *v < 0;
        // Negating in unsigned arithmetic keeps the lowest int64_t valid: its magnitude,
        // 9223372036854775808, does not fit the signed type.
        const uint64_t mag = negative ? 0 - static_cast<uint64_t>(*v) : static_cast<uint64_t>(*v);
        AnsiString digits = std::to_string(mag);
        // Precision is a minimum number of digits and the sign is not counted: -5 under "%.3d"
        // gives "-005".
        if (precision > 0 && digits.size() < static_cast<size_t>(precision))
          digits.insert(0, static_cast<size_t>(precision) - digits.size(), '0');
        body = negative ? "-" + digits : digits;
        break;
      }
      case 's': {
        const AnsiString* text = ArgText(arg, scratch);
        if (!text) RaiseInvalidFormat(format);
        // For text, precision is a maximum length in bytes; "%.0s" writes nothing but still uses
        // up its argument.
        body = precision >= 0 ? CutText(*text, static_cast<size_t>(precision)) : *text;
        break;
      }
      case 'f': {
        // Two decimals by default, 18 at most. Only Currency and double arguments are accepted
        // here; an int64_t raises the format error rather than being converted.
        const int prec = precision < 0 ? 2 : (precision > 18 ? 18 : precision);
        if (const auto* c = std::get_if<Currency>(&arg.value()))
          body = FixedFromCurrency(*c, prec);
        else if (const auto* d = std::get_if<double>(&arg.value()))
          body = WithSeparator(FloatToFixed(*d, prec));
        else
          RaiseInvalidFormat(format);
        break;
      }
    }
    Pad(out, body, width, leftAlign);
    i = j + 1;
  }
  return out;
}

// ---- Dates ----

TFormatSettings MakeFixedFormatSettings() {
  // Starts from the locale defaults so that the fields not overwritten below still hold usable
  // values.
  TFormatSettings fs = DefaultLocaleFormatSettings();
  fs.DateSeparator = u'-';
  fs.TimeSeparator = u':';
  fs.ShortDateFormat = u"yyyy-m-d";
  fs.LongDateFormat = u"yyyy-mm-dd";
  fs.ShortTimeFormat = u"hh:nn:ss";
  fs.TimeAMString.clear();
  fs.TimePMString.clear();
  return fs;
}

// The text as the fixed settings can read it: 20240131 becomes 2024-01-31; separators ".",
// "/", "年", "月" become "-" and "日" goes; then only blanks, digits, ":" and the first two
// "-" stay.
WideString NormaliseDateText(const WideString& text) {
  WideString s;
  if (text.size() == 8 && text.find_first_of(u"-/.") == WideString::npos) {
    s = text.substr(0, 4) + u"-" + text.substr(4, 2) + u"-" + text.substr(6, 2);
  } else {
    // Trims blanks and control characters at both ends only; a blank inside stays, because it
    // separates the date from the time.
    size_t b = 0, e = text.size();
    while (b < e && text[b] <= u' ') ++b;
    while (e > b && text[e - 1] <= u' ') --e;
    s.reserve(e - b);
    for (size_t k = b; k < e; ++k) {
      const char16_t ch = text[k];
      // "2024年1月31日 10:20" becomes "2024-1-31 10:20": the year and month marks stand between
      // numbers and turn into separators, while the day mark ends the date and is dropped.
      if (ch == u'.' || ch == u'/' || ch == u'年' || ch == u'月')
        s += u'-';
      else if (ch != u'日')
        s += ch;
    }
  }
  WideString r;
  r.reserve(s.size());
  int dashes = 0;
  for (char16_t ch : s) {
    if (ch == u' ' || (ch >= u'0' && ch <= u'9') || ch == u':') {
      r += ch;
    } else if (ch == u'-' && dashes < 2) {
      r += ch;
      ++dashes;
    }
  }
  return r;
}

// ---- Logging ----

void WriteErrorLine(IDebugger& debugger, const AnsiString& text, const AnsiString& extra, int32_t level, bool wide) {
  if (wide)
    debugger.LogErrorW(ToWide(text), ToWide(extra), level);
  else
    debugger.LogErrorA(text, extra, level);
}

// A leading "[" marks a line that begins with a method name, as ReportCaughtException builds it;
// such lines go to the debugger's wide-text call, others to the 8-bit one.
bool BeginsWithBracket(std::string_view s) { return !s.empty() && s.front() == '['; }

}  // namespace

AnsiString Format(std::string_view format, TFormatArgs args) {
  // The empty quote tag disables quoting, so "%q" in a plain Format call raises the invalid-format
  // error.
  return FormatImpl(format, {args.begin(), args.size()}, {});
}

AnsiString FormatSQL(std::string_view format, TFormatArgs args, std::string_view quoteTag) {
  return FormatImpl(format, {args.begin(), args.size()}, quoteTag);
}

AnsiString FormatSQLArgs(std::string_view format, const std::vector<TFormatArg>& args) {
  return FormatImpl(format, args, "%q");
}

const TFormatSettings& FixedFormatSettings() {
  // Built once, on first use, and then shared; the language makes this initialisation thread-safe.
  // Later changes to the locale do not reach it.
  static const TFormatSettings settings = MakeFixedFormatSettings();
  return settings;
}

// Makes three attempts, and the first success wins: the text as given under the process's
// settings, then the normalised text under the fixed settings, then the normalised text under the
// locale's. The order decides how ambiguous dates are read, so changing it can change results
// without any error.
double StrToDateTimeEx(const AnsiString& text) {
  const WideString wide = ToWide(text);
  double v = 0;
  if (TryStrToDateTime(wide, v, ProcessFormatSettings())) return v;
  const WideString norm = NormaliseDateText(wide);
  if (TryStrToDateTime(norm, v, FixedFormatSettings())) return v;
  const TFormatSettings locale = DefaultLocaleFormatSettings();
  if (TryStrToDateTime(norm, v, locale)) return v;
  // LogErrorFmt lets no exception out, so the conversion error below is raised even when logging
  // fails. Both show the normalised text, not the caller's original.
  LogErrorFmt("%s转为日期失败，当前日期格式：%s", {norm, locale.ShortDateFormat});
  throw EConvertError(u"'" + norm + u"' is not a valid date and time");
}

// Both names return the full result of StrToDateTimeEx; neither strips a time from a date nor a
// date from a time.
double StrToDateEx(const AnsiString& text) { return StrToDateTimeEx(text); }
double StrToTimeEx(const AnsiString& text) { return StrToDateTimeEx(text); }

void TraceEnter(const AnsiString& method, const AnsiString& extra) {
  try {
    ComPtr<IDebugger> debugger = GetDebugger();
    // The texts are converted only when tracing is enabled, so a disabled debugger costs little
    // more than the lookup.
    if (debugger && debugger->GetEnabled()) debugger->TraceEnter(ToWide(method), ToWide(extra));
  } catch (...) {
    // Tracing never disturbs the operation it traces.
  }
}

void TraceLeave(const AnsiString& method, const AnsiString& extra) {
  try {
    ComPtr<IDebugger> debugger = GetDebugger();
    if (debugger && debugger->GetEnabled()) debugger->TraceLeave(ToWide(method), ToWide(extra));
  } catch (...) {}
}

void LogError(const AnsiString& text, const AnsiString& extra, int32_t level) {
  try {
    // Without a debugger the line is silently dropped.
    if (ComPtr<IDebugger> debugger = GetDebugger())
      WriteErrorLine(*debugger, text, extra, level, BeginsWithBracket(text));
  } catch (...) {
    // An error line that cannot be written is lost; the caller is already handling a failure.
  }
}

void LogError(const WideString& text) {
  try {
    if (ComPtr<IDebugger> debugger = GetDebugger()) {
      // Bracketed text is passed on as it is; other text is converted to 8-bit first.
      if (!text.empty() && text.front() == u'[')
        debugger->LogErrorW(text, WideString(), 0);
      else
        debugger->LogErrorA(ToAnsi(text), AnsiString(), 0);
    }
  } catch (...) {}
}

void LogErrorFmt(std::string_view format, TFormatArgs args, const AnsiString& extra, int32_t level) {
  try {
    // The inner try replaces a failed format by its raw text, so a line is still written; the
    // outer one swallows whatever fails in the debugger itself.
    AnsiString text;
    try {
      text = Format(format, args);
    } catch (const std::exception&) {
      // A format that does not fit its arguments still leaves a trace of what was meant.
      text = AnsiString(format);
    }
    // The bracket test looks at the format, not the finished text, so an argument that happens to
    // begin with "[" cannot change which call is used.
    if (ComPtr<IDebugger> debugger = GetDebugger())
      WriteErrorLine(*debugger, text, extra, level, BeginsWithBracket(format));
  } catch (...) {}
}

WideString CurrentExceptionMessage() {
  try {
    // Rethrows the exception being handled in order to learn its type. Call this only from within
    // a catch block: with no active exception, a bare throw ends the process through
    // std::terminate.
    throw;
  } catch (const std::exception& e) {
    return ExceptionMessage(e);
  } catch (...) {
    return u"unknown exception";
  }
}

// Must run inside a catch block, since it reads the current exception. For method "Save" and
// message "bad" the log gets "[Save]bad"; the error list gets that line or just "bad", depending
// on entry. A null errors means the failure is only logged.
void ReportCaughtException(const char* method, IErrorInfo* errors, TCaughtEntry entry) {
  try {
    const WideString message = CurrentExceptionMessage();
    const WideString line = u"[" + ToWide(method ? method : "") + u"]" + message;
    LogError(line);
    if (errors) errors->AddError(kErrException, entry == TCaughtEntry::LogLine ? line : message);
  } catch (...) {
    // The guard promises that nothing escapes the operation.
  }
}

// fetch_add answers the old value, so 1 is added to return the new count.
int32_t LockedIncrement(std::atomic<int32_t>& v) { return v.fetch_add(1, std::memory_order_acq_rel) + 1; }
// Answers the new count, so exactly one caller sees it reach 0. The acquire-release order lets
// that caller see what other threads wrote before they let go.
int32_t LockedDecrement(std::atomic<int32_t>& v) { return v.fetch_sub(1, std::memory_order_acq_rel) - 1; }

void SaveTextToFile(const AnsiString& text, const AnsiString& fileName) {
  // Binary mode writes line ends unchanged; an existing file is emptied as soon as it is opened.
  std::FILE* f = std::fopen(fileName.c_str(), "wb");
  if (!f) throw EFCreateError(ToWide("Cannot create file \"" + fileName + "\". " + std::strerror(errno)));
  const bool written = text.empty() || std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // The file is closed before either result is examined, so a failed write does not leak the
  // handle. Closing also flushes buffered data, so its failure counts as a failed write.
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed) throw EFCreateError(ToWide("Cannot write file \"" + fileName + "\""));
}

void WriteTextToStream(const AnsiString& text, std::ostream& stream) {
  stream.write(text.data(), static_cast<std::streamsize>(text.size()));
  // A stream that had already failed before this call raises the error too. The stream is not
  // flushed here.
  if (!stream) throw Exception(WideString(u"Stream write error"));
}

namespace {

// What a reader of number text gave: the value, `otherwise` for no number, the range error.
template <class T>
T ValueOr(TNumberText read, T value, T otherwise, const char16_t* outOfRange) {
  if (read == TNumberText::OutOfRange) throw ERangeError(WideString(outOfRange));
  return read == TNumberText::Number ? value : otherwise;
}

}  // namespace

Currency AmountFromText(std::u16string_view text, Currency otherwise) {
  Currency value;
  const TNumberText read = ReadAmountText(text, value);
  return ValueOr(read, value, otherwise, u"Currency value out of range");
}

double RatioFromText(std::u16string_view text, double otherwise) {
  double value = 0;
  const TNumberText read = ReadRatioText(text, value);
  return ValueOr(read, value, otherwise, u"Ratio value out of range");
}

// The rule lives with the JSON writer, which writes amounts in the same text.
void CurrencyToJsonText(Currency amount, WideString& out) { out = JsonAmountText(amount); }

WideString CurrencyToJsonText(Currency amount) { return JsonAmountText(amount); }

// Replaces the content of single-quoted literals and copies the rest: a = 'O''Brien' and b = ''
// becomes a = '***' and b = ''. Empty literals stay visible as empty.
AnsiString MaskSQLForLog(std::string_view sql) {
  AnsiString out;
  out.reserve(sql.size());
  size_t i = 0;
  while (i < sql.size()) {
    if (sql[i] != '\'') {
      out.push_back(sql[i++]);
      continue;
    }
    // A literal runs to the next single quote that is not doubled.
    size_t j = i + 1;
    while (j < sql.size()) {
      if (sql[j] == '\'') {
        // A doubled quote belongs to the literal, so both characters are skipped; stopping at the
        // first would put the rest of the value into the output.
        if (j + 1 < sql.size() && sql[j + 1] == '\'') {
          j += 2;
          continue;
        }
        break;
      }
      ++j;
    }
    out += j == i + 1 ? "''" : "'***'";
    // Continues after the closing quote. For a literal that is never closed, j is already the
    // text's length, so the whole remainder is masked and the loop ends.
    i = j + 1;
  }
  return out;
}

}  // namespace tarnwick
