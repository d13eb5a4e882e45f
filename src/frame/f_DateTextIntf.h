// Lenient reading of date and time texts with the library's fixed settings.
#pragma once

#include "../platform/p_FormatSettings.h"
#include "../platform/p_String.h"

namespace tarnwick {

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

}  // namespace tarnwick
