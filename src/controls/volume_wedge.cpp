/*
 * Converts between a click, a level in percent and a two-channel wave-out volume word. It also
 * lays out the volume wedge as strokes that turn grey past the level.
 */
#include "controls/volume_wedge.h"

#include <algorithm>
#include <cmath>

int PercentFromClick(int x, int width) {
  if (width <= 0) return 0;
  return static_cast<int>(static_cast<long long>(x) * 100 / width);
}

uint32_t VolumeWordFromPercent(int percent) {
  const long long scaled = static_cast<long long>(percent) * 0xFFFF;
  // Floor division, also for a negative percent.
  const long long level = std::clamp<long long>(scaled / 100 - (scaled % 100 < 0 ? 1 : 0), 0, 0xFFFF);
  // Adding level * 0x10000 copies the level into the high channel; 50 percent gives 32767 in each
  // channel.
  return static_cast<uint32_t>(level + level * 0x10000);
}

int PercentFromVolumeWord(uint32_t word) { return static_cast<int>((word & 0xFFFF) * 100 / 0xFFFF); }

WedgeGeometry ComputeWedge(int w, int h, int percent) {
  WedgeGeometry wedge;
  if (w <= 0 || h <= 0) return wedge;
  wedge.outline = {{0, h - 1}, {w - 1, 0}, {w - 1, h - 1}, {0, h - 1}};

  const int step = std::max(2, w / 100);
  const int count = w / step;
  const double slope = h / static_cast<double>(w);
  const double filledUpTo = static_cast<double>(percent) * count / 100.0;
  uint32_t color = kWedgeFilledColor;
  // A stroke stays blue while its index is at most percent * count / 100; with count 50 and 40
  // percent, strokes from index 21 on are grey.
  for (int i = 2; i <= count; ++i) {
    if (i > filledUpTo) color = kWedgeEmptyColor;
    const int rise = static_cast<int>(std::floor(i * slope * step));
    wedge.strokes.push_back({i * step, h - 1 - rise, h - 1, color});
  }
  return wedge;
}
