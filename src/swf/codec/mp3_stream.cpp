/*
 * Buffers incoming bytes in pending_, decodes every whole frame they hold and keeps the unread
 * tail for the next feed. Bad or free-format headers trigger a resync through findMp3Frame. The
 * first decoded frame fixes channels and rate until reset(). decodeMp3Sound is a single feed over
 * a whole buffer.
 */
#include "swf/codec/mp3_stream.h"

#include <algorithm>

namespace swf::codec {

void Mp3Stream::reset() {
  decoder_.reset();
  pending_.clear();
  channels_ = sampleRate_ = 0;
}

bool Mp3Stream::feed(const std::uint8_t* data, std::size_t size, std::vector<std::int16_t>& pcm) {
  pending_.insert(pending_.end(), data, data + size);
  bool consistent = true;
  std::size_t pos = 0;
  while (pos < pending_.size()) {
    const auto r = decoder_.decodeFrame(pending_.data() + pos, pending_.size() - pos, framePcm_);
    // pos stays at the frame start, so the partial frame is kept for the next piece.
    if (r.status == Mp3Status::NeedMoreData) break;
    if (r.status == Mp3Status::BadHeader || r.status == Mp3Status::FreeFormat) {
      const std::size_t next = findMp3Frame(pending_.data(), pending_.size(), pos + 1);
      if (next >= pending_.size()) {
        // No header in what is here; its last bytes may start one that the next piece ends.
        pos = std::max(pos + 1, pending_.size() >= 3 ? pending_.size() - 3 : 0);
        break;
      }
      pos = next;
      continue;
    }
    // BadFrame results also reach here and add their silence.
    if (channels_ == 0) {
      channels_ = r.header.channels;
      sampleRate_ = r.header.sampleRate;
    }
    if (r.header.channels != channels_ || r.header.sampleRate != sampleRate_) {
      consistent = false;
    } else {
      pcm.insert(pcm.end(), framePcm_, framePcm_ + r.samples * channels_);
    }
    pos += r.consumed;
  }
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(std::min(pos, pending_.size())));
  // Stops unbounded growth when data never decodes.
  if (pending_.size() > kMaxPending) pending_.clear();
  return consistent;
}

bool decodeMp3Sound(const std::uint8_t* data, std::size_t size, std::size_t maxFrames,
                      std::vector<std::int16_t>& pcm, int& channels, int& sampleRate) {
  Mp3Stream stream;
  pcm.clear();
  stream.feed(data, size, pcm);
  channels = stream.channels();
  sampleRate = stream.sampleRate();
  if (channels == 0) return false;
  // The whole buffer is decoded first, then trimmed to maxFrames per channel.
  pcm.resize(std::min(pcm.size(), maxFrames * static_cast<std::size_t>(channels)));
  return true;
}

}  // namespace swf::codec
