// The calendar and chance as a movie's scripts see them, where the machine answers: the local
// zone's offset from UTC by the C library, and a seed that differs from one run to the next.
#pragma once

#include <cstdint>

namespace swf {

// Milliseconds to add to a UTC time (ms since 1970) to read it as local time there; daylight
// saving included. 0 where the C library cannot tell (a time out of its range).
double systemLocalOffsetMs(double utcMs);

// A seed for a movie's random numbers, different for each player made in a run and between runs.
std::uint64_t freshRandomSeed();

}  // namespace swf
