// Fields from bytes: little-endian (SWF and its media) and big-endian (PNG, FLV, AMF) helpers for
// a buffer already checked for size, and a bounded reader over a byte span. The reader's reads past the end return zeros (a field cut
// short keeps the bytes that were there) and set overrun(), so callers check once after a block
// of reads instead of before every read.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

namespace base {

inline std::uint16_t le16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t le32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}

inline std::uint16_t be16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}
inline std::uint32_t be24(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
}
inline std::uint32_t be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | be24(p + 1);
}

class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data, size) {}

  std::uint8_t u8() {
    if (pos_ >= data_.size()) {
      overrun_ = true;
      return 0;
    }
    return data_[pos_++];
  }
  std::uint16_t u16() {
    const std::uint16_t lo = u8();
    return static_cast<std::uint16_t>(lo | (u8() << 8));
  }
  std::uint32_t u32() {
    const std::uint32_t lo = u16();
    return lo | (std::uint32_t{u16()} << 16);
  }
  std::uint16_t u16be() {
    const std::uint16_t hi = u8();
    return static_cast<std::uint16_t>((hi << 8) | u8());
  }
  std::uint32_t u32be() {
    const std::uint32_t hi = u16be();
    return (hi << 16) | u16be();
  }
  double f64be() {
    const std::uint64_t hi = u32be();
    return std::bit_cast<double>((hi << 32) | u32be());
  }
  std::int16_t s16() { return static_cast<std::int16_t>(u16()); }
  std::int32_t s32() { return static_cast<std::int32_t>(u32()); }
  float f32() { return std::bit_cast<float>(u32()); }
  // Up to `n` bytes from here; fewer (and overrun) when the data ends first.
  std::span<const std::uint8_t> take(std::size_t n) {
    const std::size_t have = n < remaining() ? n : remaining();
    if (have < n) overrun_ = true;
    const std::span<const std::uint8_t> out = data_.subspan(pos_, have);
    pos_ += have;
    return out;
  }
  void skip(std::size_t n) { take(n); }
  // Steps back over bytes already read (a bit reader handing back what it buffered).
  void unread(std::size_t n) { pos_ -= n < pos_ ? n : pos_; }

  // The bytes not read yet, without reading them.
  std::span<const std::uint8_t> rest() const { return data_.subspan(pos_); }
  bool has(std::size_t n) const { return remaining() >= n; }
  bool atEnd() const { return pos_ >= data_.size(); }
  std::size_t remaining() const { return data_.size() - pos_; }
  std::size_t position() const { return pos_; }
  bool overrun() const { return overrun_; }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
  bool overrun_ = false;
};

}  // namespace base
