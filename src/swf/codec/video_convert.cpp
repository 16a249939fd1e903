#include "swf/codec/video_convert.h"

#include <algorithm>
#include <cstddef>

namespace swf::codec {

namespace {

inline std::uint32_t premultipliedArgb(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
  if (a == 255) return 0xFF000000u | (r << 16) | (g << 8) | b;
  if (a == 0) return 0;
  r = (r * a + 127) / 255;
  g = (g * a + 127) / 255;
  b = (b * a + 127) / 255;
  return (a << 24) | (r << 16) | (g << 8) | b;
}

void sizeFor(Image& out, int width, int height) {
  out.width = width;
  out.height = height;
  out.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
}

inline std::uint32_t clamp255(int v) { return static_cast<std::uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// One row, in plain integer arithmetic the compiler can vectorise: the pixels in pairs, each
// pair sharing its chroma sample's terms (14 fractional bits).
template <bool kAlpha>
void convertRow(const std::uint8_t* ys, const std::uint8_t* us, const std::uint8_t* vs, const std::uint8_t* as,
                int width, std::uint32_t* dst) {
  const auto pixel = [](int y, int red, int green, int blue) {
    return 0xFF000000u | (clamp255((y + red) >> 14) << 16) | (clamp255((y + green) >> 14) << 8) |
           clamp255((y + blue) >> 14);
  };
  const int pairs = width / 2;
  for (int c = 0; c < pairs; ++c) {
    const int u = us[c] - 128, v = vs[c] - 128;
    const int red = 26149 * v, green = -6419 * u - 13320 * v, blue = 33050 * u;
    const int y0 = (ys[2 * c] - 16) * 19077 + 8192, y1 = (ys[2 * c + 1] - 16) * 19077 + 8192;
    dst[2 * c] = pixel(y0, red, green, blue);
    dst[2 * c + 1] = pixel(y1, red, green, blue);
  }
  if (width & 1) {
    const int u = us[pairs] - 128, v = vs[pairs] - 128;
    dst[width - 1] = pixel((ys[width - 1] - 16) * 19077 + 8192, 26149 * v, -6419 * u - 13320 * v, 33050 * u);
  }
  if constexpr (kAlpha) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = dst[x];
      dst[x] = premultipliedArgb((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF, as[x]);
    }
  }
}

}  // namespace

void convertYuv420(const YuvPlanes& p, int width, int height, Image& out) {
  sizeFor(out, width, height);
  for (int row = 0; row < height; ++row) {
    const std::uint8_t* ys = p.y + static_cast<std::ptrdiff_t>(row) * p.yStride;
    const std::uint8_t* us = p.u + static_cast<std::ptrdiff_t>(row / 2) * p.uStride;
    const std::uint8_t* vs = p.v + static_cast<std::ptrdiff_t>(row / 2) * p.vStride;
    std::uint32_t* dst = out.pixels.data() + static_cast<std::size_t>(row) * width;
    if (p.a) convertRow<true>(ys, us, vs, p.a + static_cast<std::ptrdiff_t>(row) * p.aStride, width, dst);
    else convertRow<false>(ys, us, vs, nullptr, width, dst);
  }
}

void convertBgr24(const std::uint8_t* rows, int stride, int width, int height, Image& out) {
  sizeFor(out, width, height);
  for (int row = 0; row < height; ++row) {
    const std::uint8_t* src = rows + static_cast<std::ptrdiff_t>(row) * stride;
    std::uint32_t* dst = out.pixels.data() + static_cast<std::size_t>(row) * width;
    for (int x = 0; x < width; ++x, src += 3)
      dst[x] = 0xFF000000u | (std::uint32_t{src[2]} << 16) | (std::uint32_t{src[1]} << 8) | src[0];
  }
}

}  // namespace swf::codec
