// Layer III Huffman code books. Each entry is (code length << 24) | code word, indexed by
// x * size + y for the pair books and by v*8 + w*4 + x*2 + y for the quadruple books.
#pragma once

#include <cstdint>

namespace swf::codec {

struct Mp3CodeBook {
  const std::uint32_t* entries;  // nullptr: the book codes nothing (all values zero)
  int size;                      // values per dimension
  int linbits;                   // escape bits added to a value of 15
};

extern const Mp3CodeBook kMp3PairBooks[32];
extern const Mp3CodeBook kMp3QuadBooks[2];

}  // namespace swf::codec
