// Filters on small known pictures: blur spreads evenly and keeps the total, shadows land where
// their distance and angle put them, knockout and hidden objects, inner shadows and glows, and
// the colour matrix.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "swf/render/filters.h"

namespace {

using namespace swf::render;

constexpr std::uint32_t kWhite = 0xFFFFFFFF, kBlack = 0xFF000000;

Surface withBlock(int w, int h, int x0, int y0, int x1, int y1, std::uint32_t color = kWhite) {
  Surface s(w, h);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) s.row(y)[x] = color;
  }
  return s;
}

long totalAlpha(const Surface& s) {
  long sum = 0;
  for (int y = 0; y < s.height(); ++y) {
    for (int x = 0; x < s.width(); ++x) sum += s.pixel(x, y) >> 24;
  }
  return sum;
}

TEST(RenderFilterBlur, SinglePixelSpreadsEvenlyAndKeepsItsAlpha) {
  FilterWorkspace work;
  struct Case {
    float blurX, blurY;
    int passes;
  } cases[] = {{3, 3, 1}, {5, 5, 2}, {9, 3, 3}, {4, 8, 1}};
  for (const Case& c : cases) {
    Surface s = withBlock(31, 31, 15, 15, 16, 16);
    applyBlur(s, {c.blurX, c.blurY, c.passes}, work);
    // Kept to within the rounding of the result to whole units: half a unit per pixel reached.
    const int rx = static_cast<int>(c.blurX / 2) * c.passes, ry = static_cast<int>(c.blurY / 2) * c.passes;
    const double reached = (2.0 * rx + 1) * (2.0 * ry + 1);
    EXPECT_NEAR(totalAlpha(s), 255, 0.5 * reached) << c.blurX << "x" << c.blurY << " passes " << c.passes;
    for (int y = 0; y < 31; ++y) {
      for (int x = 0; x < 31; ++x) {
        const std::uint32_t p = s.pixel(x, y);
        ASSERT_EQ(p, s.pixel(30 - x, y)) << x << "," << y;  // mirror left and right
        ASSERT_EQ(p, s.pixel(x, 30 - y)) << x << "," << y;  // and up and down
        ASSERT_EQ(p & 255, p >> 24);                         // white stays white
      }
    }
    // Nothing spreads further than the boxes reach.
    EXPECT_EQ(s.pixel(15 + rx + 1, 15) >> 24, 0u);
    EXPECT_NE(s.pixel(16, 15) >> 24, 0u);
  }
  // One square box: nine pixels of 255 / 9.
  Surface s = withBlock(5, 5, 2, 2, 3, 3);
  applyBlur(s, {3, 3, 1}, work);
  EXPECT_EQ(s.pixel(1, 1), 0x1C1C1C1Cu);
  EXPECT_EQ(s.pixel(2, 2), 0x1C1C1C1Cu);
  EXPECT_EQ(s.pixel(0, 0), 0u);
}

TEST(RenderFilterBlur, BelowTwoPixelsChangesNothing) {
  FilterWorkspace work;
  Surface s = withBlock(6, 6, 2, 2, 3, 3);
  applyBlur(s, {1.5f, 0, 3}, work);
  EXPECT_EQ(s.pixel(2, 2), kWhite);
  EXPECT_EQ(totalAlpha(s), 255);
}

TEST(RenderFilterShadow, LandsAtItsDistanceAndAngle) {
  FilterWorkspace work;
  struct Case {
    float angleDegrees;
    int dx, dy;
  } cases[] = {{0, 4, 0}, {90, 0, 4}, {180, -4, 0}, {45, 3, 3}};
  for (const Case& c : cases) {
    Surface s = withBlock(20, 20, 8, 8, 10, 10);
    ShadowFilter f;
    f.blurX = f.blurY = 0;
    f.distance = 4;
    f.angle = static_cast<float>(c.angleDegrees * M_PI / 180);
    applyShadow(s, f, work);
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 20; ++x) {
        const bool object = x >= 8 && x < 10 && y >= 8 && y < 10;
        const bool shadow = x - c.dx >= 8 && x - c.dx < 10 && y - c.dy >= 8 && y - c.dy < 10;
        const std::uint32_t want = object ? kWhite : shadow ? kBlack : 0;
        ASSERT_EQ(s.pixel(x, y), want) << c.angleDegrees << ": " << x << "," << y;
      }
    }
  }
}

