// The video decoder interface: the key frames it reads from each codec's own header against
// the frame types ffmpeg writes into FLV files, VP6's crop byte and alpha layout (no VP6
// encoder exists here, so VP6 is tested by its header bytes and its error paths, not by
// pictures), the YUV conversion, and the picture buffer kept from frame to frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "swf/codec/video_convert.h"
#include "swf/codec/video_decoder.h"
#include "swf/flv/flv_reader.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using swf::codec::Vp6CropByte;
using swf::codec::VideoCodec;

Bytes ffmpegFlv(const std::string& codec) {
  const fs::path out = fs::temp_directory_path() / ("tl_video_codec_" + std::to_string(::getpid()) + ".flv");
  const std::string command = "ffmpeg -loglevel error -y -f lavfi -i testsrc=size=48x32:rate=10:duration=2 -c:v " +
                              codec + " -g 7 -an '" + out.string() + "' </dev/null >/dev/null 2>&1";
  Bytes bytes;
  if (std::system(command.c_str()) == 0) {
    std::ifstream in(out, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  fs::remove(out);
  return bytes;
}

TEST(VideoDecoder, KeyFramesReadFromTheCodecAgreeWithTheFileAndDecodeAlone) {
  for (const char* name : {"flv", "flashsv", "flashsv2"}) {
    SCOPED_TRACE(name);
    const Bytes flv = ffmpegFlv(name);
    if (flv.empty()) GTEST_SKIP() << "no ffmpeg with the " << name << " encoder";
    const auto header = swf::flv::readHeader(flv);
    ASSERT_TRUE(header);
    swf::flv::TagReader reader(flv, *header);
    auto decoder = std::unique_ptr<swf::codec::VideoDecoder>();
    swf::codec::Image picture;
    int frames = 0, keys = 0;
    const std::uint32_t* buffer = nullptr;
    while (auto tag = reader.next()) {
      if (tag->type != swf::flv::TagType::Video) continue;
      const auto v = swf::flv::readVideoData(tag->body);
      ASSERT_TRUE(v);
      const auto codec = static_cast<VideoCodec>(v->codecId);
      EXPECT_EQ(swf::codec::isVideoKeyFrame(codec, v->packet), v->key()) << "frame " << frames;
      if (!decoder) decoder = swf::codec::VideoDecoder::create(codec);
      ASSERT_TRUE(decoder);
      // A key frame decodes with nothing before it: a fresh decoder starts there.
      if (v->key()) {
        ++keys;
        auto fresh = swf::codec::VideoDecoder::create(codec);
        swf::codec::Image alone;
        EXPECT_EQ(fresh->decode(v->packet, true, alone), swf::codec::VideoStatus::Ok);
      }
      ASSERT_EQ(decoder->decode(v->packet, v->key(), picture), swf::codec::VideoStatus::Ok) << "frame " << frames;
      EXPECT_EQ(picture.width, 48);
      EXPECT_EQ(picture.height, 32);
      // The picture's buffer is the same one frame after frame.
      if (buffer) {
        EXPECT_EQ(picture.pixels.data(), buffer);
      }
      buffer = picture.pixels.data();
      ++frames;
    }
    EXPECT_EQ(frames, 20);
    EXPECT_GE(keys, 3);
    // ffmpeg's Screen Video 1 writes every block of every frame: all key frames.
    if (std::string(name) != "flashsv") {
      EXPECT_LT(keys, frames);
    }
  }
}

// The start of a VP6 key frame for a picture of `rows` x `cols` macroblocks: no separate
// coefficient partition, version 6, simple profile (so the 16-bit partition offset follows).
Bytes vp6KeyHeader(std::uint8_t rows, std::uint8_t cols) {
  return {0x00, 6 << 3, 0x00, 0x20, rows, cols, rows, cols, 0x55, 0x55};
}

TEST(VideoDecoder, Vp6CropByteIsFoundFromTheStreamsSize) {
  const Bytes key = vp6KeyHeader(3, 4);  // 64x48, or anything that rounds up to it
  Bytes withCrop = {0x21};
  withCrop.insert(withCrop.end(), key.begin(), key.end());
  const Bytes alphaOffset = {0x00, 0x00, 0x0A};
  Bytes alpha = alphaOffset;
  alpha.insert(alpha.end(), key.begin(), key.end());
  Bytes alphaWithCrop = {0x21};
  alphaWithCrop.insert(alphaWithCrop.end(), alpha.begin(), alpha.end());
  struct Case {
    const char* name;
    const Bytes& packet;
    bool alpha;
    int width, height;
    Vp6CropByte expected;
  } cases[] = {
      {"bare", key, false, 64, 48, Vp6CropByte::Absent},
      {"crop byte first", withCrop, false, 62, 47, Vp6CropByte::Leading},
      {"alpha, bare", alpha, true, 64, 48, Vp6CropByte::Absent},
      {"alpha, crop byte first", alphaWithCrop, true, 63, 33, Vp6CropByte::Leading},
      {"a size neither reading fits", key, false, 320, 240, Vp6CropByte::Absent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(swf::codec::detectVp6CropByte(c.packet, c.alpha, c.width, c.height), c.expected);
    const VideoCodec codec = c.alpha ? VideoCodec::Vp6Alpha : VideoCodec::Vp6;
    EXPECT_TRUE(swf::codec::isVideoKeyFrame(codec, c.packet, swf::codec::detectVp6CropByte(c.packet, c.alpha, c.width, c.height)));
  }
  Bytes inter = key;
  inter[0] = 0x80;  // the frame-type bit: an inter frame
  EXPECT_FALSE(swf::codec::isVideoKeyFrame(VideoCodec::Vp6, inter));
  EXPECT_EQ(swf::codec::detectVp6CropByte(inter, false, 64, 48), Vp6CropByte::Absent);
}

TEST(VideoDecoder, BrokenPacketsOfEveryCodecAreRefusedNotFatal) {
  const Bytes garbage(300, 0xA7);
  const Bytes empty;
  Bytes alphaPastTheEnd = {0x00, 0x00, 0x00, 0xFF, 0xFF};  // crop byte, then an alpha offset beyond the packet
  const Bytes key = vp6KeyHeader(3, 4);
  alphaPastTheEnd.insert(alphaPastTheEnd.end(), key.begin(), key.end());
  for (unsigned id = 2; id <= 6; ++id) {
    SCOPED_TRACE(id);
    auto decoder = swf::codec::VideoDecoder::create(static_cast<VideoCodec>(id));
    ASSERT_TRUE(decoder);
    swf::codec::Image picture;
    EXPECT_NE(decoder->decode(garbage, true, picture), swf::codec::VideoStatus::Ok);
    EXPECT_NE(decoder->decode(empty, true, picture), swf::codec::VideoStatus::Ok);
    EXPECT_NE(decoder->decode(alphaPastTheEnd, true, picture), swf::codec::VideoStatus::Ok);
    EXPECT_TRUE(picture.pixels.empty());
  }
  EXPECT_FALSE(swf::codec::VideoDecoder::create(static_cast<VideoCodec>(7)));
}

TEST(VideoConvert, StudioRangeYuvAndAlphaBecomePremultipliedPixels) {
  struct Case {
    std::uint8_t y, u, v, a;
    std::uint32_t expected;
  } cases[] = {
      {16, 128, 128, 255, 0xFF000000},   // black
      {235, 128, 128, 255, 0xFFFFFFFF},  // white
      {235, 128, 128, 128, 0x80808080},  // white at half alpha, premultiplied
      {235, 128, 128, 0, 0x00000000},    // transparent
      {82, 90, 240, 255, 0xFFFF0000},    // red
  };
  for (const Case& c : cases) {
    // A 2x2 picture of one colour, rows padded as decoders pad them.
    const std::uint8_t y[] = {c.y, c.y, 0, 0, c.y, c.y, 0, 0}, u[] = {c.u, 0}, v[] = {c.v, 0};
    const std::uint8_t a[] = {c.a, c.a, 9, 9, c.a, c.a, 9, 9};
    swf::codec::Image out;
    swf::codec::convertYuv420({y, u, v, a, 4, 2, 2, 4}, 2, 2, out);
    ASSERT_EQ(out.pixels.size(), 4u);
    for (std::uint32_t p : out.pixels) {
      const auto channel = [&](int shift) { return int((p >> shift) & 0xFF); };
      const auto want = [&](int shift) { return int((c.expected >> shift) & 0xFF); };
      EXPECT_EQ(channel(24), want(24));
      for (int shift : {16, 8, 0}) {
        EXPECT_NEAR(channel(shift), want(shift), 2) << int(c.y) << " " << shift;
        EXPECT_LE(channel(shift), channel(24));
      }
    }
  }
}

}  // namespace
