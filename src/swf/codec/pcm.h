// Uncompressed sound: 8-bit samples are unsigned, 16-bit samples signed little-endian (the byte
// order of the machines the movies were made for, also for the "native-endian" format).
#pragma once

#include <cstddef>
#include <cstdint>

namespace swf::codec {

// Decodes min(maxFrames, whole frames in the data) frames into `out` (interleaved 16-bit);
// returns how many. A partial frame at the end is ignored.
std::size_t decodePcm(const std::uint8_t* data, std::size_t size, int channels, bool sixteenBit,
                       std::int16_t* out, std::size_t maxFrames);

}  // namespace swf::codec
