// The engine's shared model of what a movie draws: points, matrices, colours and colour
// transforms, fill and line styles, shapes. The reader makes them from the tags, the drawing
// layer draws them and the player places them. Coordinates are twips in the shape's own space;
// the matrix given to the renderer maps them to pixels. Nothing here knows about tags, the file
// or pixels.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace swf::model {

struct Point {
  float x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

// x' = a*x + c*y + tx, y' = b*x + d*y + ty (the order of SWF's MATRIX record: scale a/d,
// rotate-skew b/c, translate tx/ty).
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Point apply(Point p) const {
    return {static_cast<float>(a * p.x + c * p.y + tx), static_cast<float>(b * p.x + d * p.y + ty)};
  }
  // this after inner: (this * inner)(p) == this(inner(p))
  Matrix operator*(const Matrix& inner) const {
    return {a * inner.a + c * inner.b,  b * inner.a + d * inner.b,
            a * inner.c + c * inner.d,  b * inner.c + d * inner.d,
            a * inner.tx + c * inner.ty + tx, b * inner.tx + d * inner.ty + ty};
  }
  // The matrix that undoes this one; nothing when this one collapses the plane to a line or a
  // point (or its determinant overflows).
  std::optional<Matrix> inverse() const {
    const double det = a * d - b * c;
    if (!std::isfinite(det) || std::fabs(det) < 1e-12) return std::nullopt;
    Matrix r{d / det, -b / det, -c / det, a / det, 0, 0};
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    return r;
  }
  bool operator==(const Matrix&) const = default;
};

// Straight colour, not premultiplied, as stored in the file.
struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Rgba&) const = default;
};

// The colour transform of a placement: channel' = clamp(channel * mult + add), per channel,
// on straight colour; mult 1 and add 0 is identity. add is in 0..255 units.
struct ColorTransform {
  float mr = 1, mg = 1, mb = 1, ma = 1;
  float ar = 0, ag = 0, ab = 0, aa = 0;
  // this after inner
  ColorTransform operator*(const ColorTransform& inner) const {
    return {mr * inner.mr, mg * inner.mg, mb * inner.mb, ma * inner.ma,
            ar + mr * inner.ar, ag + mg * inner.ag, ab + mb * inner.ab, aa + ma * inner.aa};
  }
  bool isIdentity() const {
    return mr == 1 && mg == 1 && mb == 1 && ma == 1 && ar == 0 && ag == 0 && ab == 0 && aa == 0;
  }
  bool operator==(const ColorTransform&) const = default;
};

struct GradientStop {
  std::uint8_t ratio = 0;  // 0..255 along the gradient
  Rgba color;
};

enum class FillKind : std::uint8_t {
  Solid,
  LinearGradient,   // along x from -16384 to 16384 in gradient space
  RadialGradient,   // radius 16384 around the origin of gradient space
  FocalGradient,    // radial with the focal point at focalPoint * 16384 on the x axis
  Bitmap,           // drawn by the bitmap layer; nothing until bitmaps exist
};
enum class SpreadMode : std::uint8_t { Pad, Reflect, Repeat };
enum class Interpolation : std::uint8_t { Rgb, LinearRgb };

struct FillStyle {
  FillKind kind = FillKind::Solid;
  Rgba color;                       // Solid
  Matrix matrix;                    // gradient or bitmap space to shape space (twips)
  std::vector<GradientStop> stops;  // gradients: 1..15 stops, ratios not decreasing
  SpreadMode spread = SpreadMode::Pad;
  Interpolation interpolation = Interpolation::Rgb;
  float focalPoint = 0;             // FocalGradient: -1..1
  std::uint16_t bitmapId = 0;       // Bitmap: character id (0xFFFF: none)
  bool bitmapRepeat = true;         // Bitmap: repeating (true) or clipped
  bool bitmapSmooth = true;         // Bitmap: smoothed (true) or nearest pixel
  bool operator==(const FillStyle&) const = default;
};

enum class CapStyle : std::uint8_t { Round, None, Square };
enum class JoinStyle : std::uint8_t { Round, Bevel, Miter };

struct LineStyle {
  std::uint16_t width = 0;  // twips; drawn at least one pixel wide
  Rgba color;               // used when hasFill is false
  CapStyle startCap = CapStyle::Round, endCap = CapStyle::Round;
  JoinStyle join = JoinStyle::Round;
  float miterLimit = 3;     // miter joins: limit factor (8.8 fixed in the file)
  bool noHScale = false, noVScale = false;  // width does not scale with the matrix
  bool pixelHinting = false;
  bool noClose = false;     // a closed path is not joined at its start
  bool hasFill = false;
  FillStyle fill;           // when hasFill: the stroke is painted with this fill
  bool operator==(const LineStyle&) const = default;
};

struct Segment {
  Point control;  // curves only: the quadratic control point
  Point to;
  bool curved = false;
  bool operator==(const Segment&) const = default;
};

// A run of edges drawn with one set of styles, from one style-change record to the next.
// fill0 is the fill on the left of the direction of travel and fill1 the one on the right, in
// the file's y-down space, exactly as the shape record stores them; either may be 0 (none).
// Indices are 1-based into Shape::fills and Shape::lines (the reader makes the style arrays of
// DefineShape2+ global, so a later array's styles follow the earlier ones).
struct Path {
  std::uint32_t fill0 = 0, fill1 = 0, line = 0;
  Point start;
  std::vector<Segment> segments;
  bool operator==(const Path&) const = default;
};

struct Bounds {
  float xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  bool operator==(const Bounds&) const = default;
};

struct Shape {
  Bounds bounds;  // twips, as the tag states
  std::vector<FillStyle> fills;
  std::vector<LineStyle> lines;
  std::vector<Path> paths;
  bool operator==(const Shape&) const = default;
};

}  // namespace swf::model

// The drawing layer and the player name these types as their own.
namespace swf::render {
using model::Bounds;
using model::CapStyle;
using model::ColorTransform;
using model::FillKind;
using model::FillStyle;
using model::GradientStop;
using model::Interpolation;
using model::JoinStyle;
using model::LineStyle;
using model::Matrix;
using model::Path;
using model::Point;
using model::Rgba;
using model::Segment;
using model::Shape;
using model::SpreadMode;
}  // namespace swf::render
