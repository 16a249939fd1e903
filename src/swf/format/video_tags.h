// The embedded video tags read into records: DefineVideoStream, the video character, and
// VideoFrame, one compressed picture of a stream. A payload too short for a record gives nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace swf {

namespace tag {
inline constexpr std::uint16_t DefineVideoStream = 60, VideoFrame = 61;
}

struct VideoStreamRecord {
  std::uint16_t id = 0;
  std::uint16_t frameCount = 0;
  std::uint16_t width = 0, height = 0;  // pixels
  std::uint8_t deblocking = 0;          // 0: as each packet says, 1: off, 2..5: filter levels
  bool smoothing = false;               // scaled with filtering rather than nearest pixels
  std::uint8_t codecId = 0;             // 2 Sorenson H.263, 3 Screen Video, 4 VP6, 5 VP6 with alpha, 6 Screen Video 2
};
std::optional<VideoStreamRecord> readDefineVideoStream(std::span<const std::uint8_t> payload);

struct VideoFrameRecord {
  std::uint16_t streamId = 0;
  std::uint16_t frameNumber = 0;
  std::span<const std::uint8_t> data;  // the codec's packet, into the payload
};
std::optional<VideoFrameRecord> readVideoFrame(std::span<const std::uint8_t> payload);

}  // namespace swf
