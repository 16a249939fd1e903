// Walks a path in pixel space: straight edges as they are, curves cut into straight pieces that
// stay within a tenth of a pixel of the curve. Curves wholly outside the area that can show are
// taken as straight lines, which keeps the winding they carry at no cost.
#pragma once

#include <algorithm>
#include <cmath>

#include "swf/model/shape.h"
#include "swf/render/stroke.h"

namespace swf::render {

struct VisibleArea {
  double x0, y0, x1, y1;  // pixels, widened by whatever a stroke adds around its path
};

inline Vec toPixels(const Matrix& m, Point p) {
  return {m.a * p.x + m.c * p.y + m.tx, m.b * p.x + m.d * p.y + m.ty};
}

// Number of straight pieces for a quadratic curve so the error stays under 0.1 pixel; bounded,
// so a huge curve cannot ask for unbounded work. A stroke's outline lies `halfWidth` away from
// the curve, where each piece's turn shows magnified: it needs the turn per piece small too.
inline int curvePieces(Vec p0, Vec p1, Vec p2, double halfWidth = 0) {
  const double ddx = p0.x - 2 * p1.x + p2.x, ddy = p0.y - 2 * p1.y + p2.y;
  const double dd = std::sqrt(ddx * ddx + ddy * ddy);
  // A piece of a curve cut into n deviates from its chord by at most dd / (4 n^2).
  double n = std::ceil(std::sqrt(dd / (4 * 0.1)));
  if (halfWidth > 0.5) {
    const double ax = p1.x - p0.x, ay = p1.y - p0.y, bx = p2.x - p1.x, by = p2.y - p1.y;
    const double turn = std::atan2(std::fabs(ax * by - ay * bx), ax * bx + ay * by);
    // The offset of a piece turning by t strays about halfWidth * t^2 / 8 from the true one,
    // and its ends point off by t / 2: keep halfWidth * t / 2 under a tenth of a pixel.
    n = std::max(n, std::ceil(turn * halfWidth / 0.2));
  }
  if (!(n > 1)) return 1;
  return n > 256 ? 256 : static_cast<int>(n);
}

// Calls emit(Vec point, bool insideCurve) for every point after the start, until emit answers
// false (its buffers are full).
template <class Emit>
void flattenSegments(const Path& path, const Matrix& m, const VisibleArea& area, Emit&& emit,
                     double strokeHalfWidth = 0) {
  Vec from = toPixels(m, path.start);
  for (const Segment& s : path.segments) {
    const Vec to = toPixels(m, s.to);
    if (s.curved) {
      const Vec c = toPixels(m, s.control);
      const double minX = std::min({from.x, c.x, to.x}), maxX = std::max({from.x, c.x, to.x});
      const double minY = std::min({from.y, c.y, to.y}), maxY = std::max({from.y, c.y, to.y});
      const bool outside = maxY <= area.y0 || minY >= area.y1 || minX >= area.x1 || maxX <= area.x0;
      const int n = outside ? 1 : curvePieces(from, c, to, strokeHalfWidth);
      for (int i = 1; i < n; ++i) {
        const double t = static_cast<double>(i) / n, u = 1 - t;
        if (!emit(Vec{u * u * from.x + 2 * u * t * c.x + t * t * to.x,
                      u * u * from.y + 2 * u * t * c.y + t * t * to.y},
                  true)) {
          return;
        }
      }
    }
    if (!emit(to, false)) return;
    from = to;
  }
}

}  // namespace swf::render
