/*
 * Turns a gradient effect into kRampSteps bands. BuildRamp interpolates each colour byte linearly.
 * The effect decides whether the ramp runs from the start colour or the end colour, whether bands
 * are rows or columns, and whether the ramp is mirrored. MulDivRound spreads the bands over the
 * size. bdFlat gives a single band of colorStart.
 */
#include "controls/gradient_ramp.h"

#include <cstdlib>
#include <limits>

namespace {

int Channel(uint32_t color, int shift) { return static_cast<int>((color >> shift) & 0xFF); }

bool RunsFromEndToStart(GradientEffect effect) {
  return effect == bdDown || effect == bdRight || effect == bdHorzOut || effect == bdVertOut;
}

bool IsMirrored(GradientEffect effect) {
  return effect == bdHorzIn || effect == bdHorzOut || effect == bdVertIn || effect == bdVertOut;
}

bool UsesRows(GradientEffect effect) {
  return effect == bdUp || effect == bdDown || effect == bdHorzIn || effect == bdHorzOut;
}

// Mirrored patterns climb to the ramp's far end in the middle and fall back:
// entries 1, 3, ..., 99, then 98, 96, ..., 0.
int RampIndexForBand(int band, bool mirrored) {
  if (!mirrored) return band;
  // With 100 steps, band 0 takes entry 1, band 49 takes 99, band 50 takes 198 - 100 = 98 and band
  // 99 takes 0.
  return band < kRampSteps / 2 ? 2 * band + 1 : 2 * (kRampSteps - 1) - 2 * band;
}

}  // namespace

std::array<uint32_t, kRampSteps> BuildRamp(uint32_t from, uint32_t to) {
  std::array<uint32_t, kRampSteps> ramp{};
  for (int i = 0; i < kRampSteps; ++i) {
    uint32_t color = 0;
    for (int shift : {0, 8, 16}) {
      // Entry 0 is exactly `from`, and the last entry stops one step short of `to`; for red going
      // 0 to 255 the step is 2.55, so entry 99 is 252.45, truncated to 252.
      const double step = (Channel(to, shift) - Channel(from, shift)) / static_cast<double>(kRampSteps);
      const auto value = static_cast<int>(Channel(from, shift) + i * step);  // truncates toward zero
      color |= static_cast<uint32_t>(value) << shift;
    }
    ramp[static_cast<size_t>(i)] = color;
  }
  return ramp;
}

int MulDivRound(int a, int b, int c) {
  // A zero divisor gives -1, and so does a result outside the int range checked below.
  if (c == 0) return -1;
  const long long product = static_cast<long long>(a) * b;
  const long long divisor = std::llabs(static_cast<long long>(c));
  // Rounds the magnitude half away from zero and then restores the sign: MulDivRound(1, 5, 2) is
  // (5 + 1) / 2 = 3, and MulDivRound(-1, 5, 2) is -3.
  const long long magnitude = (std::llabs(product) + divisor / 2) / divisor;
  const long long result = ((product < 0) != (c < 0)) ? -magnitude : magnitude;
  if (result > std::numeric_limits<int>::max() || result < -std::numeric_limits<int>::max()) return -1;
  return static_cast<int>(result);
}

std::vector<Band> ComputeGradientBands(GradientEffect effect, int width, int height, uint32_t colorStart,
                                       uint32_t colorEnd) {
  if (effect == bdFlat) return {Band{0, 0, width, height, colorStart}};

  const auto ramp = RunsFromEndToStart(effect) ? BuildRamp(colorEnd, colorStart) : BuildRamp(colorStart, colorEnd);
  const bool rows = UsesRows(effect);
  const bool mirrored = IsMirrored(effect);
  std::vector<Band> bands;
  bands.reserve(kRampSteps);
  for (int i = 0; i < kRampSteps; ++i) {
    const uint32_t color = ramp[static_cast<size_t>(RampIndexForBand(i, mirrored))];
    if (rows) {
      // Band i ends where band i + 1 begins, by the same formula, so the bands tile without gaps;
      // at height 250, band 0 spans 0..3 (2.5 rounded up) and band 1 spans 3..5.
      bands.push_back({0, MulDivRound(i, height, kRampSteps), width, MulDivRound(i + 1, height, kRampSteps), color});
    } else {
      bands.push_back({MulDivRound(i, width, kRampSteps), 0, MulDivRound(i + 1, width, kRampSteps), height, color});
    }
  }
  return bands;
}
