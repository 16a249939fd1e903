// Bounded readers over a byte span. Reads past the end return zeros and set overrun(); callers
// check overrun() once after a block of reads instead of before every read (as stb_image does).
// Bit fields are served from a 64-bit accumulator refilled a byte at a time, so a field costs a
// shift and a mask rather than a loop over its bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace swf {

class BitReader {
 public:
  explicit BitReader(std::span<const std::uint8_t> data) : data_(data) {}

  std::uint32_t ub(unsigned bits) {  // unsigned bit field, bits <= 32
    if (bits == 0) return 0;
    if (bits > 32) bits = 32;
    if (count_ < bits) refill();
    if (count_ < bits) {  // the data ends inside the field: the missing bits read as zeros
      overrun_ = true;
      acc_ <<= (bits - count_);
      count_ = bits;
    }
    count_ -= bits;
    std::uint32_t v = static_cast<std::uint32_t>(acc_ >> count_) &
                      (bits == 32 ? 0xFFFFFFFFu : ((1u << bits) - 1));
    return v;
  }
  std::int32_t sb(unsigned bits) {  // signed bit field, bits <= 32
    if (bits == 0) return 0;
    if (bits > 32) bits = 32;
    std::uint32_t v = ub(bits);
    if (bits < 32 && (v >> (bits - 1)) & 1u) v |= ~std::uint32_t{0} << bits;
    return static_cast<std::int32_t>(v);
  }
  bool flag() { return ub(1) != 0; }
  // Drops the bits left of a partly read byte.
  void align() { count_ -= count_ % 8; rewindWhole(); }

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
  // 16.16 and 8.8 fixed point
  double fixed16() { return static_cast<std::int32_t>(u32()) / 65536.0; }
  double fixed8() { return static_cast<std::int16_t>(u16()) / 256.0; }
  void skip(std::size_t bytes) {
    align();
    if (bytes > data_.size() - pos_) {
      overrun_ = true;
      pos_ = data_.size();
    } else {
      pos_ += bytes;
    }
  }
  // Bytes not read yet (from the next whole byte).
  std::size_t remaining() const { return data_.size() - position(); }

  // Byte position (a partly read byte counts as read).
  std::size_t position() const { return pos_ - count_ / 8; }
  bool overrun() const { return overrun_; }

 private:
  void refill() {
    while (count_ <= 56 && pos_ < data_.size()) {
      acc_ = (acc_ << 8) | data_[pos_++];
      count_ += 8;
    }
  }
  // Whole bytes still in the accumulator go back to the byte stream, so byte reads resume
  // right after the last bit field.
  void rewindWhole() {
    pos_ -= count_ / 8;
    count_ = 0;
    acc_ = 0;
  }

  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;     // next byte not yet in the accumulator
  std::uint64_t acc_ = 0;   // the low count_ bits are unread, most significant first
  unsigned count_ = 0;
  bool overrun_ = false;
};

}  // namespace swf
