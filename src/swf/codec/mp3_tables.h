// Fixed tables of layer III: scale-factor band edges per sample rate and the synthesis window.
#pragma once

#include <cstdint>

namespace swf::codec {

struct Mp3BandEdges {
  std::int16_t longEdges[23];    // line where each of the 22 long bands starts, then 576
  std::int16_t shortEdges[14];   // line (per window) where each of the 13 short bands starts, then 192
};

// Indexed by the sample-rate index of Mp3FrameHeader: 44.1, 48, 32, 22.05, 24, 16, 11.025,
// 12 and 8 kHz.
extern const Mp3BandEdges kMp3BandEdges[9];

// Pre-emphasis added to the long-band scale factors when preflag is set.
extern const std::uint8_t kMp3Pretab[22];

// The first 257 taps of the 512-tap synthesis window, in units of 2^-16; the rest follow by
// symmetry (see mp3_synthesis.cpp).
extern const std::int32_t kMp3SynthesisWindowHalf[257];

}  // namespace swf::codec
