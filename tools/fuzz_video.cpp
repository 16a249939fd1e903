// libFuzzer target over streamed and embedded video: our FLV reader and AMF0 script data, the
// NetStream playback that indexes, plays, seeks and decodes a file (pictures and sound), the
// video decoder interface with its picture conversion, and the video tags of movies. The first
// byte picks what the rest is:
//   0  an FLV file, played: steps of a frame, a seek to the time byte 1 names, steps again;
//      with bit 7 of byte 1 set it arrives in pieces as a download does (see playFlv)
//   1  video packets: byte 1 the codec (2..6, bit 3 set: VP6 crop byte first), then packets,
//      each after a 16-bit little-endian length
//   2  the body of an FLV script-data tag
//   3  a DefineVideoStream payload (10 bytes) and VideoFrame payloads, each after a length
// Sources, flags and libraries: see the report of the change that added it (built like
// tools/fuzz_image.cpp, with libavcodec and libavutil from Debian linked as they are).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "swf/codec/video_decoder.h"
#include "swf/flv/amf0.h"
#include "swf/flv/flv_reader.h"
#include "swf/format/video_tags.h"
#include "swf/player/video_net_stream.h"

namespace {

void require(bool ok) {
  if (!ok) std::abort();  // an invariant broke: report it as a crash
}

void checkPicture(const swf::codec::Image& p, const swf::codec::VideoLimits& limits) {
  require(p.width > 0 && p.height > 0 && p.width <= limits.maxSide && p.height <= limits.maxSide);
  require(p.pixels.size() == std::size_t(p.width) * std::size_t(p.height));
  for (std::uint32_t px : p.pixels) {
    const std::uint32_t a = px >> 24;
    require(((px >> 16) & 0xFF) <= a && ((px >> 8) & 0xFF) <= a && (px & 0xFF) <= a);
  }
}

// Splits `data` into pieces, each after a 16-bit little-endian length.
template <class Visit>
void pieces(std::span<const std::uint8_t> data, Visit visit) {
  while (data.size() >= 2) {
    const std::size_t n = std::min<std::size_t>(data[0] | (data[1] << 8), data.size() - 2);
    visit(data.subspan(2, n));
    data = data.subspan(2 + n);
  }
}

void playFlv(std::span<const std::uint8_t> data) {
  if (data.empty()) return;
  const swf::codec::VideoLimits limits{512, 512 * 512};
  swf::NetStreamPlayback p(limits);
  p.requested();
  const std::span<const std::uint8_t> file = data.subspan(1);
  if (data[0] & 0x80) {
    // As a download: pieces of a size byte 0 picks, the clock moving between them, and an end
    // that is complete or a failure.
    const std::size_t piece = (data[0] & 0x1F) * 37u + 1;
    for (std::size_t at = 0; at < file.size(); at += piece) {
      p.append(file.subspan(at, std::min(piece, file.size() - at)), (data[0] & 0x20) ? std::optional<std::uint64_t>(file.size()) : std::nullopt);
      p.advance(0.1);
      // A few seeks while it downloads (each decodes from a key frame: one per piece would make
      // an input of tiny pieces cost its length squared).
      if ((data[0] & 0x40) && at / 512 != (at + piece) / 512) p.seek(static_cast<double>(at % 7));
    }
    p.finish(data[0] & 1);
  } else {
    p.open(std::vector<std::uint8_t>(file.begin(), file.end()));
  }
  for (int i = 0; i < 8; ++i) p.advance(0.25);
  p.seek(data[0] / 16.0);
  p.pause(std::nullopt);
  p.pause(false);
  for (int i = 0; i < 8; ++i) p.advance(0.25);
  for (const auto& e : p.takeEvents()) require(e.kind != swf::NetStreamEvent::Kind::Status || !e.code.empty());
  if (const swf::codec::Image* picture = p.picture()) checkPicture(*picture, limits);
  if (auto sound = p.sound()) require(sound->samples.size() <= swf::NetStreamPlayback::kMaxSoundSamples);
  require(p.bytesLoaded() <= file.size());
  require(p.bufferLength() >= 0);
  p.close();
}

void decodePackets(std::span<const std::uint8_t> data) {
  if (data.empty()) return;
  const unsigned codec = data[0] & 7;
  if (!swf::codec::isKnownVideoCodec(codec)) return;
  const auto crop = (data[0] & 8) ? swf::codec::Vp6CropByte::Leading : swf::codec::Vp6CropByte::Absent;
  const swf::codec::VideoLimits limits{512, 512 * 512};
  auto decoder = swf::codec::VideoDecoder::create(static_cast<swf::codec::VideoCodec>(codec), crop, limits);
  require(decoder != nullptr);
  swf::codec::Image picture;
  pieces(data.subspan(1), [&](std::span<const std::uint8_t> packet) {
    const bool key = swf::codec::isVideoKeyFrame(decoder->codec(), packet, crop);
    if (decoder->decode(packet, key, picture) == swf::codec::VideoStatus::Ok) checkPicture(picture, limits);
  });
}

void readVideoTags(std::span<const std::uint8_t> data) {
  if (data.size() < 10) return;
  const auto stream = swf::readDefineVideoStream(data.first(10));
  require(stream.has_value());
  pieces(data.subspan(10), [&](std::span<const std::uint8_t> payload) {
    const auto frame = swf::readVideoFrame(payload);
    if (!frame) return;
    require(frame->data.size() + 4 == payload.size());
    if (!swf::codec::isKnownVideoCodec(stream->codecId)) return;
    const auto codec = static_cast<swf::codec::VideoCodec>(stream->codecId);
    const auto crop = swf::codec::detectVp6CropByte(frame->data, codec == swf::codec::VideoCodec::Vp6Alpha,
                                                    stream->width, stream->height);
    swf::codec::isVideoKeyFrame(codec, frame->data, crop);
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size == 0) return 0;
  const std::span<const std::uint8_t> data(bytes + 1, size - 1);
  switch (bytes[0] & 3) {
    case 0: playFlv(data); break;
    case 1: decodePackets(data); break;
    case 2: (void)swf::flv::readScriptData(data); break;
    case 3: readVideoTags(data); break;
  }
  return 0;
}
