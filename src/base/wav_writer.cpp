/*
 * Writes the 44-byte header (RIFF, a 16-byte fmt chunk for integer PCM, then data) followed by the
 * samples. Every field is written little-endian through put.
 */
#include "base/wav_writer.h"

#include <string_view>

namespace base {

namespace {

void put(std::vector<std::uint8_t>& b, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put(std::vector<std::uint8_t>& b, std::string_view tag) {
  for (char c : tag) b.push_back(static_cast<std::uint8_t>(c));
}

}  // namespace

std::vector<std::uint8_t> EncodeWav(std::span<const std::int16_t> samples, int channels, int sampleRate) {
  std::vector<std::uint8_t> b;
  const std::uint64_t dataBytes = std::uint64_t{samples.size()} * 2;
  // The RIFF size field holds 36 + dataBytes in 32 bits, so larger data is refused with an empty
  // vector.
  if (channels < 1 || sampleRate < 1 || dataBytes > 0xFFFFFFFFull - 36) return b;
  if (44 + dataBytes <= b.max_size()) b.reserve(static_cast<std::size_t>(44 + dataBytes));
  put(b, "RIFF");
  put(b, static_cast<std::uint32_t>(36 + dataBytes), 4);
  put(b, "WAVEfmt ");
  put(b, 16, 4);
  put(b, 1, 2);  // integer PCM
  put(b, static_cast<std::uint32_t>(channels), 2);
  put(b, static_cast<std::uint32_t>(sampleRate), 4);
  // Byte rate and block align: 44100 Hz stereo gives 44100 * 2 * 2 = 176400 bytes per second and a
  // block of 4.
  put(b, static_cast<std::uint32_t>(sampleRate * channels * 2), 4);
  put(b, static_cast<std::uint32_t>(channels * 2), 2);
  put(b, 16, 2);
  put(b, "data");
  put(b, static_cast<std::uint32_t>(dataBytes), 4);
  // The cast to uint16 keeps the two's-complement bits, which are written low byte first.
  for (std::int16_t s : samples) put(b, static_cast<std::uint16_t>(s), 2);
  return b;
}

}  // namespace base
