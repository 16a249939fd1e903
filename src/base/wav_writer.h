// A WAV file of 16-bit PCM: the RIFF header and the samples, little-endian.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace base {

// `samples` interleaved, `channels` wide. Empty when the data would not fit a RIFF file.
std::vector<std::uint8_t> EncodeWav(std::span<const std::int16_t> samples, int channels, int sampleRate);

}  // namespace base
