/*
 * Builds a PNG in memory. Each row gets a leading filter byte of 0, all rows are deflated as one
 * zlib stream at level 6, and the result is wrapped as signature, IHDR, a single IDAT and IEND.
 * chunk writes the length big-endian, then the type and data, then a CRC-32.
 */
#include "base/png_writer.h"

#include <zlib.h>

#include <array>
#include <string_view>

namespace base {

namespace {

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void chunk(std::vector<std::uint8_t>& out, std::string_view type, std::span<const std::uint8_t> data) {
  put32(out, static_cast<std::uint32_t>(data.size()));
  // The CRC covers the type and the data but not the length, so its range starts after the length
  // has been written.
  std::size_t start = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0, out.data() + start, static_cast<uInt>(out.size() - start));
  put32(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

std::vector<std::uint8_t> EncodePng(int width, int height, std::span<const std::uint8_t> rgba) {
  if (width <= 0 || height <= 0 || width > (1 << 16) || height > (1 << 16)) return {};
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
  // For example, width 2 and height 3 need exactly 24 input bytes, and raw then holds 3 * (8 + 1)
  // = 27 bytes.
  if (rgba.size() != rowBytes * static_cast<std::size_t>(height)) return {};

  std::vector<std::uint8_t> raw;
  raw.reserve((rowBytes + 1) * height);
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // filter: none
    auto row = rgba.subspan(rowBytes * y, rowBytes);
    raw.insert(raw.end(), row.begin(), row.end());
  }
  // compressBound gives the worst-case deflated size, so compress2 always has room. It then stores
  // the real length in packedSize, and the vector is trimmed to it.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK)
    return {};
  packed.resize(packedSize);

  std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  put32(header, static_cast<std::uint32_t>(width));
  put32(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, deflate, no filter set, no interlace
  chunk(out, "IHDR", header);
  chunk(out, "IDAT", packed);
  chunk(out, "IEND", {});
  return out;
}

}  // namespace base
