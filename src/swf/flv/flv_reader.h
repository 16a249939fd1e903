// FLV files as NetStream plays them: the header, then the tag stream (audio, video and script
// data, each with its time stamp), read with every length checked against the bytes there are.
// A file cut short gives the tags that are whole and says it was cut.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace swf::flv {

struct Header {
  std::uint8_t version = 0;
  bool hasAudio = false, hasVideo = false;
  std::uint32_t dataOffset = 9;  // where the first tag's previous-size field is
};
// nothing when the bytes do not open with "FLV" and a header that fits.
std::optional<Header> readHeader(std::span<const std::uint8_t> bytes);

enum class TagType : std::uint8_t { Audio = 8, Video = 9, Script = 18 };

struct Tag {
  TagType type = TagType::Script;
  std::uint32_t timeMs = 0;             // 32 bits: the extended byte on top
  std::uint64_t offset = 0;             // of the tag's header in the file
  std::span<const std::uint8_t> body;   // the tag's data
};

class TagReader {
 public:
  // `bytes` holds the file from its start (possibly only the part downloaded so far).
  TagReader(std::span<const std::uint8_t> bytes, const Header& header);
  // Goes on from `position` (an earlier reader's position()) over bytes that have grown since:
  // a tag cut off before is read whole once its rest is there.
  TagReader(std::span<const std::uint8_t> bytes, std::uint64_t position) : bytes_(bytes), at_(position) {}
  // The next whole tag of a known type; nothing at the end of the bytes, and truncated() then
  // tells whether a tag was cut off. Tags of other types are stepped over.
  std::optional<Tag> next();
  bool truncated() const { return truncated_; }
  std::uint64_t position() const { return at_; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::uint64_t at_ = 0;
  bool truncated_ = false;
};

// The first byte of a video tag: frame type (1 key, 2 inter, 3 disposable, 4 generated key,
// 5 command) and codec (2 Sorenson, 3 Screen Video, 4 VP6, 5 VP6 with alpha, 6 Screen Video 2,
// 7 AVC); then the codec's packet.
struct VideoData {
  std::uint8_t frameType = 0, codecId = 0;
  std::span<const std::uint8_t> packet;
  bool key() const { return frameType == 1 || frameType == 4; }
};
std::optional<VideoData> readVideoData(std::span<const std::uint8_t> body);

// The first byte of an audio tag: format, rate field, 16-bit flag, stereo flag; then the sound.
struct AudioData {
  std::uint8_t format = 0, rateField = 0;
  bool sixteenBit = false, stereo = false;
  std::span<const std::uint8_t> data;
};
std::optional<AudioData> readAudioData(std::span<const std::uint8_t> body);

}  // namespace swf::flv
