#include "swf/player/script_clock.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <random>

namespace swf {

namespace {

// Days since 1970-01-01 of a Gregorian date (month 1-12).
long long daysFromCivil(long long y, int m, int d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

}  // namespace

double systemLocalOffsetMs(double utcMs) {
  if (!std::isfinite(utcMs)) return 0;
  const double seconds = std::floor(utcMs / 1000);
  // Outside what time_t and the zone tables hold, the offset of the nearest end applies.
  const double clamped = std::fmin(std::fmax(seconds, 0.0), 2147483647.0);
  const std::time_t t = static_cast<std::time_t>(clamped);
  std::tm local{};
#if defined(_WIN32)
  const std::tm* got = std::localtime(&t);  // per-thread storage in the Windows C library
  if (!got) return 0;
  local = *got;
#else
  if (!localtime_r(&t, &local)) return 0;
#endif
  // The local fields read back as if they were UTC, less the time itself, is the offset.
  const long long days = daysFromCivil(local.tm_year + 1900LL, local.tm_mon + 1, local.tm_mday);
  const double localSeconds = static_cast<double>(days) * 86400 + local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  return (localSeconds - clamped) * 1000;
}

std::uint64_t freshRandomSeed() {
  static std::atomic<std::uint64_t> counter{0};
  std::uint64_t seed = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  seed ^= static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) << 17;
  seed += 0x9E3779B97F4A7C15ull * ++counter;
  try {
    std::random_device device;
    seed ^= (static_cast<std::uint64_t>(device()) << 32) | device();
  } catch (...) {
    // No entropy source on this machine: the clocks and the counter still differ per player.
  }
  return seed;
}

}  // namespace swf
