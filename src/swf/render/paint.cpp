/*
 * Turns a fill style into a Paint that can be sampled per pixel, and fills pixel spans from it.
 * preparePaint runs solid colours through the colour transform and hands bitmaps to prepareBitmap.
 * For gradients it builds a 256-entry premultiplied table and stores the inverse of the
 * shape-to-pixel mapping, scaled into unit ramp space. paintSpan then steps that ramp position
 * along a row and maps it through spreadIndex into the table. The Paint keeps a pointer into the
 * caller's table, so the table must outlive every paintSpan call on that Paint.
 */
#include "swf/render/paint.h"

#include <algorithm>
#include <cmath>

#include "swf/render/bitmap_span.h"

namespace swf::render {
namespace {

float clamp255(float v) { return std::clamp(v, 0.0f, 255.0f); }

// Straight colour in 0..1 to premultiplied 0xAARRGGBB.
std::uint32_t premultiply(const float* c) {
  auto ch = [](float v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  const float a = c[3];
  // Colour channels are scaled by alpha before clamping and rounding; {1, 0.5, 0, 0.5} gives alpha
  // 128, red 128, green 64, blue 0.
  return ch(a) << 24 | ch(c[0] * a) << 16 | ch(c[1] * a) << 8 | ch(c[2] * a);
}

float srgbToLinear(float c) {
  // The standard sRGB transfer curves, used only when the gradient interpolates in linear RGB.
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
float linearToSrgb(float c) {
  return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

void buildTable(const FillStyle& style, const ColorTransform& cx, GradientTable& table) {
  const bool linear = style.interpolation == Interpolation::LinearRgb;
  // Stops in straight colour, 0..1, in the space they are interpolated in.
  struct Stop {
    float ratio;
    float c[4];
  };
  // At most 15 stops are read and any further ones are ignored. At least one is needed, which
  // preparePaint checks before calling.
  Stop stops[15];
  int n = 0;
  for (const GradientStop& s : style.stops) {
    if (n == 15) break;
    const Rgba c = transformColor(s.color, cx);
    Stop& st = stops[n++];
    st.ratio = s.ratio;
    const float rgb[3] = {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f};
    for (int k = 0; k < 3; ++k) st.c[k] = linear ? srgbToLinear(rgb[k]) : rgb[k];
    st.c[3] = c.a / 255.0f;
  }
  for (int i = 0; i < 256; ++i) {
    const float r = static_cast<float>(i);
    float c[4];
    if (r <= stops[0].ratio) {
      std::copy(stops[0].c, stops[0].c + 4, c);
    } else if (r >= stops[n - 1].ratio) {
      std::copy(stops[n - 1].c, stops[n - 1].c + 4, c);
    } else {
      // Finds the first stop at or past r. With stops at 0, 128 and 255 and r = 200, k becomes 2
      // and t = 72 / 127, about 0.57.
      int k = 1;
      while (k < n - 1 && stops[k].ratio < r) ++k;
      const Stop& a = stops[k - 1];
      const Stop& b = stops[k];
      const float span = b.ratio - a.ratio;
      // Two stops at the same ratio make span zero, and then the later stop's colour is used.
      const float t = span > 0 ? (r - a.ratio) / span : 1.0f;
      for (int j = 0; j < 4; ++j) c[j] = a.c[j] + (b.c[j] - a.c[j]) * t;
    }
    // Mixing happened in linear light, so the result goes back to sRGB before premultiplying.
    if (linear) {
      for (int j = 0; j < 3; ++j) c[j] = linearToSrgb(c[j]);
    }
    table[i] = premultiply(c);
  }
}

// Position along the ramp (0..1, any value before the spread) to a table entry.
inline int spreadIndex(float t, SpreadMode spread) {
  // Pad passes t unchanged so it clamps below. Repeat maps 1.3 to 0.3 (entry 77). Reflect folds
  // 1.3 back to 0.7 (entry 179).
  switch (spread) {
    case SpreadMode::Pad:
      break;
    case SpreadMode::Repeat:
      t -= std::floor(t);
      break;
    case SpreadMode::Reflect:
      t = std::fabs(t);
      t -= 2.0f * std::floor(t * 0.5f);
      if (t > 1.0f) t = 2.0f - t;
      break;
  }
  // Any comparison with NaN is false, so a NaN position lands on entry 0.
  if (!(t > 0.0f)) return 0;  // also NaN
  if (t >= 1.0f) return 255;
  return static_cast<int>(t * 255.0f + 0.5f);
}

// Bitmap pixels to shape twips (the fill's matrix), then to view pixels; inverted, it takes a
// pixel centre back to a position in the bitmap.
void prepareBitmap(const FillStyle& style, const Matrix& shapeToPixels, const ColorTransform& cx,
                   const BitmapSource* bitmaps, Paint& out) {
  const BitmapView* view = bitmaps ? bitmaps->bitmap(style.bitmapId) : nullptr;
  if (!view || !view->pixels || view->width <= 0 || view->height <= 0) return;
  // The Paint stays None, as preparePaint set it, when the bitmap is missing or empty, or when the
  // mapping cannot be inverted.
  const std::optional<Matrix> inverse = (shapeToPixels * style.matrix).inverse();
  if (!inverse) return;
  out.ua = inverse->a;
  out.ub = inverse->b;
  out.uc = inverse->c;
  out.ud = inverse->d;
  out.utx = inverse->tx;
  out.uty = inverse->ty;
  // A finite matrix can still have an inverse with infinite or NaN coefficients, and such a bitmap
  // is left unpainted.
  if (![&] {
        for (double v : {out.ua, out.ub, out.uc, out.ud, out.utx, out.uty}) {
          if (!std::isfinite(v)) return false;
        }
        return true;
      }()) {
    return;
  }
  out.kind = Paint::Kind::Bitmap;
  out.bitmap = view;
  out.repeat = style.bitmapRepeat;
  out.smooth = style.bitmapSmooth;
  // Pixels get the colour transform only when it changes something.
  out.transform = !cx.isIdentity();
  out.cx = cx;
}

}  // namespace

Rgba transformColor(const Rgba& c, const ColorTransform& cx) {
  auto ch = [](std::uint8_t v, float m, float a) {
    // Each channel becomes v * m + a, clamped and rounded; 200 with m = 0.5 and a = 30 gives 130.
    return static_cast<std::uint8_t>(std::lround(clamp255(v * m + a)));
  };
  return {ch(c.r, cx.mr, cx.ar), ch(c.g, cx.mg, cx.ag), ch(c.b, cx.mb, cx.ab),
          ch(c.a, cx.ma, cx.aa)};
}

void preparePaint(const FillStyle& style, const Matrix& shapeToPixels, const ColorTransform& cx,
                  Paint& out, GradientTable& table, const BitmapSource* bitmaps) {
  out.kind = Paint::Kind::None;
  switch (style.kind) {
    case FillKind::Solid: {
      const Rgba c = transformColor(style.color, cx);
      const float straight[4] = {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
      // A fully transparent colour needs no drawing, though its colour is still stored.
      out.kind = c.a == 0 ? Paint::Kind::None : Paint::Kind::Solid;
      out.color = premultiply(straight);
      return;
    }
    case FillKind::Bitmap:
      prepareBitmap(style, shapeToPixels, cx, bitmaps, out);
      return;
    case FillKind::LinearGradient:
    case FillKind::RadialGradient:
    case FillKind::FocalGradient:
      break;
  }
  if (style.stops.empty()) return;
  buildTable(style, cx, table);
  out.table = table.data();
  out.spread = style.spread;
  // Gradient square (-16384..16384) to pixels; its inverse takes pixels to unit space.
  const std::optional<Matrix> inverse = (shapeToPixels * style.matrix).inverse();
  if (!inverse) {
    // A collapsed gradient shows its last colour, as the ramp seen from far away.
    out.kind = Paint::Kind::Solid;
    out.color = table[255];
    return;
  }
  double ia = inverse->a, ib = inverse->b, ic = inverse->c, id = inverse->d;
  double itx = inverse->tx, ity = inverse->ty;
  // Unit maps the square's half-width of 16384 to 1.
  const double unit = 1.0 / 16384.0;
  if (style.kind == FillKind::LinearGradient) {
    // x in -16384..16384 to 0..1
    out.kind = Paint::Kind::Linear;
    // Halving and adding 0.5 maps x = -16384 to 0 and x = 16384 to 1; x = 8192 gives 0.75.
    out.ua = ia * unit * 0.5;
    out.uc = ic * unit * 0.5;
    out.utx = itx * unit * 0.5 + 0.5;
    out.ub = ib * unit * 0.5;
    out.ud = id * unit * 0.5;
    out.uty = ity * unit * 0.5;
  } else {
    out.kind = style.kind == FillKind::FocalGradient ? Paint::Kind::Focal : Paint::Kind::Radial;
    // For radial fills the ramp position is the distance from the centre, so a point on the rim
    // (16384) gives 1.
    out.ua = ia * unit;
    out.uc = ic * unit;
    out.utx = itx * unit;
    out.ub = ib * unit;
    out.ud = id * unit;
    out.uty = ity * unit;
    // A focus on the rim makes the ramp degenerate; keep it just inside.
    float f = std::isfinite(style.focalPoint) ? style.focalPoint : 0.0f;
    out.focal = std::clamp(f, -0.98f, 0.98f);
    // With the focus at the centre the focal formula reduces to the radial one, which is cheaper.
    if (out.focal == 0) out.kind = Paint::Kind::Radial;
  }
}

void paintSpan(const Paint& paint, int x, int y, int n, std::uint32_t* out) {
  switch (paint.kind) {
    case Paint::Kind::None:
      std::fill(out, out + n, 0u);
      return;
    case Paint::Kind::Solid:
      std::fill(out, out + n, paint.color);
      return;
    case Paint::Kind::Bitmap:
      paintBitmapSpan(paint, x, y, n, out);
      return;
    default:
      break;
  }
  // Sampling happens at pixel centres.
  const double px = x + 0.5, py = y + 0.5;
  double gx = paint.ua * px + paint.uc * py + paint.utx;
  double gy = paint.ub * px + paint.ud * py + paint.uty;
  // One pixel to the right adds the matrix's first column, so each row needs no further
  // multiplication.
  const double sx = paint.ua, sy = paint.ub;
  const auto put = [&](int i, int index) { out[i] = paint.table[index]; };
  if (paint.kind == Paint::Kind::Linear) {
    // A linear ramp depends only on the x of unit space.
    for (int i = 0; i < n; ++i, gx += sx) put(i, spreadIndex(static_cast<float>(gx), paint.spread));
  } else if (paint.kind == Paint::Kind::Radial) {
    for (int i = 0; i < n; ++i, gx += sx, gy += sy) {
      put(i, spreadIndex(static_cast<float>(std::sqrt(gx * gx + gy * gy)), paint.spread));
    }
  } else {
    // The ramp runs from the focus F to the rim: t = |P - F| / |Q - F|, Q where the ray from F
    // through P meets the unit circle.
    const double f = paint.focal;
    for (int i = 0; i < n; ++i, gx += sx, gy += sy) {
      const double dx = gx - f, dy = gy;
      const double len = std::sqrt(dx * dx + dy * dy);
      double t = 0;
      // At the focus itself the ray has no direction, so t stays 0.
      if (len > 1e-12) {
        const double ux = dx / len;
        const double fd = f * ux;
        // Solving |F + s·u| = 1 for the positive s. With f = 0.5 and P = (1, 0), s is 0.5 and t is
        // 1. The root stays real because the focus is clamped inside the circle.
        const double s = -fd + std::sqrt(fd * fd - f * f + 1.0);
        t = len / s;
      }
      put(i, spreadIndex(static_cast<float>(t), paint.spread));
    }
  }
}

}  // namespace swf::render
