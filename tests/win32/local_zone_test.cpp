// The local zone as the movie window gives it to scripts, against Windows' own conversion.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ctime>

#include "playback/local_zone.h"

namespace {

// Windows' own local time for a UTC time given as SYSTEMTIME fields, as an offset in ms.
double WindowsOffsetMs(WORD year, WORD month, WORD day) {
  SYSTEMTIME utc{}, local{};
  utc.wYear = year;
  utc.wMonth = month;
  utc.wDay = day;
  utc.wHour = 12;
  EXPECT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local));
  FILETIME u, l;
  SystemTimeToFileTime(&utc, &u);
  SystemTimeToFileTime(&local, &l);
  auto ticks = [](const FILETIME& f) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(f.dwHighDateTime) << 32) | f.dwLowDateTime);
  };
  return static_cast<double>((ticks(l) - ticks(u)) / 10000);
}

TEST(LocalZone, AnswersWhatWindowsSaysForThatDay) {
  // 2024-01-15 and 2024-07-15, 12:00 UTC, in ms since 1970.
  EXPECT_EQ(playback::LocalZoneOffsetMs(1705320000000.0), WindowsOffsetMs(2024, 1, 15));
  EXPECT_EQ(playback::LocalZoneOffsetMs(1721044800000.0), WindowsOffsetMs(2024, 7, 15));
}

TEST(LocalZone, TimesWindowsCannotHoldTakeTheOffsetOfNow) {
  const double now = playback::LocalZoneOffsetMs(static_cast<double>(std::time(nullptr)) * 1000);
  const double kOutside[] = {std::nan(""), HUGE_VAL, -1.0e16, 1.0e17};
  for (double t : kOutside)
    EXPECT_EQ(playback::LocalZoneOffsetMs(t), now) << t;
}

}  // namespace
