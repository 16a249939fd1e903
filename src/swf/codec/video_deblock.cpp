#include "swf/codec/video_deblock.h"

#include <algorithm>
#include <cstdlib>

namespace swf::codec {

namespace {

constexpr int kBlock = 8;

// The strength for quantisers 1..31.
constexpr std::uint8_t kStrength[31] = {1, 1, 2, 2, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 7, 7,
                                        8, 8, 8, 9, 9, 9, 10, 10, 10, 11, 11, 11, 12, 12, 12};

std::uint8_t clamp255(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

// The correction for a step d across the edge: d itself while small, falling back to zero as
// |d| goes from the strength to twice it.
int ramp(int d, int strength) {
  const int size = std::abs(d);
  const int kept = std::max(0, size - std::max(0, 2 * (size - strength)));
  return d < 0 ? -kept : kept;
}

// Four samples across an edge, `step` apart: a b | c d.
void filterEdge(std::uint8_t* c, std::ptrdiff_t step, int strength) {
  const int a = c[-2 * step], b = c[-step], cc = c[0], d = c[step];
  // Integer division truncates towards zero, as H.263's does.
  const int d1 = ramp((a - 4 * b + 4 * cc - d) / 8, strength);
  if (d1 == 0) return;
  const int limit = std::abs(d1 / 2);
  const int d2 = std::clamp((a - d) / 4, -limit, limit);
  c[-2 * step] = clamp255(a - d2);
  c[-step] = clamp255(b + d1);
  c[0] = clamp255(cc - d1);
  c[step] = clamp255(d + d2);
}

}  // namespace

int deblockStrength(int quantizer) { return kStrength[std::clamp(quantizer, 1, 31) - 1]; }

void deblockPlane(const PlaneView& p, int strength) {
  if (strength <= 0 || !p.samples) return;
  for (int y = 0; y < p.height; ++y) {
    std::uint8_t* row = p.samples + static_cast<std::ptrdiff_t>(y) * p.stride;
    for (int x = kBlock; x + 1 < p.width; x += kBlock) filterEdge(row + x, 1, strength);
  }
  for (int y = kBlock; y + 1 < p.height; y += kBlock) {
    std::uint8_t* row = p.samples + static_cast<std::ptrdiff_t>(y) * p.stride;
    for (int x = 0; x < p.width; ++x) filterEdge(row + x, p.stride, strength);
  }
}

std::optional<SorensonPictureHeader> readSorensonPictureHeader(std::span<const std::uint8_t> packet) {
  std::size_t bit = 0;
  const auto read = [&](int count) -> std::optional<unsigned> {
    unsigned v = 0;
    for (int i = 0; i < count; ++i, ++bit) {
      if (bit / 8 >= packet.size()) return std::nullopt;
      v = (v << 1) | ((packet[bit / 8] >> (7 - bit % 8)) & 1u);
    }
    return v;
  };
  // Start code 0000 0000 0000 0000 1, version 0 or 1, temporal reference, then the size: 0 and 1
  // are custom sizes of 8 and 16 bits a side, the others fixed.
  if (read(17) != 1u) return std::nullopt;
  const auto version = read(5);
  if (!version || *version > 1 || !read(8)) return std::nullopt;
  const auto size = read(3);
  if (!size) return std::nullopt;
  if (*size == 0 && !read(16)) return std::nullopt;
  if (*size == 1 && !read(32)) return std::nullopt;
  const auto type = read(2);
  const auto deblocking = read(1);
  const auto quantizer = read(5);
  if (!type || !deblocking || !quantizer) return std::nullopt;
  return SorensonPictureHeader{*deblocking == 1, static_cast<int>(*quantizer)};
}

int sorensonDeblockStrength(int level, const SorensonPictureHeader& header) {
  const bool on = level == 0 ? header.deblocking : level >= 2;
  return on ? deblockStrength(header.quantizer) : 0;
}

}  // namespace swf::codec
