#include "swf/render/paint.h"

#include <algorithm>
#include <cmath>

#include "swf/render/pixel_color.h"

namespace swf::render {
namespace {

float clamp255(float v) { return std::clamp(v, 0.0f, 255.0f); }

// Straight colour in 0..1 to premultiplied 0xAARRGGBB.
std::uint32_t premultiply(const float* c) {
  auto ch = [](float v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  const float a = c[3];
  return ch(a) << 24 | ch(c[0] * a) << 16 | ch(c[1] * a) << 8 | ch(c[2] * a);
}

float srgbToLinear(float c) {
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
      int k = 1;
      while (k < n - 1 && stops[k].ratio < r) ++k;
      const Stop& a = stops[k - 1];
      const Stop& b = stops[k];
      const float span = b.ratio - a.ratio;
      const float t = span > 0 ? (r - a.ratio) / span : 1.0f;
      for (int j = 0; j < 4; ++j) c[j] = a.c[j] + (b.c[j] - a.c[j]) * t;
    }
    if (linear) {
      for (int j = 0; j < 3; ++j) c[j] = linearToSrgb(c[j]);
    }
    table[i] = premultiply(c);
  }
}

// Position along the ramp (0..1, any value before the spread) to a table entry.
inline int spreadIndex(float t, SpreadMode spread) {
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
  const Matrix m = shapeToPixels * style.matrix;
  const double det = m.a * m.d - m.b * m.c;
  if (!std::isfinite(det) || std::fabs(det) < 1e-12) return;
  const double ia = m.d / det, ib = -m.b / det, ic = -m.c / det, id = m.a / det;
  out.ua = ia;
  out.ub = ib;
  out.uc = ic;
  out.ud = id;
  out.utx = -(ia * m.tx + ic * m.ty);
  out.uty = -(ib * m.tx + id * m.ty);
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
  out.transform = !cx.isIdentity();
  out.cx = cx;
}

// A bitmap coordinate (any finite value) to a column or row: wrapped when repeating, else the
// edge pixels extend outwards.
inline int bitmapIndex(double v, int size, bool repeat) {
  if (repeat) {
    v -= std::floor(v / size) * size;
  } else {
    v = std::clamp(v, 0.0, static_cast<double>(size - 1));
  }
  const int i = static_cast<int>(std::clamp(v, 0.0, static_cast<double>(size - 1)));
  return i;
}

inline int wrapIndex(int i, int size, bool repeat) {
  if (repeat) return i >= size ? i - size : i < 0 ? i + size : i;
  return std::clamp(i, 0, size - 1);
}

// Two packed pixels mixed: p0 * (256 - f) / 256 + p1 * f / 256, f in 0..256.
inline std::uint32_t mix(std::uint32_t p0, std::uint32_t p1, std::uint32_t f) {
  const std::uint32_t g = 256 - f;
  const std::uint32_t rb = (((p0 & 0x00FF00FFu) * g + (p1 & 0x00FF00FFu) * f + 0x00800080u) >> 8) & 0x00FF00FFu;
  const std::uint32_t ag = (((p0 >> 8) & 0x00FF00FFu) * g + ((p1 >> 8) & 0x00FF00FFu) * f + 0x00800080u) & 0xFF00FF00u;
  return rb | ag;
}

// One axis of a span's sample positions in 32.32 fixed point: a start and a step per pixel, kept
// within one period when the bitmap repeats. Stepping integers keeps the inner loops free of
// floors and divisions.
struct FixedAxis {
  static constexpr double kOne = 4294967296.0;
  std::int64_t pos = 0, step = 0, period = 0;
  int size = 0;
  bool repeat = false;

