#include "swf/render/renderer.h"

#include <algorithm>
#include <cmath>

#include "swf/render/composite.h"
#include "swf/render/coverage.h"
#include "swf/render/flatten.h"
#include "swf/render/paint.h"
#include "swf/render/shape_bounds.h"
#include "swf/render/stroke.h"

namespace swf::render {
namespace {

// Stroke width in pixels: twips through the matrix, unless the style keeps it unscaled in a
// direction; never thinner than one pixel.
double strokeWidth(const LineStyle& line, const Matrix& m) {
  const double sx = std::hypot(m.a, m.b), sy = std::hypot(m.c, m.d);
  double scale;  // pixels per twip along the stroke's width
  if (line.noHScale && line.noVScale) {
    scale = 1.0 / 20;
  } else if (line.noHScale) {
    scale = sy;
  } else if (line.noVScale) {
    scale = sx;
  } else {
    scale = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
  }
  double w = line.width * (std::isfinite(scale) ? scale : 0.0);
  // Very wide strokes are wider than any view; the cap keeps the geometry finite.
  return std::clamp(w, 1.0, 1e6);
}

// A path with any undefined or infinite point has no shape to draw.
bool finitePath(const Path& path) {
  auto ok = [](Point p) { return std::isfinite(p.x) && std::isfinite(p.y); };
  if (!ok(path.start)) return false;
  for (const Segment& s : path.segments) {
    if (!ok(s.to) || (s.curved && !ok(s.control))) return false;
  }
  return true;
}

bool finiteMatrix(const Matrix& m) {
  return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
         std::isfinite(m.tx) && std::isfinite(m.ty);
}

}  // namespace

struct Renderer::Impl final : CoverageRasterizer::RowSink, PolygonSink {
  CoverageRasterizer raster;
  Stroker stroker;
  std::vector<Paint> paints;     // by fill index (1-based; entry 0 unused)
  std::vector<GradientTable> tables;  // of the gradient fills of one draw
  std::vector<std::uint8_t> used;
  Paint strokePaint;
  std::vector<float> rowColor;   // premultiplied colour of one row, weighted by coverage
  std::vector<std::uint32_t> spanColor;  // one span's paint
  std::vector<Vec> polyline;
  std::vector<std::uint8_t> polySmooth;
  Surface* target = nullptr;
  const Paint* direct = nullptr;  // the one paint of the layer drawn, when only one
  int dirty0 = 0, dirty1 = 0;

  const BitmapSource* bitmaps = nullptr;
  void drawFills(const Shape& shape, const Matrix& m, const ColorTransform& cx);
  void drawStrokes(const Shape& shape, const Matrix& m, const ColorTransform& cx);
  void strokeRun(const StrokeStyle& style, bool closed);

