#include "swf/render/composite.h"

#include <algorithm>

namespace swf::render {

void compositeSolid(std::uint32_t* dst, const float* cover, int n, std::uint32_t color) {
  for (int i = 0; i < n; ++i) {
    const std::uint32_t c = coverage8(cover[i]);
    if (c == 0) continue;
    dst[i] = over(c == 255 ? color : scalePixel(color, c), dst[i]);
  }
}

void compositeSolidRun(std::uint32_t* dst, int n, float cover, std::uint32_t color) {
  const std::uint32_t c = coverage8(cover);
  if (c == 0) return;
  const std::uint32_t src = c == 255 ? color : scalePixel(color, c);
  if (src >> 24 == 255) {
    std::fill(dst, dst + n, src);
    return;
  }
  const std::uint32_t keep = 255u - (src >> 24);
  for (int i = 0; i < n; ++i) dst[i] = src + scalePixel(dst[i], keep);
}

void compositeColors(std::uint32_t* dst, const float* cover, float coverRun, int n,
                     const std::uint32_t* colors) {
  if (!cover) {
    const std::uint32_t c = coverage8(coverRun);
    if (c == 0) return;
    if (c == 255) {
      // Opaque colours replace what lies below: most of a photo, all of a plain bitmap.
      for (int i = 0; i < n; ++i) dst[i] = colors[i] >= 0xFF000000u ? colors[i] : over(colors[i], dst[i]);
      return;
    }
    for (int i = 0; i < n; ++i) dst[i] = over(scalePixel(colors[i], c), dst[i]);
    return;
  }
  for (int i = 0; i < n; ++i) {
    const std::uint32_t c = coverage8(cover[i]);
    if (c == 0) continue;
    dst[i] = over(c == 255 ? colors[i] : scalePixel(colors[i], c), dst[i]);
  }
}

void compositeSums(std::uint32_t* dst, int n, const float* rgba) {
  auto ch = [](float v) { return static_cast<std::uint32_t>(std::clamp(v + 0.5f, 0.0f, 255.0f)); };
  for (int i = 0; i < n; ++i) {
    const float* s = rgba + 4 * i;
    if (s[3] <= 0.0f && s[0] <= 0.0f && s[1] <= 0.0f && s[2] <= 0.0f) continue;
    const std::uint32_t a = ch(s[3]);
    const std::uint32_t src = a << 24 | std::min(ch(s[0]), a) << 16 | std::min(ch(s[1]), a) << 8 |
                              std::min(ch(s[2]), a);
    dst[i] = over(src, dst[i]);
  }
}

}  // namespace swf::render
