// The picture conversion: the SSE2 rows against the plain reference loop (odd sizes, padded
// rows, every pixel's place under its chroma sample, extreme samples, alpha), the fixed-point
// colours against BT.601 worked out in floating point, and the converter that redoes only the
// changed blocks against converting every picture whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "swf/codec/video_convert.h"
#include "swf/codec/video_convert_changes.h"

namespace {

using swf::codec::ConvertPath;
using swf::codec::Image;
using swf::codec::YuvPlanes;
using Bytes = std::vector<std::uint8_t>;

// Planes with rows padded past the picture, as decoders lay them out.
struct Picture {
  int width, height;
  Bytes y, u, v, a;
  int yStride, cStride;

  Picture(int w, int h) : width(w), height(h), yStride(w + 7), cStride((w + 1) / 2 + 5) {
    y.assign(static_cast<std::size_t>(yStride) * h, 0);
    u.assign(static_cast<std::size_t>(cStride) * ((h + 1) / 2), 0);
    v = u;
    a = y;
  }
  YuvPlanes planes(bool alpha) const {
    return {y.data(), u.data(), v.data(), alpha ? a.data() : nullptr, yStride, cStride, cStride, yStride};
  }
};

// Random samples; `extremes` draws them only from the ends and middle of the range, where the
// sums saturate and the rounding turns.
void fill(Picture& p, std::mt19937& random, bool extremes) {
  static const std::uint8_t kEdges[] = {0, 1, 15, 16, 127, 128, 129, 235, 240, 254, 255};
  const auto sample = [&] {
    return extremes ? kEdges[random() % std::size(kEdges)] : static_cast<std::uint8_t>(random());
  };
  for (Bytes* plane : {&p.y, &p.u, &p.v, &p.a}) std::generate(plane->begin(), plane->end(), sample);
}

TEST(VideoConvert, VectorRowsMatchThePlainLoopPixelForPixel) {
  struct Case {
    int width, height;
  } cases[] = {{1, 1}, {2, 2}, {15, 3}, {16, 1}, {17, 5}, {31, 2}, {33, 7}, {48, 4}, {550, 3}};
  std::mt19937 random(7);
  for (const Case& c : cases)
    for (bool alpha : {false, true})
      for (bool extremes : {false, true}) {
        Picture p(c.width, c.height);
        fill(p, random, extremes);
        Image fast, plain;
        swf::codec::convertYuv420(p.planes(alpha), c.width, c.height, fast, ConvertPath::Fastest);
        swf::codec::convertYuv420(p.planes(alpha), c.width, c.height, plain, ConvertPath::Plain);
        ASSERT_EQ(fast.pixels.size(), static_cast<std::size_t>(c.width) * c.height);
        for (int row = 0; row < c.height; ++row)
          for (int x = 0; x < c.width; ++x)
            ASSERT_EQ(fast.pixel(x, row), plain.pixel(x, row))
                << c.width << "x" << c.height << " at " << x << "," << row << " alpha " << alpha;
      }
}

TEST(VideoConvert, EachPixelTakesTheChromaSampleAboveItsPair) {
  // One distinct chroma sample per 2x2 block: every pixel must show its own block's colour,
  // whichever of the four places it holds and whether the vector or the plain loop drew it.
  const int width = 37, height = 5;
  Picture p(width, height);
  std::fill(p.y.begin(), p.y.end(), 128);
  for (int row = 0; row < (height + 1) / 2; ++row)
    for (int x = 0; x < (width + 1) / 2; ++x) {
      p.u[static_cast<std::size_t>(row) * p.cStride + x] = static_cast<std::uint8_t>(40 + 7 * x);
      p.v[static_cast<std::size_t>(row) * p.cStride + x] = static_cast<std::uint8_t>(200 - 60 * row);
    }
  for (ConvertPath path : {ConvertPath::Fastest, ConvertPath::Plain}) {
    Image out;
    swf::codec::convertYuv420(p.planes(false), width, height, out, path);
    for (int row = 0; row < height; ++row)
      for (int x = 0; x < width; ++x) {
        Picture one(1, 1);
        one.y[0] = 128;
        one.u[0] = p.u[static_cast<std::size_t>(row / 2) * p.cStride + x / 2];
        one.v[0] = p.v[static_cast<std::size_t>(row / 2) * p.cStride + x / 2];
        Image expected;
        swf::codec::convertYuv420(one.planes(false), 1, 1, expected, ConvertPath::Plain);
        ASSERT_EQ(out.pixel(x, row), expected.pixels[0]) << x << "," << row;
      }
  }
}

TEST(VideoConvert, FixedPointStaysWithinOneOfExactBt601) {
  // One row per luma value, a pixel pair for each chroma pair on a grid.
  std::vector<std::pair<int, int>> chroma;
  for (int u = 0; u < 256; u += 5)
    for (int v = 0; v < 256; v += 5) chroma.emplace_back(u, v);
  const int width = 2 * static_cast<int>(chroma.size());
  int worst = 0;
  for (int y = 0; y < 256; ++y) {
    Picture p(width, 1);
    std::fill(p.y.begin(), p.y.end(), static_cast<std::uint8_t>(y));
    for (std::size_t i = 0; i < chroma.size(); ++i) {
      p.u[i] = static_cast<std::uint8_t>(chroma[i].first);
      p.v[i] = static_cast<std::uint8_t>(chroma[i].second);
    }
    Image out;
    swf::codec::convertYuv420(p.planes(false), width, 1, out, ConvertPath::Plain);
    const double luma = (y - 16) * 255.0 / 219.0;
    for (std::size_t i = 0; i < chroma.size(); ++i) {
      const int u = chroma[i].first - 128, v = chroma[i].second - 128;
      const double want[] = {luma + 1.596027 * v, luma - 0.391762 * u - 0.812968 * v, luma + 2.017232 * u};
      for (int c = 0; c < 3; ++c) {
        const int got = static_cast<int>((out.pixels[2 * i] >> (16 - 8 * c)) & 0xFF);
        const int rounded = static_cast<int>(std::lround(std::clamp(want[c], 0.0, 255.0)));
        worst = std::max(worst, std::abs(got - rounded));
      }
    }
  }
  EXPECT_LE(worst, 1);
}

// Pictures of a stream: each one changes a few scattered blocks of the one before (or none),
// kept alive like a decoder's previous frame.
TEST(VideoPictureConverter, ChangedBlocksGiveTheSamePicturesAsWholeConversion) {
  struct Case {
    int width, height;
    bool alpha;
  } cases[] = {{64, 48, false}, {37, 21, false}, {50, 33, true}, {16, 1, false}};
  for (const Case& c : cases) {
    std::mt19937 random(static_cast<unsigned>(c.width * 100 + c.height));
    std::vector<Picture> frames(2, Picture(c.width, c.height));
    fill(frames[0], random, false);
    swf::codec::VideoPictureConverter converter;
    Image picture;
    converter.convertYuv420(frames[0].planes(c.alpha), nullptr, c.width, c.height, picture);
    for (int n = 1; n < 12; ++n) {
      const Picture& before = frames[(n - 1) % 2];
      Picture& now = frames[n % 2];
      now = before;
      // A few single samples anywhere, in any plane (none at all in some pictures).
      for (int k = static_cast<int>(random() % 4); k > 0; --k) {
        Bytes* plane = std::vector<Bytes*>{&now.y, &now.u, &now.v, &now.a}[random() % 4];
        (*plane)[random() % plane->size()] ^= static_cast<std::uint8_t>(1 + random() % 255);
      }
      const YuvPlanes previous = before.planes(c.alpha);
      converter.convertYuv420(now.planes(c.alpha), &previous, c.width, c.height, picture);
      Image whole;
      swf::codec::convertYuv420(now.planes(c.alpha), c.width, c.height, whole);
      ASSERT_EQ(picture.pixels, whole.pixels) << c.width << "x" << c.height << " picture " << n;
    }
  }
}

// Camera video changes nearly every block for a while, then a still scene changes a few: the
// converter stops comparing during the busy stretch and must pick the changes up again after it.
TEST(VideoPictureConverter, BusyStretchesThenStillOnesGiveTheSamePicturesAsWholeConversion) {
  const int width = 70, height = 40, stride = 3 * width + 2;
  std::mt19937 random(5);
  // Per picture: true changes most blocks, false changes one sample.
  std::vector<bool> busy(30, false);
  for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 20, 21}) busy[n] = true;
  std::vector<Picture> frames(2, Picture(width, height));
  fill(frames[0], random, false);
  Bytes rows(static_cast<std::size_t>(stride) * height);
  std::generate(rows.begin(), rows.end(), [&] { return static_cast<std::uint8_t>(random()); });
  // The busy pictures flicker between two, so that a picture may match one seen a while ago
  // but not the one just before it.
  std::vector<Picture> flicker(2, Picture(width, height));
  std::vector<Bytes> flickerRows(2, rows);
  for (int i = 0; i < 2; ++i) {
    fill(flicker[i], random, false);
    std::generate(flickerRows[i].begin(), flickerRows[i].end(), [&] { return static_cast<std::uint8_t>(random()); });
  }
  swf::codec::VideoPictureConverter yuv, bgr;
  Image yuvPicture, bgrPicture;
  yuv.convertYuv420(frames[0].planes(false), nullptr, width, height, yuvPicture);
  bgr.convertBgr24(rows.data(), stride, width, height, bgrPicture);
  for (int n = 1; n < static_cast<int>(busy.size()); ++n) {
    const Picture& before = frames[(n - 1) % 2];
    Picture& now = frames[n % 2];
    now = before;
    if (busy[n]) {
      now = flicker[n % 2];
      rows = flickerRows[n % 2];
    } else {
      now.y[random() % now.y.size()] ^= 0x21;
      rows[random() % rows.size()] ^= 0x5A;
    }
    const YuvPlanes previous = before.planes(false);
    yuv.convertYuv420(now.planes(false), &previous, width, height, yuvPicture);
    bgr.convertBgr24(rows.data(), stride, width, height, bgrPicture);
    Image whole;
    swf::codec::convertYuv420(now.planes(false), width, height, whole);
    ASSERT_EQ(yuvPicture.pixels, whole.pixels) << "planar picture " << n;
    swf::codec::convertBgr24(rows.data(), stride, width, height, whole);
    ASSERT_EQ(bgrPicture.pixels, whole.pixels) << "screen picture " << n;
  }
}

