// An encoder for the SWF ADPCM format, for tests: for every sample it tries each code and keeps
// the one whose reconstruction comes nearest, tracking the state a decoder must track. Its
// reconstruction is therefore exactly what a correct decoder outputs.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace testsupport {

struct AdpcmEncoded {
  std::vector<std::uint8_t> bytes;
  std::vector<std::int16_t> reconstruction;  // interleaved, as a decoder must give it back
};

inline AdpcmEncoded encode_swf_adpcm(const std::vector<std::int16_t>& samples, int channels, int bits) {
  static const int kSteps[89] = {
      7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,
      28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,
      107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,
      408,   449,   494,   544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,
      1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,
      5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350,
      22385, 24623, 27086, 29794, 32767};
  static const int kIndexChange[4][16] = {{-1, 2},
                                          {-1, -1, 2, 4},
                                          {-1, -1, -1, -1, 2, 4, 6, 8},
                                          {-1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 4, 6, 8, 10, 13, 16}};
  AdpcmEncoded out;
  std::uint32_t acc = 0;
  int used = 0;
  auto put = [&](std::uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) {
      acc = (acc << 1) | ((v >> i) & 1u);
      if (++used == 8) {
        out.bytes.push_back(static_cast<std::uint8_t>(acc));
        acc = 0;
        used = 0;
      }
    }
  };
  // The reconstruction of one code: step/2^(bits-1), plus step/2^j for each magnitude bit j.
  auto apply = [&](int predicted, int index, unsigned code) {
    const int magnitude_bits = bits - 1;
    const int step = kSteps[index];
    int delta = step >> magnitude_bits;
    for (int j = 0; j < magnitude_bits; ++j)
      if (code & (1u << (magnitude_bits - 1 - j))) delta += step >> j;
    const bool negative = (code >> magnitude_bits) & 1u;
    return std::clamp(negative ? predicted - delta : predicted + delta, -32768, 32767);
  };
  put(static_cast<std::uint32_t>(bits - 2), 2);
  const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
  int predicted[2] = {}, index[2] = {};
  out.reconstruction.resize(samples.size());
  for (std::size_t f = 0; f < frames; ++f) {
    for (int ch = 0; ch < channels; ++ch) {
      const std::size_t at = f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(ch);
      if (f % 4096 == 0) {  // packet header: the exact sample and the step index to go on with
        predicted[ch] = samples[at];
        index[ch] = std::min(index[ch], 63);  // the header has six bits for it
        put(static_cast<std::uint16_t>(samples[at]), 16);
        put(static_cast<std::uint32_t>(index[ch]), 6);
        out.reconstruction[at] = samples[at];
        continue;
      }
      unsigned best = 0;
      int best_error = 1 << 30;
      for (unsigned code = 0; code < (1u << bits); ++code) {
        const int error = std::abs(apply(predicted[ch], index[ch], code) - samples[at]);
        if (error < best_error) best = code, best_error = error;
      }
      predicted[ch] = apply(predicted[ch], index[ch], best);
      index[ch] = std::clamp(index[ch] + kIndexChange[bits - 2][best & ((1u << (bits - 1)) - 1)], 0, 88);
      put(best, bits);
      out.reconstruction[at] = static_cast<std::int16_t>(predicted[ch]);
    }
  }
  if (used) out.bytes.push_back(static_cast<std::uint8_t>(acc << (8 - used)));
  return out;
}

}  // namespace testsupport