  // False when the positions of the span do not fit (only far outside a clipped bitmap, or for
  // bitmaps of absurd size); the caller then steps in floating point.
  bool init(double start, double stepPerPixel, int n, int axisSize, bool repeating) {
    size = axisSize;
    repeat = repeating;
    if (size > (1 << 24)) return false;
    period = static_cast<std::int64_t>(size) << 32;
    if (repeat) {
      start -= std::floor(start / size) * size;
      stepPerPixel -= std::floor(stepPerPixel / size) * size;
      pos = std::clamp<std::int64_t>(std::llround(start * kOne), 0, period - 1);
      step = std::clamp<std::int64_t>(std::llround(stepPerPixel * kOne), 0, period - 1);
      return true;
    }
    if (!(std::fabs(start) + std::fabs(stepPerPixel) * n < 1e9)) return false;
    pos = std::llround(start * kOne);
    step = std::llround(stepPerPixel * kOne);
    return true;
  }
  int whole() const { return static_cast<int>(pos >> 32); }
  int nearest() const { return repeat ? whole() : std::clamp(whole(), 0, size - 1); }
  // The two pixels a smoothed sample lies between, and the weight of the second (0..256).
  void pair(int& i0, int& i1) const {
    const int i = whole();
    if (repeat) {
      i0 = i;
      i1 = i + 1 == size ? 0 : i + 1;
    } else {
      i0 = std::clamp(i, 0, size - 1);
      i1 = std::clamp(i + 1, 0, size - 1);
    }
  }
  std::uint32_t weight() const {
    return static_cast<std::uint32_t>(((pos & 0xFFFFFFFF) + (1 << 23)) >> 24);
  }
  void advance() {
    pos += step;
    if (repeat && pos >= period) pos -= period;
  }
};

// The same samples stepped in floating point, for spans the fixed-point axes cannot hold.
void paintBitmapSpanSlow(const Paint& paint, double u, double v, int n, std::uint32_t* out) {
  const BitmapView& bm = *paint.bitmap;
  const int w = bm.width, h = bm.height;
  const double su = paint.ua, sv = paint.ub;
  if (!paint.smooth) {
    for (int i = 0; i < n; ++i, u += su, v += sv) {
      const int bx = bitmapIndex(std::floor(u), w, paint.repeat);
      const int by = bitmapIndex(std::floor(v), h, paint.repeat);
      out[i] = bm.pixels[static_cast<std::size_t>(by) * w + bx];
    }
    return;
  }
  for (int i = 0; i < n; ++i, u += su, v += sv) {
    const double fu = std::floor(u - 0.5), fv = std::floor(v - 0.5);
    const std::uint32_t wx = static_cast<std::uint32_t>((u - 0.5 - fu) * 256.0 + 0.5);
    const std::uint32_t wy = static_cast<std::uint32_t>((v - 0.5 - fv) * 256.0 + 0.5);
    const int x0 = bitmapIndex(fu, w, paint.repeat), y0 = bitmapIndex(fv, h, paint.repeat);
    // Clipped bitmaps clamp the far neighbour; a position left of the first centre keeps x0 at 0.
    const int x1 = fu < 0 && !paint.repeat ? 0 : wrapIndex(x0 + 1, w, paint.repeat);
    const int y1 = fv < 0 && !paint.repeat ? 0 : wrapIndex(y0 + 1, h, paint.repeat);
    const std::uint32_t* r0 = bm.pixels + static_cast<std::size_t>(y0) * w;
    const std::uint32_t* r1 = bm.pixels + static_cast<std::size_t>(y1) * w;
    out[i] = mix(mix(r0[x0], r0[x1], wx), mix(r1[x0], r1[x1], wx), wy);
  }
}

void paintBitmapSpan(const Paint& paint, int x, int y, int n, std::uint32_t* out) {
  const BitmapView& bm = *paint.bitmap;
  const int w = bm.width, h = bm.height;
  const double px = x + 0.5, py = y + 0.5;
  // Smoothed samples are measured from the first pixel's centre.
  const double centre = paint.smooth ? 0.5 : 0.0;
  const double u = paint.ua * px + paint.uc * py + paint.utx;
  const double v = paint.ub * px + paint.ud * py + paint.uty;
  FixedAxis ax, ay;
  if (!ax.init(u - centre, paint.ua, n, w, paint.repeat) ||
      !ay.init(v - centre, paint.ub, n, h, paint.repeat)) {
    paintBitmapSpanSlow(paint, u, v, n, out);
  } else if (!paint.smooth && ay.step == 0) {
    // Along one row of the bitmap; drawn at its own size, whole runs of pixels are copied.
    const std::uint32_t* row = bm.pixels + static_cast<std::size_t>(ay.nearest()) * w;
    if (ax.step == (std::int64_t{1} << 32) && ax.repeat) {
      for (int i = 0, col = ax.whole(); i < n;) {
        const int run = std::min(n - i, w - col);
        std::copy(row + col, row + col + run, out + i);
        i += run;
        col = 0;
      }
    } else {
      for (int i = 0; i < n; ++i, ax.advance()) out[i] = row[ax.nearest()];
    }
  } else if (!paint.smooth) {
    for (int i = 0; i < n; ++i, ax.advance(), ay.advance()) {
      out[i] = bm.pixels[static_cast<std::size_t>(ay.nearest()) * w + ax.nearest()];
    }
  } else if (ay.step == 0) {
    // A span along a row of the bitmap (no turn): the two rows and their weights stay put, and
    // each column's vertical mix is reused while samples stay between the same two columns.
    int y0, y1;
    ay.pair(y0, y1);
    const std::uint32_t wy = ay.weight();
    const std::uint32_t* r0 = bm.pixels + static_cast<std::size_t>(y0) * w;
    const std::uint32_t* r1 = bm.pixels + static_cast<std::size_t>(y1) * w;
    // Keyed by the unclamped column: left of a clipped bitmap, columns -1 and 0 both clamp to 0.
    bool haveCached = false;
    int cached = 0, previousX1 = -1;
    std::uint32_t c0 = 0, c1 = 0;
    for (int i = 0; i < n; ++i, ax.advance()) {
      if (!haveCached || ax.whole() != cached) {
        // Enlarged, the samples move on one column at a time: the right column becomes the left.
        const bool next = haveCached && ax.whole() == cached + 1;
        haveCached = true;
        cached = ax.whole();
        int x0, x1;
        ax.pair(x0, x1);
        c0 = next && x0 == previousX1 ? c1 : mix(r0[x0], r1[x0], wy);
        c1 = mix(r0[x1], r1[x1], wy);
        previousX1 = x1;
      }
      out[i] = mix(c0, c1, ax.weight());
    }
  } else {
    // Bilinear between the four pixel centres around the sample.
    for (int i = 0; i < n; ++i, ax.advance(), ay.advance()) {
      int x0, x1, y0, y1;
      ax.pair(x0, x1);
      ay.pair(y0, y1);
      const std::uint32_t* r0 = bm.pixels + static_cast<std::size_t>(y0) * w;
      const std::uint32_t* r1 = bm.pixels + static_cast<std::size_t>(y1) * w;
      const std::uint32_t wx = ax.weight();
      out[i] = mix(mix(r0[x0], r0[x1], wx), mix(r1[x0], r1[x1], wx), ay.weight());
    }
  }
  if (paint.transform) {
    for (int i = 0; i < n; ++i) out[i] = transformPixel(out[i], paint.cx);
  }
}

}  // namespace

