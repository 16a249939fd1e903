// The records of a placement's filter list: each filter's id and the size of its record. The
// reader walks the list by these sizes to find what follows it; the player reads the filters it
// draws from the same records.
#pragma once

#include <cstddef>
#include <cstdint>

namespace swf {

namespace filter {
inline constexpr std::uint8_t DropShadow = 0, Blur = 1, Glow = 2, Bevel = 3, GradientGlow = 4,
    Convolution = 5, ColorMatrix = 6, GradientBevel = 7;
}

// The byte length of a filter's record after its id, or 0 for an unknown filter (whose size
// cannot be known, so nothing after it can be found). Gradient filters and the convolution open
// with the counts their size depends on: this reads those from `r` (any reader with u8()) and
// gives the length of what follows them.
template <class Reader>
std::size_t filterRecordLength(std::uint8_t id, Reader& r) {
  switch (id) {
    case filter::DropShadow: return 23;
    case filter::Blur: return 9;
    case filter::Glow: return 15;
    case filter::Bevel: return 27;
    case filter::GradientGlow:
    case filter::GradientBevel: {
      const std::size_t colors = r.u8();
      return 5 * colors + 19;
    }
    case filter::Convolution: {
      const std::size_t x = r.u8(), y = r.u8();
      return 8 + 4 * x * y + 5;
    }
    case filter::ColorMatrix: return 80;
  }
  return 0;
}

}  // namespace swf
