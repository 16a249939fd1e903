// Key frames and VP6's crop byte, read from the codecs' own headers without decoding.
#include <cstddef>

#include "swf/codec/video_decoder.h"

namespace swf::codec {

namespace {

// MSB-first bits of a packet; zeros past the end, and `overrun` then says so.
class Bits {
 public:
  explicit Bits(std::span<const std::uint8_t> data) : data_(data) {}
  unsigned read(int count) {
    unsigned v = 0;
    for (int i = 0; i < count; ++i, ++at_) {
      const std::size_t byte = at_ / 8;
      unsigned bit = 0;
      if (byte < data_.size()) bit = (data_[byte] >> (7 - at_ % 8)) & 1;
      else overrun = true;
      v = (v << 1) | bit;
    }
    return v;
  }
  bool overrun = false;

 private:
  std::span<const std::uint8_t> data_;
  std::size_t at_ = 0;
};

bool sorensonKeyFrame(std::span<const std::uint8_t> p) {
  Bits bits(p);
  if (bits.read(17) != 1) return false;  // picture start code
  bits.read(5);                          // version
  bits.read(8);                          // temporal reference
  switch (bits.read(3)) {                // picture size
    case 0: bits.read(16); break;        // custom, 8 bits each
    case 1: bits.read(32); break;        // custom, 16 bits each
    default: break;
  }
  const unsigned type = bits.read(2);    // 0 intra, 1 inter, 2 disposable inter
  return !bits.overrun && type == 0;
}

// Screen Video 1 and 2 share the picture header; a block stored with size 0 is unchanged from
// the frame before, so a frame with every block present stands alone.
bool screenKeyFrame(std::span<const std::uint8_t> p, bool version2) {
  if (p.size() < 4) return false;
  const unsigned blockWidth = ((p[0] >> 4) + 1) * 16, width = ((p[0] & 0xF) << 8) | p[1];
  const unsigned blockHeight = ((p[2] >> 4) + 1) * 16, height = ((p[2] & 0xF) << 8) | p[3];
  if (width == 0 || height == 0) return false;
  std::size_t at = 4;
  if (version2) {
    if (at >= p.size()) return false;
    const std::uint8_t flags = p[at++];
    if (flags & 0x01) return false;  // palette information follows: not read, so not counted
  }
  const std::size_t blocks = static_cast<std::size_t>((width + blockWidth - 1) / blockWidth) *
                             ((height + blockHeight - 1) / blockHeight);
  for (std::size_t i = 0; i < blocks; ++i) {
    if (at + 2 > p.size()) return false;
    const std::size_t size = (std::size_t{p[at]} << 8) | p[at + 1];
    if (size == 0) return false;
    // Version 2 blocks open with flags: differences from, or zlib primed with, another frame.
    if (version2 && (at + 2 >= p.size() || (p[at + 2] & 0x07) != 0)) return false;
    at += 2 + size;
  }
  return true;
}

// A VP6 frame header at `h`: key frame flag, and for key frames the coded size in macroblocks.
struct Vp6Header {
  bool valid = false, key = false;
  unsigned rows = 0, cols = 0;
};

Vp6Header readVp6(std::span<const std::uint8_t> h) {
  Vp6Header out;
  if (h.empty()) return out;
  out.key = (h[0] & 0x80) == 0;
  if (!out.key) {
    out.valid = true;
    return out;
  }
  if (h.size() < 2) return out;
  const bool separatedCoefficients = h[0] & 1;
  const unsigned version = h[1] >> 3, filterHeader = h[1] & 0x06, interlaced = h[1] & 1;
  if (version > 8 || interlaced) return out;
  const std::size_t at = (separatedCoefficients || !filterHeader) ? 4 : 2;
  if (h.size() < at + 2) return out;
  out.rows = h[at];
  out.cols = h[at + 1];
  out.valid = out.rows && out.cols;
  return out;
}

}  // namespace

bool isKnownVideoCodec(unsigned codecId) { return codecId >= 2 && codecId <= 6; }

Vp6CropByte detectVp6CropByte(std::span<const std::uint8_t> packet, bool alpha, int width, int height) {
  const auto fits = [&](std::size_t skip) {
    if (packet.size() <= skip) return false;
    const Vp6Header h = readVp6(packet.subspan(skip));
    return h.valid && h.key && h.cols == static_cast<unsigned>((width + 15) / 16) &&
           h.rows == static_cast<unsigned>((height + 15) / 16);
  };
  const std::size_t offset = alpha ? 3 : 0;
  if (!fits(offset) && fits(offset + 1)) return Vp6CropByte::Leading;
  return Vp6CropByte::Absent;
}

bool isVideoKeyFrame(VideoCodec codec, std::span<const std::uint8_t> packet, Vp6CropByte cropByte) {
  switch (codec) {
    case VideoCodec::SorensonH263: return sorensonKeyFrame(packet);
    case VideoCodec::ScreenVideo: return screenKeyFrame(packet, false);
    case VideoCodec::ScreenVideo2: return screenKeyFrame(packet, true);
    case VideoCodec::Vp6:
    case VideoCodec::Vp6Alpha: {
      const std::size_t skip = (cropByte == Vp6CropByte::Leading ? 1 : 0) + (codec == VideoCodec::Vp6Alpha ? 3 : 0);
      if (packet.size() <= skip) return false;
      const Vp6Header h = readVp6(packet.subspan(skip));
      return h.valid && h.key;
    }
  }
  return false;
}

}  // namespace swf::codec
