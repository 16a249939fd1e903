/*
 * Implements the frame clock: the constructor fixes the interval from the rate, and advance turns
 * gathered time into whole due frames, keeping the remainder for the next call.
 */
#include "swf/player/frame_clock.h"

#include <algorithm>
#include <cmath>

namespace swf {

FrameClock::FrameClock(double framesPerSecond, unsigned maxCatchUp)
    : rate_(std::isfinite(framesPerSecond) ? std::clamp(framesPerSecond, 1.0, 120.0) : 12.0),
      interval_(std::llround(1e9 / rate_)),
      maxCatchUp_(std::max(maxCatchUp, 1u)) {}

unsigned FrameClock::advance(std::chrono::nanoseconds elapsed) {
  if (elapsed.count() > 0) pending_ += elapsed;
  auto due = pending_ / interval_;
  if (due <= 0) return 0;
  // Past the cap the remainder is dropped too, so the next call starts from zero.
  if (due > maxCatchUp_) {
    pending_ = std::chrono::nanoseconds{0};
    return maxCatchUp_;
  }
  pending_ -= due * interval_;
  return static_cast<unsigned>(due);
}

}  // namespace swf
