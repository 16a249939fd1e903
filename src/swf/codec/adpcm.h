// The ADPCM sound format of SWF movies: IMA-style ADPCM with 2 to 5 bits per sample, in packets
// of 4096 samples per channel, each packet opening with the exact first sample and step index.
#pragma once

#include <cstddef>
#include <cstdint>

namespace swf::codec {

enum class AdpcmStatus : std::uint8_t {
  Ok,             // decoded until the data or the room ran out
  Truncated,      // the data ended inside a packet's header: the rest is missing
  BadChannels,    // channels must be 1 or 2
};

struct AdpcmResult {
  AdpcmStatus status = AdpcmStatus::Ok;
  std::size_t frames = 0;  // samples per channel written
  int bitsPerCode = 0;     // 2..5, from the data's first two bits
};

// Decodes one ADPCM sound (a whole DefineSound body, or one stream block, each starting with
// its code size) into `out`, interleaved, at most maxFrames per channel.
AdpcmResult decodeAdpcm(const std::uint8_t* data, std::size_t size, int channels, std::int16_t* out,
                         std::size_t maxFrames);

// Frames a sound of `size` bytes holds at most (for sizing the output before decoding).
std::size_t adpcmFrameCapacity(std::size_t size, int channels);

}  // namespace swf::codec
