#include "swf/codec/mp3_huffman.h"

#include <algorithm>
#include <vector>

#include "swf/codec/mp3_huffman_books.h"

namespace swf::codec {
namespace {

// Table entries: a leaf holds (length << 8) | value; a link (top bit set) holds the width of
// its second-level table (bits 24..27) and its offset in the shared pool (low 24 bits).
constexpr std::uint32_t kLink = 0x80000000u;
constexpr unsigned kFirstBits = 8;

struct FastBook {
  unsigned firstBits = 0;
  std::uint32_t firstOffset = 0;   // in the pool
};

struct FastBooks {
  std::vector<std::uint32_t> pool;
  FastBook pairs[32];
  FastBook quads[2];

  FastBooks() {
    for (int t = 0; t < 32; ++t) pairs[t] = build(kMp3PairBooks[t]);
    for (int t = 0; t < 2; ++t) quads[t] = build(kMp3QuadBooks[t]);
  }

  FastBook build(const Mp3CodeBook& book) {
    FastBook fast;
    if (!book.entries) return fast;
    const int count = book.size * book.size;
    unsigned maxLen = 0;
    for (int i = 0; i < count; ++i) maxLen = std::max(maxLen, unsigned(book.entries[i] >> 24));
    fast.firstBits = std::min(maxLen, kFirstBits);
    fast.firstOffset = static_cast<std::uint32_t>(pool.size());
    pool.resize(pool.size() + (std::size_t{1} << fast.firstBits), 0);
    // Width of each second-level table: the longest word behind that first-level prefix.
    std::vector<unsigned> linkWidth(std::size_t{1} << fast.firstBits, 0);
    for (int i = 0; i < count; ++i) {
      const unsigned len = book.entries[i] >> 24;
      const std::uint32_t code = book.entries[i] & 0xffffff;
      if (len > fast.firstBits) {
        const std::uint32_t prefix = code >> (len - fast.firstBits);
        linkWidth[prefix] = std::max(linkWidth[prefix], len - fast.firstBits);
      }
    }
    for (std::uint32_t prefix = 0; prefix < linkWidth.size(); ++prefix) {
      if (!linkWidth[prefix]) continue;
      const auto offset = static_cast<std::uint32_t>(pool.size());
      pool.resize(pool.size() + (std::size_t{1} << linkWidth[prefix]), 0);
      pool[fast.firstOffset + prefix] = kLink | (linkWidth[prefix] << 24) | offset;
    }
    for (int i = 0; i < count; ++i) {
      const unsigned len = book.entries[i] >> 24;
      const std::uint32_t code = book.entries[i] & 0xffffff;
      const int x = i / book.size, y = i % book.size;
      const std::uint32_t leaf = (len << 8) | std::uint32_t(x << 4 | y);
      if (len <= fast.firstBits) {
        const unsigned spare = fast.firstBits - len;
        for (std::uint32_t s = 0; s < (1u << spare); ++s)
          pool[fast.firstOffset + ((code << spare) | s)] = leaf;
      } else {
        const std::uint32_t prefix = code >> (len - fast.firstBits);
        const std::uint32_t link = pool[fast.firstOffset + prefix];
        const unsigned width = (link >> 24) & 0x7f;
        const std::uint32_t offset = link & 0xffffff;
        const unsigned rest = len - fast.firstBits;
        const std::uint32_t tail = code & ((1u << rest) - 1);
        const unsigned spare = width - rest;
        for (std::uint32_t s = 0; s < (1u << spare); ++s)
          pool[offset + ((tail << spare) | s)] = leaf;
      }
    }
    return fast;
  }
};

const FastBooks& fastBooks() {
  static const FastBooks books;
  return books;
}

// Returns the leaf value (x << 4 | y) and consumes its code word. A run of bits that is no
// code word (impossible with complete books) reads as a zero-length leaf of value 0.
inline unsigned decodeLeaf(Mp3BitReader& bits, const FastBooks& books, const FastBook& book) {
  std::uint32_t e = books.pool[book.firstOffset + bits.peek(book.firstBits)];
  if (e & kLink) {
    const unsigned width = (e >> 24) & 0x7f;
    const std::uint32_t all = bits.peek(book.firstBits + width);
    e = books.pool[(e & 0xffffff) + (all & ((1u << width) - 1))];
  }
  bits.skip((e >> 8) & 0xff);
  return e & 0xff;
}

}  // namespace

void mp3DecodePair(Mp3BitReader& bits, int table, int& x, int& y) {
  const FastBooks& books = fastBooks();
  const FastBook& book = books.pairs[table & 31];
  if (!book.firstBits) {
    x = y = 0;
    return;
  }
  const unsigned leaf = decodeLeaf(bits, books, book);
  const unsigned linbits = static_cast<unsigned>(kMp3PairBooks[table & 31].linbits);
  int vx = static_cast<int>(leaf >> 4), vy = static_cast<int>(leaf & 15);
  if (vx == 15 && linbits) vx += static_cast<int>(bits.read(linbits));
  if (vx && bits.bit()) vx = -vx;
  if (vy == 15 && linbits) vy += static_cast<int>(bits.read(linbits));
  if (vy && bits.bit()) vy = -vy;
  x = vx;
  y = vy;
}

void mp3DecodeQuad(Mp3BitReader& bits, int bookIndex, int out[4]) {
  const FastBooks& books = fastBooks();
  const unsigned leaf = decodeLeaf(bits, books, books.quads[bookIndex & 1]);
  // The quad books are 4 x 4 with index v*8 + w*4 + x*2 + y, i.e. leaf x = v*2 + w, y = x*2 + y.
  const unsigned vwxy = ((leaf >> 4) << 2) | (leaf & 15);
  for (int k = 0; k < 4; ++k) {
    int v = static_cast<int>((vwxy >> (3 - k)) & 1);
    if (v && bits.bit()) v = -v;
    out[k] = v;
  }
}

}  // namespace swf::codec
