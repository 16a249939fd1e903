#pragma once

#include <array>
#include <cstdint>
#include <vector>

// Geometry and colours of the gradient panel's face. Colours are 0x00BBGGRR.

// Declared in this order; the values are the panel's stored property values.
enum GradientEffect { bdFlat, bdUp, bdDown, bdLeft, bdRight, bdHorzIn, bdHorzOut, bdVertIn, bdVertOut };

inline constexpr int kRampSteps = 100;

// 100 colours from `from` towards `to`: per channel, entry i is
// from + i * (to - from) / 100, truncated toward zero. `to` itself is never reached.
std::array<uint32_t, kRampSteps> BuildRamp(uint32_t from, uint32_t to);

// a * b / c rounded to the nearest integer, halves away from zero, as the
// Windows MulDiv computes it; -1 when c is 0 or the result does not fit.
int MulDivRound(int a, int b, int c);

// A solid fill; right and bottom are exclusive.
struct Band {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  uint32_t color = 0;
  bool operator==(const Band&) const = default;
};

// The fills that paint a width x height face, in painting order: one band for
// bdFlat, otherwise 100 rows or columns (some may be empty on a small face).
std::vector<Band> ComputeGradientBands(GradientEffect effect, int width, int height, uint32_t colorStart,
                                       uint32_t colorEnd);
