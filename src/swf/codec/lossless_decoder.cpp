/*
 * Unpacks a DefineBitsLossless bitmap into the image that allocateImage returns. The format picks
 * the colour-table size, the padded row length and the bytes per pixel. The zlib data is inflated
 * into one buffer that holds the table and then the rows, and each pixel becomes a packed ARGB
 * value. Colours with alpha go through clampPremultiplied; opaque ones get alpha 255.
 */
#include "swf/codec/lossless_decoder.h"

#include <cstddef>
#include <string>
#include <vector>

namespace swf::codec {
namespace {

// Rounds a row length up to a multiple of four: a colour-mapped row of 5 pixels takes 8 bytes.
std::size_t paddedTo32Bits(std::size_t bytes) { return (bytes + 3) & ~std::size_t{3}; }

// Widens a 5-bit channel to 8 bits by repeating its top bits in the low three: 31 gives 248 | 7 =
// 255, and 16 gives 128 | 4 = 132.
std::uint32_t expand5(std::uint32_t v) { return (v << 3) | (v >> 2); }

}  // namespace

ImageResult decodeLossless(std::uint8_t format, std::uint16_t width, std::uint16_t height,
                           std::uint8_t colorTableSize, std::span<const std::uint8_t> zlibData,
                           bool hasAlpha, const ImageLimits& limits) {
  std::size_t tableBytes = 0, rowBytes = 0, pixelBytes = 0;
  switch (format) {
    case 3:
      tableBytes = (std::size_t{colorTableSize} + 1) * (hasAlpha ? 4 : 3);
      rowBytes = paddedTo32Bits(width);
      pixelBytes = 1;
      break;
    case 4:
      rowBytes = paddedTo32Bits(std::size_t{width} * 2);
      pixelBytes = 2;
      break;
    case 5:
      rowBytes = std::size_t{width} * 4;
      pixelBytes = 4;
      break;
    default:
      return {ImageError::Unsupported, "lossless bitmap format " + std::to_string(format)};
  }
  ImageResult result = allocateImage(width, height, limits);
  if (!result) return result;
  Image& image = result.value();

  std::vector<std::uint8_t> raw(tableBytes + rowBytes * height);
  std::size_t written = 0;
  const InflateStatus status = inflateInto(zlibData, raw, written);
  // Writers may leave out the last row's padding; anything shorter is a truncated bitmap.
  const std::size_t needed = raw.size() - (rowBytes - std::size_t{width} * pixelBytes);
  // A zlib error after the needed bytes is ignored. For format 3 at width 5, rows take 8 bytes, so
  // the last row may stop 3 bytes short.
  if (status == InflateStatus::Corrupt && written < needed) {
    return {ImageError::Corrupt, "lossless bitmap: bad zlib data"};
  }
  if (written < needed) return {ImageError::Truncated, "lossless bitmap: data ends early"};

  std::uint32_t table[256] = {};
  for (std::size_t i = 0; i < tableBytes / (hasAlpha ? 4 : 3); ++i) {
    const std::uint8_t* c = &raw[i * (hasAlpha ? 4 : 3)];
    table[i] = hasAlpha ? clampPremultiplied(c[3], c[0], c[1], c[2]) : packArgb(255, c[0], c[1], c[2]);
  }
  const std::size_t colours = std::size_t{colorTableSize} + 1;
  for (std::size_t y = 0; y < height; ++y) {
    const std::uint8_t* row = &raw[tableBytes + y * rowBytes];
    std::uint32_t* out = &image.pixels[y * width];
    for (std::size_t x = 0; x < width; ++x) {
      switch (format) {
        // An index past the colorTableSize + 1 entries gives 0. The table has 256 slots, so any
        // 8-bit index stays inside it.
        case 3: out[x] = row[x] < colours ? table[row[x]] : 0; break;
        case 4: {
          const std::uint32_t v = std::uint32_t{row[2 * x]} << 8 | row[2 * x + 1];
          out[x] = packArgb(255, expand5((v >> 10) & 31), expand5((v >> 5) & 31), expand5(v & 31));
          break;
        }
        default: {
          const std::uint8_t* p = &row[4 * x];
          out[x] = hasAlpha ? clampPremultiplied(p[0], p[1], p[2], p[3])
                            : packArgb(255, p[1], p[2], p[3]);
        }
      }
    }
  }
  return result;
}

}  // namespace swf::codec
