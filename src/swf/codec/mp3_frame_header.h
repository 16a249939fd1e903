// The four-byte header that starts every MPEG audio frame, for layer III.
#pragma once

#include <cstddef>
#include <cstdint>

namespace swf::codec {

enum class MpegVersion : std::uint8_t { mpeg1, mpeg2, mpeg25 };
enum class Mp3ChannelMode : std::uint8_t { stereo, joint_stereo, dual_channel, mono };

enum class Mp3HeaderError : std::uint8_t {
  none,
  no_sync,          // not a frame header at all
  not_layer3,       // layer I or II, or the reserved layer
  free_format,      // bit-rate index 0: frame size unknown, refused
  bad_bit_rate,     // bit-rate index 15
  bad_sample_rate,  // sample-rate index 3, or the reserved version
};

struct Mp3FrameHeader {
  MpegVersion version = MpegVersion::mpeg1;
  Mp3ChannelMode mode = Mp3ChannelMode::stereo;
  int mode_extension = 0;  // bit 1: mid/side stereo, bit 0: intensity stereo (joint stereo only)
  bool has_crc = false;
  bool padding = false;
  int bit_rate_kbps = 0;
  int sample_rate = 0;
  int sample_rate_index = 0;  // 0..8, into the band tables
  int channels = 0;
  int granules = 0;           // 2 for MPEG-1, 1 otherwise
  int samples_per_frame = 0;  // per channel: 1152 or 576
  int frame_bytes = 0;        // header included
  int side_info_bytes = 0;
};

// Reads the header at p[0..3].
Mp3HeaderError parse_mp3_header(const std::uint8_t* p, Mp3FrameHeader& out);

// Position of the first byte at or after `from` where a valid layer III header starts whose
// frame is followed by another header of the same kind (or by the end of the data); size when
// there is none.
std::size_t find_mp3_frame(const std::uint8_t* data, std::size_t size, std::size_t from = 0);

}  // namespace swf::codec
