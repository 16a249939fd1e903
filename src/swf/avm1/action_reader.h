#pragma once
// Reads the fields of one action record; every read stays inside the record and reads zeros
// past its end.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "base/byte_reader.h"

namespace swf::avm1 {

class ActionReader : public base::ByteReader {
 public:
  using ByteReader::ByteReader;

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
    const std::span<const std::uint8_t> left = rest();
    std::size_t length = 0;
    while (length < left.size() && left[length] != 0) ++length;
    std::string s(reinterpret_cast<const char*>(left.data()), length);
    if (length < left.size()) skip(length + 1);
    else if (length == 0) u8();  // asked for at the record's end: flags the overrun
    else skip(length);
    return s;
  }
};

}  // namespace swf::avm1
