// The deblocking post-filter of Sorenson H.263 pictures: block seams smoothed, flat areas and
// real edges left alone, the levels that turn it off, the picture header it reads its strength
// from, and a stream of ffmpeg's decoded with and without it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "swf/codec/video_deblock.h"
#include "swf/codec/video_decoder.h"
#include "swf/flv/flv_reader.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using swf::codec::SorensonPictureHeader;

constexpr int kSide = 32;

// A 32x32 plane of 8x8 blocks, each of one value: a checkerboard of `low` and `high`.
Bytes blocks(int low, int high) {
  Bytes plane(kSide * kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) plane[y * kSide + x] = static_cast<std::uint8_t>(((x / 8 + y / 8) % 2) ? high : low);
  return plane;
}

// The sum of the steps between neighbours that straddle a block edge.
int seams(const Bytes& plane) {
  int sum = 0;
  for (int y = 0; y < kSide; ++y)
    for (int x = 8; x < kSide; x += 8) sum += std::abs(plane[y * kSide + x] - plane[y * kSide + x - 1]);
  for (int y = 8; y < kSide; y += 8)
    for (int x = 0; x < kSide; ++x) sum += std::abs(plane[y * kSide + x] - plane[(y - 1) * kSide + x]);
  return sum;
}

TEST(VideoDeblock, SeamsAreSmoothedWhileFlatAreasAndRealEdgesStay) {
  struct Case {
    const char* name;
    int low, high;
    int level;
    bool pictureAsks;
    bool smoothed;
  } cases[] = {
      {"seams of 6 at level 2", 100, 106, 2, false, true},
      {"seams of 6, level 0, the picture asks", 100, 106, 0, true, true},
      {"seams of 6, level 0, the picture does not ask", 100, 106, 0, false, false},
      {"seams of 6 at level 1 (off)", 100, 106, 1, true, false},
      {"flat at level 2", 120, 120, 2, true, false},
      {"a real edge at level 2", 30, 200, 2, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Quantiser 10: strength 5.
    const int strength = swf::codec::sorensonDeblockStrength(c.level, SorensonPictureHeader{c.pictureAsks, 10});
    const Bytes before = blocks(c.low, c.high);
    Bytes after = before;
    swf::codec::deblockPlane({after.data(), kSide, kSide, kSide}, strength);
    if (!c.smoothed) {
      EXPECT_EQ(after, before);
      continue;
    }
    EXPECT_EQ(strength, 5);
    EXPECT_LT(seams(after), seams(before) / 2);
    for (std::size_t i = 0; i < after.size(); ++i) {
      // Samples move towards the other side of their edge and never past the range of the two.
      ASSERT_GE(after[i], c.low) << i;
      ASSERT_LE(after[i], c.high) << i;
    }
    // A block's middle is not touched.
    EXPECT_EQ(after[4 * kSide + 4], before[4 * kSide + 4]);
  }
}

TEST(VideoDeblock, StrengthFollowsTheQuantiserAndTheHeaderIsRead) {
  EXPECT_EQ(swf::codec::deblockStrength(1), 1);
  EXPECT_EQ(swf::codec::deblockStrength(31), 12);
  EXPECT_EQ(swf::codec::deblockStrength(99), 12) << "clamped";
  EXPECT_LT(swf::codec::deblockStrength(4), swf::codec::deblockStrength(20));

  // Start code, version 1, temporal reference 0, size 2 (352x288), type 0, deblocking 1,
  // quantiser 17: 0000 0000 0000 0000 1 00001 00000000 010 00 1 10001.
  const Bytes header = {0x00, 0x00, 0x84, 0x01, 0x18, 0x80};
  const auto read = swf::codec::readSorensonPictureHeader(header);
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->deblocking);
  EXPECT_EQ(read->quantizer, 17);
  // Custom size of 8 bits a side (size 0) puts the flags 16 bits later.
  const Bytes custom = {0x00, 0x00, 0x84, 0x00, 0x00, 0x00, 0x01, 0x00};
  const auto small = swf::codec::readSorensonPictureHeader(custom);
  ASSERT_TRUE(small);
  EXPECT_FALSE(small->deblocking);
  EXPECT_EQ(small->quantizer, 2);
  EXPECT_FALSE(swf::codec::readSorensonPictureHeader(Bytes{0x00, 0x00, 0x84}));
  EXPECT_FALSE(swf::codec::readSorensonPictureHeader(Bytes{0x12, 0x34, 0x56, 0x78, 0, 0, 0}));
}

TEST(VideoDeblock, CoarseSorensonStreamDecodesSmootherWithTheFilterOn) {
  namespace fs = std::filesystem;
  const fs::path file = fs::temp_directory_path() / ("tl_deblock_" + std::to_string(::getpid()) + ".flv");
  // The coarsest quantiser, so the blocks show.
  const std::string command = "ffmpeg -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=10:duration=1 -c:v flv "
                              "-q:v 31 -g 5 -an '" + file.string() + "' </dev/null >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) GTEST_SKIP() << "no ffmpeg with the Sorenson encoder";
  std::ifstream in(file, std::ios::binary);
  const Bytes flv(std::istreambuf_iterator<char>(in), {});
  fs::remove(file);
  const auto header = swf::flv::readHeader(flv);
  ASSERT_TRUE(header);

  auto off = swf::codec::VideoDecoder::create(swf::codec::VideoCodec::SorensonH263);
  auto on = swf::codec::VideoDecoder::create(swf::codec::VideoCodec::SorensonH263);
  ASSERT_TRUE(off && on);
  swf::codec::setVideoDeblocking(*on, 2);
  swf::codec::Image plain, filtered;
  swf::flv::TagReader reader(flv, *header);
  int pictures = 0, differing = 0;
  while (auto tag = reader.next()) {
    if (tag->type != swf::flv::TagType::Video) continue;
    const auto v = swf::flv::readVideoData(tag->body);
    ASSERT_TRUE(v);
    const auto picture = swf::codec::readSorensonPictureHeader(v->packet);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->quantizer, 31);
    ASSERT_EQ(off->decode(v->packet, v->key(), plain), swf::codec::VideoStatus::Ok);
    ASSERT_EQ(on->decode(v->packet, v->key(), filtered), swf::codec::VideoStatus::Ok);
    ++pictures;
    ASSERT_EQ(plain.pixels.size(), filtered.pixels.size());
    // The filter only moves samples near block edges, and by little.
    int changed = 0;
    for (int y = 0; y < plain.height; ++y)
      for (int x = 0; x < plain.width; ++x) {
        const std::uint32_t a = plain.pixel(x, y), b = filtered.pixel(x, y);
        if (a == b) continue;
        ++changed;
        const int nearEdgeX = (x % 8 < 2 || x % 8 >= 6), nearEdgeY = (y % 8 < 2 || y % 8 >= 6);
        // Chroma edges lie every 16 pixels, and a chroma sample covers 2x2 pixels.
        const int nearChromaX = (x % 16 < 4 || x % 16 >= 12), nearChromaY = (y % 16 < 4 || y % 16 >= 12);
        ASSERT_TRUE(nearEdgeX || nearEdgeY || nearChromaX || nearChromaY) << x << "," << y;
      }
    if (changed) ++differing;
  }
  EXPECT_EQ(pictures, 10);
  EXPECT_GT(differing, pictures / 2) << "seams of the coarsest quantiser are filtered in most pictures";
}

}  // namespace
