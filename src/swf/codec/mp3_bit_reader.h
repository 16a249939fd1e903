// Bit reader over a byte buffer that the decoder owns. The buffer carries at least
// kMp3BitPadding zero bytes after its end, and a position past the end reads as zeros, so the
// inner loops carry no checks: the caller compares pos() with its bound once per block.
#pragma once

#include <cstddef>
#include <cstdint>

namespace swf::codec {

inline constexpr std::size_t kMp3BitPadding = 8;

class Mp3BitReader {
 public:
  Mp3BitReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  // Next n bits (1..24), most significant first, without consuming them.
  std::uint32_t peek(unsigned n) const {
    const std::size_t byte = pos_ >> 3;
    if (byte >= size_) return 0;
    const std::uint8_t* p = data_ + byte;
    const std::uint32_t word = (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                               (std::uint32_t{p[2]} << 8) | p[3];
    return (word << (pos_ & 7)) >> (32 - n);
  }
  void skip(unsigned n) { pos_ += n; }
  std::uint32_t read(unsigned n) {  // n in 0..24
    if (n == 0) return 0;
    const std::uint32_t v = peek(n);
    pos_ += n;
    return v;
  }
  std::uint32_t bit() { return read(1); }

  std::size_t pos() const { return pos_; }
  void seek(std::size_t bitPos) { pos_ = bitPos; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

}  // namespace swf::codec