TEST(RenderFilterShadow, KnockoutHideObjectColourAndStrength) {
  FilterWorkspace work;
  ShadowFilter f;
  f.blurX = f.blurY = 0;
  f.distance = 1;
  f.angle = 0;
  f.color = {255, 0, 0, 128};

  Surface plain = withBlock(8, 3, 2, 1, 4, 2);  // pixels 2 and 3 of row 1; shadow on 3 and 4
  applyShadow(plain, f, work);
  EXPECT_EQ(plain.pixel(3, 1), kWhite);                 // object over its shadow
  EXPECT_EQ(plain.pixel(4, 1), 0x80800000u);            // half-alpha red
  EXPECT_EQ(plain.pixel(1, 1), 0u);

  f.knockout = true;
  Surface knocked = withBlock(8, 3, 2, 1, 4, 2);
  applyShadow(knocked, f, work);
  EXPECT_EQ(knocked.pixel(2, 1), 0u);                   // the object is cut out...
  EXPECT_EQ(knocked.pixel(3, 1), 0u);                   // ...with the shadow beneath it
  EXPECT_EQ(knocked.pixel(4, 1), 0x80800000u);

  f.knockout = false;
  f.hideObject = true;
  Surface hidden = withBlock(8, 3, 2, 1, 4, 2);
  applyShadow(hidden, f, work);
  EXPECT_EQ(hidden.pixel(2, 1), 0u);
  EXPECT_EQ(hidden.pixel(3, 1), 0x80800000u);           // the shadow shows where the object was
  EXPECT_EQ(hidden.pixel(4, 1), 0x80800000u);

  f.hideObject = false;
  f.strength = 2;  // the shadow's coverage is clamped before the colour's alpha weighs it
  Surface strong = withBlock(8, 3, 2, 1, 4, 2);
  applyShadow(strong, f, work);
  EXPECT_EQ(strong.pixel(4, 1), 0x80800000u);

  f.color.a = 255;
  f.strength = 0.5f;
  Surface weak = withBlock(8, 3, 2, 1, 4, 2);
  applyShadow(weak, f, work);
  EXPECT_EQ(weak.pixel(4, 1), 0x80800000u);
}

TEST(RenderFilterShadow, InnerShadowFallsInsideTheOutline) {
  FilterWorkspace work;
  Surface s = withBlock(16, 16, 4, 4, 10, 10);
  ShadowFilter f;
  f.blurX = f.blurY = 0;
  f.distance = 2;
  f.angle = 0;
  f.inner = true;
  applyShadow(s, f, work);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const bool object = x >= 4 && x < 10 && y >= 4 && y < 10;
      const std::uint32_t want = !object ? 0 : x < 6 ? kBlack : kWhite;
      ASSERT_EQ(s.pixel(x, y), want) << x << "," << y;
    }
  }
}

TEST(RenderFilterGlow, OuterGlowSurroundsAndKnockoutLeavesOnlyTheGlow) {
  FilterWorkspace work;
  GlowFilter g;
  g.color = {255, 0, 0, 255};
  g.blurX = g.blurY = 3;
  g.strength = 1;
  Surface s = withBlock(10, 10, 4, 4, 6, 6);
  applyGlow(s, g, work);
  EXPECT_EQ(s.pixel(4, 4), kWhite);
  // Left of the block: a third of a row of two, then two rows of three: 2 * 85 / 3.
  EXPECT_EQ(s.pixel(3, 4), 0x39390000u);
  EXPECT_EQ(s.pixel(6, 5), 0x39390000u);  // the same on the other side
  EXPECT_EQ(s.pixel(1, 4), 0u);

  g.knockout = true;
  Surface k = withBlock(10, 10, 4, 4, 6, 6);
  applyGlow(k, g, work);
  EXPECT_EQ(k.pixel(3, 4), 0x39390000u);
  EXPECT_EQ(k.pixel(4, 4), 0u);  // the glow beneath the opaque object is cut out with it

  g.knockout = false;
  g.inner = true;
  Surface in = withBlock(10, 10, 4, 4, 6, 6);
  applyGlow(in, g, work);
  EXPECT_EQ(in.pixel(3, 4), 0u);  // nothing outside
  // Inside, every pixel of the small block borders the outside: red over white.
  const std::uint32_t p = in.pixel(4, 4);
  EXPECT_EQ(p >> 24, 255u);
  EXPECT_EQ((p >> 16) & 255, 255u);
  EXPECT_LT(p & 255, 255u);
}

TEST(RenderFilterColorMatrix, SwapsChannelsAndHalvesAlpha) {
  ColorMatrixFilter m;
  const float swap[20] = {0, 0, 1, 0, 0,  0, 1, 0, 0, 0,  1, 0, 0, 0, 0,  0, 0, 0, 0.5f, 0};
  std::copy(swap, swap + 20, m.m);
  Surface s(2, 1);
  s.row(0)[0] = 0xFFC86432;  // r 200, g 100, b 50
  s.row(0)[1] = 0;
  applyColorMatrix(s, m);
  // straight (50, 100, 200) at alpha 127.5
  const std::uint32_t p = s.pixel(0, 0);
  EXPECT_NEAR(static_cast<int>(p >> 24), 128, 1);
  EXPECT_NEAR(static_cast<int>((p >> 16) & 255), 25, 1);
  EXPECT_NEAR(static_cast<int>((p >> 8) & 255), 50, 1);
  EXPECT_NEAR(static_cast<int>(p & 255), 100, 1);
  EXPECT_EQ(s.pixel(1, 0), 0u);

  // Offsets add in 0..255 units and clamp: a transparent pixel made opaque red.
  ColorMatrixFilter lift;
  lift.m[4] = 300;
  lift.m[19] = 255;
  applyColorMatrix(s, lift);
  EXPECT_EQ(s.pixel(1, 0), 0xFFFF0000u);
}

}  // namespace
