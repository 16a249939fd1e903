#include "playback/local_zone.h"

#include <windows.h>

#include <cmath>
#include <cstdint>

namespace playback {

namespace {

constexpr double kMsFrom1601To1970 = 11644473600000.0;

// The UTC time as Windows file time (100 ns since 1601); false outside what it can hold.
bool ToFileTime(double utcMs, FILETIME& out) {
  const double ms = std::floor(utcMs) + kMsFrom1601To1970;
  if (!(ms >= 0 && ms < 9.0e14)) return false;  // up to about the year 30000
  const auto ticks = static_cast<std::uint64_t>(ms) * 10000;
  out.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
  out.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return true;
}

double ToMs(const FILETIME& f) {
  const std::uint64_t ticks = (static_cast<std::uint64_t>(f.dwHighDateTime) << 32) | f.dwLowDateTime;
  return static_cast<double>(ticks / 10000);
}

// Local time minus UTC at the time, by the zone rules Windows applies to it.
bool OffsetAt(const FILETIME& utc, double& offsetMs) {
  SYSTEMTIME utcFields, localFields;
  FILETIME local;
  if (!FileTimeToSystemTime(&utc, &utcFields)) return false;
  if (!SystemTimeToTzSpecificLocalTime(nullptr, &utcFields, &localFields)) return false;
  if (!SystemTimeToFileTime(&localFields, &local)) return false;
  offsetMs = ToMs(local) - ToMs(utc);
  return true;
}

}  // namespace

double LocalZoneOffsetMs(double utcMs) {
  FILETIME at;
  double offset = 0;
  if (std::isfinite(utcMs) && ToFileTime(utcMs, at) && OffsetAt(at, offset)) return offset;
  GetSystemTimeAsFileTime(&at);
  return OffsetAt(at, offset) ? offset : 0;
}

}  // namespace playback
