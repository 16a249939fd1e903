// The band-limited interpolation the mixer resamples with: a Kaiser-windowed sinc, tabled at
// kPhases positions between two source frames and interpolated linearly between them.
//
// A sound slower than the mix rate keeps everything below its own Nyquist frequency flat (to
// 90 % of it) and its images above it are more than 90 dB down; the filter passes through the
// source samples themselves, so a sound played at a whole multiple of its rate keeps its
// samples exactly. A faster sound is cut at 90 % of the mix rate's Nyquist frequency, so that
// nothing folds back into what is heard.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace swf::sound {

class SincFilter {
 public:
  static constexpr int kPhases = 256;  // the top 8 bits of a fraction pick the row
  // Filters for sound much faster than the mix rate grow with the ratio; this caps them.
  static constexpr int kMostHalfTaps = 160;

  // The filter for sound at `sourceRate` played at `targetRate`; one per pair of rates, made
  // once and shared (safe from any thread).
  static std::shared_ptr<const SincFilter> shared(double sourceRate, double targetRate);

  SincFilter(double sourceRate, double targetRate);

  // Source frames on each side of a position that the filter reads.
  int halfTaps() const { return half_; }
  int taps() const { return 2 * half_; }
  // The weights of source frames index - half + 1 .. index + half for a position `fraction`
  // (of 2^32) past frame `index`; `out` takes taps() values.
  void weights(std::uint32_t fraction, float* out) const;

 private:
  int half_ = 1;
  std::vector<float> table_;  // kPhases + 1 rows of taps() weights
};

}  // namespace swf::sound
