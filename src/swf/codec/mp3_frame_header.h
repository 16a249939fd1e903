// The four-byte header that starts every MPEG audio frame, for layer III.
#pragma once

#include <cstddef>
#include <cstdint>

namespace swf::codec {

enum class MpegVersion : std::uint8_t { Mpeg1, Mpeg2, Mpeg25 };
enum class Mp3ChannelMode : std::uint8_t { Stereo, JointStereo, DualChannel, Mono };

enum class Mp3HeaderError : std::uint8_t {
  None,
  NoSync,           // not a frame header at all
  NotLayer3,        // layer I or II, or the reserved layer
  FreeFormat,       // bit-rate index 0: frame size unknown, refused
  BadBitRate,       // bit-rate index 15
  BadSampleRate,    // sample-rate index 3, or the reserved version
};

struct Mp3FrameHeader {
  MpegVersion version = MpegVersion::Mpeg1;
  Mp3ChannelMode mode = Mp3ChannelMode::Stereo;
  int modeExtension = 0;   // bit 1: mid/side stereo, bit 0: intensity stereo (joint stereo only)
  bool hasCrc = false;
  bool padding = false;
  int bitRateKbps = 0;
  int sampleRate = 0;
  int sampleRateIndex = 0;    // 0..8, into the band tables
  int channels = 0;
  int granules = 0;           // 2 for MPEG-1, 1 otherwise
  int samplesPerFrame = 0;    // per channel: 1152 or 576
  int frameBytes = 0;         // header included
  int sideInfoBytes = 0;
};

// Reads the header at p[0..3].
Mp3HeaderError parseMp3Header(const std::uint8_t* p, Mp3FrameHeader& out);

// Position of the first byte at or after `from` where a valid layer III header starts whose
// frame is followed by another header of the same kind (or by the end of the data); size when
// there is none.
std::size_t findMp3Frame(const std::uint8_t* data, std::size_t size, std::size_t from = 0);

}  // namespace swf::codec
