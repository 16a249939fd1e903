// Turns a polyline into the outline of its stroke: one closed polygon that runs along one side,
// round the end cap, back along the other side and round the start cap (a closed polyline gives
// two rings instead). Every outline turns the same way, so strokes of one layer that cross
// unite under the non-zero rule. The outline never overlaps itself along its boundary except
// where the polyline crosses itself, so exact-area coverage stays exact at its edges.
#pragma once

#include <cstdint>
#include <vector>

#include "swf/model/shape.h"

namespace swf::render {

struct Vec {
  double x = 0, y = 0;
};

struct StrokeStyle {
  double halfWidth = 0.5;  // pixels
  CapStyle startCap = CapStyle::Round, endCap = CapStyle::Round;
  JoinStyle join = JoinStyle::Round;
  double miterLimit = 3;
  // Round joins and caps wholly outside this area are drawn as bevels: nobody sees the
  // difference, and far-off geometry costs no arcs.
  double clipX0 = -1e300, clipY0 = -1e300, clipX1 = 1e300, clipY1 = 1e300;
};

struct PolygonSink {
  // One closed polygon of n points (the last joins the first).
  virtual void polygon(const Vec* points, int n) = 0;

 protected:
  ~PolygonSink() = default;
};

class Stroker {
 public:
  // `smooth[i]` marks a vertex inside a flattened curve, joined round (along the offset curve)
  // whatever the join style. `closed`: the polyline ends where it starts and is joined there, without caps.
  void stroke(const Vec* points, const std::uint8_t* smooth, std::size_t n, bool closed,
              const StrokeStyle& style, PolygonSink& sink);

 private:
  void arc(Vec c, double r, double from, double sweep, const StrokeStyle& style);
  void cap(Vec p, Vec u, const StrokeStyle& style, CapStyle cap);
  void side(bool forward, bool cyclic, const StrokeStyle& style);
  void dotAt(Vec p, const StrokeStyle& style, PolygonSink& sink);

  std::vector<Vec> pts_;
  std::vector<std::uint8_t> smooth_;
  std::vector<Vec> out_;
  // An outline longer than this is not drawn: the rasterizer would drop most of it anyway.
  static constexpr std::size_t maxPoints = std::size_t{1} << 20;
};

}  // namespace swf::render
