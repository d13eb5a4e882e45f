// The runtime's date, time and number format settings, and its standard date-time reader.
#pragma once

#include "p_String.h"

namespace tarnwick {

struct TFormatSettings {
  char16_t DecimalSeparator = u'.';
  char16_t ThousandSeparator = u',';
  char16_t DateSeparator = u'/';
  char16_t TimeSeparator = u':';
  WideString ShortDateFormat = u"yyyy/M/d";
  WideString LongDateFormat = u"yyyy'年'M'月'd'日'";
  WideString ShortTimeFormat = u"H:mm";
  WideString LongTimeFormat = u"H:mm:ss";
  WideString TimeAMString = u"上午";
  WideString TimePMString = u"下午";
  // Years below 100 are placed in the century window ending this many years after today.
  int TwoDigitYearCenturyWindow = 50;
};

// The settings of the user's default locale. On the desktop client they come from the
// operating system; here they are those of a Chinese-language desktop.
TFormatSettings DefaultLocaleFormatSettings();

// The process's current settings (the runtime's global format variables). They start as the
// default locale's; tests may change them.
TFormatSettings& ProcessFormatSettings();

// The runtime's standard reader: a date in the order of the short date format (year, month,
// day as its letters come), parts separated by the date separator, day and month without
// leading zeros allowed, two-digit years in the century window; optionally followed by blanks
// and a time "h:m[:s[.zzz]]" with an optional AM or PM marker of the settings. A time alone
// is accepted too. Leading and trailing blanks are ignored.
bool TryStrToDateTime(const WideString& text, double& out, const TFormatSettings& fs);

}  // namespace tarnwick
