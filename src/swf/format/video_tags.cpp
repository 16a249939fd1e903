/*
 * Reads the two video tags into records at fixed little-endian offsets; each reader first checks
 * that the payload holds the fixed fields and gives nothing otherwise.
 */
#include "swf/format/video_tags.h"

#include "base/byte_reader.h"

namespace swf {

namespace {

std::uint16_t u16(std::span<const std::uint8_t> p, std::size_t at) { return base::le16(p.data() + at); }

}  // namespace

std::optional<VideoStreamRecord> readDefineVideoStream(std::span<const std::uint8_t> payload) {
  if (payload.size() < 10) return std::nullopt;
  VideoStreamRecord r;
  r.id = u16(payload, 0);
  r.frameCount = u16(payload, 2);
  r.width = u16(payload, 4);
  r.height = u16(payload, 6);
  // Byte 8 holds the deblocking field in bits 1..3 and the smoothing flag in bit 0; e.g. 0x07
  // gives deblocking 3 with smoothing on.
  r.deblocking = static_cast<std::uint8_t>((payload[8] >> 1) & 7);
  r.smoothing = payload[8] & 1;
  r.codecId = payload[9];
  return r;
}

std::optional<VideoFrameRecord> readVideoFrame(std::span<const std::uint8_t> payload) {
  if (payload.size() < 4) return std::nullopt;
  return VideoFrameRecord{u16(payload, 0), u16(payload, 2), payload.subspan(4)};
}

}  // namespace swf
