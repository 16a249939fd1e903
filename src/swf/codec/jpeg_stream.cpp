#include "swf/codec/jpeg_stream.h"

#include <cstddef>

namespace swf::codec {
namespace {

constexpr std::uint8_t kSoi = 0xD8, kEoi = 0xD9, kSos = 0xDA, kTem = 0x01;

bool isRestart(std::uint8_t m) { return m >= 0xD0 && m <= 0xD7; }
// SOF0..SOF15 less DHT (C4), JPG (C8) and DAC (CC), which share the range.
bool isFrameHeader(std::uint8_t m) {
  return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

class Joiner {
 public:
  Joiner(std::size_t sizeHint) {
    out_.reserve(sizeHint + 4);
    out_.push_back(0xFF);
    out_.push_back(kSoi);
  }

  // Appends the segments of one piece; returns false once the image has ended.
  bool feed(std::span<const std::uint8_t> in) {
    std::size_t pos = 0;
    while (pos < in.size()) {
      if (in[pos] != 0xFF) {  // stray byte between segments: skip it, as decoders do
        ++pos;
        continue;
      }
      while (pos + 1 < in.size() && in[pos + 1] == 0xFF) ++pos;  // fill bytes
      if (pos + 1 >= in.size()) return true;
      const std::uint8_t marker = in[pos + 1];
      pos += 2;
      if (marker == 0x00) continue;  // a stuffed zero outside a scan: noise
      if (marker == kSoi) continue;
      if (marker == kEoi) {
        if (!scanSeen_) continue;  // an empty image, or the end of a tables stream
        finish();
        return false;
      }
      if (isRestart(marker) || marker == kTem) {
        put(marker, {});
        continue;
      }
      if (pos + 2 > in.size()) return true;  // cut inside the length
      const std::size_t length = (std::size_t{in[pos]} << 8) | in[pos + 1];
      if (length < 2) return true;  // nonsense length: nothing after it can be trusted
      if (pos + length > in.size()) {  // cut inside the segment: keep what there is
        put(marker, in.subspan(pos));
        return true;
      }
      put(marker, in.subspan(pos, length));
      pos += length;
      if (isFrameHeader(marker)) frameSeen_ = true;
      if (marker == kSos) {
        scanSeen_ = true;
        pos = copyEntropyData(in, pos);
      }
    }
    return true;
  }

  std::optional<std::vector<std::uint8_t>> result() {
    if (!frameSeen_) return std::nullopt;
    if (!ended_) finish();
    return std::move(out_);
  }

 private:
  void put(std::uint8_t marker, std::span<const std::uint8_t> body) {
    out_.push_back(0xFF);
    out_.push_back(marker);
    out_.insert(out_.end(), body.begin(), body.end());
  }
  void finish() {
    out_.push_back(0xFF);
    out_.push_back(kEoi);
    ended_ = true;
  }
  // Copies the coded data after a scan header up to the next marker that is not a stuffed zero
  // or a restart, and returns where that marker starts.
  std::size_t copyEntropyData(std::span<const std::uint8_t> in, std::size_t pos) {
    std::size_t end = pos;
    while (end < in.size()) {
      if (in[end] == 0xFF && end + 1 < in.size()) {
        const std::uint8_t next = in[end + 1];
        if (next != 0x00 && !isRestart(next)) break;
        end += 2;
        continue;
      }
      ++end;
    }
    out_.insert(out_.end(), in.begin() + static_cast<std::ptrdiff_t>(pos),
                in.begin() + static_cast<std::ptrdiff_t>(end));
    return end;
  }

  std::vector<std::uint8_t> out_;
  bool frameSeen_ = false;
  bool scanSeen_ = false;
  bool ended_ = false;
};

}  // namespace

std::optional<std::vector<std::uint8_t>> joinJpegStreams(std::span<const std::uint8_t> tables,
                                                         std::span<const std::uint8_t> data) {
  Joiner joiner(tables.size() + data.size());
  if (joiner.feed(tables)) joiner.feed(data);
  return joiner.result();
}

}  // namespace swf::codec
