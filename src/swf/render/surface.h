// The engine's picture: 32-bit premultiplied BGRA pixels (byte order B, G, R, A in memory, so a
// little-endian uint32 reads 0xAARRGGBB), rows `stride` bytes apart, top row first. The pixels
// are the surface's own, or memory that its owner lends (a window's 32-bit DIB section, whose
// rows are exactly width * 4 bytes), so a picture is drawn where it is shown.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace swf::render {

class Surface {
 public:
  Surface() = default;
  Surface(int width, int height) { resize(width, height); }

  // Keeps the buffer's capacity, so a surface resized back and forth allocates only once. A
  // surface over lent memory goes back to pixels of its own.
  void resize(int width, int height) {
    lent_ = nullptr;
    width_ = width > 0 ? width : 0;
    height_ = height > 0 ? height : 0;
    pixels_.assign(static_cast<std::size_t>(width_) * height_, 0);
  }
  // Draws into `pixels` (width * height values, rows width * 4 bytes apart) from now on, until
  // the next resize; the memory must outlive that use. Its contents are left as they are.
  void lend(std::uint32_t* pixels, int width, int height) {
    width_ = pixels && width > 0 && height > 0 ? width : 0;
    height_ = width_ ? height : 0;
    lent_ = width_ ? pixels : nullptr;
  }
  bool lent() const { return lent_ != nullptr; }
  // Every pixel to one premultiplied value (0xAARRGGBB).
  void fill(std::uint32_t argb) { std::fill(data(), data() + static_cast<std::size_t>(width_) * height_, argb); }

  int width() const { return width_; }
  int height() const { return height_; }
  int stride() const { return width_ * 4; }  // bytes
  std::uint32_t* row(int y) { return data() + static_cast<std::size_t>(y) * width_; }
  const std::uint32_t* row(int y) const { return data() + static_cast<std::size_t>(y) * width_; }
  std::uint32_t pixel(int x, int y) const { return row(y)[x]; }
  std::uint8_t* bytes() { return reinterpret_cast<std::uint8_t*>(data()); }
  const std::uint8_t* bytes() const { return reinterpret_cast<const std::uint8_t*>(data()); }

 private:
  std::uint32_t* data() { return lent_ ? lent_ : pixels_.data(); }
  const std::uint32_t* data() const { return lent_ ? lent_ : pixels_.data(); }

  int width_ = 0, height_ = 0;
  std::vector<std::uint32_t> pixels_;
  std::uint32_t* lent_ = nullptr;  // memory of the owner's, drawn into instead of pixels_
};

}  // namespace swf::render
