// Bounded readers over a byte span. Reads past the end return zeros and set overrun(); callers
// check overrun() once after a block of reads instead of before every read (as stb_image does).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace swf {

class BitReader {
 public:
  explicit BitReader(std::span<const std::uint8_t> data) : data_(data) {}

  std::uint32_t ub(unsigned bits) {  // unsigned bit field, bits <= 32
    std::uint32_t v = 0;
    for (unsigned i = 0; i < bits; ++i) v = (v << 1) | bit();
    return v;
  }
  std::int32_t sb(unsigned bits) {  // signed bit field, bits <= 32
    if (bits == 0) return 0;
    std::uint32_t v = ub(bits);
    if (bits < 32 && (v >> (bits - 1)) & 1u) v |= ~std::uint32_t{0} << bits;
    return static_cast<std::int32_t>(v);
  }
  void align() {
    if (bit_) {
      bit_ = 0;
      ++pos_;
    }
  }

  std::uint8_t u8() {
    align();
    if (pos_ >= data_.size()) {
      overrun_ = true;
      return 0;
    }
    return data_[pos_++];
  }
  std::uint16_t u16() {
    std::uint16_t lo = u8();
    return static_cast<std::uint16_t>(lo | (u8() << 8));
  }
  std::uint32_t u32() {
    std::uint32_t lo = u16();
    return lo | (std::uint32_t{u16()} << 16);
  }

  // Byte position (a partly read byte counts as read).
  std::size_t position() const { return pos_ + (bit_ ? 1 : 0); }
  bool overrun() const { return overrun_; }

 private:
  std::uint32_t bit() {
    if (pos_ >= data_.size()) {
      overrun_ = true;
      return 0;
    }
    std::uint32_t b = (data_[pos_] >> (7 - bit_)) & 1u;
    if (++bit_ == 8) {
      bit_ = 0;
      ++pos_;
    }
    return b;
  }

  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
  unsigned bit_ = 0;  // bits of data_[pos_] already consumed
  bool overrun_ = false;
};

}  // namespace swf
