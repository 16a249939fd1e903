#pragma once
// The local time zone as Windows knows it, for the dates a movie's scripts read.

namespace playback {

// Milliseconds to add to a UTC time (ms since 1970) to read it as local time at that moment,
// daylight saving included. A time Windows cannot convert takes the offset of now.
double LocalZoneOffsetMs(double utcMs);

}  // namespace playback
