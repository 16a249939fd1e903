/*
 * Maps filter options to cache entry-type bits. It also turns calendar parts into a day count from
 * 1899-12-30, with the time of day as a fraction.
 */
#include "playlist/ie_cache_values.h"

// Each option is one distinct bit, so sets combine by OR; a value outside the listed cases gives
// 0.
std::uint32_t FilterFlag(TFilterOption option) {
  switch (option) {
    case TFilterOption::NORMAL_ENTRY: return 0x1;
    case TFilterOption::STABLE_ENTRY: return 0x2;
    case TFilterOption::STICKY_ENTRY: return 0x4;
    case TFilterOption::COOKIE_ENTRY: return 0x100000;
    case TFilterOption::URLHISTORY_ENTRY: return 0x200000;
    case TFilterOption::TRACK_OFFLINE_ENTRY: return 0x10;
    case TFilterOption::TRACK_ONLINE_ENTRY: return 0x20;
    case TFilterOption::SPARSE_ENTRY: return 0x10000;
    case TFilterOption::OCX_ENTRY: return 0x20000;
  }
  return 0;
}

std::uint32_t FilterValue(std::initializer_list<TFilterOption> options) {
  std::uint32_t value = 0;
  for (TFilterOption o : options) value |= FilterFlag(o);
  return value;
}

namespace {

// Days from 0001-01-01 of the proleptic Gregorian calendar to the given date.
long long DaysFromCivilStart(int year, int month, int day) {
  static const int before[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  long long y = year - 1;
  // For 0001-03-01, y is 0, so the 59 days before March plus 0 give 59; year 1 is not leap, so no
  // day is added.
  long long days = y * 365 + y / 4 - y / 100 + y / 400 + before[month - 1] + (day - 1);
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (leap && month > 2) ++days;
  return days;
}

}  // namespace

bool DateTimeFromParts(int year, int month, int day, int hour, int minute, int second, int milliseconds,
                       double& dateTime) {
  static const int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // February gets 29 days in a leap year: 2000 qualifies, 1900 does not.
  int last = monthDays[month - 1] + (leap && month == 2 ? 1 : 0);
  if (day > last || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
      milliseconds < 0 || milliseconds > 999)
    return false;
  const long long days = DaysFromCivilStart(year, month, day) - DaysFromCivilStart(1899, 12, 30);
  const double fraction = (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + milliseconds) / 86400000.0;
  // Before 1899-12-30 the whole days count down and the time of day still counts up.
  dateTime = days >= 0 ? days + fraction : days - fraction;
  return true;
}
