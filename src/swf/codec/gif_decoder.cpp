#include "swf/codec/gif_decoder.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "base/byte_reader.h"

namespace swf::codec {
namespace {

constexpr unsigned kMaxCodes = 4096;  // 12-bit codes

ImageResult corrupt(const std::string& why) { return {ImageError::Corrupt, "GIF: " + why}; }

using base::le16;

// The data sub-blocks that follow an image or extension, joined (or skipped when `out` is null).
void readSubBlocks(base::ByteReader& in, std::vector<std::uint8_t>* out) {
  for (;;) {
    const std::uint8_t size = in.u8();
    if (size == 0 || in.overrun()) return;
    std::span<const std::uint8_t> block = in.take(size);
    if (out) out->insert(out->end(), block.begin(), block.end());
  }
}

// Puts decoded colour indices on the screen in the order the file sends them: left to right,
// rows top to bottom or in the four passes of an interlaced frame. Parts of the frame beyond the
// screen are dropped.
class FrameSink {
 public:
  struct Frame {
    unsigned left, top, width, height;
    bool interlaced;
  };
  FrameSink(Image& screen, const Frame& frame, std::span<const std::uint8_t> table, int transparent)
      : screen_(screen), f_(frame), table_(table), transparent_(transparent) {}

  bool full() const { return row_ >= f_.height; }
  void put(std::uint8_t index) {
    const std::size_t x = std::size_t{f_.left} + x_, y = std::size_t{f_.top} + row_;
    if (x < static_cast<std::size_t>(screen_.width) && y < static_cast<std::size_t>(screen_.height)) {
      screen_.pixels[y * static_cast<std::size_t>(screen_.width) + x] = colour(index);
    }
    if (++x_ < f_.width) return;
    x_ = 0;
    nextRow();
  }

 private:
  std::uint32_t colour(std::uint8_t index) const {
    if (index == transparent_) return 0;
    if (std::size_t{index} * 3 + 2 >= table_.size()) return packArgb(255, 0, 0, 0);
    const std::uint8_t* c = &table_[std::size_t{index} * 3];
    return packArgb(255, c[0], c[1], c[2]);
  }
  void nextRow() {
    if (!f_.interlaced) {
      ++row_;
      return;
    }
    static constexpr unsigned kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    row_ += kStep[pass_];
    while (row_ >= f_.height && pass_ < 3) {
      ++pass_;
      row_ = kStart[pass_];
    }
  }

