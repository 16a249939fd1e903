#include "swf/codec/video_convert.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace swf::codec {

namespace {

// Fixed-point BT.601 studio-range coefficients, 16 fractional bits.
struct YuvTables {
  std::array<int, 256> y{}, rv{}, gu{}, gv{}, bu{};
  YuvTables() {
    for (int i = 0; i < 256; ++i) {
      y[i] = (i - 16) * 76309 + 32768;  // 1.164 * 65536, plus rounding
      rv[i] = (i - 128) * 104597;       // 1.596
      gu[i] = (i - 128) * -25675;       // -0.392
      gv[i] = (i - 128) * -53279;       // -0.813
      bu[i] = (i - 128) * 132201;       // 2.017
    }
  }
};

const YuvTables& tables() {
  static const YuvTables t;
  return t;
}

inline std::uint32_t clamp8(int v) {
  v >>= 16;
  return static_cast<std::uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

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

}  // namespace

void convertYuv420(const YuvPlanes& p, int width, int height, Image& out) {
  sizeFor(out, width, height);
  const YuvTables& t = tables();
  for (int row = 0; row < height; ++row) {
    const std::uint8_t* ys = p.y + static_cast<std::ptrdiff_t>(row) * p.yStride;
    const std::uint8_t* us = p.u + static_cast<std::ptrdiff_t>(row / 2) * p.uStride;
    const std::uint8_t* vs = p.v + static_cast<std::ptrdiff_t>(row / 2) * p.vStride;
    const std::uint8_t* as = p.a ? p.a + static_cast<std::ptrdiff_t>(row) * p.aStride : nullptr;
    std::uint32_t* dst = out.pixels.data() + static_cast<std::size_t>(row) * width;
    for (int x = 0; x < width; ++x) {
      const int u = us[x / 2], v = vs[x / 2];
      const int y = t.y[ys[x]];
      const std::uint32_t r = clamp8(y + t.rv[v]);
      const std::uint32_t g = clamp8(y + t.gu[u] + t.gv[v]);
      const std::uint32_t b = clamp8(y + t.bu[u]);
      dst[x] = as ? premultipliedArgb(r, g, b, as[x]) : (0xFF000000u | (r << 16) | (g << 8) | b);
    }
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
