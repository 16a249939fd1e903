#include "swf/codec/adpcm.h"

#include <algorithm>

namespace swf::codec {
namespace {

constexpr std::int16_t kStepSizes[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// Step-index change by code magnitude, for 2, 3, 4 and 5 bits per code.
constexpr std::int8_t kIndexShift[4][16] = {
    {-1, 2},
    {-1, -1, 2, 4},
    {-1, -1, -1, -1, 2, 4, 6, 8},
    {-1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 4, 6, 8, 10, 13, 16},
};

constexpr std::size_t kPacketFrames = 4096;

// Most significant bit first, zeros past the end; the caller checks exhausted() per block.
class BitStream {
 public:
  BitStream(const std::uint8_t* data, std::size_t size) : data_(data), bits_(size * 8) {}
  unsigned read(unsigned n) {
    unsigned v = 0;
    for (unsigned i = 0; i < n; ++i, ++pos_) {
      const unsigned bit = pos_ < bits_ ? (data_[pos_ >> 3] >> (7 - (pos_ & 7))) & 1u : 0u;
      v = (v << 1) | bit;
    }
    return v;
  }
  std::size_t left() const { return pos_ < bits_ ? bits_ - pos_ : 0; }

 private:
  const std::uint8_t* data_;
  std::size_t bits_;
  std::size_t pos_ = 0;
};

struct ChannelState {
  int sample = 0;
  int index = 0;
};

inline std::int16_t step(ChannelState& s, unsigned code, int bits) {
  const unsigned sign = 1u << (bits - 1);
  int size = kStepSizes[s.index];
  int delta = 0;
  for (unsigned mask = sign >> 1; mask; mask >>= 1, size >>= 1)
    if (code & mask) delta += size;
  delta += size;  // half of the smallest step, so that zero codes still move
  s.sample = std::clamp((code & sign) ? s.sample - delta : s.sample + delta, -32768, 32767);
  s.index = std::clamp(s.index + kIndexShift[bits - 2][code & (sign - 1)], 0, 88);
  return static_cast<std::int16_t>(s.sample);
}

}  // namespace

std::size_t adpcmFrameCapacity(std::size_t size, int channels) {
  if (channels < 1 || channels > 2 || size == 0) return 0;
  // Smallest codes (2 bits) and headers ignored: an upper bound.
  return (size * 8 - 2) / (2 * static_cast<std::size_t>(channels)) + 1;
}

AdpcmResult decodeAdpcm(const std::uint8_t* data, std::size_t size, int channels, std::int16_t* out,
                         std::size_t maxFrames) {
  AdpcmResult result;
  if (channels < 1 || channels > 2) {
    result.status = AdpcmStatus::BadChannels;
    return result;
  }
  BitStream bits(data, size);
  if (bits.left() < 2) return result;
  const int codeBits = static_cast<int>(bits.read(2)) + 2;
  result.bitsPerCode = codeBits;
  const std::size_t headerBits = 22 * static_cast<std::size_t>(channels);
  const std::size_t frameBits = static_cast<std::size_t>(codeBits * channels);
  ChannelState state[2];
  std::size_t frames = 0;
  while (frames < maxFrames && bits.left() > 0) {
    if (bits.left() < headerBits) {
      // Encoders pad the last byte with zeros: fewer bits than a header is padding, unless a
      // whole byte or more is left.
      if (bits.left() >= 8) result.status = AdpcmStatus::Truncated;
      break;
    }
    for (int ch = 0; ch < channels; ++ch) {
      state[ch].sample = static_cast<std::int16_t>(bits.read(16));
      state[ch].index = static_cast<int>(bits.read(6));
      out[frames * static_cast<std::size_t>(channels) + static_cast<std::size_t>(ch)] =
          static_cast<std::int16_t>(state[ch].sample);
    }
    ++frames;
    const std::size_t packetEnd = std::min(frames - 1 + kPacketFrames, maxFrames);
    while (frames < packetEnd && bits.left() >= frameBits) {
      for (int ch = 0; ch < channels; ++ch)
        out[frames * static_cast<std::size_t>(channels) + static_cast<std::size_t>(ch)] =
            step(state[ch], bits.read(static_cast<unsigned>(codeBits)), codeBits);
      ++frames;
    }
    if (frames < packetEnd) break;   // the data ended inside this packet (or its last byte)
  }
  result.frames = frames;
  return result;
}

}  // namespace swf::codec