Rgba transformColor(const Rgba& c, const ColorTransform& cx) {
  auto ch = [](std::uint8_t v, float m, float a) {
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
  const Matrix m = shapeToPixels * style.matrix;
  const double det = m.a * m.d - m.b * m.c;
  if (!std::isfinite(det) || std::fabs(det) < 1e-12) {
    // A collapsed gradient shows its last colour, as the ramp seen from far away.
    out.kind = Paint::Kind::Solid;
    out.color = table[255];
    return;
  }
  double ia = m.d / det, ib = -m.b / det, ic = -m.c / det, id = m.a / det;
  double itx = -(ia * m.tx + ic * m.ty), ity = -(ib * m.tx + id * m.ty);
  const double unit = 1.0 / 16384.0;
  if (style.kind == FillKind::LinearGradient) {
    // x in -16384..16384 to 0..1
    out.kind = Paint::Kind::Linear;
    out.ua = ia * unit * 0.5;
    out.uc = ic * unit * 0.5;
    out.utx = itx * unit * 0.5 + 0.5;
    out.ub = ib * unit * 0.5;
    out.ud = id * unit * 0.5;
    out.uty = ity * unit * 0.5;
  } else {
    out.kind = style.kind == FillKind::FocalGradient ? Paint::Kind::Focal : Paint::Kind::Radial;
    out.ua = ia * unit;
    out.uc = ic * unit;
    out.utx = itx * unit;
    out.ub = ib * unit;
    out.ud = id * unit;
    out.uty = ity * unit;
    // A focus on the rim makes the ramp degenerate; keep it just inside.
    float f = std::isfinite(style.focalPoint) ? style.focalPoint : 0.0f;
    out.focal = std::clamp(f, -0.98f, 0.98f);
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
  const double px = x + 0.5, py = y + 0.5;
  double gx = paint.ua * px + paint.uc * py + paint.utx;
  double gy = paint.ub * px + paint.ud * py + paint.uty;
  const double sx = paint.ua, sy = paint.ub;
  const auto put = [&](int i, int index) { out[i] = paint.table[index]; };
  if (paint.kind == Paint::Kind::Linear) {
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
      if (len > 1e-12) {
        const double ux = dx / len;
        const double fd = f * ux;
        const double s = -fd + std::sqrt(fd * fd - f * f + 1.0);
        t = len / s;
      }
      put(i, spreadIndex(static_cast<float>(t), paint.spread));
    }
  }
}

}  // namespace swf::render
