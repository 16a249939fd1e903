// Helpers of the image decoder tests: source pictures, zlib, and comparisons of decoded pixels.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

#include "pixel_channels.h"
#include "swf/codec/image.h"

namespace codectest {

using Bytes = std::vector<std::uint8_t>;

// A straight-alpha picture, 0xAARRGGBB per pixel.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> argb;
  std::uint32_t at(int x, int y) const { return argb[static_cast<std::size_t>(y) * width + x]; }
};

using pixels::channel;

// Smooth gradients with a few hard edges: what photos and drawings in movies look like, and
// enough structure that a swapped channel, a shifted row or a wrong upsampling shows.
inline Picture testPicture(int width, int height, bool withAlpha = false) {
  Picture p{width, height, {}};
  p.argb.resize(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint32_t r = static_cast<std::uint32_t>(255 * x / std::max(1, width - 1));
      std::uint32_t g = static_cast<std::uint32_t>(255 * y / std::max(1, height - 1));
      std::uint32_t b = static_cast<std::uint32_t>(255 * (x + y) / std::max(1, width + height - 2));
      if (x > width / 4 && x < width / 2 && y > height / 4 && y < height / 2) r = 30, g = 200, b = 90;
      const std::uint32_t a = withAlpha ? static_cast<std::uint32_t>((x * 7 + y * 11) % 256) : 255;
      p.argb[static_cast<std::size_t>(y) * width + x] = a << 24 | r << 16 | g << 8 | b;
    }
  }
  return p;
}

inline Bytes zlibCompress(const Bytes& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes out(size);
  if (compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) {
    throw std::runtime_error("compress2 failed");
  }
  out.resize(size);
  return out;
}

// The premultiplied pixel a decoder must give for a straight-alpha colour.
inline std::uint32_t premultiplied(std::uint32_t argb) {
  return swf::codec::premultiply(channel(argb, 24), channel(argb, 16), channel(argb, 8),
                                 channel(argb, 0));
}

// Peak signal-to-noise ratio over the colour channels of two opaque pictures of equal size;
// infinity when they are equal.
inline double psnr(const swf::codec::Image& image, const std::vector<std::uint32_t>& expectedArgb) {
  double sum = 0;
  for (std::size_t i = 0; i < expectedArgb.size(); ++i) {
    for (int shift : {0, 8, 16}) {
      const double d = double(channel(image.pixels[i], shift)) - channel(expectedArgb[i], shift);
      sum += d * d;
    }
  }
  if (sum == 0) return std::numeric_limits<double>::infinity();
  const double mse = sum / (3.0 * expectedArgb.size());
  return 10 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace codectest
