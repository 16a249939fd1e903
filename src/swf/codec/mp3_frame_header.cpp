#include "swf/codec/mp3_frame_header.h"

namespace swf::codec {
namespace {

constexpr int kBitRates[2][16] = {
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},  // MPEG-1
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},      // MPEG-2 and 2.5
};
constexpr int kSampleRates[9] = {44100, 48000, 32000, 22050, 24000, 16000, 11025, 12000, 8000};

}  // namespace

Mp3HeaderError parse_mp3_header(const std::uint8_t* p, Mp3FrameHeader& out) {
  if (p[0] != 0xff || (p[1] & 0xe0) != 0xe0) return Mp3HeaderError::no_sync;
  const int version_bits = (p[1] >> 3) & 3;
  const int layer_bits = (p[1] >> 1) & 3;
  if (layer_bits != 1) return Mp3HeaderError::not_layer3;
  if (version_bits == 1) return Mp3HeaderError::bad_sample_rate;
  const int rate_bits = (p[2] >> 2) & 3;
  if (rate_bits == 3) return Mp3HeaderError::bad_sample_rate;
  const int bit_rate_index = p[2] >> 4;
  if (bit_rate_index == 0) return Mp3HeaderError::free_format;
  if (bit_rate_index == 15) return Mp3HeaderError::bad_bit_rate;

  Mp3FrameHeader h;
  h.version = version_bits == 3 ? MpegVersion::mpeg1 : version_bits == 2 ? MpegVersion::mpeg2 : MpegVersion::mpeg25;
  const bool lsf = h.version != MpegVersion::mpeg1;
  h.has_crc = !(p[1] & 1);
  h.padding = (p[2] >> 1) & 1;
  h.mode = static_cast<Mp3ChannelMode>(p[3] >> 6);
  h.mode_extension = (p[3] >> 4) & 3;
  h.bit_rate_kbps = kBitRates[lsf ? 1 : 0][bit_rate_index];
  h.sample_rate_index = rate_bits + (h.version == MpegVersion::mpeg1 ? 0 : h.version == MpegVersion::mpeg2 ? 3 : 6);
  h.sample_rate = kSampleRates[h.sample_rate_index];
  h.channels = h.mode == Mp3ChannelMode::mono ? 1 : 2;
  h.granules = lsf ? 1 : 2;
  h.samples_per_frame = 576 * h.granules;
  h.frame_bytes = (lsf ? 72 : 144) * h.bit_rate_kbps * 1000 / h.sample_rate + (h.padding ? 1 : 0);
  h.side_info_bytes = lsf ? (h.channels == 1 ? 9 : 17) : (h.channels == 1 ? 17 : 32);
  out = h;
  return Mp3HeaderError::none;
}

std::size_t find_mp3_frame(const std::uint8_t* data, std::size_t size, std::size_t from) {
  for (std::size_t i = from; i + 4 <= size; ++i) {
    if (data[i] != 0xff) continue;
    Mp3FrameHeader h;
    if (parse_mp3_header(data + i, h) != Mp3HeaderError::none) continue;
    const std::size_t next = i + static_cast<std::size_t>(h.frame_bytes);
    if (next + 4 > size) return i;
    Mp3FrameHeader n;
    if (parse_mp3_header(data + next, n) == Mp3HeaderError::none && n.version == h.version &&
        n.sample_rate == h.sample_rate)
      return i;
  }
  return size;
}

}  // namespace swf::codec
