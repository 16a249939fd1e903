// Blend modes and filters of placed objects: each mode as the file numbers it, an opaque square
// over an opaque background, against the mode's formula per channel; each filter we draw, and
// the ones we step over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "player_movie_fixture.h"
#include "swf/player/player.h"
#include "swf_writer/swf_writer.h"

namespace {

using player_movie::defineRect;
using player_movie::kPx;

using swfwrite::Fill;
using swfwrite::Place;
using swfwrite::Rgba;
using swfwrite::ShapeBuilder;
using swfwrite::Styles;
using swfwrite::SwfBuilder;

struct ModeCase {
  std::uint8_t mode;  // as stored in PlaceObject3
  const char* name;
  std::function<int(int s, int d)> channel;
};

TEST(PlayerBlend, EachModeCombinesTheObjectWithWhatLiesBelow) {
  auto mul = [](int s, int d) { return (s * d + 127) / 255; };
  auto screen = [mul](int s, int d) { return s + d - mul(s, d); };
  auto hard = [mul, screen](int top, int other) {
    return top < 128 ? mul(2 * top, other) : screen(2 * top - 255, other);
  };
  const ModeCase cases[] = {
      {1, "normal", [](int s, int) { return s; }},
      {2, "layer", [](int s, int) { return s; }},
      {3, "multiply", mul},
      {4, "screen", screen},
      {5, "lighten", [](int s, int d) { return std::max(s, d); }},
      {6, "darken", [](int s, int d) { return std::min(s, d); }},
      {7, "difference", [](int s, int d) { return std::abs(s - d); }},
      {8, "add", [](int s, int d) { return std::min(255, s + d); }},
      {9, "subtract", [](int s, int d) { return std::max(0, d - s); }},
      {10, "invert", [](int, int d) { return 255 - d; }},
      {13, "overlay", [hard](int s, int d) { return hard(d, s); }},
      {14, "hard light", hard},
  };
  const Rgba top{0x30, 0x90, 0xE0, 255}, below{0x80, 0x40, 0xC8, 255};
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.name);
    SwfBuilder b = player_movie::stage();
    defineRect(b, 1, below, 0, 0, 100, 100);
    defineRect(b, 2, top, 20, 20, 60, 60);
    b.place(1, 1);
    Place p;
    p.depth = 2;
    p.character = 2;
    p.blendMode = c.mode;
    b.placeObject3(p).showFrame().end();
    auto player = swf::Player::load(b.fws());
    ASSERT_TRUE(player.ok());
    swf::View v;
    v.width = v.height = 100;
    swf::render::Surface s;
    (*player)->draw(s, v);
    const std::uint32_t px = s.pixel(40, 40);
    const int got[3] = {int(px >> 16 & 0xFF), int(px >> 8 & 0xFF), int(px & 0xFF)};
    const int src[3] = {top.r, top.g, top.b}, dst[3] = {below.r, below.g, below.b};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], c.channel(src[i], dst[i]), 2) << "channel " << i;
    EXPECT_EQ(s.pixel(80, 80) & 0xFFFFFF, 0x8040C8u) << "outside the object";
  }
}

// A red 40 x 40 square at (30, 30) on white, placed with a filter list.
swf::render::Surface drawFiltered(const swfwrite::Bytes& filters) {
  SwfBuilder b = player_movie::stage();
  defineRect(b, 1, Rgba{0xE0, 0x20, 0x20, 255}, 30, 30, 70, 70);
  Place p;
  p.depth = 1;
  p.character = 1;
  p.filters = filters;
  b.placeObject3(p).showFrame().end();
  auto player = player_movie::load(b);
  return player ? player_movie::draw(*player) : swf::render::Surface();
}

std::uint32_t rgbAt(const swf::render::Surface& s, int x, int y) { return s.pixel(x, y) & 0xFFFFFF; }

namespace filter = swfwrite::filter;

TEST(PlayerFilters, ColorMatrixSwapsChannelsAndSkippedFiltersLeaveTheRestReadable) {
  const float swapRedBlue[20] = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0};
  // A bevel first: stepped over, the colour matrix after it still applies.
  const auto s = drawFiltered(filter::list({filter::bevel(), filter::colorMatrix(swapRedBlue)}));
  EXPECT_EQ(rgbAt(s, 50, 50), 0x2020E0u);
  EXPECT_EQ(rgbAt(s, 10, 10), 0xFFFFFFu);
}

