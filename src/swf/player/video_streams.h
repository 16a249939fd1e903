// The movie's embedded video: each DefineVideoStream with its VideoFrame tags (on the root
// timeline and in sprites), found the first time a video is drawn. The picture asked for is
// decoded from the nearest key frame at or before it, or onward from the last one shown, so
// playing decodes each frame once and a goto shows what playing there shows.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "swf/codec/image.h"
#include "swf/codec/video_decoder.h"
#include "swf/format/movie.h"
#include "swf/format/video_tags.h"

namespace swf {

class VideoStreams {
 public:
  explicit VideoStreams(const Movie& movie, const codec::VideoLimits& limits = {});
  ~VideoStreams();

  // The stream's definition, or nullptr when the id is not a video stream.
  const VideoStreamRecord* stream(std::uint16_t id);
  // The picture of the frame with this number (a placement's ratio), or of the last frame
  // before it that the stream holds; nullptr when nothing decodes.
  const codec::Image* picture(std::uint16_t id, std::uint32_t frameNumber);
  // FreeCharacter: the decoder and its picture go.
  void release(std::uint16_t id);

  // Streams at most this many frames long are indexed (frame numbers are 16 bits).
  static constexpr std::size_t kMaxFrames = 65536;

 private:
  struct Stream {
    VideoStreamRecord definition;
    std::vector<std::span<const std::uint8_t>> packets;  // by frame number; empty: none
    std::vector<std::uint32_t> keyFrames;                // frame numbers, rising
    codec::Vp6CropByte cropByte = codec::Vp6CropByte::Absent;
    std::unique_ptr<codec::VideoDecoder> decoder;
    codec::Image picture;
    std::int64_t fed = -1;    // frame number last given to the decoder; -1 none since a reset
    bool hasPicture = false;
    bool failed = false;      // the decoder cannot be made
  };
  void index();
  void collect(const TagTimeline& timeline);
  void decodeRange(Stream& s, std::uint32_t from, std::uint32_t to);

  const Movie& movie_;
  codec::VideoLimits limits_;
  bool indexed_ = false;
  std::unordered_map<std::uint16_t, Stream> streams_;
};

}  // namespace swf
