// The MP3 soundtrack of an uncompressed movie: the data of its root-level SoundStreamBlock
// tags end to end. For tests and benchmarks, which need it without the engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testsupport {

// The MP3 data of a movie's root-level stream blocks, end to end (each block starts with
// a sample count and a seek offset).
inline std::vector<std::uint8_t> stream_mp3_of_movie(const std::vector<std::uint8_t>& swf) {
  std::vector<std::uint8_t> mp3;
  if (swf.size() < 9 || swf[0] != 'F') return mp3;  // uncompressed movies only
  const unsigned rect_bits = 5 + 4 * (swf[8] >> 3);
  std::size_t pos = 8 + (rect_bits + 7) / 8 + 4;
  while (pos + 2 <= swf.size()) {
    const unsigned code_and_length = swf[pos] | (swf[pos + 1] << 8);
    pos += 2;
    std::size_t length = code_and_length & 0x3f;
    if (length == 0x3f) {
      if (pos + 4 > swf.size()) break;
      length = swf[pos] | (swf[pos + 1] << 8) | (swf[pos + 2] << 16) | (std::size_t{swf[pos + 3]} << 24);
      pos += 4;
    }
    if (length > swf.size() - pos) break;
    if ((code_and_length >> 6) == 19 && length > 4)  // SoundStreamBlock
      mp3.insert(mp3.end(), swf.begin() + static_cast<std::ptrdiff_t>(pos + 4),
                 swf.begin() + static_cast<std::ptrdiff_t>(pos + length));
    if ((code_and_length >> 6) == 0) break;
    pos += length;
  }
  return mp3;
}

}  // namespace testsupport
