#pragma once

#include <cstdint>
#include <vector>

// The volume bar: a wedge of vertical strokes filled up to the volume level,
// and the conversions between a click, the level in percent and the wave-out
// volume word (left channel in the low 16 bits, right channel in the high 16).

// The level a click at `x` in a bar `width` pixels wide selects: x * 100 div width.
// 0 when the bar has no width.
int PercentFromClick(int x, int width);

// Both channels at floor(percent * 65535 / 100), kept within 0..0xFFFF.
uint32_t VolumeWordFromPercent(int percent);

// The left channel as a level in percent, rounded down.
int PercentFromVolumeWord(uint32_t word);

struct WedgePoint {
  int x = 0;
  int y = 0;
  bool operator==(const WedgePoint&) const = default;
};

// A vertical line from (x, yTop) down to (x, yBottom), both ends included.
struct WedgeStroke {
  int x = 0;
  int yTop = 0;
  int yBottom = 0;
  uint32_t color = 0;  // 0x00BBGGRR
};

inline constexpr uint32_t kWedgeOutlineColor = 0x000000;
inline constexpr uint32_t kWedgeFilledColor = 0xFF0000;  // blue
inline constexpr uint32_t kWedgeEmptyColor = 0x808080;   // grey

struct WedgeGeometry {
  std::vector<WedgePoint> outline;  // a closed polyline: the last point repeats the first
  std::vector<WedgeStroke> strokes;
};

// The wedge for a w x h client area showing `percent`. Strokes stand every
// max(2, w div 100) pixels from the second step on and grow with the wedge's
// slope; they are blue up to the level and grey after it. Empty for an empty area.
WedgeGeometry ComputeWedge(int w, int h, int percent);
