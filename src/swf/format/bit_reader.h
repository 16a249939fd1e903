// The bounded bit reader of the tags: bit fields and, between them, the byte fields of
// base::ByteReader. Reads past the end return zeros and set overrun(); callers check overrun()
// once after a block of reads instead of before every read (as stb_image does).
// Bit fields are served from a 64-bit accumulator refilled a byte at a time, so a field costs a
// shift and a mask rather than a loop over its bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/byte_reader.h"

namespace swf {

class BitReader {
 public:
  explicit BitReader(std::span<const std::uint8_t> data) : bytes_(data) {}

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
    return bytes_.u8();
  }
  std::uint16_t u16() {
    align();
    return bytes_.u16();
  }
  std::uint32_t u32() {
    align();
    return bytes_.u32();
  }
  // 16.16 and 8.8 fixed point
  double fixed16() { return static_cast<std::int32_t>(u32()) / 65536.0; }
  double fixed8() { return static_cast<std::int16_t>(u16()) / 256.0; }
  void skip(std::size_t bytes) {
    align();
    bytes_.skip(bytes);
  }
  // Bytes not read yet (from the next whole byte).
  std::size_t remaining() const { return bytes_.remaining() + count_ / 8; }

  // Byte position (a partly read byte counts as read).
  std::size_t position() const { return bytes_.position() - count_ / 8; }
  bool overrun() const { return overrun_ || bytes_.overrun(); }

 private:
  void refill() {
    while (count_ <= 56 && !bytes_.atEnd()) {
      acc_ = (acc_ << 8) | bytes_.u8();
      count_ += 8;
    }
  }
  // Whole bytes still in the accumulator go back to the byte stream, so byte reads resume
  // right after the last bit field.
  void rewindWhole() {
    bytes_.unread(count_ / 8);
    count_ = 0;
    acc_ = 0;
  }

  base::ByteReader bytes_;  // the bytes not yet in the accumulator
  std::uint64_t acc_ = 0;   // the low count_ bits are unread, most significant first
  unsigned count_ = 0;
  bool overrun_ = false;    // a bit field ran past the end
};

}  // namespace swf
