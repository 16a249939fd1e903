#include "swf/render/filters.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "swf/render/composite.h"
#include "swf/render/pixel_color.h"

namespace swf::render {
namespace {

// Half the box: a box `width` pixels wide covers the pixel and `radius` on each side. Widths
// below two leave the picture as it is; very wide boxes are capped to keep the sums in range.
int boxRadius(float width) {
  if (!(width >= 2.0f)) return 0;
  return static_cast<int>(std::min(width, 4096.0f) / 2.0f);
}

// Samples are blurred with seven bits below the unit, so that the rounding of several passes
// does not pile up: a blur keeps the picture's total alpha to within its final rounding.
constexpr int kFractionBits = 7;

// One line of `count` samples of `channels` values each, `step` values apart, through a box of
// 2 * radius + 1; samples beyond the ends count as transparent.
void boxLine(std::uint16_t* base, int count, std::ptrdiff_t step, int channels, int radius,
             std::uint16_t* copy) {
  for (int i = 0; i < count; ++i) {
    std::copy(base + i * step, base + i * step + channels, copy + i * channels);
  }
  const std::uint32_t width = 2 * radius + 1;
  std::uint32_t sum[4] = {0, 0, 0, 0};
  // Window of sample i: i - radius .. i + radius.
  for (int j = 0; j < std::min(radius, count); ++j) {
    for (int c = 0; c < channels; ++c) sum[c] += copy[j * channels + c];
  }
  for (int i = 0; i < count; ++i) {
    const int enter = i + radius, leave = i - radius - 1;
    if (enter < count) {
      for (int c = 0; c < channels; ++c) sum[c] += copy[enter * channels + c];
    }
    if (leave >= 0) {
      for (int c = 0; c < channels; ++c) sum[c] -= copy[leave * channels + c];
    }
    std::uint16_t* out = base + i * step;
    for (int c = 0; c < channels; ++c) {
      out[c] = static_cast<std::uint16_t>((sum[c] + width / 2) / width);
    }
  }
}

// A plane of width x height samples (channels bytes each, rows packed) blurred in place.
void blurPlane(std::uint8_t* data, int width, int height, int channels, float blurX, float blurY,
               int passes, FilterWorkspace& work) {
  const int rx = boxRadius(blurX), ry = boxRadius(blurY);
  if ((rx == 0 && ry == 0) || width <= 0 || height <= 0) return;
  const std::size_t count = static_cast<std::size_t>(width) * height * channels;
  const std::size_t longest = static_cast<std::size_t>(std::max(width, height)) * channels;
  if (work.line.size() < longest) work.line.resize(longest);
  if (work.plane.size() < count) work.plane.resize(count);
  std::uint16_t* plane = work.plane.data();
  for (std::size_t i = 0; i < count; ++i) plane[i] = static_cast<std::uint16_t>(data[i] << kFractionBits);
  const std::ptrdiff_t rowValues = static_cast<std::ptrdiff_t>(width) * channels;
  for (int p = 0; p < boundedPasses(passes); ++p) {
    if (rx > 0) {
      for (int y = 0; y < height; ++y) {
        boxLine(plane + y * rowValues, width, channels, channels, rx, work.line.data());
      }
    }
    if (ry > 0) {
      for (int x = 0; x < width; ++x) {
        boxLine(plane + x * channels, height, rowValues, channels, ry, work.line.data());
      }
    }
  }
  constexpr int half = 1 << (kFractionBits - 1);
  for (std::size_t i = 0; i < count; ++i) {
    data[i] = static_cast<std::uint8_t>((plane[i] + half) >> kFractionBits);
  }
}

}  // namespace

void applyBlur(Surface& surface, const BlurFilter& blur, FilterWorkspace& work) {
  // Premultiplied channels blur independently and stay premultiplied: each output is an average
  // of premultiplied pixels, so no colour exceeds its alpha.
  blurPlane(surface.bytes(), surface.width(), surface.height(), 4, blur.blurX, blur.blurY,
            blur.passes, work);
}

void applyShadow(Surface& surface, const ShadowFilter& shadow, FilterWorkspace& work) {
  const int w = surface.width(), h = surface.height();
  if (w <= 0 || h <= 0) return;
  const std::size_t count = static_cast<std::size_t>(w) * h;
  if (work.alpha.size() < count) work.alpha.resize(count);
  std::uint8_t* a = work.alpha.data();
  // The object's alpha moved by the offset; an inner shadow is cast by everything outside it.
  const double distance = std::isfinite(shadow.distance) ? std::clamp(shadow.distance, -1e5f, 1e5f) : 0.0;
  const double angle = std::isfinite(shadow.angle) ? shadow.angle : 0.0;
  const int dx = static_cast<int>(std::lround(std::cos(angle) * distance));
  const int dy = static_cast<int>(std::lround(std::sin(angle) * distance));
  for (int y = 0; y < h; ++y) {
    const int sy = y - dy;
    std::uint8_t* out = a + static_cast<std::size_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      const int sx = x - dx;
      const bool inside = sx >= 0 && sx < w && sy >= 0 && sy < h;
      const std::uint8_t v = inside ? static_cast<std::uint8_t>(surface.pixel(sx, sy) >> 24) : 0;
      out[x] = shadow.inner ? static_cast<std::uint8_t>(255 - v) : v;
    }
  }
  blurPlane(a, w, h, 1, shadow.blurX, shadow.blurY, shadow.passes, work);
  const float strength = std::isfinite(shadow.strength) ? std::clamp(shadow.strength, 0.0f, 255.0f) : 0.0f;
  const float colorAlpha = shadow.color.a / 255.0f;
  const float straight[4] = {static_cast<float>(shadow.color.r), static_cast<float>(shadow.color.g),
                             static_cast<float>(shadow.color.b), 255.0f};
  const std::uint32_t opaque = premultiplyChannels(straight);
  for (int y = 0; y < h; ++y) {
    std::uint32_t* p = surface.row(y);
    const std::uint8_t* sa = a + static_cast<std::size_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      const float k = std::min(255.0f, sa[x] * strength) * colorAlpha;
      const std::uint32_t shade = scalePixel(opaque, static_cast<std::uint32_t>(k + 0.5f));
      const std::uint32_t object = p[x];
      const std::uint32_t objectAlpha = object >> 24;
      if (shadow.inner) {
        // The shadow lies only where the object is, on top of it.
        const std::uint32_t inside = scalePixel(shade, objectAlpha);
        p[x] = shadow.knockout || shadow.hideObject ? inside : inside + scalePixel(object, 255u - (shade >> 24));
      } else if (shadow.knockout) {
        p[x] = scalePixel(shade, 255u - objectAlpha);
      } else if (shadow.hideObject) {
        p[x] = shade;
      } else {
        p[x] = over(object, shade);
      }
    }
  }
}

void applyGlow(Surface& surface, const GlowFilter& glow, FilterWorkspace& work) {
  ShadowFilter s;
  s.color = glow.color;
  s.blurX = glow.blurX;
  s.blurY = glow.blurY;
  s.strength = glow.strength;
  s.passes = glow.passes;
  s.distance = 0;
  s.inner = glow.inner;
  s.knockout = glow.knockout;
  applyShadow(surface, s, work);
}

void applyColorMatrix(Surface& surface, const ColorMatrixFilter& matrix) {
  const float* m = matrix.m;
  for (int y = 0; y < surface.height(); ++y) {
    std::uint32_t* p = surface.row(y);
    for (int x = 0; x < surface.width(); ++x) {
      float c[4];
      unpremultiply(p[x], c);
      float t[4];
      for (int r = 0; r < 4; ++r) {
        const float* row = m + 5 * r;
        t[r] = row[0] * c[0] + row[1] * c[1] + row[2] * c[2] + row[3] * c[3] + row[4];
        if (!std::isfinite(t[r])) t[r] = 0;
      }
      p[x] = premultiplyChannels(t);
    }
  }
}

}  // namespace swf::render
