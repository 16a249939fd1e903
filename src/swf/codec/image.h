// The decoded picture that every image decoder returns, and what they share: the size caps checked
// before a pixel buffer is allocated, and premultiplication.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace swf::codec {

// Premultiplied BGRA: a little-endian uint32 reads 0xAARRGGBB (the renderer's surface format),
// rows top first, `width` pixels to a row with no padding. No colour channel exceeds alpha.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  std::uint32_t pixel(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

// Caps on what a file may make us allocate. The defaults hold the largest bitmaps real movies use
// (16 M pixels is 64 MiB decoded); fuzzers lower them.
struct ImageLimits {
  std::uint32_t maxPixels = 16u << 20;
  std::uint32_t maxSide = 65535;
};

enum class ImageError : std::uint8_t {
  Truncated = 1,  // the data ends before the picture is complete
  Corrupt,        // invalid data: bad signature, header, compressed stream or markers
  TooLarge,       // the picture is beyond ImageLimits
  Unsupported,    // valid but a variant we do not decode (e.g. 12-bit JPEG)
};

// An Image or an error with a short English message for logs and test output.
class [[nodiscard]] ImageResult {
 public:
  ImageResult(Image image) : image_(std::move(image)) {}
  ImageResult(ImageError code, std::string message) : code_(code), message_(std::move(message)) {}

  bool ok() const { return image_.has_value(); }
  explicit operator bool() const { return ok(); }
  Image& value() & { return *image_; }
  const Image& value() const& { return *image_; }
  Image&& value() && { return std::move(*image_); }
  const Image* operator->() const { return &*image_; }
  Image* operator->() { return &*image_; }

  ImageError error() const { return code_; }
  const std::string& message() const { return message_; }

 private:
  std::optional<Image> image_;
  ImageError code_ = ImageError::Corrupt;
  std::string message_;
};

// An Image of width x height, all pixels transparent black, or TooLarge / Corrupt (a side of zero)
// without allocating anything when the size breaks the limits.
ImageResult allocateImage(std::uint32_t width, std::uint32_t height, const ImageLimits& limits);

inline std::uint32_t packArgb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// Straight (unassociated) colour to premultiplied, rounded to nearest.
inline std::uint32_t premultiply(std::uint32_t a, std::uint32_t r, std::uint32_t g,
                                 std::uint32_t b) {
  if (a == 255) return packArgb(255, r, g, b);
  auto mul = [a](std::uint32_t c) {
    const std::uint32_t t = c * a + 128;
    return (t + (t >> 8)) >> 8;  // exact c * a / 255, rounded
  };
  return packArgb(a, mul(r), mul(g), mul(b));
}

// Colour that a file claims is premultiplied, with each channel clamped to alpha, so a bad file
// cannot break the invariant the compositing relies on.
inline std::uint32_t clampPremultiplied(std::uint32_t a, std::uint32_t r, std::uint32_t g,
                                        std::uint32_t b) {
  return packArgb(a, r < a ? r : a, g < a ? g : a, b < a ? b : a);
}

enum class InflateStatus : std::uint8_t {
  Filled,     // `out` is full (whatever follows in the stream is ignored)
  Short,      // the stream ended, or its data ran out, before `out` was full
  Corrupt,    // the zlib stream is invalid
};

// Inflates the zlib stream `in` into `out`, stopping once `out` is full. `written` gets the bytes
// produced either way.
InflateStatus inflateInto(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                          std::size_t& written);

}  // namespace swf::codec
