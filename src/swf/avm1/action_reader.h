#pragma once
// Reads the fields of one action record; every read stays inside the record and reads zeros
// past its end.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace swf::avm1 {

class ActionReader {
 public:
  ActionReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool atEnd() const { return pos_ >= size_; }
  bool overrun() const { return overrun_; }
  std::size_t position() const { return pos_; }

  std::uint8_t u8() {
    if (pos_ >= size_) return overrun_ = true, 0;
    return data_[pos_++];
  }
  std::uint16_t u16() {
    const std::uint16_t lo = u8();
    return static_cast<std::uint16_t>(lo | (u8() << 8));
  }
  std::int16_t s16() { return static_cast<std::int16_t>(u16()); }
  std::uint32_t u32() {
    const std::uint32_t lo = u16();
    return lo | (static_cast<std::uint32_t>(u16()) << 16);
  }
  float f32() {
    const std::uint32_t bits = u32();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
  // Push's doubles keep their two 32-bit halves high first, each half little-endian.
  double f64() {
    const std::uint64_t hi = u32();
    const std::uint64_t lo = u32();
    const std::uint64_t bits = (hi << 32) | lo;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }
  // A NUL-terminated string; an unterminated one ends with the record.
  std::string str() {
    const std::size_t start = pos_;
    while (pos_ < size_ && data_[pos_] != 0) ++pos_;
    std::string s(reinterpret_cast<const char*>(data_ + start), pos_ - start);
    if (pos_ < size_) ++pos_;
    else overrun_ = start == size_ ? true : overrun_;
    return s;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  bool overrun_ = false;
};

}  // namespace swf::avm1
