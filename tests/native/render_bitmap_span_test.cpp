// Bitmap fill spans: the run loops (row copies, single rows and columns, clamped edges, seams of
// repeating bitmaps, the vector loops) give what sampling each pixel on its own gives, for
// bitmaps scaled, turned, mirrored, shrunk and one pixel thin, and through colour transforms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "swf/render/bitmap_span.h"
#include "swf/render/paint.h"
#include "swf/render/pixel_color.h"

namespace {

using swf::render::BitmapSource;
using swf::render::BitmapView;
using swf::render::ColorTransform;
using swf::render::FillKind;
using swf::render::FillStyle;
using swf::render::Matrix;
using swf::render::Paint;

// Builds a bitmap from a fixed seed, so every run samples the same pixels. bitmap() returns this
// one view for any id, so the fill needs no bitmapId.
struct OneBitmap final : BitmapSource {
  std::vector<std::uint32_t> pixels;
  BitmapView view;
  OneBitmap(int w, int h, unsigned seed) : pixels(static_cast<std::size_t>(w) * h) {
    std::mt19937 rng(seed);
    for (std::uint32_t& p : pixels) {
      // A quarter of the pixels (rng() % 4 == 0) get a random alpha. Each colour channel is then
      // drawn from 0..alpha, so no channel exceeds its alpha, and alpha 0 gives an all-zero pixel.
      const std::uint32_t a = rng() % 4 ? 255 : rng() % 256;  // mostly opaque, as photos are
      auto channel = [&] { return a ? static_cast<std::uint32_t>(rng() % (a + 1)) : 0u; };
      p = a << 24 | channel() << 16 | channel() << 8 | channel();
    }
    view = {pixels.data(), w, h, false};
  }
  const BitmapView* bitmap(std::uint16_t) const override { return &view; }
};

// Blends each of the four bytes with weight f out of 256, rounding to nearest. For example,
// channel 0 against 255 at f = 128 gives (255*128 + 128) >> 8 = 128.
std::uint32_t mix(std::uint32_t p0, std::uint32_t p1, std::uint32_t f) {
  std::uint32_t out = 0;
  for (int s = 0; s < 32; s += 8) {
    out |= ((((p0 >> s) & 255) * (256 - f) + ((p1 >> s) & 255) * f + 128) >> 8) << s;
  }
  return out;
}

// Casting truncates toward zero, so callers pass values already floored. With repeat the double
// modulo wraps negatives: -1 in a width of 23 gives 22. Without repeat the index clamps to the
// edge pixel.
int index(double whole, int size, bool repeat) {
  const long long i = static_cast<long long>(whole);
  if (repeat) return static_cast<int>(((i % size) + size) % size);
  return static_cast<int>(std::clamp<long long>(i, 0, size - 1));
}

// The colour of the pixel centred at (px, py), sampled on its own in floating point. Sets
// `nearBoundary` where a nearest sample lies so close to a pixel boundary that rounding may pick
// either side.
std::uint32_t reference(const Paint& p, double px, double py, bool& nearBoundary) {
  const BitmapView& bm = *p.bitmap;
  // Maps the view pixel centre into bitmap coordinates through the paint's pixel-to-bitmap
  // coefficients.
  double u = p.ua * px + p.uc * py + p.utx, v = p.ub * px + p.ud * py + p.uty;
  auto at = [&](int x, int y) { return bm.pixels[static_cast<std::size_t>(y) * bm.width + x]; };
  if (!p.smooth) {
    // A nearest sample within 1e-6 of a whole coordinate could floor to either neighbour, so the
    // caller skips it.
    nearBoundary = std::fabs(u - std::round(u)) < 1e-6 || std::fabs(v - std::round(v)) < 1e-6;
    return at(index(std::floor(u), bm.width, p.repeat), index(std::floor(v), bm.height, p.repeat));
  }
  nearBoundary = false;
  // Moves to centre-relative coordinates, so a sample at a bitmap pixel's centre gets weight 0
  // from its neighbour. For example, u = 3.75 becomes 3.25, so fu = 3 and wx = 64: three quarters
  // of column 3 and one quarter of column 4.
  u -= 0.5;
  v -= 0.5;
  const double fu = std::floor(u), fv = std::floor(v);
  const auto wx = static_cast<std::uint32_t>(std::lround((u - fu) * 256));
  const auto wy = static_cast<std::uint32_t>(std::lround((v - fv) * 256));
  const int x0 = index(fu, bm.width, p.repeat), x1 = index(fu + 1, bm.width, p.repeat);
  const int y0 = index(fv, bm.height, p.repeat), y1 = index(fv + 1, bm.height, p.repeat);
  // Blends down each column first, then across the two columns, with weights rounded to 1/256.
  return mix(mix(at(x0, y0), at(x0, y1), wy), mix(at(x1, y0), at(x1, y1), wy), wx);
}

// Returns the largest absolute difference over the four bytes, alpha included.
int channelDifference(std::uint32_t a, std::uint32_t b) {
  int most = 0;
  for (int s = 0; s < 32; s += 8) {
    most = std::max(most, std::abs(static_cast<int>((a >> s) & 255) - static_cast<int>((b >> s) & 255)));
  }
  return most;
}

struct Case {
  const char* name;
  int width, height;
  // Given in view pixels; the test multiplies it by 20 into twips before use.
  Matrix bitmapToPixels;
  bool repeat, smooth;
  ColorTransform color{};
};

// Rotates by degrees with a uniform scale, then translates. Fields are in a, b, c, d, tx, ty
// order.
Matrix turned(double degrees, double scale, double tx, double ty) {
  const double r = degrees * M_PI / 180;
  return {scale * std::cos(r), scale * std::sin(r), -scale * std::sin(r), scale * std::cos(r), tx, ty};
}

// The "hair off whole pixels" cases put smoothing weights near 0 and 256, where rounding between
// the run loops and the reference matters most.
const Case kCases[] = {
    {"enlarged, clipped, smoothed", 23, 17, {1.97, 0, 0, 1.67, 3.3, 2.1}, false, true},
    {"enlarged, repeating, smoothed", 23, 17, {2.5, 0, 0, 2.5, -7.25, 1.5}, true, true},
    {"shrunk, repeating, smoothed", 23, 17, {0.75, 0, 0, 0.6, 1.1, -3.7}, true, true},
    {"shrunk a lot, repeating, smoothed", 3, 2, {0.3, 0, 0, 0.4, 0.2, 0.1}, true, true},
    {"1:1 on whole pixels, clipped, smoothed", 23, 17, {1, 0, 0, 1, 9, 7}, false, true},
    {"1:1 on whole pixels, repeating, smoothed", 23, 17, {1, 0, 0, 1, -5, 3}, true, true},
    {"1:1 between pixels, clipped, smoothed", 23, 17, {1, 0, 0, 1, 9.5, 7.25}, false, true},
    {"1:1, repeating, nearest", 23, 17, {1, 0, 0, 1, -6, 2}, true, false},
    {"1:1 a hair off whole pixels, clipped, smoothed", 23, 17, {1, 0, 0, 1, 9.001, 6.999}, false, true},
    {"1:1 a hair off whole pixels, repeating, smoothed", 23, 17, {1, 0, 0, 1, -4.999, 3.001}, true, true},
    {"1:1 between pixels, clipped, nearest", 23, 17, {1, 0, 0, 1, -3.4, 2.6}, false, false},
    {"enlarged, clipped, nearest", 23, 17, {2.3, 0, 0, 1.7, 4.1, 5.2}, false, false},
    {"turned, clipped, smoothed", 23, 17, turned(20, 1.4, 20, -4), false, true},
    {"turned, repeating, smoothed", 23, 17, turned(-35, 0.9, 11, 13), true, true},
    {"turned, repeating, nearest", 23, 17, turned(-35, 0.8, 11, 13), true, false},
    {"a quarter turn, repeating, smoothed", 23, 17, turned(90, 1.5, 30, 0), true, true},
    {"mirrored, clipped, smoothed", 23, 17, {-1.8, 0, 0, 1.3, 50, 2}, false, true},
    {"mirrored, repeating, smoothed", 23, 17, {-1.8, 0, 0, -1.3, 50, 40}, true, true},
    {"one pixel high, clipped, smoothed", 40, 1, {1.3, 0, 0, 48, 2, 0}, false, true},
    {"one pixel high, repeating, smoothed", 40, 1, {1.3, 0, 0, 7, 2, 0}, true, true},
    {"one pixel, repeating, smoothed", 1, 1, {5, 0, 0, 5, 1, 1}, true, true},
    {"turned, clipped, smoothed, coloured", 23, 17, turned(20, 1.4, 20, -4), false, true,
     {0.8f, 1, 0.5f, 0.6f, 20, 0, -10, 0}},
    {"1:1, repeating, nearest, half transparent", 23, 17, {1, 0, 0, 1, -6, 2}, true, false, {1, 1, 1, 0.5f, 0, 0, 0, 0}},
    {"enlarged, clipped, smoothed, brightened", 23, 17, {1.97, 0, 0, 1.67, 3.3, 2.1}, false, true,
     {1.5f, 1.2f, 1, 1, 30, 10, 0, 0}},
};

class BitmapSpans : public ::testing::TestWithParam<Case> {};

TEST_P(BitmapSpans, RunsMatchSamplingEachPixelAndVectorLoopsMatchScalarOnes) {
  const Case& c = GetParam();
  const OneBitmap bitmap(c.width, c.height, 7);
  FillStyle fill;
  fill.kind = FillKind::Bitmap;
  // Scaling to twips here and passing a 1/20 matrix to preparePaint places bitmap pixels where
  // bitmapToPixels says in view pixels.
  fill.matrix = {c.bitmapToPixels.a * 20, c.bitmapToPixels.b * 20, c.bitmapToPixels.c * 20,
                 c.bitmapToPixels.d * 20, c.bitmapToPixels.tx * 20, c.bitmapToPixels.ty * 20};
  fill.bitmapRepeat = c.repeat;
  fill.bitmapSmooth = c.smooth;
  Paint paint;
  swf::render::GradientTable table;
  swf::render::preparePaint(fill, Matrix{1.0 / 20, 0, 0, 1.0 / 20, 0, 0}, c.color, paint, table, &bitmap);
  // Reaching the Bitmap kind shows the source was found and the matrix could be used.
  ASSERT_EQ(paint.kind, Paint::Kind::Bitmap);
  // Odd sizes, so spans rarely line up with any vector width.
  const int w = 67, h = 45;
  std::vector<std::uint32_t> scalar(w), vector(w);
  int compared = 0;
  for (int y = 0; y < h; ++y) {
    // Whole rows, and a span starting part way along, so runs begin anywhere.
    for (int x0 : {0, 5 + y % 11}) {
      const int n = w - x0 - (y % 3);
      // The last argument selects the scalar loop or the vector loop; the two must agree exactly,
      // before either is checked against the reference.
      swf::render::detail::paintBitmapSpan(paint, x0, y, n, scalar.data(), false);
      swf::render::detail::paintBitmapSpan(paint, x0, y, n, vector.data(), true);
      for (int i = 0; i < n; ++i) {
        ASSERT_EQ(vector[i], scalar[i]) << c.name << " at " << x0 + i << "," << y;
        bool nearBoundary = false;
        std::uint32_t want = reference(paint, x0 + i + 0.5, y + 0.5, nearBoundary);
        if (nearBoundary) continue;
        // A colour transform may stretch a smoothed sample's rounding by a step or so.
        int tolerance = c.smooth ? 2 : 0;
        if (paint.transform) {
          // The reference applies the colour transform after sampling.
          want = swf::render::transformPixel(want, c.color);
          if (c.smooth) tolerance = 4;
        }
        ASSERT_LE(channelDifference(scalar[i], want), tolerance)
            << c.name << " at " << x0 + i << "," << y << std::hex << ": " << scalar[i] << " want " << want;
        ++compared;
      }
    }
  }
  // Two spans per row give nearly 2 * w * h comparisons, so requiring more than w * h keeps
  // boundary skips from hiding most pixels.
  EXPECT_GT(compared, w * h);
}

INSTANTIATE_TEST_SUITE_P(Placements, BitmapSpans, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           // Builds each test name from the case name's letters and digits only,
                           // because gtest accepts nothing else in parameter names.
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p) {
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           }
                           return name;
                         });

}  // namespace
