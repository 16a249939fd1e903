// Bitmaps in the player: every definition tag drawn through a bitmap fill, ids defined again
// frame after frame as video movies do, decoded pictures let go when nothing shows them, and
// repeating smoothed fills.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "codec_fixture.h"
#include "jpeg_encoder.h"
#include "pixel_channels.h"
#include "player_movie_fixture.h"
#include "swf/codec/jpeg_decoder.h"
#include "swf/codec/lossless_decoder.h"
#include "swf/player/player.h"
#include "swf_writer/swf_writer.h"

namespace {

using codectest::Picture;
using player_movie::draw;
using player_movie::kPx;
using player_movie::stage;
using pixels::maxChannelDiff;
using swfwrite::Bytes;
using swfwrite::Fill;
using swfwrite::Matrix;
using swfwrite::Place;
using swfwrite::ShapeBuilder;
using swfwrite::Styles;
using swfwrite::SwfBuilder;

constexpr int kSide = 23;         // bitmap pixels per side: rows need padding
constexpr int kZoom = 4;          // stage pixels per bitmap pixel

// A shape of `side` x `side` pixels at the origin filled with bitmap `id`, each of its pixels
// `zoom` stage pixels wide.
void defineBitmapRect(SwfBuilder& b, std::uint16_t shapeId, std::uint16_t bitmapId,
                      Fill::Kind kind, int side, double zoom) {
  Fill f;
  f.kind = kind;
  f.bitmapId = bitmapId;
  f.matrix = Matrix::transform(zoom * kPx, zoom * kPx, 0, 0, 0);
  ShapeBuilder s(3, Styles{{f}, {}});
  s.select(1, 0, 0).rectangle(0, 0, side * kPx, side * kPx);
  b.defineShape(shapeId, s, 0, side * kPx, 0, side * kPx);
}

Bytes withId(std::uint16_t id, const Bytes& body) {
  Bytes p;
  swfwrite::put16(p, id);
  p.insert(p.end(), body.begin(), body.end());
  return p;
}

// The fields of DefineBitsLossless(2) after the id.
Bytes losslessBody(std::uint8_t format, int w, int h, const Bytes& raw, int tableSize = -1) {
  Bytes b{format};
  swfwrite::put16(b, static_cast<std::uint32_t>(w));
  swfwrite::put16(b, static_cast<std::uint32_t>(h));
  if (tableSize >= 0) b.push_back(static_cast<std::uint8_t>(tableSize));
  Bytes z = codectest::zlibCompress(raw);
  b.insert(b.end(), z.begin(), z.end());
  return b;
}

// Raw lossless pixel data of a picture in each format; rows padded to 32 bits where the format
// wants it. Colour-mapped pictures use a palette of four colours picked by position.
Bytes colorMapped(const Picture& p, bool alpha) {
  const std::uint32_t palette[4] = {0xFFE01010, 0x8010C020, 0x40FFFF00, 0xFF2020F0};
  Bytes raw;
  for (std::uint32_t c : palette) {
    raw.push_back(static_cast<std::uint8_t>(codectest::channel(c, 16)));
    raw.push_back(static_cast<std::uint8_t>(codectest::channel(c, 8)));
    raw.push_back(static_cast<std::uint8_t>(codectest::channel(c, 0)));
    if (alpha) raw.push_back(static_cast<std::uint8_t>(codectest::channel(c, 24)));
  }
  if (alpha) {  // stored premultiplied
    for (std::size_t i = 0; i < 4; ++i) {
      const std::uint32_t pm = codectest::premultiplied(palette[i]);
      raw[i * 4] = static_cast<std::uint8_t>(codectest::channel(pm, 16));
      raw[i * 4 + 1] = static_cast<std::uint8_t>(codectest::channel(pm, 8));
      raw[i * 4 + 2] = static_cast<std::uint8_t>(codectest::channel(pm, 0));
    }
  }
  const int stride = (p.width + 3) & ~3;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < stride; ++x) raw.push_back(static_cast<std::uint8_t>(((x / 3) + (y / 5)) % 4));
  return raw;
}

