/*
 * Converts raw 8-bit or 16-bit PCM into interleaved signed 16-bit samples, stopping at the
 * caller's frame limit or at the last whole frame.
 */
#include "swf/codec/pcm.h"

#include <algorithm>

namespace swf::codec {

std::size_t decodePcm(const std::uint8_t* data, std::size_t size, int channels, bool sixteenBit,
                       std::int16_t* out, std::size_t maxFrames) {
  // Only mono and stereo are handled; any other channel count decodes nothing.
  if (channels < 1 || channels > 2) return 0;
  const std::size_t frameBytes = static_cast<std::size_t>(channels) * (sixteenBit ? 2 : 1);
  const std::size_t frames = std::min(size / frameBytes, maxFrames);
  const std::size_t samples = frames * static_cast<std::size_t>(channels);
  if (sixteenBit) {
    for (std::size_t i = 0; i < samples; ++i)
      out[i] = static_cast<std::int16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  } else {
    // Unsigned bytes are centred on 128 and scaled by 256, so byte 0 gives -32768 and 255 gives
    // 32512.
    for (std::size_t i = 0; i < samples; ++i) out[i] = static_cast<std::int16_t>((data[i] - 128) * 256);
  }
  return frames;
}

}  // namespace swf::codec
