// Small builders of shapes for the drawing tests: contours given in pixels are stored in twips,
// so the tests draw them with a matrix that scales by 1/20.
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "swf/render/renderer.h"

namespace render_test {

using swf::render::Matrix;
using swf::render::Path;
using swf::render::Point;
using swf::render::Segment;
using swf::render::Shape;

inline const Matrix kTwipsToPixels{1.0 / 20, 0, 0, 1.0 / 20, 0, 0};

// One vertex of a contour, in pixels; `curved` makes the edge arriving here a quadratic curve
// through the control point (cx, cy).
struct Vertex {
  double x, y;
  bool curved = false;
  double cx = 0, cy = 0;
};
using Contour = std::vector<Vertex>;

inline Point twips(double x, double y) {
  return {static_cast<float>(x * 20), static_cast<float>(y * 20)};
}

// A closed path through the contour's vertices, back to its first.
inline Path closedPath(const Contour& c, std::uint32_t fill0, std::uint32_t fill1,
                       std::uint32_t line = 0) {
  Path p;
  p.fill0 = fill0;
  p.fill1 = fill1;
  p.line = line;
  p.start = twips(c[0].x, c[0].y);
  for (std::size_t i = 1; i <= c.size(); ++i) {
    const Vertex& v = c[i % c.size()];
    Segment s;
    s.to = twips(v.x, v.y);
    s.curved = v.curved;
    if (v.curved) s.control = twips(v.cx, v.cy);
    p.segments.push_back(s);
  }
  return p;
}

inline swf::render::FillStyle solidFill(std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                        std::uint8_t a = 255) {
  swf::render::FillStyle f;
  f.color = {r, g, b, a};
  return f;
}

inline Contour rect(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// A circle of quadratic curves (eight arcs).
inline Contour circle(double cx, double cy, double r) {
  Contour c;
  const double k = r / std::cos(3.14159265358979 / 8);
  for (int i = 0; i < 8; ++i) {
    const double a1 = 3.14159265358979 / 4 * (i + 1), am = 3.14159265358979 / 4 * (i + 0.5);
    c.push_back({cx + r * std::cos(a1), cy + r * std::sin(a1), true, cx + k * std::cos(am),
                 cy + k * std::sin(am)});
  }
  return c;
}

}  // namespace render_test
