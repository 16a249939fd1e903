// The channels of a 0xAARRGGBB pixel, for the image decoder, drawing and player tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace pixels {

inline int channel(std::uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }
inline int red(std::uint32_t p) { return channel(p, 16); }
inline int green(std::uint32_t p) { return channel(p, 8); }
inline int blue(std::uint32_t p) { return channel(p, 0); }

// How far apart two pixels are in the colour channel where they differ most (alpha left out).
inline int maxChannelDiff(std::uint32_t a, std::uint32_t b) {
  int d = 0;
  for (int shift = 0; shift < 24; shift += 8) d = std::max(d, std::abs(channel(a, shift) - channel(b, shift)));
  return d;
}

}  // namespace pixels
