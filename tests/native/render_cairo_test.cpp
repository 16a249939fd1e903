// Our rasterizer against cairo on the same paths: fills (even-odd) and strokes. The two differ
// only in how they estimate partial coverage at edges (cairo samples a grid, we integrate the
// exact area), so they agree within a small tolerance stated below. Where two edges of one fill
// cross inside a pixel, the exact-area sum folded by the even-odd rule is not the covered area
// (the fold cannot see which parts of the pixel overlap), so those few pixels may differ more.
#if TL_HAVE_CAIRO

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "render_shapes.h"

namespace {

using namespace render_test;
using swf::render::CapStyle;
using swf::render::JoinStyle;
using swf::render::LineStyle;
using swf::render::Renderer;
using swf::render::Surface;

// Surface size in pixels for both renders; compare reads exactly kW by kH pixels from each side,
// so both surfaces must be this size.
constexpr int kW = 96, kH = 80;
// Largest difference of any channel of a pixel, allowed everywhere but in at most
// kCrossingPixels pixels; mean difference over all channels of all pixels.
constexpr int kMaxChannelDiff = 32;
// Only the fill test allows pixels beyond kMaxChannelDiff. The stroke test requires the maximum
// itself to stay within kMaxChannelDiff.
constexpr int kCrossingPixels = 6;
// Averaged over kW * kH * 4 = 30720 channel values, 0.35 allows a summed absolute difference of
// about 10752 units.
constexpr double kMeanChannelDiff = 0.35;

// Result of one comparison: the largest channel difference anywhere, the count of pixels past the
// limit, and the mean.
struct Diff {
  int max = 0;
  int over = 0;  // pixels beyond kMaxChannelDiff
  double mean = 0;
};

// Reads both pictures as packed 32-bit pixels and splits each into its four 8-bit channels. Both
// sides are compared as words, not bytes, so byte order does not affect the result.
Diff compare(const Surface& ours, cairo_surface_t* theirs, const char* name) {
  // Any drawing cairo still holds back must reach memory before cairo_image_surface_get_data is
  // read below.
  cairo_surface_flush(theirs);
  // When TL_RENDER_DUMP names a directory, the case name becomes a file name with spaces and
  // commas replaced. For example, "square caps, miter joins" becomes
  // "square_caps__miter_joins.cairo.png" and "square_caps__miter_joins.ours.png".
  if (const char* dir = std::getenv("TL_RENDER_DUMP")) {
    // Both pictures as PNG files, to look at a difference.
    std::string base = std::string(dir) + "/" + name;
    for (char& ch : base) if (ch == ' ' || ch == ',') ch = '_';
    cairo_surface_write_to_png(theirs, (base + ".cairo.png").c_str());
    // Wraps our pixel buffer in a cairo surface of the same size and stride, without copying, so
    // cairo can write it as PNG. This assumes our layout is ARGB32.
    cairo_surface_t* mine = cairo_image_surface_create_for_data(
        const_cast<unsigned char*>(ours.bytes()), CAIRO_FORMAT_ARGB32, kW, kH, ours.stride());
    cairo_surface_write_to_png(mine, (base + ".ours.png").c_str());
    cairo_surface_destroy(mine);
  }
  const unsigned char* data = cairo_image_surface_get_data(theirs);
  const int stride = cairo_image_surface_get_stride(theirs);
  Diff d;
  double sum = 0;
  for (int y = 0; y < kH; ++y) {
    // Rows are addressed with cairo's own stride, which may be wider than kW * 4 bytes.
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    for (int x = 0; x < kW; ++x) {
      const std::uint32_t a = ours.pixel(x, y), b = row[x];
      int pixelMax = 0;
      // Shifts 0, 8, 16 and 24 give blue, green, red and alpha of an ARGB32 word.
      for (int s = 0; s < 32; s += 8) {
        const int diff = std::abs(static_cast<int>((a >> s) & 255) - static_cast<int>((b >> s) & 255));
        pixelMax = std::max(pixelMax, diff);
        sum += diff;
      }
      d.max = std::max(d.max, pixelMax);
      // A pixel counts once, however many of its channels exceed the limit.
      if (pixelMax > kMaxChannelDiff) ++d.over;
    }
  }
  d.mean = sum / (kW * kH * 4.0);
  return d;
}

// The same contours, given to cairo in pixels (quadratics raised to cubics).
void tracePath(cairo_t* cr, const std::vector<Contour>& contours, const Matrix& pixelMatrix) {
  // The same affine formula the fill test applies to the vertices it hands our renderer, so both
  // sides see identical pixel coordinates.
  auto map = [&](double x, double y, double& ox, double& oy) {
    ox = pixelMatrix.a * x + pixelMatrix.c * y + pixelMatrix.tx;
    oy = pixelMatrix.b * x + pixelMatrix.d * y + pixelMatrix.ty;
  };
  for (const Contour& c : contours) {
    double px, py;
    map(c[0].x, c[0].y, px, py);
    cairo_move_to(cr, px, py);
    // Runs one past the last vertex; i % size wraps to vertex 0, so the closing edge is emitted
    // too, as a curve if vertex 0 is curved. A triangle emits edges to v1, v2 and v0.
    for (std::size_t i = 1; i <= c.size(); ++i) {
      const Vertex& v = c[i % c.size()];
      double x, y;
      map(v.x, v.y, x, y);
      if (v.curved) {
        double qx, qy;
        map(v.cx, v.cy, qx, qy);
        // Raises the quadratic to a cubic with controls two thirds of the way from each end to the
        // quadratic control. For example, P0 (0,0), Q (3,3) and P2 (6,0) give cubic controls (2,2)
        // and (4,2).
        cairo_curve_to(cr, px + 2.0 / 3 * (qx - px), py + 2.0 / 3 * (qy - py),
                       x + 2.0 / 3 * (qx - x), y + 2.0 / 3 * (qy - y), x, y);
      } else {
        cairo_line_to(cr, x, y);
      }
      // The next curve's first control needs this edge's end point.
      px = x;
      py = y;
    }
    cairo_close_path(cr);
  }
}

struct FillCase {
  const char* name;
  std::vector<Contour> contours;
  Matrix pixelMatrix;  // applied to the contours' pixel coordinates
};

// Eleven cases, matching the Range(0, 11) of the instantiation below.
std::vector<FillCase> fillCases() {
  const Matrix id{};
  const double big = 4e6;  // cairo's fixed point reaches about 8e6
  return {
      {"triangle", {{{10.3, 5.7}, {80.2, 30.1}, {25.5, 70.9}}}, id},
      {"circle of curves", {circle(48, 40, 30.4)}, id},
      {"self-intersecting star",
       {{{48, 4}, {70, 72}, {12, 30}, {84, 30}, {26, 72}}},
       id},
      {"rectangle with a hole", {rect(8, 8, 88, 72), rect(30.5, 25.25, 60.75, 50.5)}, id},
      {"sub-pixel triangle", {{{20.2, 20.2}, {20.7, 20.4}, {20.4, 20.9}}}, id},
      {"sliver", {{{2, 3}, {94, 76}, {94, 77.2}}}, id},
      {"thin vertical", {rect(40.3, 2, 40.55, 78)}, id},
      {"negative coordinates", {circle(-10, -5, 40), rect(-200, 60, 30, 300)}, id},
      {"huge coordinates", {{{-big, -big}, {big, 0}, {-big, big}}, {{48, 40}, {big, big * 0.7}, {big, big}}}, id},
      {"rotated and scaled", {rect(-20, -10, 20, 10), circle(0, 0, 8)},
       Matrix{1.6 * 0.866, 1.6 * 0.5, -0.9 * 0.5, 0.9 * 0.866, 48.25, 40.5}},
      {"overlapping curves",
       {circle(35, 40, 25), circle(60, 40, 25), circle(48, 30, 12)},
       id},
  };
}

class CairoFill : public ::testing::TestWithParam<std::size_t> {};

TEST_P(CairoFill, MatchesCairoEvenOdd) {
  // The whole list is rebuilt for each parameter and one case copied out; the index must be below
  // the list's size.
  const FillCase c = fillCases()[GetParam()];
  Shape shape;
  // The same colour and alpha go to cairo at the source-rgba call below, and both are drawn over
  // opaque white.
  shape.fills = {solidFill(30, 90, 200, 230)};
  for (std::size_t i = 0; i < c.contours.size(); ++i) {
    // Alternate the side the fill is on: the side does not change what is filled.
    Contour mapped;
    // Applies the case's matrix to end and control points before closedPath scales pixels to
    // twips. kTwipsToPixels in drawShape undoes that scaling.
    for (const Vertex& v : c.contours[i]) {
      const Matrix& m = c.pixelMatrix;
      mapped.push_back({m.a * v.x + m.c * v.y + m.tx, m.b * v.x + m.d * v.y + m.ty, v.curved,
                        m.a * v.cx + m.c * v.cy + m.tx, m.b * v.cx + m.d * v.cy + m.ty});
    }
    // Even contours carry fill style 1 on their fill1 side, odd ones on fill0. For example, the
    // hole rectangle (index 1) gets closedPath(mapped, 1, 0).
    shape.paths.push_back(i % 2 ? closedPath(mapped, 1, 0) : closedPath(mapped, 0, 1));
  }
  Surface ours(kW, kH);
  ours.fill(0xFFFFFFFF);
  Renderer renderer;
  renderer.drawShape(ours, shape, kTwipsToPixels);

  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgba(cr, 30 / 255.0, 90 / 255.0, 200 / 255.0, 230 / 255.0);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  // Maximum distance, in pixels, that cairo's flattened curves may stray from the true ones, kept
  // small so flattening adds little to the difference.
  cairo_set_tolerance(cr, 0.05);
  tracePath(cr, c.contours, c.pixelMatrix);
  cairo_fill(cr);
  // The surface must still exist while compare reads it; it is destroyed only afterwards.
  const Diff d = compare(ours, surface, c.name);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  // Fills are judged by how many pixels exceed the limit, not by the maximum, leaving room for
  // edge crossings inside a pixel.
  EXPECT_LE(d.over, kCrossingPixels) << c.name;
  EXPECT_LE(d.mean, kMeanChannelDiff) << c.name;
  // With TL_RENDER_DIFF set, the statistics are printed even when the expectations pass.
  if (std::getenv("TL_RENDER_DIFF")) {
    std::printf("%-24s max %3d over %d mean %.3f\n", c.name, d.max, d.over, d.mean);
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, CairoFill, ::testing::Range<std::size_t>(0, 11));

struct StrokeCase {
  const char* name;
  std::vector<Vertex> points;  // an open polyline unless the last repeats the first
  double width;                // pixels
  CapStyle cap;
  JoinStyle join;
  double miterLimit;
};

// Nine cases, matching Range(0, 9) below.
std::vector<StrokeCase> strokeCases() {
  const std::vector<Vertex> zigzag = {{10, 60}, {30, 15}, {50, 65}, {70, 20}, {88, 50}};
  const std::vector<Vertex> square = {{20, 20}, {76, 20}, {76, 60}, {20, 60}, {20, 20}};
  // The arc's control point lies at y = -30, above the surface. The curve itself peaks at y = 20,
  // halfway between the ends' 70 and the control's -30.
  const std::vector<Vertex> arc = {{10, 70}, {86, 70, true, 48, -30}};
  return {
      {"hairline", {{5.5, 10.5}, {90.5, 70.5}, {20, 75}}, 1, CapStyle::None, JoinStyle::Bevel, 3},
      {"round caps and joins", zigzag, 6, CapStyle::Round, JoinStyle::Round, 3},
      {"square caps, miter joins", zigzag, 5, CapStyle::Square, JoinStyle::Miter, 10},
      {"no caps, bevel joins", zigzag, 7, CapStyle::None, JoinStyle::Bevel, 3},
      {"miter over its limit", zigzag, 5, CapStyle::None, JoinStyle::Miter, 1.5},
      {"closed square, miter", square, 8, CapStyle::None, JoinStyle::Miter, 3},
      {"curve", arc, 4.5, CapStyle::Round, JoinStyle::Round, 3},
      {"wide curve", {{14, 76}, {82, 76, true, 48, 0}}, 22, CapStyle::Square, JoinStyle::Round, 3},
      {"crossing itself", {{10, 10}, {86, 70}, {86, 10}, {10, 70}}, 5, CapStyle::Round, JoinStyle::Miter, 4},
  };
}

class CairoStroke : public ::testing::TestWithParam<std::size_t> {};

TEST_P(CairoStroke, MatchesCairo) {
  const StrokeCase c = strokeCases()[GetParam()];
  Shape shape;
  LineStyle line;
  // Pixels to twips, truncated. For example, 4.5 gives 90 and 22 gives 440.
  line.width = static_cast<std::uint16_t>(c.width * 20);
  line.color = {200, 40, 20, 255};
  line.startCap = line.endCap = c.cap;
  line.join = c.join;
  line.miterLimit = static_cast<float>(c.miterLimit);
  shape.lines = {line};
  // Built directly rather than with closedPath, so a closed case reaches its start only through
  // its repeated last point.
  Path p;
  p.line = 1;
  p.start = twips(c.points[0].x, c.points[0].y);
  for (std::size_t i = 1; i < c.points.size(); ++i) {
    Segment s;
    s.to = twips(c.points[i].x, c.points[i].y);
    s.curved = c.points[i].curved;
    // Every segment gets a control; straight points have cx and cy at their default of 0.
    s.control = twips(c.points[i].cx, c.points[i].cy);
    p.segments.push_back(s);
  }
  shape.paths = {p};
  Surface ours(kW, kH);
  ours.fill(0xFFFFFFFF);
  Renderer renderer;
  renderer.drawShape(ours, shape, kTwipsToPixels);

  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 200 / 255.0, 40 / 255.0, 20 / 255.0);
  cairo_set_line_width(cr, c.width);
  // CapStyle::None maps to cairo's butt cap, which ends the stroke flush at the end point.
  cairo_set_line_cap(cr, c.cap == CapStyle::Round    ? CAIRO_LINE_CAP_ROUND
                         : c.cap == CapStyle::Square ? CAIRO_LINE_CAP_SQUARE
                                                     : CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, c.join == JoinStyle::Round   ? CAIRO_LINE_JOIN_ROUND
                          : c.join == JoinStyle::Miter ? CAIRO_LINE_JOIN_MITER
                                                       : CAIRO_LINE_JOIN_BEVEL);
  cairo_set_miter_limit(cr, c.miterLimit);
  cairo_set_tolerance(cr, 0.05);
  const auto& pts = c.points;
  // A polyline counts as closed only with more than two points and an exactly equal first and last
  // point. Of these cases, only "closed square, miter" qualifies.
  const bool closed = pts.size() > 2 && pts.front().x == pts.back().x && pts.front().y == pts.back().y;
  cairo_move_to(cr, pts[0].x, pts[0].y);
  for (std::size_t i = 1; i < pts.size(); ++i) {
    // The repeated last point becomes close_path, so cairo joins the start corner with the case's
    // join instead of capping both ends there.
    if (closed && i == pts.size() - 1) {
      cairo_close_path(cr);
    } else if (pts[i].curved) {
      // Same two-thirds conversion as tracePath, taking the previous point as the curve's start.
      const Vertex& a = pts[i - 1];
      const Vertex& b = pts[i];
      cairo_curve_to(cr, a.x + 2.0 / 3 * (b.cx - a.x), a.y + 2.0 / 3 * (b.cy - a.y),
                     b.x + 2.0 / 3 * (b.cx - b.x), b.y + 2.0 / 3 * (b.cy - b.y), b.x, b.y);
    } else {
      cairo_line_to(cr, pts[i].x, pts[i].y);
    }
  }
  cairo_stroke(cr);
  const Diff d = compare(ours, surface, c.name);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  // Stroke outlines are filled non-zero, where crossings are exact: every pixel within bounds.
  EXPECT_LE(d.max, kMaxChannelDiff) << c.name;
  // Strokes face the same mean limit as fills.
  EXPECT_LE(d.mean, kMeanChannelDiff) << c.name;
  if (std::getenv("TL_RENDER_DIFF")) std::printf("%-24s max %3d mean %.3f\n", c.name, d.max, d.mean);
}

// The count must match the nine stroke cases.
INSTANTIATE_TEST_SUITE_P(Polylines, CairoStroke, ::testing::Range<std::size_t>(0, 9));

}  // namespace

#else
#include <gtest/gtest.h>
// Without cairo, one skipped test reports why there is no comparison.
TEST(CairoOracle, Missing) { GTEST_SKIP() << "cairo not found: the rasterizer is not compared"; }
#endif