Bytes rgb15(const Picture& p) {
  Bytes raw;
  const int stride = ((p.width * 2 + 3) & ~3) / 2;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < stride; ++x) {
      const std::uint32_t c = p.at(std::min(x, p.width - 1), y);
      const std::uint32_t v = (codectest::channel(c, 16) >> 3) << 10 |
                              (codectest::channel(c, 8) >> 3) << 5 | (codectest::channel(c, 0) >> 3);
      raw.push_back(static_cast<std::uint8_t>(v >> 8));
      raw.push_back(static_cast<std::uint8_t>(v));
    }
  return raw;
}

Bytes argb32(const Picture& p, bool alpha) {
  Bytes raw;
  for (std::uint32_t c : p.argb) {
    const std::uint32_t pm = alpha ? codectest::premultiplied(c) : c;
    raw.push_back(alpha ? static_cast<std::uint8_t>(codectest::channel(pm, 24)) : 0xFF);
    raw.push_back(static_cast<std::uint8_t>(codectest::channel(pm, 16)));
    raw.push_back(static_cast<std::uint8_t>(codectest::channel(pm, 8)));
    raw.push_back(static_cast<std::uint8_t>(codectest::channel(pm, 0)));
  }
  return raw;
}

codectest::Encoding encoding(bool progressive) {
  return {"fixture", 90, codectest::JpegInput::Rgb, 2, 2, progressive, false, 0};
}

// One bitmap definition of each kind: the tags that go in the movie, and the picture the codec
// makes of the same fields (what the fill must show, pixel for pixel).
struct BitmapCase {
  const char* name;
  std::function<void(SwfBuilder&, std::uint16_t id)> define;
  std::function<swf::codec::ImageResult()> decode;
};

std::vector<BitmapCase> bitmapCases() {
  static const Picture opaque = codectest::testPicture(kSide, kSide);
  static const Picture translucent = codectest::testPicture(kSide, kSide, true);
  std::vector<BitmapCase> cases;
  auto lossless = [&](const char* name, std::uint16_t code, std::uint8_t format, Bytes raw,
                      int tableSize) {
    Bytes body = losslessBody(format, kSide, kSide, raw, tableSize);
    const Bytes zlib = codectest::zlibCompress(raw);
    cases.push_back({name,
                     [code, body](SwfBuilder& b, std::uint16_t id) { b.tag(code, withId(id, body), true); },
                     [code, format, zlib, tableSize] {
                       return swf::codec::decodeLossless(
                           format, kSide, kSide, static_cast<std::uint8_t>(std::max(tableSize, 0)),
                           zlib, code == 36);
                     }});
  };
  lossless("Lossless colour-mapped", 20, 3, colorMapped(opaque, false), 3);
  lossless("Lossless2 colour-mapped with alpha", 36, 3, colorMapped(opaque, true), 3);
  lossless("Lossless 15-bit", 20, 4, rgb15(opaque), -1);
  lossless("Lossless 32-bit", 20, 5, argb32(opaque, false), -1);
  lossless("Lossless2 32-bit with alpha", 36, 5, argb32(translucent, true), -1);

  {
    codectest::JpegEncoder enc(opaque, encoding(false));
    auto [tables, image] = enc.split();
    cases.push_back({"DefineBits with JPEGTables",
                     [tables, image](SwfBuilder& b, std::uint16_t id) {
                       b.tag(8, tables, true);
                       b.tag(6, withId(id, image), true);
                     },
                     [tables, image] { return swf::codec::decodeJpeg(tables, image); }});
  }
  {
    codectest::JpegEncoder enc(opaque, encoding(true));
    const Bytes jpeg = enc.complete();
    cases.push_back({"DefineBitsJPEG2 progressive",
                     [jpeg](SwfBuilder& b, std::uint16_t id) { b.tag(21, withId(id, jpeg), true); },
                     [jpeg] { return swf::codec::decodeJpegTagImage(jpeg, {}); }});
  }
  for (const bool jpeg4 : {false, true}) {
    codectest::JpegEncoder enc(opaque, encoding(false));
    const Bytes jpeg = enc.complete();
    Bytes alpha;
    for (std::uint32_t c : translucent.argb) alpha.push_back(static_cast<std::uint8_t>(c >> 24));
    const Bytes alphaZ = codectest::zlibCompress(alpha);
    Bytes body;
    swfwrite::put32(body, static_cast<std::uint32_t>(jpeg.size()));
    if (jpeg4) swfwrite::put16(body, 0x0180);  // deblocking 1.5, read and not applied
    body.insert(body.end(), jpeg.begin(), jpeg.end());
    body.insert(body.end(), alphaZ.begin(), alphaZ.end());
    const std::uint16_t code = jpeg4 ? 90 : 35;
    cases.push_back({jpeg4 ? "DefineBitsJPEG4 with alpha" : "DefineBitsJPEG3 with alpha",
                     [code, body](SwfBuilder& b, std::uint16_t id) { b.tag(code, withId(id, body), true); },
                     [jpeg, alphaZ] { return swf::codec::decodeJpegTagImage(jpeg, alphaZ); }});
  }
  return cases;
}

