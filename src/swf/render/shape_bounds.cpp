#include "swf/render/shape_bounds.h"

#include <algorithm>
#include <cmath>

namespace swf::render {

PixelBox transformedBox(double x0, double y0, double x1, double y1, const Matrix& m) {
  PixelBox b{1, 1, 0, 0};
  bool first = true;
  for (const auto& [x, y] : {std::pair{x0, y0}, std::pair{x1, y0}, std::pair{x0, y1}, std::pair{x1, y1}}) {
    const double px = m.a * x + m.c * y + m.tx, py = m.b * x + m.d * y + m.ty;
    if (first) {
      b = {px, py, px, py};
      first = false;
      continue;
    }
    b.x0 = std::min(b.x0, px);
    b.y0 = std::min(b.y0, py);
    b.x1 = std::max(b.x1, px);
    b.y1 = std::max(b.y1, py);
  }
  return b;
}

PixelBox drawnBox(const Shape& shape, const Matrix& toPixels) {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool any = false;
  double widest = 0;  // twips, of the strokes drawn
  auto add = [&](Point p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;  // such paths are not drawn
    if (!any) {
      x0 = x1 = p.x;
      y0 = y1 = p.y;
      any = true;
      return;
    }
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  };
  for (const Path& path : shape.paths) {
    if (path.segments.empty()) continue;
    add(path.start);
    for (const Segment& s : path.segments) {
      add(s.to);
      if (s.curved) add(s.control);
    }
    if (path.line && path.line <= shape.lines.size()) {
      const LineStyle& l = shape.lines[path.line - 1];
      widest = std::max(widest, l.width * std::max(1.5, static_cast<double>(l.miterLimit)));
    }
  }
  if (!any) return {};
  // A stroke is at least a pixel wide, and one that keeps its width does not shrink with the
  // matrix: the larger of its scaled and its own width bounds it.
  const double scale = std::max({std::hypot(toPixels.a, toPixels.b), std::hypot(toPixels.c, toPixels.d), 1.0 / 20});
  const double stroke = widest > 0 ? std::max(widest * scale, 3.0) / 2 + 2 : 0;
  return transformedBox(x0, y0, x1, y1, toPixels).grown(stroke + 1);
}

}  // namespace swf::render
