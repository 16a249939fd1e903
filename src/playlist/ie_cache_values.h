#pragma once
// The cache scanner's plain values: the filter value of a set of entry kinds, and the
// date-time type (days since 30 December 1899, the fraction the time of day).
#include <cstdint>
#include <initializer_list>

enum class TFilterOption {
  NORMAL_ENTRY,
  STABLE_ENTRY,
  STICKY_ENTRY,
  COOKIE_ENTRY,
  URLHISTORY_ENTRY,
  TRACK_OFFLINE_ENTRY,
  TRACK_ONLINE_ENTRY,
  SPARSE_ENTRY,
  OCX_ENTRY,
};

// The cache entry-type flag an option stands for.
std::uint32_t FilterFlag(TFilterOption option);
std::uint32_t FilterValue(std::initializer_list<TFilterOption> options);

// Days since 1899-12-30 00:00 for a calendar date and time; false when the parts are not a
// valid date and time.
bool DateTimeFromParts(int year, int month, int day, int hour, int minute, int second, int milliseconds,
                       double& dateTime);
