#include "swf/sound/sinc_filter.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <utility>

namespace swf::sound {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Source frames on each side at or below the mix rate: a transition band of a tenth of the
// Nyquist frequency on either side of the cut, with the window's sidelobes 95 dB down.
constexpr int kHalfTapsUp = 32;
constexpr double kKaiserBeta = 9.5;

// The modified Bessel function of the first kind, order 0 (its series converges quickly for
// the window's arguments).
double besselI0(double x) {
  double sum = 1, term = 1;
  for (int k = 1; k < 50; ++k) {
    term *= (x / (2 * k)) * (x / (2 * k));
    sum += term;
    if (term < sum * 1e-12) break;
  }
  return sum;
}

}  // namespace

std::shared_ptr<const SincFilter> SincFilter::shared(double sourceRate, double targetRate) {
  static std::mutex mutex;
  static std::map<std::pair<double, double>, std::shared_ptr<const SincFilter>> filters;
  std::lock_guard lock(mutex);
  auto& slot = filters[{sourceRate, targetRate}];
  if (!slot) slot = std::make_shared<const SincFilter>(sourceRate, targetRate);
  return slot;
}

SincFilter::SincFilter(double sourceRate, double targetRate) {
  // Cut at the slower rate's Nyquist frequency: at the source's own (which keeps the source
  // samples) when it is the slower, else 10 % below the target's, so that the band folding
  // back is wholly stopped.
  const double scale = std::min(1.0, targetRate / sourceRate);
  const double cutoff = sourceRate <= targetRate ? 0.5 : 0.45 * scale;    // cycles per source frame
  half_ = std::min(kMostHalfTaps, static_cast<int>(std::ceil(kHalfTapsUp / scale)));
  const int taps = 2 * half_;
  table_.resize(static_cast<std::size_t>((kPhases + 1) * taps));
  const double windowNorm = besselI0(kKaiserBeta);
  for (int p = 0; p <= kPhases; ++p) {
    const double fraction = static_cast<double>(p) / kPhases;
    float* row = table_.data() + static_cast<std::ptrdiff_t>(p) * taps;
    double sum = 0;
    std::vector<double> weights(static_cast<std::size_t>(taps));
    for (int j = 0; j < taps; ++j) {
      const double t = j - half_ + 1 - fraction;  // source frames from the position
      const double x = 2 * cutoff * t;
      const double sinc = x == 0 ? 1 : std::sin(kPi * x) / (kPi * x);
      const double edge = t / half_;
      const double window = edge * edge >= 1 ? 0 : besselI0(kKaiserBeta * std::sqrt(1 - edge * edge)) / windowNorm;
      weights[static_cast<std::size_t>(j)] = 2 * cutoff * sinc * window;
      sum += weights[static_cast<std::size_t>(j)];
    }
    // Each row passes a steady level unchanged.
    for (int j = 0; j < taps; ++j) row[j] = static_cast<float>(weights[static_cast<std::size_t>(j)] / sum);
  }
}

void SincFilter::weights(std::uint32_t fraction, float* out) const {
  const int taps = 2 * half_;
  const std::uint32_t phase = fraction >> 24;
  const float between = static_cast<float>(fraction & 0xffffff) * (1.0f / 16777216.0f);
  const float* a = table_.data() + static_cast<std::ptrdiff_t>(phase) * taps;
  const float* b = a + taps;
  for (int j = 0; j < taps; ++j) out[j] = a[j] + (b[j] - a[j]) * between;
}

}  // namespace swf::sound
