// Colour arithmetic on single premultiplied 0xAARRGGBB pixels, shared by paints and whole-surface
// operations.
#pragma once

#include <algorithm>
#include <cstdint>

#include "swf/model/shape.h"

namespace swf::render {

// Premultiplied pixel to straight channels 0..255 (r, g, b, a).
inline void unpremultiply(std::uint32_t p, float out[4]) {
  const float a = static_cast<float>(p >> 24);
  out[3] = a;
  if (a <= 0) {
    out[0] = out[1] = out[2] = 0;
    return;
  }
  const float k = 255.0f / a;
  out[0] = std::min(255.0f, static_cast<float>((p >> 16) & 255) * k);
  out[1] = std::min(255.0f, static_cast<float>((p >> 8) & 255) * k);
  out[2] = std::min(255.0f, static_cast<float>(p & 255) * k);
}

// Straight channels (any range; clamped to 0..255) to a premultiplied pixel.
inline std::uint32_t premultiplyChannels(const float c[4]) {
  auto clamp = [](float v) { return std::clamp(v, 0.0f, 255.0f); };
  const float a = clamp(c[3]);
  const float k = a / 255.0f;
  auto ch = [&](float v) { return static_cast<std::uint32_t>(clamp(v) * k + 0.5f); };
  return static_cast<std::uint32_t>(a + 0.5f) << 24 | ch(c[0]) << 16 | ch(c[1]) << 8 | ch(c[2]);
}

// A premultiplied pixel through a colour transform, which works on straight colour.
inline std::uint32_t transformPixel(std::uint32_t p, const ColorTransform& cx) {
  float c[4];
  unpremultiply(p, c);
  const float t[4] = {c[0] * cx.mr + cx.ar, c[1] * cx.mg + cx.ag, c[2] * cx.mb + cx.ab,
                      c[3] * cx.ma + cx.aa};
  return premultiplyChannels(t);
}

}  // namespace swf::render