TEST(PlayerFilters, BlurSoftensTheEdgesAndKeepsTheMiddle) {
  const auto s = drawFiltered(filter::list({filter::blur(8, 8, 2)}));
  EXPECT_EQ(rgbAt(s, 50, 50), 0xE02020u);
  const std::uint32_t inside = rgbAt(s, 31, 50), outside = rgbAt(s, 28, 50);
  EXPECT_NE(inside, 0xE02020u) << "the edge is no longer hard";
  EXPECT_NE(outside, 0xFFFFFFu) << "the colour spreads out";
  EXPECT_EQ(rgbAt(s, 10, 50), 0xFFFFFFu) << "but not far";
}

TEST(PlayerFilters, DropShadowFallsOnTheSideItsAngleSaysAndGlowSurroundsTheObject) {
  // A hard black shadow 8 pixels to the right (angle 0).
  const auto shadow = drawFiltered(filter::list({filter::dropShadow({0, 0, 0, 255}, 0, 0, 0, 8, 1, 1)}));
  EXPECT_EQ(rgbAt(shadow, 50, 50), 0xE02020u) << "the object stays on top";
  EXPECT_LT(rgbAt(shadow, 74, 50) & 0xFF, 0x40u) << "shadow right of the square";
  EXPECT_EQ(rgbAt(shadow, 26, 50), 0xFFFFFFu) << "none on the left";
  // A green glow on every side.
  const auto glow = drawFiltered(filter::list({filter::glow({0, 200, 0, 255}, 8, 8, 2, 1)}));
  EXPECT_EQ(rgbAt(glow, 50, 50), 0xE02020u);
  for (auto [x, y] : {std::pair{28, 50}, {71, 50}, {50, 28}, {50, 71}}) {
    const std::uint32_t p = rgbAt(glow, x, y);
    EXPECT_GT((p >> 8) & 0xFF, (p >> 16) & 0xFF) << x << "," << y << ": green over red";
  }
}

// The flags each filter carries in the file, read from their own bits: a pixel inside the
// square, one just inside its left edge, one just outside its right edge, and one 6 pixels
// outside its left edge, where only a blur spread by several passes reaches.
struct FlagCase {
  const char* name;
  swfwrite::Bytes filter;
  std::function<bool(std::uint32_t)> middle, insideLeft, outsideRight, farLeft;
};

bool isObject(std::uint32_t p) { return p == 0xE02020u; }
bool isWhite(std::uint32_t p) { return p == 0xFFFFFFu; }
bool isDark(std::uint32_t p) { return ((p >> 16) & 0xFF) < 0x40 && ((p >> 8) & 0xFF) < 0x40 && (p & 0xFF) < 0x40; }
bool isGreenish(std::uint32_t p) { return ((p >> 8) & 0xFF) > ((p >> 16) & 0xFF) && ((p >> 8) & 0xFF) > (p & 0xFF); }
bool isTinted(std::uint32_t p) { return !isWhite(p); }

TEST(PlayerFilters, FlagsOfEachFilterComeFromTheirBits) {
  constexpr Rgba kBlack{0, 0, 0, 255}, kGreen{0, 200, 0, 255};
  // Shadows: hard-edged, 8 pixels to the right (angle 0).
  const FlagCase cases[] = {
      {"shadow", filter::dropShadow(kBlack, 0, 0, 0, 8, 1, 1), isObject, isObject, isDark, isWhite},
      {"shadow knockout", filter::dropShadow(kBlack, 0, 0, 0, 8, 1, 1, false, true), isWhite, isWhite, isDark,
       isWhite},
      {"shadow hiding the object", filter::dropShadow(kBlack, 0, 0, 0, 8, 1, 1, false, false, true), isDark,
       isWhite, isDark, isWhite},
      {"inner shadow", filter::dropShadow(kBlack, 0, 0, 0, 8, 1, 1, true), isObject, isDark, isWhite, isWhite},
      {"glow", filter::glow(kGreen, 8, 8, 2, 1), isObject, isObject, isGreenish, isWhite},
      {"glow knockout", filter::glow(kGreen, 8, 8, 2, 1, false, true), isWhite, isWhite, isGreenish, isWhite},
      {"inner glow", filter::glow(kGreen, 8, 8, 2, 1, true), isObject, isGreenish, isWhite, isWhite},
      {"blur, one pass", filter::blur(8, 8, 1), isObject, isTinted, isTinted, isWhite},
      {"blur, three passes", filter::blur(8, 8, 3), isObject, isTinted, isTinted, isTinted},
  };
  for (const FlagCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto s = drawFiltered(filter::list({c.filter}));
    EXPECT_TRUE(c.middle(rgbAt(s, 50, 50))) << std::hex << rgbAt(s, 50, 50);
    EXPECT_TRUE(c.insideLeft(rgbAt(s, 31, 50))) << std::hex << rgbAt(s, 31, 50);
    EXPECT_TRUE(c.outsideRight(rgbAt(s, 72, 50))) << std::hex << rgbAt(s, 72, 50);
    EXPECT_TRUE(c.farLeft(rgbAt(s, 24, 50))) << std::hex << rgbAt(s, 24, 50);
  }
}

