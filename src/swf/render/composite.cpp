#include "swf/render/composite.h"

#include <algorithm>

namespace swf::render {
namespace {

inline std::uint32_t channel(float v) {
  // v in 0..255 plus rounding; clamped because sums of coverage can overshoot by an ulp.
  return static_cast<std::uint32_t>(std::clamp(v + 0.5f, 0.0f, 255.0f));
}

// dst = src + dst * (1 - src.a), src premultiplied in 0..1.
inline std::uint32_t over(std::uint32_t d, float r, float g, float b, float a) {
  const float keep = 1.0f - a;
  const float da = static_cast<float>(d >> 24), dr = static_cast<float>((d >> 16) & 255),
              dg = static_cast<float>((d >> 8) & 255), db = static_cast<float>(d & 255);
  return channel(a * 255.0f + da * keep) << 24 | channel(r * 255.0f + dr * keep) << 16 |
         channel(g * 255.0f + dg * keep) << 8 | channel(b * 255.0f + db * keep);
}

inline std::uint32_t pack(const float* c) {
  return channel(c[3] * 255.0f) << 24 | channel(c[0] * 255.0f) << 16 |
         channel(c[1] * 255.0f) << 8 | channel(c[2] * 255.0f);
}

}  // namespace

void compositeSolid(std::uint32_t* dst, const float* cover, int n, const float* rgba) {
  const bool opaque = rgba[3] >= 1.0f;
  const std::uint32_t full = pack(rgba);
  for (int i = 0; i < n; ++i) {
    const float c = cover[i];
    if (c <= 0.0f) continue;
    if (c >= 1.0f && opaque) {
      dst[i] = full;
      continue;
    }
    dst[i] = over(dst[i], rgba[0] * c, rgba[1] * c, rgba[2] * c, rgba[3] * c);
  }
}

void compositeCovered(std::uint32_t* dst, const float* cover, int n, const float* rgba) {
  for (int i = 0; i < n; ++i) {
    const float c = cover[i];
    if (c <= 0.0f) continue;
    const float* s = rgba + 4 * i;
    dst[i] = over(dst[i], s[0] * c, s[1] * c, s[2] * c, s[3] * c);
  }
}

void compositeColors(std::uint32_t* dst, int n, const float* rgba) {
  for (int i = 0; i < n; ++i) {
    const float* s = rgba + 4 * i;
    if (s[3] <= 0.0f && s[0] <= 0.0f && s[1] <= 0.0f && s[2] <= 0.0f) continue;
    dst[i] = over(dst[i], s[0], s[1], s[2], s[3]);
  }
}

}  // namespace swf::render
