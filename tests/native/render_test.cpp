// The drawing layer's own promises, checked pixel by pixel: no seams inside a shape, gradient
// colours and spread modes, stroke widths and caps, colour transforms, and bounded handling of
// hostile geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>

#include "pixel_channels.h"
#include "render_shapes.h"
#include "swf/render/paint.h"

namespace {

using namespace render_test;
using pixels::blue;
using pixels::green;
using pixels::red;
using swf::render::CapStyle;
using swf::render::ColorTransform;
using swf::render::FillKind;
using swf::render::FillStyle;
using swf::render::GradientStop;
using swf::render::Interpolation;
using swf::render::LineStyle;
using swf::render::Renderer;
using swf::render::SpreadMode;
using swf::render::Surface;

constexpr std::uint32_t kWhite = 0xFFFFFFFF;

Surface whiteSurface(int w, int h) {
  Surface s(w, h);
  s.fill(kWhite);
  return s;
}

// Two triangles splitting a square along its diagonal, in the ways a shape record can say it:
// two closed paths, or one diagonal edge carrying a fill on each side.
struct SeamCase {
  const char* name;
  std::vector<Path> paths;
};

std::vector<SeamCase> seamCases(double x0, double y0, double x1, double y1) {
  const Contour upper = {{x0, y0}, {x1, y0}, {x1, y1}};
  const Contour lower = {{x0, y0}, {x1, y1}, {x0, y1}};
  Path diagonal;
  diagonal.fill0 = 1;  // upper right of the edge from top left to bottom right
  diagonal.fill1 = 2;
  diagonal.start = twips(x0, y0);
  diagonal.segments = {Segment{{}, twips(x1, y1), false}};
  Path rim1;
  rim1.fill1 = 1;
  rim1.start = twips(x1, y1);
  rim1.segments = {Segment{{}, twips(x1, y0), false}, Segment{{}, twips(x0, y0), false}};
  Path rim2;
  rim2.fill0 = 2;
  rim2.start = twips(x1, y1);
  rim2.segments = {Segment{{}, twips(x0, y1), false}, Segment{{}, twips(x0, y0), false}};
  return {{"two closed paths", {closedPath(upper, 0, 1), closedPath(lower, 2, 0)}},
          {"one edge, a fill on each side", {diagonal, rim1, rim2}}};
}

TEST(RenderSeams, RegionsOfOneShapeSharingAnEdgeLeaveNoLighterPixels) {
  for (const SeamCase& c : seamCases(10.3, 7.6, 61.7, 52.2)) {
    Shape shape;
    shape.fills = {solidFill(255, 0, 0), solidFill(0, 0, 255)};
    shape.paths = c.paths;
    Surface s = whiteSurface(72, 60);
    Renderer().drawShape(s, shape, kTwipsToPixels);
    int diagonalPixels = 0;
    for (int y = 8; y < 52; ++y) {
      for (int x = 11; x < 61; ++x) {
        const std::uint32_t p = s.pixel(x, y);
        // Inside the square no white shows through: green stays 0, red and blue sum to 255.
        ASSERT_EQ(green(p), 0) << c.name << " at " << x << "," << y;
        ASSERT_NEAR(red(p) + blue(p), 255, 1) << c.name << " at " << x << "," << y;
        if (red(p) > 0 && blue(p) > 0) ++diagonalPixels;
      }
    }
    EXPECT_GT(diagonalPixels, 40) << c.name;  // the edge itself is anti-aliased
  }
}

TEST(RenderSeams, SameColourOnBothSidesIsUniform) {
  for (const SeamCase& c : seamCases(10.3, 7.6, 61.7, 52.2)) {
    Shape shape;
    shape.fills = {solidFill(200, 30, 90), solidFill(200, 30, 90)};
    shape.paths = c.paths;
    Surface s = whiteSurface(72, 60);
    Renderer().drawShape(s, shape, kTwipsToPixels);
    for (int y = 8; y < 52; ++y) {
      for (int x = 11; x < 61; ++x) ASSERT_EQ(s.pixel(x, y), 0xFFC81E5Au) << c.name << x << "," << y;
    }
  }
}

// A horizontal ramp over pixels 0..256 of a 400-pixel-wide shape.
FillStyle ramp(FillKind kind, SpreadMode spread, std::vector<GradientStop> stops) {
  FillStyle f;
  f.kind = kind;
  f.spread = spread;
  f.stops = std::move(stops);
  // Gradient square (-16384..16384) onto 0..256 pixels = 0..5120 twips.
  f.matrix = Matrix{5120.0 / 32768, 0, 0, 5120.0 / 32768, 2560, 2560};
  return f;
}

const std::vector<GradientStop> kBlackToWhite = {{0, {0, 0, 0, 255}}, {255, {255, 255, 255, 255}}};

Surface drawFill(const FillStyle& fill, int w, int h, const ColorTransform& cx = {}) {
  Shape shape;
  shape.fills = {fill};
  shape.paths = {closedPath(rect(0, 0, w, h), 0, 1)};
  Surface s = whiteSurface(w, h);
  Renderer().drawShape(s, shape, kTwipsToPixels, cx);
  return s;
}

TEST(RenderGradients, LinearRampAndItsSpreadModes) {
  // Pixel centre x + 0.5 sits at ratio 255 * (x + 0.5) / 256 of the ramp.
  auto expected = [](double pos) { return static_cast<int>(std::lround(255 * pos / 256)); };
  struct Case {
    SpreadMode spread;
    int x;
    int grey;
  };
  const Case cases[] = {
      {SpreadMode::Pad, 0, expected(0.5)},      {SpreadMode::Pad, 100, expected(100.5)},
      {SpreadMode::Pad, 255, expected(255.5)},  {SpreadMode::Pad, 300, 255},
      {SpreadMode::Repeat, 266, expected(10.5)}, {SpreadMode::Repeat, 100, expected(100.5)},
      {SpreadMode::Reflect, 266, expected(245.5)}, {SpreadMode::Reflect, 100, expected(100.5)},
  };
  for (const Case& c : cases) {
    const Surface s = drawFill(ramp(FillKind::LinearGradient, c.spread, kBlackToWhite), 400, 4);
    const std::uint32_t p = s.pixel(c.x, 2);
    EXPECT_NEAR(red(p), c.grey, 1) << "spread " << int(c.spread) << " x " << c.x;
    EXPECT_EQ(red(p), blue(p));
  }
}

TEST(RenderGradients, StopsBetweenAndBeyondTheirRatios) {
  // Red until ratio 64, blending to blue at 192, blue after.
  const std::vector<GradientStop> stops = {{64, {255, 0, 0, 255}}, {192, {0, 0, 255, 255}}};
  const Surface s = drawFill(ramp(FillKind::LinearGradient, SpreadMode::Pad, stops), 256, 2);
  EXPECT_EQ(s.pixel(10, 1), 0xFFFF0000u);
  EXPECT_EQ(s.pixel(250, 1), 0xFF0000FFu);
  const std::uint32_t mid = s.pixel(128, 1);  // ratio 128: halfway between the stops
  EXPECT_NEAR(red(mid), 127, 2);
  EXPECT_NEAR(blue(mid), 128, 2);
}

TEST(RenderGradients, LinearRgbInterpolationIsLighterInTheMiddle) {
  FillStyle f = ramp(FillKind::LinearGradient, SpreadMode::Pad, kBlackToWhite);
  f.interpolation = Interpolation::LinearRgb;
  const Surface s = drawFill(f, 256, 2);
  // Half the light of white is about 188 in sRGB, where plain RGB interpolation gives 128.
  EXPECT_NEAR(red(s.pixel(128, 1)), 188, 2);
  EXPECT_EQ(red(s.pixel(0, 1)), 0);
  EXPECT_EQ(red(s.pixel(255, 1)), 255);
}

TEST(RenderGradients, RadialAndFocal) {
  FillStyle radial = ramp(FillKind::RadialGradient, SpreadMode::Pad, kBlackToWhite);
  // Centre at pixel (128,128), radius 128.
  radial.matrix = Matrix{5120.0 / 32768, 0, 0, 5120.0 / 32768, 2560, 2560};
  Surface s = drawFill(radial, 256, 256);
  EXPECT_LE(red(s.pixel(128, 128)), 2);
  EXPECT_NEAR(red(s.pixel(128 + 64, 128)), 128, 2);
  EXPECT_NEAR(red(s.pixel(128, 128 - 64)), 128, 2);
  EXPECT_EQ(red(s.pixel(2, 2)), 255);  // beyond the rim: padded

  FillStyle repeat = radial;
  repeat.spread = SpreadMode::Repeat;
  s = drawFill(repeat, 256, 256);
  EXPECT_LE(red(s.pixel(128 + 92, 128 + 92)), 8);  // just past the rim the ramp starts again

  FillStyle focal = radial;
  focal.kind = FillKind::FocalGradient;
  focal.focalPoint = 0.5f;  // the focus at (192, 128)
  s = drawFill(focal, 256, 256);
  EXPECT_LE(red(s.pixel(192, 128)), 3);
  // Halfway from the focus to the rim, either way along the axis.
  EXPECT_NEAR(red(s.pixel(224, 128)), 128, 4);
  EXPECT_NEAR(red(s.pixel(96, 128)), 128, 4);
}

TEST(RenderPaint, ColourTransformAppliesToEveryPaint) {
  ColorTransform cx;
  cx.mr = 2;
  cx.ab = 50;
  cx.ma = 0.5f;
  Surface s = drawFill(solidFill(100, 100, 100), 8, 8, cx);
  // (200, 100, 150) at alpha 128 over white.
  const std::uint32_t p = s.pixel(4, 4);
  EXPECT_NEAR(red(p), 200 * 128 / 255 + 127, 1);
  EXPECT_NEAR(green(p), 100 * 128 / 255 + 127, 1);
  EXPECT_NEAR(blue(p), 150 * 128 / 255 + 127, 1);

  s = drawFill(ramp(FillKind::LinearGradient, SpreadMode::Pad, kBlackToWhite), 256, 2, cx);
  EXPECT_NEAR(blue(s.pixel(0, 1)), 50 * 128 / 255 + 127, 1);  // black plus 50 blue, half alpha
}

// A 40-pixel horizontal line at y = 20 from x = 10, 4 pixels wide unless said otherwise.
Surface drawLine(LineStyle line, const Matrix& m = kTwipsToPixels, double y = 20) {
  Shape shape;
  shape.lines = {line};
  Path p;
  p.line = 1;
  p.start = twips(10, y);
  p.segments = {Segment{{}, twips(50, y), false}};
  shape.paths = {p};
  Surface s = whiteSurface(64, 40);
  Renderer().drawShape(s, shape, m);
  return s;
}

LineStyle blackLine(int widthPixels, CapStyle cap) {
  LineStyle l;
  l.width = static_cast<std::uint16_t>(widthPixels * 20);
  l.color = {0, 0, 0, 255};
  l.startCap = l.endCap = cap;
  return l;
}

TEST(RenderStrokes, WidthAndCaps) {
  struct Case {
    CapStyle cap;
    int firstColumn, lastColumn;  // fully covered columns of the covered rows
  };
  for (const Case& c : {Case{CapStyle::None, 10, 49}, Case{CapStyle::Square, 8, 51},
                        Case{CapStyle::Round, 10, 49}}) {
    const Surface s = drawLine(blackLine(4, c.cap));
    for (int y = 18; y < 22; ++y) {
      for (int x = c.firstColumn; x <= c.lastColumn; ++x) ASSERT_EQ(s.pixel(x, y), 0xFF000000u) << x << "," << y;
    }
    for (int x = 0; x < 64; ++x) {
      EXPECT_EQ(s.pixel(x, 17), kWhite);
      EXPECT_EQ(s.pixel(x, 22), kWhite);
    }
    if (c.cap == CapStyle::Round) {
      // The half disc of radius 2 beyond each end: partly covered pixels, none full.
      EXPECT_GT(red(s.pixel(8, 19)), 0);
      EXPECT_LT(red(s.pixel(8, 19)), 255);
      EXPECT_LT(red(s.pixel(9, 20)), 60);
      EXPECT_EQ(s.pixel(7, 20), kWhite);
    } else {
      EXPECT_EQ(s.pixel(c.firstColumn - 1, 20), kWhite);
      EXPECT_EQ(s.pixel(c.lastColumn + 1, 20), kWhite);
    }
  }
}

TEST(RenderStrokes, HairlinesAndScaling) {
  // Width 0 still draws one pixel: centred on a pixel row, exactly that row.
  Surface s = drawLine(blackLine(0, CapStyle::None), kTwipsToPixels, 20.5);
  EXPECT_EQ(s.pixel(30, 20), 0xFF000000u);
  EXPECT_EQ(s.pixel(30, 19), kWhite);
  EXPECT_EQ(s.pixel(30, 21), kWhite);

  // One pixel of twips, drawn at half scale, is still one pixel wide.
  const Matrix half{1.0 / 40, 0, 0, 1.0 / 40, 0, 0};
  s = drawLine(blackLine(1, CapStyle::None), half, 41);
  EXPECT_EQ(s.pixel(15, 20), 0xFF000000u);
  EXPECT_EQ(s.pixel(15, 19), kWhite);

  // Doubled by the matrix: 2 pixels become 4; unless the style keeps its width.
  const Matrix twice{1.0 / 10, 0, 0, 1.0 / 10, 0, 0};
  LineStyle l = blackLine(2, CapStyle::None);
  s = drawLine(l, twice, 10);  // y = 20 pixels
  EXPECT_EQ(s.pixel(40, 18), 0xFF000000u);
  EXPECT_EQ(s.pixel(40, 21), 0xFF000000u);
  l.noHScale = l.noVScale = true;
  s = drawLine(l, twice, 10);
  EXPECT_EQ(s.pixel(40, 19), 0xFF000000u);
  EXPECT_EQ(s.pixel(40, 20), 0xFF000000u);
  EXPECT_EQ(s.pixel(40, 18), kWhite);
}

TEST(RenderStrokes, FillPaintedStrokeUsesTheFill) {
  LineStyle l = blackLine(4, CapStyle::None);
  l.hasFill = true;
  l.fill = solidFill(0, 200, 0);
  const Surface s = drawLine(l);
  EXPECT_EQ(s.pixel(30, 20), 0xFF00C800u);
}

TEST(RenderStrokes, ClosedPathIsJoinedAtItsStartUnlessNoClose) {
  // A square outline with miter joins: the start corner is mitred when closed, and capped
  // (here with no cap, so the corner is notched) when noClose.
  Shape shape;
  LineStyle l = blackLine(6, CapStyle::None);
  l.join = swf::render::JoinStyle::Miter;
  shape.lines = {l};
  shape.paths = {closedPath(rect(10, 10, 40, 30), 0, 0, 1)};
  Surface s = whiteSurface(50, 40);
  Renderer().drawShape(s, shape, kTwipsToPixels);
  EXPECT_EQ(s.pixel(8, 8), 0xFF000000u);  // the outer corner of the start vertex
  shape.lines[0].noClose = true;
  s = whiteSurface(50, 40);
  Renderer().drawShape(s, shape, kTwipsToPixels);
  EXPECT_EQ(s.pixel(8, 8), kWhite);
  EXPECT_EQ(s.pixel(41, 8), 0xFF000000u);  // the other corners stay mitred
}

TEST(RenderRobustness, HostileNumbersStayBounded) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Shape plane;
  plane.fills = {solidFill(0, 0, 255)};
  plane.paths = {closedPath(rect(-1e36, -1e36, 1e36, 1e36), 0, 1)};
  // A rectangle far beyond any surface still covers all of it.
  Surface s = whiteSurface(32, 16);
  Renderer().drawShape(s, plane, kTwipsToPixels);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 32; ++x) ASSERT_EQ(s.pixel(x, y), 0xFF0000FFu);
  }
  // Infinite or undefined geometry draws nothing.
  Shape bad = plane;
  bad.paths = {closedPath(rect(-inf, -inf, inf, inf), 0, 1), closedPath(rect(nan, 0, 10, 10), 0, 1)};
  bad.lines = {blackLine(2, CapStyle::Round)};
  bad.paths[0].line = bad.paths[1].line = 1;
  s = whiteSurface(32, 16);
  Renderer().drawShape(s, bad, kTwipsToPixels);
  Renderer().drawShape(s, plane, Matrix{nan, 0, 0, 1, 0, 0});
  Renderer().drawShape(s, plane, Matrix{inf, 0, 0, inf, 0, 0});
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 32; ++x) ASSERT_EQ(s.pixel(x, y), kWhite) << x << "," << y;
  }
  // A gradient collapsed to a line does not divide by zero.
  FillStyle g = ramp(FillKind::RadialGradient, SpreadMode::Pad, kBlackToWhite);
  g.matrix = Matrix{0, 0, 0, 0, 0, 0};
  s = drawFill(g, 8, 8);
  EXPECT_EQ(s.pixel(4, 4), 0xFFFFFFFFu);  // its last colour
}

TEST(RenderRobustness, ManyEdgesDrawLikeAFew) {
  // The same disc from 2^18 straight edges and from 512: the same picture.
  auto disc = [](int n) {
    Contour c;
    for (int i = 0; i < n; ++i) {
      const double a = 2 * 3.14159265358979 * i / n;
      c.push_back({40 + 30 * std::cos(a), 30 + 25 * std::sin(a)});
    }
    Shape shape;
    shape.fills = {solidFill(0, 0, 0)};
    shape.paths = {closedPath(c, 0, 1)};
    Surface s = whiteSurface(80, 60);
    Renderer().drawShape(s, shape, Matrix{1.0 / 20, 0, 0, 1.0 / 20, 0, 0});
    return s;
  };
  const Surface many = disc(1 << 18), few = disc(512);
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 80; ++x) {
      ASSERT_NEAR(red(many.pixel(x, y)), red(few.pixel(x, y)), 3) << x << "," << y;
    }
  }
}

}  // namespace
