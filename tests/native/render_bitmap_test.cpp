// Bitmap fills: where each bitmap pixel lands through the fill's matrix, clipped and repeating,
// nearest and smoothed, turned, through a colour transform; and fills whose bitmap is missing.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "pixel_channels.h"
#include "render_shapes.h"

namespace {

using namespace render_test;
using pixels::channel;
using swf::render::BitmapSource;
using swf::render::BitmapView;
using swf::render::ColorTransform;
using swf::render::FillKind;
using swf::render::FillStyle;
using swf::render::Renderer;
using swf::render::Surface;

constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;
constexpr std::uint32_t kHalfGrey = 0x80404040;  // premultiplied: grey 128 at half alpha

class Bitmaps final : public BitmapSource {
 public:
  void add(std::uint16_t id, std::vector<std::uint32_t> pixels, int width, int height) {
    store_[id] = std::move(pixels);
    views_[id] = {store_[id].data(), width, height};
  }
  const BitmapView* bitmap(std::uint16_t id) const override {
    auto it = views_.find(id);
    return it == views_.end() ? nullptr : &it->second;
  }

 private:
  std::map<std::uint16_t, std::vector<std::uint32_t>> store_;
  std::map<std::uint16_t, BitmapView> views_;
};

// Bitmap pixel (u, v) onto view pixels: `scale` view pixels per bitmap pixel (20 twips each),
// its corner at view pixel (x, y).
Matrix placeBitmap(double scale, double x, double y) {
  return {20 * scale, 0, 0, 20 * scale, 20 * x, 20 * y};
}

FillStyle bitmapFill(std::uint16_t id, const Matrix& m, bool repeat, bool smooth) {
  FillStyle f;
  f.kind = FillKind::Bitmap;
  f.bitmapId = id;
  f.matrix = m;
  f.bitmapRepeat = repeat;
  f.bitmapSmooth = smooth;
  return f;
}

Surface draw(const FillStyle& fill, int w, int h, const BitmapSource* bitmaps,
             const ColorTransform& cx = {}) {
  Shape shape;
  shape.fills = {fill};
  shape.paths = {closedPath(rect(0, 0, w, h), 0, 1)};
  Surface s(w, h);
  s.fill(kWhite);
  Renderer().drawShape(s, shape, kTwipsToPixels, cx, bitmaps);
  return s;
}

// 2x2: red, green / blue, half-transparent grey.
Bitmaps quad() {
  Bitmaps b;
  b.add(7, {kRed, kGreen, kBlue, kHalfGrey}, 2, 2);
  return b;
}

TEST(RenderBitmapFill, ClippedNearestExtendsItsEdgePixels) {
  const Bitmaps b = quad();
  // Each bitmap pixel 4x4 view pixels, the bitmap's corner at (4, 4) of a 16x16 view.
  const Surface s = draw(bitmapFill(7, placeBitmap(4, 4, 4), false, false), 16, 16, &b);
  const std::uint32_t px[2][2] = {{kRed, kGreen}, {kBlue, 0xFFBFBFBF /* grey over white */}};
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const int u = std::clamp((x - 4) / 4 - (x < 4), 0, 1), v = std::clamp((y - 4) / 4 - (y < 4), 0, 1);
      ASSERT_EQ(s.pixel(x, y), px[v][u]) << x << "," << y;
    }
  }
}

TEST(RenderBitmapFill, RepeatingSmoothedBlendsAcrossTheSeam) {
  // 2x1: black, white, each 8 view pixels wide and repeating every 16.
  Bitmaps b;
  b.add(3, {0xFF000000, kWhite}, 2, 1);
  const Surface s = draw(bitmapFill(3, placeBitmap(8, 0, 0), true, true), 48, 4, &b);
  for (int x = 0; x < 48; ++x) {
    // Position in bitmap pixels, measured from the first pixel's centre, on a ring of two.
    double t = (x + 0.5) / 8 - 0.5;
    t -= 2 * std::floor(t / 2);
    const double white = t <= 1 ? t : 2 - t;  // black at 0, white at 1, black again at 2
    ASSERT_NEAR(channel(s.pixel(x, 1), 8), 255 * white, 1.0) << x;
    ASSERT_EQ(s.pixel(x, 1), s.pixel(x, 2));
    ASSERT_EQ(s.pixel(x, 1) >> 24, 255u);
  }
  // Left of the first centre, smoothing blends with the last pixel (wrapped), not the first.
  EXPECT_EQ(s.pixel(0, 1), s.pixel(7, 1));
  EXPECT_NE(s.pixel(0, 1), 0xFF000000u);
  EXPECT_EQ(s.pixel(16, 1), s.pixel(0, 1));
}

TEST(RenderBitmapFill, RepeatingNearestTilesTheView) {
  // 3x2 tiles at their own size and at twice it, from a corner at (1, -1), leftwards too.
  Bitmaps b;
  const std::vector<std::uint32_t> px = {kRed, kGreen, kBlue, kWhite, 0xFF000000, kHalfGrey};
  b.add(4, px, 3, 2);
  for (int scale : {1, 2}) {
    const Surface s = draw(bitmapFill(4, placeBitmap(scale, 1, -1), true, false), 17, 9, &b);
    for (int y = 0; y < 9; ++y) {
      for (int x = 0; x < 17; ++x) {
        const int u = ((x - 1 + 6 * scale) / scale) % 3, v = ((y + 1) / scale) % 2;
        const std::uint32_t want = px[v * 3 + u] == kHalfGrey ? 0xFFBFBFBF : px[v * 3 + u];
        ASSERT_EQ(s.pixel(x, y), want) << "scale " << scale << " at " << x << "," << y;
      }
    }
  }
}

