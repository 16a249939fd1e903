// Turns elapsed time into frames to show. The player is fed the time that passed since it was
// last fed, measured on a monotonic clock, so the frame rate holds whatever the timer that
// feeds it does: early, late or coarse beats only change when a frame is shown, not how many.
// Frames missed while the program was busy are caught up, at most maxCatchUp at once; time
// beyond that is dropped, so a long stall does not make the movie race afterwards.
#pragma once

#include <chrono>
#include <cstdint>

namespace swf {

class FrameClock {
 public:
  // The rate is kept between 1 and 120 frames per second: headers may say 0, or more than any
  // screen shows.
  explicit FrameClock(double framesPerSecond = 12, unsigned maxCatchUp = 4);

  // Adds elapsed time and answers how many frames are due now (0 .. maxCatchUp).
  unsigned advance(std::chrono::nanoseconds elapsed);
  // Forgets the time gathered towards the next frame (after a seek, a pause).
  void reset() { pending_ = std::chrono::nanoseconds{0}; }

  std::chrono::nanoseconds interval() const { return interval_; }
  double framesPerSecond() const { return rate_; }

 private:
  double rate_;
  std::chrono::nanoseconds interval_;
  unsigned maxCatchUp_;
  std::chrono::nanoseconds pending_{0};
};

}  // namespace swf
