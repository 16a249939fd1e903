/*
 * Indexes a movie's video streams lazily and decodes their pictures on demand. index(), run by the
 * first stream() or picture() call, keeps each stream's first definition, gathers packets from the
 * root timeline and sprites through collect(), then finds key frames. picture() makes one decoder
 * per stream and feeds packets through decodeRange(), either onward from the last fed frame or
 * after a reset at the nearest key frame. release() drops the decoder so the next picture() starts
 * over.
 */
#include "swf/player/video_streams.h"

#include <algorithm>

#include "swf/codec/video_deblock.h"

namespace swf {

VideoStreams::VideoStreams(const Movie& movie, const codec::VideoLimits& limits) : movie_(movie), limits_(limits) {}
VideoStreams::~VideoStreams() = default;

void VideoStreams::index() {
  indexed_ = true;
  for (const Frame& f : movie_.frames)
    for (const Tag& t : f.displayTags) {
      if (t.code != tag::DefineVideoStream) continue;
      if (auto r = readDefineVideoStream(movie_.payload(t)))
        streams_.try_emplace(r->id, Stream{*r, {}, {}, {}, {}, {}, -1, false, false});  // the first definition counts
    }
  if (streams_.empty()) return;
  collect(movie_);
  // Video placed inside a sprite has its frames in that sprite's tags.
  for (const Tag& t : movie_.tags)
    if (t.code == tag::DefineSprite)
      if (auto sprite = readSprite(movie_, t)) collect(*sprite);
  for (auto& [id, s] : streams_) {
    const auto codec = static_cast<codec::VideoCodec>(s.definition.codecId);
    const bool vp6 = codec == codec::VideoCodec::Vp6 || codec == codec::VideoCodec::Vp6Alpha;
    for (std::uint32_t n = 0; n < s.packets.size(); ++n) {
      if (s.packets[n].empty()) continue;
      // The crop byte is detected again on each packet until one tests as a key frame, so the
      // first key frame fixes it.
      if (vp6 && s.keyFrames.empty())
        s.cropByte = codec::detectVp6CropByte(s.packets[n], codec == codec::VideoCodec::Vp6Alpha,
                                              s.definition.width, s.definition.height);
      if (codec::isVideoKeyFrame(codec, s.packets[n], s.cropByte)) s.keyFrames.push_back(n);
    }
  }
}

void VideoStreams::collect(const TagTimeline& timeline) {
  for (const Frame& f : timeline.frames)
    for (const Tag& t : f.displayTags) {
      if (t.code != tag::VideoFrame) continue;
      auto r = readVideoFrame(movie_.payload(t));
      if (!r) continue;
      auto it = streams_.find(r->streamId);
      if (it == streams_.end()) continue;
      auto& packets = it->second.packets;
      // Packets sit at their frame number, so gaps stay empty spans: frame 5 arriving first grows
      // the vector to 6.
      if (packets.size() <= r->frameNumber) packets.resize(r->frameNumber + 1u);
      // A repeated frame number keeps the first packet seen, root timeline before sprites.
      if (packets[r->frameNumber].empty()) packets[r->frameNumber] = r->data;
    }
}

const VideoStreamRecord* VideoStreams::stream(std::uint16_t id) {
  if (!indexed_) index();
  auto it = streams_.find(id);
  return it == streams_.end() ? nullptr : &it->second.definition;
}

void VideoStreams::decodeRange(Stream& s, std::uint32_t from, std::uint32_t to) {
  for (std::uint32_t n = from; n <= to && n < s.packets.size(); ++n) {
    if (s.packets[n].empty()) continue;
    const bool key = std::binary_search(s.keyFrames.begin(), s.keyFrames.end(), n);
    // A failed packet leaves the previous picture in place.
    if (s.decoder->decode(s.packets[n], key, s.picture) == codec::VideoStatus::Ok) s.hasPicture = true;
  }
  // fed takes the range's end even when that frame was empty or failed, so the next call continues
  // after it.
  s.fed = to;
}

const codec::Image* VideoStreams::picture(std::uint16_t id, std::uint32_t frameNumber) {
  if (!indexed_) index();
  auto it = streams_.find(id);
  if (it == streams_.end()) return nullptr;
  Stream& s = it->second;
  if (s.packets.empty() || s.failed) return nullptr;
  // Past the last packet the last picture stays.
  std::uint32_t target = std::min<std::uint32_t>(frameNumber, static_cast<std::uint32_t>(s.packets.size() - 1));
  if (!s.decoder) {
    s.decoder = codec::VideoDecoder::create(static_cast<codec::VideoCodec>(s.definition.codecId), s.cropByte, limits_);
    if (s.decoder) codec::setVideoDeblocking(*s.decoder, s.definition.deblocking);
    // A decoder that cannot be made marks the stream failed, so later calls return nullptr at
    // once.
    if (!s.decoder) {
      s.failed = true;
      return nullptr;
    }
  }
  if (s.fed != target) {
    // The key frame at or before the target; a stream without one decodes from its start.
    auto key = std::upper_bound(s.keyFrames.begin(), s.keyFrames.end(), target);
    const std::uint32_t start = key == s.keyFrames.begin() ? 0 : *std::prev(key);
    // Example: keys {0, 30}, fed 10, target 40 gives start 30; fed is below start, so the decoder
    // resets and decodes 30 to 40. Fed 35 would decode 36 to 40 only.
    if (s.fed >= start && s.fed < target) {
      decodeRange(s, static_cast<std::uint32_t>(s.fed) + 1, target);
    } else {
      s.decoder->reset();
      decodeRange(s, start, target);
    }
  }
  return s.hasPicture ? &s.picture : nullptr;
}

void VideoStreams::release(std::uint16_t id) {
  auto it = streams_.find(id);
  if (it == streams_.end()) return;
  it->second.decoder.reset();
  it->second.picture = {};
  // fed -1 lies below any start, so the next picture() resets and decodes from the key frame.
  it->second.fed = -1;
  it->second.hasPicture = false;
}

}  // namespace swf