// A premultiplied pixel over white, as 0xRRGGBB.
std::uint32_t overWhite(std::uint32_t p) {
  const std::uint32_t keep = 255 - (p >> 24);
  std::uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) out |= std::min(255u, ((p >> shift) & 0xFF) + keep) << shift;
  return out;
}

TEST(PlayerBitmaps, EveryDefinitionTagDrawsItsPictureThroughAnUnsmoothedFill) {
  for (const BitmapCase& c : bitmapCases()) {
    SCOPED_TRACE(c.name);
    SwfBuilder b = stage();
    c.define(b, 7);
    defineBitmapRect(b, 1, 7, Fill::BitmapClippedNearest, kSide * kZoom, kZoom);
    b.place(1, 1).showFrame().end();
    auto player = swf::Player::load(b.fws());
    ASSERT_TRUE(player.ok());
    const swf::render::Surface s = draw(**player);
    auto expected = c.decode();
    ASSERT_TRUE(expected.ok()) << expected.message();
    ASSERT_EQ(expected->width, kSide);
    // The centre of every bitmap pixel's square on the stage shows that pixel, over white.
    int worst = 0;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x)
        worst = std::max(worst, maxChannelDiff(s.pixel(x * kZoom + 2, y * kZoom + 2) & 0xFFFFFF,
                                               overWhite(expected->pixel(x, y))));
    EXPECT_LE(worst, 1);
    EXPECT_EQ(s.pixel(99, 99) & 0xFFFFFF, 0xFFFFFFu);  // outside the shape
  }
}

TEST(PlayerBitmaps, BrokenBitmapDataDrawsNothingAndKeepsThePlayerRunning) {
  const Bytes junk = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x03, 0x01};
  for (const std::uint16_t code : {6, 20, 21, 35, 36, 90}) {
    SCOPED_TRACE(code);
    SwfBuilder b = stage();
    b.tag(code, withId(7, junk), true);
    defineBitmapRect(b, 1, 7, Fill::BitmapClipped, 50, 1);
    b.place(1, 1).showFrame().end();
    auto player = swf::Player::load(b.fws());
    ASSERT_TRUE(player.ok());
    const swf::render::Surface s = draw(**player);
    EXPECT_EQ(s.pixel(10, 10) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ((*player)->decodedBitmaps(), 0u);
  }
}

// A 1 x 1 lossless bitmap of one opaque colour.
Bytes onePixel(std::uint32_t rgb) {
  Bytes raw{0xFF, static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
            static_cast<std::uint8_t>(rgb)};
  return losslessBody(5, 1, 1, raw);
}

TEST(PlayerBitmaps, AnIdFreedAndDefinedAgainShowsTheDefinitionOfTheCurrentFrame) {
  // One shape, one bitmap id: each frame frees the bitmap and defines it anew, as video frames
  // written as pictures do.
  const std::uint32_t colours[3] = {0xD02020, 0x20B040, 0x3040E0};
  SwfBuilder b = stage();
  b.frameCount = 3;
  defineBitmapRect(b, 1, 9, Fill::BitmapClippedNearest, 50, 50);
  for (int f = 0; f < 3; ++f) {
    if (f > 0) {
      b.removeObject2(1);
      Bytes id;
      swfwrite::put16(id, 9);
      b.tag(3, id);  // FreeCharacter
    }
    b.tag(20, withId(9, onePixel(colours[f])), true);
    b.place(1, 1).showFrame();
  }
  b.end();
  auto loaded = swf::Player::load(b.fws());
  ASSERT_TRUE(loaded.ok());
  swf::Player& p = **loaded;
  for (int f = 0; f < 3; ++f) {
    EXPECT_EQ(draw(p).pixel(20, 20) & 0xFFFFFF, colours[f]) << "frame " << f;
    p.step();
  }
  p.gotoFrame(0);
  EXPECT_EQ(draw(p).pixel(20, 20) & 0xFFFFFF, colours[0]) << "back at the start";
  p.gotoFrame(1);
  EXPECT_EQ(draw(p).pixel(20, 20) & 0xFFFFFF, colours[1]) << "seek forward";
}