TEST(RenderBitmapFill, ClippedSmoothedHoldsItsEdgeColours) {
  Bitmaps b;
  b.add(3, {0xFF000000, kWhite}, 2, 1);
  const Surface s = draw(bitmapFill(3, placeBitmap(8, 8, 0), false, true), 40, 2, &b);
  for (int x = 0; x < 12; ++x) EXPECT_EQ(s.pixel(x, 0), 0xFF000000) << x;  // up to the centre
  for (int x = 20; x < 40; ++x) EXPECT_EQ(s.pixel(x, 0), kWhite) << x;
  EXPECT_NEAR(channel(s.pixel(16, 0), 0), 255 * 0.5625, 1.0);  // between the centres
}

TEST(RenderBitmapFill, TurnedAQuarter) {
  const Bitmaps b = quad();
  // Bitmap (u, v) to view (8 - 4v, 4u): its x axis points down, its y axis left.
  const Matrix turn{0, 80, -80, 0, 160, 0};
  const Surface s = draw(bitmapFill(7, turn, false, false), 8, 8, &b);
  EXPECT_EQ(s.pixel(5, 1), kRed);    // u 0, v 0
  EXPECT_EQ(s.pixel(5, 6), kGreen);  // u 1, v 0
  EXPECT_EQ(s.pixel(2, 1), kBlue);   // u 0, v 1
  EXPECT_EQ(s.pixel(2, 6), 0xFFBFBFBFu);
}

TEST(RenderBitmapFill, TurnedByAnAngleKeepsItsPixelsInPlace) {
  // A 30-degree turn, 6 view pixels per bitmap pixel: each view pixel shows the bitmap pixel
  // its centre falls in.
  Bitmaps b;
  b.add(9, {kRed, kGreen, kBlue, kWhite, 0xFF000000, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF, 0xFF808080}, 3, 3);
  const double k = 6, c = std::cos(M_PI / 6), sn = std::sin(M_PI / 6);
  const Matrix m{20 * k * c, 20 * k * sn, -20 * k * sn, 20 * k * c, 20 * 16, 20 * 2};
  const Surface s = draw(bitmapFill(9, m, false, false), 32, 32, &b);
  int checked = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const double px = x + 0.5 - 16, py = y + 0.5 - 2;
      const double u = (c * px + sn * py) / k, v = (-sn * px + c * py) / k;
      // Away from the boundaries between bitmap pixels, where rounding could go either way.
      if (u < 0.05 || v < 0.05 || u > 2.95 || v > 2.95) continue;
      if (std::fabs(u - std::round(u)) < 0.05 || std::fabs(v - std::round(v)) < 0.05) continue;
      const std::uint32_t want = b.bitmap(9)->pixels[static_cast<int>(v) * 3 + static_cast<int>(u)];
      ASSERT_EQ(s.pixel(x, y), want) << x << "," << y;
      ++checked;
    }
  }
  EXPECT_GT(checked, 150);
}

TEST(RenderBitmapFill, ColourTransformAppliesToTheBitmap) {
  const Bitmaps b = quad();
  ColorTransform cx;
  cx.mr = 0;    // red removed
  cx.ab = 255;  // blue full
  const Surface s = draw(bitmapFill(7, placeBitmap(4, 0, 0), false, false), 8, 8, &b, cx);
  EXPECT_EQ(s.pixel(1, 1), 0xFF0000FFu);  // red became blue
  EXPECT_EQ(s.pixel(5, 1), 0xFF00FFFFu);  // green plus blue
  // Half-transparent grey: red 0, green 128, blue 255 at half alpha, over white.
  const std::uint32_t p = s.pixel(5, 5);
  EXPECT_NEAR(channel(p, 16), 127, 1);
  EXPECT_NEAR(channel(p, 8), 192, 1);
  EXPECT_NEAR(channel(p, 0), 255, 1);
}

TEST(RenderBitmapFill, MissingOrUnusableBitmapsDrawNothing) {
  Bitmaps b = quad();
  b.add(8, {}, 0, 0);
  const Matrix collapsed{0, 0, 0, 0, 0, 0};
  struct Case {
    const char* name;
    FillStyle fill;
    const BitmapSource* source;
  } cases[] = {
      {"no source", bitmapFill(7, placeBitmap(1, 0, 0), true, true), nullptr},
      {"unknown id", bitmapFill(12, placeBitmap(1, 0, 0), true, true), &b},
      {"id 0xFFFF", bitmapFill(0xFFFF, placeBitmap(1, 0, 0), true, true), &b},
      {"empty bitmap", bitmapFill(8, placeBitmap(1, 0, 0), true, true), &b},
      {"collapsed matrix", bitmapFill(7, collapsed, true, false), &b},
  };
  for (const Case& c : cases) {
    const Surface s = draw(c.fill, 8, 8, c.source);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) ASSERT_EQ(s.pixel(x, y), kWhite) << c.name;
    }
  }
}

TEST(RenderBitmapFill, FarAwayPositionsStayInsideTheBitmap) {
  // A huge translation and a tiny scale put sample positions far outside the bitmap; they must
  // wrap or clamp to real pixels (ASan checks every read).
  const Bitmaps b = quad();
  for (bool repeat : {false, true}) {
    for (bool smooth : {false, true}) {
      const Surface s = draw(bitmapFill(7, Matrix{1e-4, 0, 0, 1e-4, -1e9, 3e9}, repeat, smooth), 8, 8, &b);
      EXPECT_EQ(s.pixel(3, 3) >> 24, 255u);
      const Surface t = draw(bitmapFill(7, Matrix{1e7, 0, 0, -1e7, 1e12, -1e12}, repeat, smooth), 8, 8, &b);
      EXPECT_EQ(t.pixel(3, 3) >> 24, 255u);
    }
  }
}

}  // namespace
