/*
 * Reads FLV files: readHeader checks the "FLV" signature and takes the flags and data offset, and
 * TagReader then walks the tags from that offset. Each tag is an 11-byte header with a 24-bit body
 * size, then the body, then a 4-byte previous-size field. Encrypted tags and unknown types are
 * stepped over, and a header or body that runs past the bytes sets truncated(). readVideoData and
 * readAudioData split a body's first byte into its fields.
 */
#include "swf/flv/flv_reader.h"

#include "base/byte_reader.h"

namespace swf::flv {

namespace {

using base::be24;
using base::be32;

constexpr std::size_t kTagHeader = 11, kPreviousSize = 4;

}  // namespace

std::optional<Header> readHeader(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 9 || bytes[0] != 'F' || bytes[1] != 'L' || bytes[2] != 'V') return std::nullopt;
  Header h;
  h.version = bytes[3];
  h.hasAudio = bytes[4] & 0x04;
  h.hasVideo = bytes[4] & 0x01;
  h.dataOffset = be32(bytes.data() + 5);
  if (h.dataOffset < 9) return std::nullopt;
  return h;
}

// Starts 4 bytes past dataOffset, after the previous-size field that comes before the first tag.
// The sum is done in 64 bits, so a dataOffset near 2^32 cannot wrap.
TagReader::TagReader(std::span<const std::uint8_t> bytes, const Header& header)
    : bytes_(bytes), at_(std::uint64_t{header.dataOffset} + kPreviousSize) {}

std::optional<Tag> TagReader::next() {
  while (true) {
    if (at_ >= bytes_.size()) return std::nullopt;
    if (bytes_.size() - at_ < kTagHeader) {
      truncated_ = true;
      return std::nullopt;
    }
    const std::uint8_t* h = bytes_.data() + at_;
    const std::uint32_t size = be24(h + 1);
    // The size is compared with the bytes left rather than added to at_, so the check cannot
    // overflow. at_ stays on the cut tag, so a reader made later from position() reads that tag
    // whole.
    if (bytes_.size() - at_ - kTagHeader < size) {
      truncated_ = true;
      return std::nullopt;
    }
    Tag t;
    t.offset = at_;
    // For example, bytes 00 00 01 with an extended byte of 02 give 0x02000001.
    t.timeMs = be24(h + 4) | (std::uint32_t{h[7]} << 24);
    t.body = bytes_.subspan(static_cast<std::size_t>(at_ + kTagHeader), size);
    // at_ moves on before the type checks, so skipped tags are passed over as well.
    at_ += kTagHeader + size + kPreviousSize;
    const std::uint8_t type = h[0] & 0x1F;  // the upper bits mark filtered (encrypted) tags
    if (h[0] & 0x20) continue;              // encrypted: not ours to play
    if (type == 8 || type == 9 || type == 18) {
      t.type = static_cast<TagType>(type);
      return t;
    }
  }
}

std::optional<VideoData> readVideoData(std::span<const std::uint8_t> body) {
  if (body.empty()) return std::nullopt;
  return VideoData{static_cast<std::uint8_t>(body[0] >> 4), static_cast<std::uint8_t>(body[0] & 0x0F), body.subspan(1)};
}

std::optional<AudioData> readAudioData(std::span<const std::uint8_t> body) {
  if (body.empty()) return std::nullopt;
  AudioData a;
  a.format = body[0] >> 4;
  a.rateField = (body[0] >> 2) & 3;
  a.sixteenBit = body[0] & 2;
  a.stereo = body[0] & 1;
  a.data = body.subspan(1);
  return a;
}

}  // namespace swf::flv