TEST(PlayerBitmaps, DecodedPicturesAreKeptWhileTheyFitTheBudgetAndDroppedPastIt) {
  // Shown on frame 1, hidden on frame 2, shown again on frame 3: a bitmap that blinks.
  SwfBuilder b = stage();
  b.frameCount = 3;
  b.tag(20, withId(9, onePixel(0x102030)), true);
  defineBitmapRect(b, 1, 9, Fill::BitmapClipped, 50, 50);
  b.place(1, 1).showFrame();
  b.removeObject2(1).showFrame();
  b.place(1, 1).showFrame().end();
  struct Case {
    std::size_t budget;
    std::size_t whileHidden;
  };
  for (const Case c : {Case{64u << 20, 1}, Case{0, 0}}) {
    SCOPED_TRACE(c.budget);
    swf::PlayerOptions options;
    options.bitmapBudget = c.budget;
    auto loaded = swf::Player::load(b.fws(), options);
    ASSERT_TRUE(loaded.ok());
    swf::Player& p = **loaded;
    EXPECT_EQ(p.decodedBitmaps(), 0u) << "nothing decoded before it is drawn";
    draw(p);
    EXPECT_EQ(p.decodedBitmaps(), 1u);
    p.step();
    draw(p);
    EXPECT_EQ(p.decodedBitmaps(), c.whileHidden) << "kept only while it fits the budget";
    p.step();
    EXPECT_EQ(draw(p).pixel(20, 20) & 0xFFFFFF, 0x102030u) << "shown again";
    EXPECT_EQ(p.decodedBitmaps(), 1u);
  }
}

TEST(PlayerBitmaps, RepeatingSmoothedFillTilesTheBitmapAndBlendsBetweenItsPixels) {
  // A 2 x 2 checker of red and blue, each bitmap pixel 10 stage pixels, over a 100 x 100 shape:
  // the checker repeats every 20 pixels.
  Bytes raw = {0xFF, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0};
  SwfBuilder b = stage();
  b.tag(20, withId(9, losslessBody(5, 2, 2, raw)), true);
  defineBitmapRect(b, 1, 9, Fill::BitmapRepeat, 100, 10);
  b.place(1, 1).showFrame().end();
  auto loaded = swf::Player::load(b.fws());
  ASSERT_TRUE(loaded.ok());
  const swf::render::Surface s = draw(**loaded);
  auto near = [&](int x, int y, std::uint32_t want) -> testing::AssertionResult {
    const std::uint32_t got = s.pixel(x, y) & 0xFFFFFF;
    // A pixel centre lies half a pixel off the texel's centre: 5% of each neighbour blends in.
    if (maxChannelDiff(got, want) <= 32) return testing::AssertionSuccess();
    return testing::AssertionFailure() << std::hex << "pixel " << std::dec << x << "," << y
                                       << std::hex << " is " << got << ", not " << want;
  };
  for (int tile = 0; tile < 5; ++tile) {
    const int o = tile * 20;
    EXPECT_TRUE(near(o + 5, 5, 0xFF0000)) << tile;
    EXPECT_TRUE(near(o + 15, 5, 0x0000FF)) << tile;
    EXPECT_TRUE(near(o + 5, 95, 0x0000FF)) << tile;  // rows repeat too
  }
  // Between a red and a blue pixel the colour is a mix of both, not either one.
  const std::uint32_t edge = s.pixel(10, 5) & 0xFFFFFF;
  EXPECT_GT(edge >> 16, 0x30u);
  EXPECT_GT(edge & 0xFF, 0x30u);
}

}  // namespace