  // CoverageRasterizer::RowSink
  void beginRow(int) override {}
  void layerSpan(std::uint32_t layer, int y, int x0, int x1, const float* cover) override;
  void layerRun(std::uint32_t layer, int y, int x0, int x1, float cover) override;
  void paintCovered(std::uint32_t layer, int y, int x0, int x1, const float* cover, float coverRun);
  void endRow(int y) override;
  // PolygonSink: stroke outlines, already turned alike for the non-zero rule.
  void polygon(const Vec* p, int n) override;
};

void Renderer::Impl::layerSpan(std::uint32_t layer, int y, int x0, int x1, const float* cover) {
  paintCovered(layer, y, x0, x1, cover, 0);
}

void Renderer::Impl::layerRun(std::uint32_t layer, int y, int x0, int x1, float cover) {
  paintCovered(layer, y, x0, x1, nullptr, cover);
}

// Pixels x0..x1-1 of row y, covered per pixel (`cover`) or all alike (`coverRun`).
void Renderer::Impl::paintCovered(std::uint32_t layer, int y, int x0, int x1, const float* cover,
                            float coverRun) {
  const Paint& paint = direct ? *direct : paints[layer];
  if (paint.kind == Paint::Kind::None) return;
  const int n = x1 - x0;
  // A run that covers its pixels whole has no edge of any fill of the shape in it, so no other
  // fill shares those pixels: it goes straight onto the target.
  if (direct || (!cover && coverRun >= 1.0f)) {
    std::uint32_t* dst = target->row(y) + x0;
    if (paint.kind == Paint::Kind::Solid) {
      if (cover) {
        compositeSolid(dst, cover, n, paint.color);
      } else {
        compositeSolidRun(dst, n, coverRun, paint.color);
      }
    } else if (!cover && coverRun >= 1.0f && paint.kind == Paint::Kind::Bitmap && paint.bitmap->opaque &&
               !paint.transform) {
      // An opaque bitmap over a covered run hides what lies below: painted in place.
      paintSpan(paint, x0, y, n, dst);
    } else {
      paintSpan(paint, x0, y, n, spanColor.data());
      compositeColors(dst, cover, coverRun, n, spanColor.data());
    }
    return;
  }
  // Several fills: their coverage-weighted colours add up, so where two fills share an edge
  // their coverages sum to one and nothing of the background shows through.
  float* acc = rowColor.data() + 4 * x0;
  auto channels = [](std::uint32_t p, float* out) {
    out[0] = static_cast<float>((p >> 16) & 255);
    out[1] = static_cast<float>((p >> 8) & 255);
    out[2] = static_cast<float>(p & 255);
    out[3] = static_cast<float>(p >> 24);
  };
  if (paint.kind == Paint::Kind::Solid) {
    float c4[4];
    channels(paint.color, c4);
    for (int i = 0; i < n; ++i) {
      const float c = cover ? cover[i] : coverRun;
      for (int k = 0; k < 4; ++k) acc[4 * i + k] += c * c4[k];
    }
  } else {
    paintSpan(paint, x0, y, n, spanColor.data());
    for (int i = 0; i < n; ++i) {
      const float c = cover ? cover[i] : coverRun;
      float c4[4];
      channels(spanColor[i], c4);
      for (int k = 0; k < 4; ++k) acc[4 * i + k] += c * c4[k];
    }
  }
  if (dirty0 >= dirty1) {
    dirty0 = x0;
    dirty1 = x1;
  } else {
    dirty0 = std::min(dirty0, x0);
    dirty1 = std::max(dirty1, x1);
  }
}

void Renderer::Impl::endRow(int y) {
  if (dirty0 >= dirty1) return;
  float* acc = rowColor.data() + 4 * dirty0;
  const int n = dirty1 - dirty0;
  compositeSums(target->row(y) + dirty0, n, acc);
  std::fill(acc, acc + 4 * n, 0.0f);
  dirty0 = dirty1 = 0;
}

void Renderer::Impl::polygon(const Vec* p, int n) {
  for (int i = 0, j = n - 1; i < n; j = i++) raster.addLine(p[j].x, p[j].y, p[i].x, p[i].y, 0);
}

void Renderer::Impl::drawFills(const Shape& shape, const Matrix& m, const ColorTransform& cx) {
  const std::size_t fillCount = shape.fills.size();
  used.assign(fillCount + 1, 0);
  raster.reset(target->width(), target->height());
  const VisibleArea area{0, 0, static_cast<double>(target->width()),
                         static_cast<double>(target->height())};
  for (const Path& path : shape.paths) {
    const std::uint32_t f0 = path.fill0 <= fillCount ? path.fill0 : 0;
    const std::uint32_t f1 = path.fill1 <= fillCount ? path.fill1 : 0;
    if (f0 == f1 || !finitePath(path)) continue;  // the same fill on both sides: no boundary
    used[f0] = used[f1] = 1;
    Vec from = toPixels(m, path.start);
    flattenSegments(path, m, area, [&](Vec to, bool) {
      // fill1 lies right of the direction of travel, fill0 left: opposite windings.
      if (f1) raster.addLine(from.x, from.y, to.x, to.y, f1, 1);
      if (f0) raster.addLine(from.x, from.y, to.x, to.y, f0, -1);
      from = to;
      return !raster.full();
    });
    if (raster.full()) break;
  }
  if (raster.empty()) return;
  if (paints.size() < fillCount + 1) paints.resize(fillCount + 1);
  std::size_t gradients = 0;
  for (std::size_t i = 1; i <= fillCount; ++i) gradients += used[i] && needsTable(shape.fills[i - 1]);
  // Solid fills are given table 0 too but never write it.
  if (tables.size() < std::max<std::size_t>(gradients, 1)) tables.resize(std::max<std::size_t>(gradients, 1));
  int layers = 0;
  std::uint32_t only = 0;
  std::size_t table = 0;
  for (std::size_t i = 1; i <= fillCount; ++i) {
    if (!used[i]) continue;
    const FillStyle& style = shape.fills[i - 1];
    preparePaint(style, m, cx, paints[i], tables[needsTable(style) ? table++ : 0], bitmaps);
    ++layers;
    only = static_cast<std::uint32_t>(i);
  }
  direct = layers == 1 ? &paints[only] : nullptr;
  raster.sweep(FillRule::EvenOdd, *this);
  direct = nullptr;
}

void Renderer::Impl::strokeRun(const StrokeStyle& style, bool closed) {
  if (!polyline.empty()) {
    stroker.stroke(polyline.data(), polySmooth.data(), polyline.size(), closed, style, *this);
  }
  polyline.clear();
  polySmooth.clear();
}

void Renderer::Impl::drawStrokes(const Shape& shape, const Matrix& m, const ColorTransform& cx) {
  const std::size_t lineCount = shape.lines.size();
  std::size_t i = 0;
  const std::size_t n = shape.paths.size();
  while (i < n) {
    const std::uint32_t line = shape.paths[i].line;
    if (line == 0 || line > lineCount) {
      ++i;
      continue;
    }
    // One layer: consecutive paths with this line style; a pen that runs on from one path into
    // the next stays one polyline, so its corners are joined rather than capped.
    const LineStyle& ls = shape.lines[line - 1];
    StrokeStyle style;
    style.halfWidth = strokeWidth(ls, m) / 2;
    style.startCap = ls.startCap;
    style.endCap = ls.endCap;
    style.join = ls.join;
    style.miterLimit = std::max(1.0, static_cast<double>(ls.miterLimit));
    style.clipX0 = style.clipY0 = -1;
    style.clipX1 = target->width() + 1;
    style.clipY1 = target->height() + 1;
    const double margin = style.halfWidth * std::max(style.miterLimit, 1.5) + 2;
    const VisibleArea area{-margin, -margin, target->width() + margin, target->height() + margin};
    raster.reset(target->width(), target->height());
    polyline.clear();
    polySmooth.clear();
    Point runStart{}, runEnd{};
    for (; i < n && shape.paths[i].line == line; ++i) {
      const Path& path = shape.paths[i];
      if (path.segments.empty() || !finitePath(path)) continue;
      if (polyline.empty() || !(path.start == runEnd)) {
        strokeRun(style, !ls.noClose && runStart == runEnd && polyline.size() > 2);
        runStart = path.start;
        polyline.push_back(toPixels(m, path.start));
        polySmooth.push_back(0);
      }
      flattenSegments(path, m, area, [&](Vec p, bool smooth) {
        polyline.push_back(p);
        polySmooth.push_back(smooth ? 1 : 0);
        return polyline.size() < CoverageRasterizer::maxLines;
      }, style.halfWidth);
      if (polyline.size() >= CoverageRasterizer::maxLines || raster.full()) break;
      runEnd = path.segments.back().to;
    }
    strokeRun(style, !ls.noClose && runStart == runEnd && polyline.size() > 2);
    // A layer cut short by the limits: the rest of its paths are not drawn.
    while (i < n && shape.paths[i].line == line) ++i;
    if (raster.empty()) continue;
    if (tables.empty()) tables.resize(1);
    if (ls.hasFill) {
      preparePaint(ls.fill, m, cx, strokePaint, tables[0], bitmaps);
    } else {
      FillStyle solid;
      solid.color = ls.color;
      preparePaint(solid, m, cx, strokePaint, tables[0]);
    }
    direct = &strokePaint;
    raster.sweep(FillRule::NonZero, *this);
    direct = nullptr;
  }
}

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;

void Renderer::drawShape(Surface& target, const Shape& shape, const Matrix& toPixels,
                         const ColorTransform& color, const BitmapSource* bitmaps) {
  if (target.width() <= 0 || target.height() <= 0 || !finiteMatrix(toPixels)) return;
  // A shape wholly outside the target is not flattened at all.
  const PixelBox box = drawnBox(shape, toPixels);
  if (!(box.x1 > 0 && box.y1 > 0 && box.x0 < target.width() && box.y0 < target.height())) return;
  ++shapesDrawn_;
  Impl& r = *impl_;
  r.target = &target;
  const std::size_t w = static_cast<std::size_t>(target.width());
  if (r.rowColor.size() < 4 * w) {
    r.rowColor.assign(4 * w, 0.0f);
    r.spanColor.assign(w, 0u);
  }
  r.dirty0 = r.dirty1 = 0;
  r.bitmaps = bitmaps;
  r.drawFills(shape, toPixels, color);
  r.drawStrokes(shape, toPixels, color);
  r.target = nullptr;
  r.bitmaps = nullptr;
}

}  // namespace swf::render