TEST(PlayerFilters, ListsCutShortOrUnknownDrawTheObjectWithWhatWasRead) {
  auto cut = filter::list({filter::blur(8, 8, 1)});
  cut.resize(cut.size() - 3);
  EXPECT_EQ(rgbAt(drawFiltered(cut), 50, 50), 0xE02020u);
  EXPECT_EQ(rgbAt(drawFiltered(cut), 29, 50), 0xFFFFFFu) << "the cut blur is not applied";
  const swfwrite::Bytes unknown = {1, 42, 1, 2, 3};
  EXPECT_EQ(rgbAt(drawFiltered(unknown), 50, 50), 0xE02020u);
}

}  // namespace

namespace {

// Objects inside a blended clip, which is drawn into a layer of its own: the layer must hold
// what their filters spread and keep their masks where they fall.
swf::render::Surface drawInBlendedClip(const std::function<void(SwfBuilder&, swfwrite::Tags&)>& inside) {
  SwfBuilder b = player_movie::stage();
  swfwrite::Tags sprite;
  inside(b, sprite);
  sprite.showFrame().end();
  b.defineSprite(20, 1, sprite);
  Place p;
  p.depth = 1;
  p.character = 20;
  p.matrix = swfwrite::Matrix::translate(40 * kPx, 40 * kPx);
  p.blendMode = 3;  // multiply: on white, the clip's own colours
  b.placeObject3(p).showFrame().end();
  auto player = player_movie::load(b);
  return player ? player_movie::draw(*player) : swf::render::Surface();
}

}  // namespace

TEST(PlayerLayers, ABlendedClipHoldsTheGlowOfItsChildrenAndTheirMasksWhereTheyFall) {
  // A square 0..20 in the clip (40..60 on the stage) with a wide green glow: it shows well
  // outside the square, so outside the shapes of the clip itself.
  const auto glow = drawInBlendedClip([](SwfBuilder& b, swfwrite::Tags& t) {
    defineRect(b, 1, Rgba{0xE0, 0x20, 0x20, 255}, 0, 0, 20, 20);
    Place p;
    p.depth = 1;
    p.character = 1;
    p.filters = filter::list({filter::glow({0, 200, 0, 255}, 16, 16, 2, 1)});
    t.placeObject3(p);
  });
  EXPECT_EQ(rgbAt(glow, 50, 50), 0xE02020u);
  for (auto [x, y] : {std::pair{35, 50}, {64, 50}, {50, 35}, {50, 64}})
    EXPECT_TRUE(isGreenish(rgbAt(glow, x, y))) << x << "," << y;
  // A mask 0..10 over a square 0..40: on the stage only 40..50 shows.
  const auto masked = drawInBlendedClip([](SwfBuilder& b, swfwrite::Tags& t) {
    defineRect(b, 1, Rgba{0, 0, 0, 255}, 0, 0, 10, 10);
    defineRect(b, 2, Rgba{0x20, 0x20, 0xE0, 255}, 0, 0, 40, 40);
    Place mask;
    mask.depth = 1;
    mask.character = 1;
    mask.clipDepth = 2;
    Place shown;
    shown.depth = 2;
    shown.character = 2;
    t.placeObject3(mask).placeObject3(shown);
  });
  EXPECT_EQ(rgbAt(masked, 45, 45), 0x2020E0u);
  EXPECT_EQ(rgbAt(masked, 55, 55), 0xFFFFFFu);
  EXPECT_EQ(rgbAt(masked, 35, 35), 0xFFFFFFu);
}
