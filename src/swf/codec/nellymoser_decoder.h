// Nellymoser Asao, the speech codec of Flash movies and FLV streams: mono, blocks of 64 bytes
// that each decode to 256 samples. Decoded through libavcodec, which this header keeps hidden.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace swf::codec {

class NellymoserDecoder {
 public:
  static constexpr std::size_t kBlockBytes = 64, kBlockSamples = 256;

  // nullptr when the library cannot start the decoder.
  static std::unique_ptr<NellymoserDecoder> create(int sampleRate);
  virtual ~NellymoserDecoder() = default;

  // Appends the samples of the whole blocks in `data` to `pcm` (a partial block at the end is
  // left out), at most `maxSamples`. Returns how many were appended.
  virtual std::size_t decode(const std::uint8_t* data, std::size_t size, std::vector<std::int16_t>& pcm,
                             std::size_t maxSamples) = 0;
};

// Decodes a whole sound in one go; an empty result when nothing decodes.
std::vector<std::int16_t> decodeNellymoserSound(const std::uint8_t* data, std::size_t size, int sampleRate,
                                                std::size_t maxSamples);

}  // namespace swf::codec
