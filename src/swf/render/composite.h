// Source-over compositing of premultiplied colour onto the surface's 0xAARRGGBB pixels, with
// coverage either per pixel (edges) or constant over a run (inside or across a shape).
#pragma once

#include <cstdint>

namespace swf::render {

// Coverage 0..1 to 0..255.
inline std::uint32_t coverage8(float c) {
  return c >= 1.0f ? 255u : c <= 0.0f ? 0u : static_cast<std::uint32_t>(c * 255.0f + 0.5f);
}

// Every channel of a packed pixel times a/255, rounded.
inline std::uint32_t scalePixel(std::uint32_t p, std::uint32_t a) {
  std::uint32_t rb = (p & 0x00FF00FFu) * a + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  std::uint32_t ag = ((p >> 8) & 0x00FF00FFu) * a + 0x00800080u;
  ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
  return rb | ag;
}

// src over dst, both premultiplied.
inline std::uint32_t over(std::uint32_t src, std::uint32_t dst) {
  return src + scalePixel(dst, 255u - (src >> 24));
}

// One colour through per-pixel coverage.
void compositeSolid(std::uint32_t* dst, const float* cover, int n, std::uint32_t color);
// One colour at one coverage over a run.
void compositeSolidRun(std::uint32_t* dst, int n, float cover, std::uint32_t color);
// Per-pixel colours through per-pixel coverage (cover == nullptr: constant `coverRun`).
void compositeColors(std::uint32_t* dst, const float* cover, float coverRun, int n,
                     const std::uint32_t* colors);
namespace detail {
// compositeColors at one coverage over the run, with the vector loop switched on or off, so both
// can be checked against each other (vector loops run only where the processor has them).
void compositeColorsRun(std::uint32_t* dst, float coverRun, int n, const std::uint32_t* colors, bool simd);
}  // namespace detail
// Per-pixel colours (premultiplied, 0..255 floats, 4 each: r, g, b, a), already weighted by
// their coverage: the sum of several fills of one shape.
void compositeSums(std::uint32_t* dst, int n, const float* rgba);

}  // namespace swf::render
