// Where a shape's drawing can land: the box around every point and control point of its paths,
// through a matrix, widened by its widest stroke. Taken from the paths rather than from the box
// the tag states, which not every file gets right; used to skip shapes outside the target and
// to size the layers of objects drawn apart.
#pragma once

#include <optional>

#include "swf/model/shape.h"

namespace swf::render {

// A box of pixels; empty when x0 >= x1 or y0 >= y1.
struct PixelBox {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return !(x0 < x1 && y0 < y1); }
  void unite(const PixelBox& o) {
    if (o.empty()) return;
    if (empty()) {
      *this = o;
      return;
    }
    x0 = x0 < o.x0 ? x0 : o.x0;
    y0 = y0 < o.y0 ? y0 : o.y0;
    x1 = x1 > o.x1 ? x1 : o.x1;
    y1 = y1 > o.y1 ? y1 : o.y1;
  }
  PixelBox grown(double margin) const { return {x0 - margin, y0 - margin, x1 + margin, y1 + margin}; }
};

// The pixels `shape` can touch when drawn through `toPixels`, with a pixel to spare for
// anti-aliasing; empty for a shape without paths. Not finite where the matrix or a point is not.
PixelBox drawnBox(const Shape& shape, const Matrix& toPixels);

// A box in one space through `m`: the box around its four corners.
PixelBox transformedBox(double x0, double y0, double x1, double y1, const Matrix& m);

}  // namespace swf::render
