#include "p_DateTime.h"

#include <cmath>
#include <cstdio>

#include "p_Exceptions.h"

namespace tarnwick {

namespace {

constexpr int64_t kMSecsPerDay = 86400000;

// Days since 1970-01-01 of a proleptic Gregorian date, counted in 400-year eras (146097 days)
// with years starting in March so that the leap day falls at the end of each year.
int64_t DaysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(era * 400 + yoe + (month <= 2));
}

const int64_t kEpochDays = DaysFromCivil(1899, 12, 30);

// Splits a day count into the day (the integer part, towards zero) and the milliseconds of
// the time of day (from the absolute fraction), rounding to whole milliseconds first so that
// 12:30 stored as 0.520833... reads back as 12:30:00.000. Values that no date can have
// (non-finite, or far beyond year 9999) are read as day 0.
void Split(double dt, int64_t& days, int64_t& msecOfDay) {
  if (!(std::fabs(dt) < 1e11)) dt = 0;
  const auto total = static_cast<int64_t>(std::llround(dt * static_cast<double>(kMSecsPerDay)));
  days = total / kMSecsPerDay;
  msecOfDay = (total < 0 ? -total : total) % kMSecsPerDay;
}

WideString Widen(const char* s) {
  WideString w;
  for (; *s; ++s) w.push_back(static_cast<char16_t>(*s));
  return w;
}

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsValidDate(int year, int month, int day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

bool TryEncodeDate(int year, int month, int day, double& out) {
  if (!IsValidDate(year, month, day)) return false;
  out = static_cast<double>(DaysFromCivil(year, month, day) - kEpochDays);
  return true;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, double& out) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
    return false;
  const int64_t ms = ((hour * 60LL + minute) * 60 + second) * 1000 + msec;
  out = static_cast<double>(ms) / static_cast<double>(kMSecsPerDay);
  return true;
}

double EncodeDate(int year, int month, int day) {
  double v = 0;
  if (!TryEncodeDate(year, month, day, v)) throw EConvertError(WideString(u"Invalid argument to date encode"));
  return v;
}

double EncodeTime(int hour, int minute, int second, int msec) {
  double v = 0;
  if (!TryEncodeTime(hour, minute, second, msec, v))
    throw EConvertError(WideString(u"Invalid argument to time encode"));
  return v;
}

void DecodeDate(double dt, int& year, int& month, int& day) {
  int64_t days, ms;
  Split(dt, days, ms);
  CivilFromDays(days + kEpochDays, year, month, day);
}

void DecodeTime(double dt, int& hour, int& minute, int& second, int& msec) {
  int64_t days, ms;
  Split(dt, days, ms);
  msec = static_cast<int>(ms % 1000);
  second = static_cast<int>(ms / 1000 % 60);
  minute = static_cast<int>(ms / 60000 % 60);
  hour = static_cast<int>(ms / 3600000);
}

WideString FormatDateISO(double dt) {
  int y, m, d;
  DecodeDate(dt, y, m, d);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  return Widen(buf);
}

WideString FormatTimeISO(double dt) {
  int h, n, s, ms;
  DecodeTime(dt, h, n, s, ms);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", h, n, s);
  return Widen(buf);
}

WideString FormatDateTimeISO(double dt) { return FormatDateISO(dt) + u" " + FormatTimeISO(dt); }

bool HasTimeOfDay(double dt) {
  int64_t days, ms;
  Split(dt, days, ms);
  return ms != 0;
}

}  // namespace tarnwick