  Image& screen_;
  Frame f_;
  std::span<const std::uint8_t> table_;
  int transparent_;
  unsigned x_ = 0, row_ = 0, pass_ = 0;
};

// The variable-length LZW of GIF, codes packed least significant bit first. Stops at the end
// code, when the frame is full, or when the data runs out or goes wrong (what was decoded stays).
void decodeLzw(std::span<const std::uint8_t> data, unsigned minCodeSize, FrameSink& sink) {
  std::uint16_t prefix[kMaxCodes];
  std::uint8_t suffix[kMaxCodes];
  std::uint8_t first[kMaxCodes];
  std::uint8_t stack[kMaxCodes + 1];
  const unsigned clear = 1u << minCodeSize, end = clear + 1;
  for (unsigned c = 0; c < clear; ++c) {
    prefix[c] = 0;
    suffix[c] = first[c] = static_cast<std::uint8_t>(c);
  }
  unsigned codeSize = minCodeSize + 1, next = clear + 2;
  int previous = -1;
  std::uint32_t bits = 0;
  unsigned bitCount = 0;
  std::size_t pos = 0;

  while (!sink.full()) {
    while (bitCount < codeSize && pos < data.size()) {
      bits |= std::uint32_t{data[pos++]} << bitCount;
      bitCount += 8;
    }
    if (bitCount < codeSize) return;
    const unsigned code = bits & ((1u << codeSize) - 1);
    bits >>= codeSize;
    bitCount -= codeSize;

    if (code == clear) {
      codeSize = minCodeSize + 1;
      next = clear + 2;
      previous = -1;
      continue;
    }
    if (code == end) return;
    if (previous < 0) {
      if (code >= clear) return;  // the first code after a clear must be a colour
      sink.put(static_cast<std::uint8_t>(code));
      previous = static_cast<int>(code);
      continue;
    }
    if (code > next) return;  // a code that is not defined yet
    // The new entry is the previous string plus the first colour of this one; when the code is
    // the entry being defined (the KwKwK case) that colour is the previous string's own first.
    if (next < kMaxCodes) {
      prefix[next] = static_cast<std::uint16_t>(previous);
      suffix[next] = code < next ? first[code] : first[previous];
      first[next] = first[previous];
      ++next;
      if (next == (1u << codeSize) && codeSize < 12) ++codeSize;
    }
    // Walk the chain back to its colour, then emit it forwards.
    unsigned depth = 0, walk = code;
    while (walk >= clear && depth < kMaxCodes) {
      stack[depth++] = suffix[walk];
      walk = prefix[walk];
    }
    stack[depth++] = static_cast<std::uint8_t>(walk);
    while (depth > 0 && !sink.full()) sink.put(stack[--depth]);
    previous = static_cast<int>(code);
  }
}

}  // namespace

ImageResult decodeGif(std::span<const std::uint8_t> data, const ImageLimits& limits) {
  if (data.size() < 13 || std::memcmp(data.data(), "GIF8", 4) != 0) return corrupt("no signature");
  base::ByteReader in(data.subspan(6));
  const std::span<const std::uint8_t> screen = in.take(7);
  unsigned screenWidth = le16(&screen[0]), screenHeight = le16(&screen[2]);
  const std::uint8_t screenFlags = screen[4];
  std::vector<std::uint8_t> globalTable;
  if (screenFlags & 0x80) {
    const std::span<const std::uint8_t> t = in.take(3u << ((screenFlags & 7) + 1));
    globalTable.assign(t.begin(), t.end());
  }

  int transparent = -1;
  while (!in.overrun()) {
    const std::uint8_t introducer = in.u8();
    if (in.overrun() || introducer == 0x3B) break;  // trailer
    if (introducer == 0x21) {
      const std::uint8_t label = in.u8();
      if (label == 0xF9) {  // graphic control: the first frame's transparent colour
        std::vector<std::uint8_t> gce;
        readSubBlocks(in, &gce);
        if (gce.size() >= 4 && (gce[0] & 1)) transparent = gce[3];
      } else {
        readSubBlocks(in, nullptr);
      }
      continue;
    }
    if (introducer != 0x2C) return corrupt("unknown block");

    const std::span<const std::uint8_t> d = in.take(9);
    if (in.overrun()) break;
    const unsigned left = le16(&d[0]), top = le16(&d[2]), width = le16(&d[4]),
                   height = le16(&d[6]);
    const std::uint8_t flags = d[8];
    std::vector<std::uint8_t> table = globalTable;
    if (flags & 0x80) {
      const std::span<const std::uint8_t> t = in.take(3u << ((flags & 7) + 1));
      table.assign(t.begin(), t.end());
    }
    const unsigned minCodeSize = in.u8();
    if (minCodeSize < 1 || minCodeSize > 8) return corrupt("bad LZW code size");
    if (table.empty()) return corrupt("no colour table");
    // A screen of no size (some writers leave it zero) is the frame's extent.
    if (screenWidth == 0 || screenHeight == 0) {
      screenWidth = left + width;
      screenHeight = top + height;
    }
    ImageResult result = allocateImage(screenWidth, screenHeight, limits);
    if (!result) return result;
    Image& image = result.value();
    if (width == 0 || height == 0) return result;  // an empty frame: nothing drawn

    std::vector<std::uint8_t> lzw;
    readSubBlocks(in, &lzw);
    FrameSink sink(image, {left, top, width, height, (flags & 0x40) != 0}, table, transparent);
    decodeLzw(lzw, minCodeSize, sink);
    return result;
  }
  return {ImageError::Truncated, "GIF: no image"};
}

}  // namespace swf::codec
