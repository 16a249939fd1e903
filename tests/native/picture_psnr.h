// Picture likeness for tests that compare our frames with ffmpeg's decoding of the same frame.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace picture_test {

// PSNR over RGB of our straight RGBA picture against RGB bytes of the same size (99: equal).
inline double psnr(const std::vector<std::uint8_t>& rgba, const std::vector<std::uint8_t>& rgb) {
  double sum = 0;
  const std::size_t pixels = rgb.size() / 3;
  for (std::size_t i = 0; i < pixels; ++i)
    for (int c = 0; c < 3; ++c) {
      const double d = double(rgba[i * 4 + c]) - rgb[i * 3 + c];
      sum += d * d;
    }
  const double mse = sum / (3.0 * pixels);
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace picture_test
