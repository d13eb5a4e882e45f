// Dates and times as the day-count doubles of the runtime: whole days since 1899-12-30,
// the fraction the time of day. Arithmetic on them therefore matches the desktop client's.
#pragma once

#include <cstdint>

#include "p_String.h"

namespace tarnwick {

// Distinct types so that a published property's kind (date, time, date and time) is known.
struct TDateTime {
  double Value = 0;
  constexpr auto operator<=>(const TDateTime&) const = default;
};
struct TDate {
  double Value = 0;
  constexpr auto operator<=>(const TDate&) const = default;
};
struct TTime {
  double Value = 0;
  constexpr auto operator<=>(const TTime&) const = default;
};

// The smallest date and time value of the runtime: 0001-01-01 00:00:00.
inline constexpr double kMinDateTime = -693593.0;

bool IsValidDate(int year, int month, int day);
bool TryEncodeDate(int year, int month, int day, double& out);
bool TryEncodeTime(int hour, int minute, int second, int msec, double& out);
// Raise EConvertError for an invalid date or time.
double EncodeDate(int year, int month, int day);
double EncodeTime(int hour, int minute, int second, int msec);
void DecodeDate(double dt, int& year, int& month, int& day);
void DecodeTime(double dt, int& hour, int& minute, int& second, int& msec);
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

// "yyyy-MM-dd", "hh:mm:ss" and "yyyy-MM-dd hh:mm:ss".
WideString FormatDateISO(double dt);
WideString FormatTimeISO(double dt);
WideString FormatDateTimeISO(double dt);
bool HasTimeOfDay(double dt);

}  // namespace tarnwick