TEST(VideoPictureConverter, AnotherBufferOrOtherPlanesAreConvertedWhole) {
  std::mt19937 random(3);
  Picture first(40, 20), second(40, 20);
  fill(first, random, false);
  fill(second, random, false);
  swf::codec::VideoPictureConverter converter;
  Image picture, other;
  converter.convertYuv420(first.planes(false), nullptr, 40, 20, picture);
  // `previous` claims the second picture came after planes it never converted.
  const YuvPlanes notTheLast = second.planes(false);
  converter.convertYuv420(second.planes(false), &notTheLast, 40, 20, picture);
  Image whole;
  swf::codec::convertYuv420(second.planes(false), 40, 20, whole);
  EXPECT_EQ(picture.pixels, whole.pixels);
  // A fresh buffer holds nothing of the last picture.
  const YuvPlanes previous = second.planes(false);
  converter.convertYuv420(second.planes(false), &previous, 40, 20, other);
  EXPECT_EQ(other.pixels, whole.pixels);
}

TEST(VideoPictureConverter, ScreenRowsRewrittenInPlaceAreFollowed) {
  // Screen Video's decoder rewrites the same BGR rows; the converter keeps its own copy.
  const int width = 35, height = 19, stride = 3 * width + 4;
  std::mt19937 random(11);
  Bytes rows(static_cast<std::size_t>(stride) * height);
  std::generate(rows.begin(), rows.end(), [&] { return static_cast<std::uint8_t>(random()); });
  swf::codec::VideoPictureConverter converter;
  Image picture;
  for (int n = 0; n < 8; ++n) {
    if (n > 0) rows[random() % rows.size()] ^= 0x5A;
    converter.convertBgr24(rows.data(), stride, width, height, picture);
    Image whole;
    swf::codec::convertBgr24(rows.data(), stride, width, height, whole);
    ASSERT_EQ(picture.pixels, whole.pixels) << "picture " << n;
  }
}

}  // namespace
