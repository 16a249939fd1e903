// The engine's picture: 32-bit premultiplied BGRA pixels (byte order B, G, R, A in memory, so a
// little-endian uint32 reads 0xAARRGGBB), rows `stride` bytes apart, top row first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace swf::render {

class Surface {
 public:
  Surface() = default;
  Surface(int width, int height) { resize(width, height); }

  // Keeps the buffer's capacity, so a surface resized back and forth allocates only once.
  void resize(int width, int height) {
    width_ = width > 0 ? width : 0;
    height_ = height > 0 ? height : 0;
    pixels_.assign(static_cast<std::size_t>(width_) * height_, 0);
  }
  // Every pixel to one premultiplied value (0xAARRGGBB).
  void fill(std::uint32_t argb) { pixels_.assign(pixels_.size(), argb); }

  int width() const { return width_; }
  int height() const { return height_; }
  int stride() const { return width_ * 4; }  // bytes
  std::uint32_t* row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
  const std::uint32_t* row(int y) const {
    return pixels_.data() + static_cast<std::size_t>(y) * width_;
  }
  std::uint32_t pixel(int x, int y) const { return row(y)[x]; }
  std::uint8_t* bytes() { return reinterpret_cast<std::uint8_t*>(pixels_.data()); }
  const std::uint8_t* bytes() const { return reinterpret_cast<const std::uint8_t*>(pixels_.data()); }

 private:
  int width_ = 0, height_ = 0;
  std::vector<std::uint32_t> pixels_;
};

}  // namespace swf::render
