/*
 * Checks a picture's size against the caps before allocating its pixel buffer, and drives zlib to
 * inflate a stream into a fixed output span, reporting whether the span was filled, the data ran
 * short, or the stream was invalid.
 */
#include "swf/codec/image.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace swf::codec {

ImageResult allocateImage(std::uint32_t width, std::uint32_t height, const ImageLimits& limits) {
  if (width == 0 || height == 0) {
    return {ImageError::Corrupt, "image of " + std::to_string(width) + "x" +
                                     std::to_string(height) + " pixels"};
  }
  // Counted in 64 bits so that a large width times a large height cannot wrap before the cap is
  // checked.
  const std::uint64_t pixels = std::uint64_t{width} * height;
  if (width > limits.maxSide || height > limits.maxSide || pixels > limits.maxPixels) {
    return {ImageError::TooLarge, "image of " + std::to_string(width) + "x" +
                                      std::to_string(height) + " pixels is beyond the limit"};
  }
  Image image;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  // Zero is transparent black, so pixels that no decoder writes stay transparent.
  image.pixels.assign(static_cast<std::size_t>(pixels), 0);
  return image;
}

InflateStatus inflateInto(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                          std::size_t& written) {
  written = 0;
  // An empty output counts as full without touching the input or zlib.
  if (out.empty()) return InflateStatus::Filled;
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return InflateStatus::Corrupt;
  // zlib counts in uInt: feed and drain in pieces so sizes beyond 4 GiB cannot wrap.
  constexpr std::size_t kPiece = UINT_MAX / 2;
  std::size_t inPos = 0;
  InflateStatus status = InflateStatus::Short;
  for (;;) {
    if (z.avail_in == 0 && inPos < in.size()) {
      const std::size_t n = std::min(kPiece, in.size() - inPos);
      z.next_in = const_cast<Bytef*>(in.data() + inPos);
      z.avail_in = static_cast<uInt>(n);
      inPos += n;
    }
    const std::size_t room = std::min(kPiece, out.size() - written);
    z.next_out = out.data() + written;
    z.avail_out = static_cast<uInt>(room);
    const int rc = inflate(&z, Z_NO_FLUSH);
    written += room - z.avail_out;
    // Checked before rc, so a stream ending exactly at the output's end reports Filled, not Short.
    if (written == out.size()) {
      status = InflateStatus::Filled;
      break;
    }
    if (rc == Z_STREAM_END) break;
    // Z_BUF_ERROR with every input byte already handed over means truncated data, which leaves the
    // status Short.
    if (rc == Z_BUF_ERROR && z.avail_in == 0 && inPos == in.size()) break;  // data ran out
    if (rc != Z_OK && rc != Z_BUF_ERROR) {
      status = InflateStatus::Corrupt;
      break;
    }
  }
  // Reached on every exit after a successful init, so zlib's state is always released.
  inflateEnd(&z);
  return status;
}

}  // namespace swf::codec
