#include "swf/render/blend.h"

#include <algorithm>

#include "swf/render/composite.h"
#include "swf/render/pixel_color.h"

namespace swf::render {
namespace {

// Channels of a premultiplied pixel in 0..1: b, g, r, a.
struct Px {
  float c[3];
  float a;
};

Px unpack(std::uint32_t p) {
  return {{(p & 255) / 255.0f, ((p >> 8) & 255) / 255.0f, ((p >> 16) & 255) / 255.0f},
          (p >> 24) / 255.0f};
}

std::uint32_t pack(const float c[3], float a) {
  auto ch = [](float v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  const std::uint32_t a8 = ch(a);
  return a8 << 24 | std::min(ch(c[2]), a8) << 16 | std::min(ch(c[1]), a8) << 8 | std::min(ch(c[0]), a8);
}

// The separable modes on premultiplied colour: where both are present the mode's mix, where only
// one is, that one as it is. s, d: premultiplied channels; sa, da: alphas.
float separable(BlendMode mode, float s, float sa, float d, float da) {
  const float outside = s * (1 - da) + d * (1 - sa);
  switch (mode) {
    case BlendMode::Multiply:
      return s * d + outside;
    case BlendMode::Screen:
      return s + d - s * d;
    case BlendMode::Lighten:
      return std::max(s * da, d * sa) + outside;
    case BlendMode::Darken:
      return std::min(s * da, d * sa) + outside;
    case BlendMode::Difference:
      return s + d - 2 * std::min(s * da, d * sa);
    case BlendMode::HardLight:
      // The layer's colour decides: dark multiplies, light screens.
      if (2 * s <= sa) return 2 * s * d + outside;
      return sa * da - 2 * (da - d) * (sa - s) + outside;
    case BlendMode::Overlay:
      // Hard light with the roles swapped: the colour below decides.
      if (2 * d <= da) return 2 * s * d + outside;
      return sa * da - 2 * (da - d) * (sa - s) + outside;
    default:
      return s + d * (1 - sa);
  }
}

}  // namespace

std::uint32_t blendPixel(BlendMode mode, std::uint32_t src, std::uint32_t dst) {
  switch (mode) {
    case BlendMode::Normal:
    case BlendMode::Layer:
      return over(src, dst);
    case BlendMode::Erase:
      // The layer's alpha cuts the pixels below away.
      return scalePixel(dst, 255u - (src >> 24));
    case BlendMode::Alpha:
      // The pixels below keep as much as the layer's alpha.
      return scalePixel(dst, src >> 24);
    default:
      break;
  }
  if (src >> 24 == 0 && (src & 0xFFFFFFu) == 0) return dst;
  const Px s = unpack(src), d = unpack(dst);
  float out[3];
  float a = s.a + d.a - s.a * d.a;
  switch (mode) {
    case BlendMode::Add:
      for (int k = 0; k < 3; ++k) out[k] = std::min(a, s.c[k] + d.c[k]);
      break;
    case BlendMode::Subtract:
      // The layer's colour taken from the colour below, never below black; where nothing lies
      // below, the layer shows as black of its own alpha.
      for (int k = 0; k < 3; ++k) out[k] = std::max(0.0f, d.c[k] - s.c[k]);
      break;
    case BlendMode::Invert:
      // The colour below inverted where the layer covers it; the layer's own colour is unused.
      a = d.a;
      for (int k = 0; k < 3; ++k) out[k] = (d.a - d.c[k]) * s.a + d.c[k] * (1 - s.a);
      break;
    default:
      for (int k = 0; k < 3; ++k) out[k] = separable(mode, s.c[k], s.a, d.c[k], d.a);
      break;
  }
  return pack(out, a);
}

void compositeLayer(Surface& target, const Surface& layer, BlendMode mode, int dx, int dy) {
  const int x0 = std::max(0, dx), y0 = std::max(0, dy);
  const int x1 = std::min(target.width(), dx + layer.width());
  const int y1 = std::min(target.height(), dy + layer.height());
  if (x0 >= x1 || y0 >= y1) return;
  for (int y = y0; y < y1; ++y) {
    std::uint32_t* d = target.row(y);
    const std::uint32_t* s = layer.row(y - dy) - dx;
    if (mode == BlendMode::Normal || mode == BlendMode::Layer) {
      for (int x = x0; x < x1; ++x) {
        if (s[x]) d[x] = over(s[x], d[x]);
      }
    } else {
      for (int x = x0; x < x1; ++x) d[x] = blendPixel(mode, s[x], d[x]);
    }
  }
}

}  // namespace swf::render
