/*
 * Turns the four-byte layer III header into frame sizes and rates, and scans a buffer for a header
 * that can be trusted. parseMp3Header checks the sync, layer, version, sample-rate and bit-rate
 * fields before filling anything, so `out` is written only on success. findMp3Frame parses each
 * 0xff candidate and then the header where its frame should end, to reject chance sync patterns
 * inside audio data.
 */
#include "swf/codec/mp3_frame_header.h"

namespace swf::codec {
namespace {

// Row 0 for MPEG-1, row 1 for MPEG-2 and 2.5; indexes 0 and 15 are refused before any lookup.
constexpr int kBitRates[2][16] = {
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},  // MPEG-1
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},      // MPEG-2 and 2.5
};
// Three rates per version, reached as rateBits plus 0, 3 or 6.
constexpr int kSampleRates[9] = {44100, 48000, 32000, 22050, 24000, 16000, 11025, 12000, 8000};

}  // namespace

Mp3HeaderError parseMp3Header(const std::uint8_t* p, Mp3FrameHeader& out) {
  // The sync is eleven set bits, all of p[0] and the top three of p[1]; p[0..3] must be readable.
  if (p[0] != 0xff || (p[1] & 0xe0) != 0xe0) return Mp3HeaderError::NoSync;
  const int versionBits = (p[1] >> 3) & 3;
  const int layerBits = (p[1] >> 1) & 3;
  if (layerBits != 1) return Mp3HeaderError::NotLayer3;
  if (versionBits == 1) return Mp3HeaderError::BadSampleRate;
  const int rateBits = (p[2] >> 2) & 3;
  if (rateBits == 3) return Mp3HeaderError::BadSampleRate;
  const int bitRateIndex = p[2] >> 4;
  if (bitRateIndex == 0) return Mp3HeaderError::FreeFormat;
  if (bitRateIndex == 15) return Mp3HeaderError::BadBitRate;

  Mp3FrameHeader h;
  h.version = versionBits == 3 ? MpegVersion::Mpeg1 : versionBits == 2 ? MpegVersion::Mpeg2 : MpegVersion::Mpeg25;
  const bool lsf = h.version != MpegVersion::Mpeg1;
  h.hasCrc = !(p[1] & 1);
  h.padding = (p[2] >> 1) & 1;
  h.mode = static_cast<Mp3ChannelMode>(p[3] >> 6);
  h.modeExtension = (p[3] >> 4) & 3;
  h.bitRateKbps = kBitRates[lsf ? 1 : 0][bitRateIndex];
  // For example, MPEG-2 with rateBits 1 gives index 4, so 24000 Hz.
  h.sampleRateIndex = rateBits + (h.version == MpegVersion::Mpeg1 ? 0 : h.version == MpegVersion::Mpeg2 ? 3 : 6);
  h.sampleRate = kSampleRates[h.sampleRateIndex];
  h.channels = h.mode == Mp3ChannelMode::Mono ? 1 : 2;
  h.granules = lsf ? 1 : 2;
  h.samplesPerFrame = 576 * h.granules;
  // Integer division truncates: MPEG-1 at 128 kbps and 44100 Hz gives 144 * 128000 / 44100 = 417
  // bytes, or 418 with padding.
  h.frameBytes = (lsf ? 72 : 144) * h.bitRateKbps * 1000 / h.sampleRate + (h.padding ? 1 : 0);
  h.sideInfoBytes = lsf ? (h.channels == 1 ? 9 : 17) : (h.channels == 1 ? 17 : 32);
  out = h;
  return Mp3HeaderError::None;
}

std::size_t findMp3Frame(const std::uint8_t* data, std::size_t size, std::size_t from) {
  for (std::size_t i = from; i + 4 <= size; ++i) {
    if (data[i] != 0xff) continue;
    Mp3FrameHeader h;
    if (parseMp3Header(data + i, h) != Mp3HeaderError::None) continue;
    const std::size_t next = i + static_cast<std::size_t>(h.frameBytes);
    // A frame that reaches the end of the data is accepted without a confirming header.
    if (next + 4 > size) return i;
    Mp3FrameHeader n;
    // The following header must also match version and rate; otherwise scanning goes on from i +
    // 1.
    if (parseMp3Header(data + next, n) == Mp3HeaderError::None && n.version == h.version &&
        n.sampleRate == h.sampleRate)
      return i;
  }
  return size;
}

}  // namespace swf::codec
