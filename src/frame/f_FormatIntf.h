// Text formatting: the runtime's Format, SQL text with quoted values, and the JSON and plain
// texts of amounts.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <variant>
#include <vector>

#include "../platform/p_Currency.h"
#include "../platform/p_String.h"

namespace tarnwick {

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
// As FormatSQL, for arguments gathered at run time (the row writer's).
AnsiString FormatSQLArgs(std::string_view format, const std::vector<TFormatArg>& args);

// A number text of a reply or a setting, read by the one rule of number text
// (platform/p_FloatText.h): its exact value, exponent form included, rounded once to four
// decimals halves to even; `otherwise` when the text is no number (blank text included). Raises
// the range error for a number beyond the amounts' range ("1e20" and "1e400" alike).
Currency AmountFromText(std::u16string_view text, Currency otherwise = Currency());
// A ratio of a reply (a share held) by the same rule: the double nearest to the value;
// `otherwise` when the text is no number; the range error beyond the double range.
double RatioFromText(std::u16string_view text, double otherwise = 0);

// "0.00" for zero, two decimals for whole amounts, otherwise only the significant decimals.
void CurrencyToJsonText(Currency amount, WideString& out);
WideString CurrencyToJsonText(Currency amount);

}  // namespace tarnwick
