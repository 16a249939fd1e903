/*
 * Turns the drawing commands a clip's scripts issue into one render shape. Every command bumps a
 * version. Style commands append a line or fill style and remember its 1-based index. Edges pass
 * through addSegment, which opens a path when none is open and widens the bounds. A path takes the
 * fill and line in use when it opens, so a style change ends the path and the next edge starts
 * another. A fill is closed back to fillStart_ before a move, a new fill or endFill.
 */
#include "swf/player/clip_drawing.h"

#include <algorithm>
#include <cmath>

namespace swf {

namespace {

// Twenty twips to a pixel; half of it, 10 twips, is also the least padding a line adds to the
// bounds.
constexpr double kTwips = 20;
constexpr double kMaxCoordinate = 1e7;  // twips; beyond, a point is pulled in

float twips(double px) {
  if (!std::isfinite(px)) return 0;
  return static_cast<float>(std::clamp(px * kTwips, -kMaxCoordinate, kMaxCoordinate));
}

// Scales and rounds into a byte: with scale 2.55, 100 gives 255, 50 gives 128 (127.5 rounds away
// from zero), and negatives give 0.
std::uint8_t byteOf(double v, double scale) {
  if (!std::isfinite(v)) return 0;
  return static_cast<std::uint8_t>(std::clamp(std::lround(v * scale), 0L, 255L));
}

// The colour is a 0xRRGGBB number, e.g. 0xFF8000 gives 255, 128, 0. It passes through int64 so a
// negative number keeps its low bits. A non-finite colour is black, and a non-finite alpha is
// opaque.
render::Rgba colorOf(double rgb, double alphaPercent) {
  const std::uint32_t c = std::isfinite(rgb) ? static_cast<std::uint32_t>(static_cast<std::int64_t>(rgb)) : 0;
  const double alpha = std::isfinite(alphaPercent) ? alphaPercent : 100;
  return {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c),
          byteOf(alpha, 2.55)};
}

}  // namespace

void ClipDrawing::grow(render::Point p) {
  // Lines reach half their width beyond their points.
  float pad = 0;
  // The pad is half the current line's width, at least 10 twips, so a 40-twip line pads by 20;
  // with no line, only the points themselves count.
  if (line_) pad = std::max<float>(shape_.lines[line_ - 1].width / 2.0f, kTwips / 2);
  // The first point sets the bounds outright instead of widening them.
  if (!any_) {
    shape_.bounds = {p.x - pad, p.y - pad, p.x + pad, p.y + pad};
    any_ = true;
    return;
  }
  shape_.bounds.xmin = std::min(shape_.bounds.xmin, p.x - pad);
  shape_.bounds.ymin = std::min(shape_.bounds.ymin, p.y - pad);
  shape_.bounds.xmax = std::max(shape_.bounds.xmax, p.x + pad);
  shape_.bounds.ymax = std::max(shape_.bounds.ymax, p.y + pad);
}

void ClipDrawing::startPath() {
  render::Path path;
  path.fill0 = fill_;
  path.line = line_;
  path.start = pen_;
  shape_.paths.push_back(std::move(path));
  pathOpen_ = true;
}

void ClipDrawing::addSegment(render::Segment s) {
  // Past the limit an edge is dropped entirely, and the pen does not move either.
  if (segments_ >= kMaxSegments) return;
  ++segments_;
  // The first edge after a style change, move or fill close opens a new path starting at the pen.
  if (!pathOpen_) startPath();
  // The control point is counted as well; a quadratic curve stays within the hull of its three
  // points, so the bounds cover the curve.
  if (s.curved) grow(s.control);
  grow(pen_);
  grow(s.to);
  shape_.paths.back().segments.push_back(s);
  pen_ = s.to;
}

void ClipDrawing::closeFill() {
  // A fill is closed back to where it started; the closing edge is not stroked.
  if (fill_ && !(pen_ == fillStart_)) {
    const std::uint32_t line = line_;
    line_ = 0;
    pathOpen_ = false;
    addSegment({{}, fillStart_, false});
    line_ = line;
  }
  // Either way, the next edge starts a new path.
  pathOpen_ = false;
}

void ClipDrawing::apply(const avm1::DrawCommand& c) {
  using avm1::DrawOp;
  // Clear resets everything but keeps the bumped version, so the version never goes back and a
  // picture made before the clear sees a change.
  const std::uint64_t version = version_ + 1;
  version_ = version;
  switch (c.op) {
    case DrawOp::Clear:
      *this = ClipDrawing();
      version_ = version;
      return;
    case DrawOp::LineStyle: {
      pathOpen_ = false;
      if (!std::isfinite(c.a) || shape_.lines.size() >= 0xFFFF) {
        line_ = 0;
        return;
      }
      render::LineStyle style;
      // The thickness goes from pixels to twips, clamped to 0..5100 (255 px), so 2.5 px gives 50.
      style.width = static_cast<std::uint16_t>(std::clamp(c.a * kTwips, 0.0, 255.0 * kTwips));
      style.color = colorOf(c.b, c.c);
      shape_.lines.push_back(style);
      line_ = static_cast<std::uint32_t>(shape_.lines.size());
      return;
    }
    case DrawOp::BeginFill:
    case DrawOp::BeginGradientFill: {
      // A new fill closes the old one and starts at the pen. If the fill cannot be made, fill_
      // stays 0 and the edges that follow are not filled.
      closeFill();
      fill_ = 0;
      fillStart_ = pen_;
      if (shape_.fills.size() >= 0xFFFF) return;
      render::FillStyle style;
      if (c.op == DrawOp::BeginFill) {
        if (!std::isfinite(c.a)) return;  // beginFill() without a colour: no fill
        style.color = colorOf(c.a, c.b);
      } else {
        if (c.stops.empty()) return;
        style.kind = c.radial ? render::FillKind::RadialGradient : render::FillKind::LinearGradient;
        std::uint8_t last = 0;
        // At most 15 stops are kept, and ratios never decrease: stops at 200 then 100 become 200
        // and 200.
        for (std::size_t i = 0; i < c.stops.size() && i < 15; ++i) {
          const avm1::GradientEntry& e = c.stops[i];
          render::GradientStop stop;
          stop.ratio = std::max(last, byteOf(e.ratio, 1));
          last = stop.ratio;
          stop.color = colorOf(e.rgb, e.alpha);
          style.stops.push_back(stop);
        }
        // The gradient's square is ±16384 in its own space and ±0.5 in the matrix given.
        const double k = 1.0 / 32768;
        // Non-finite entries become 0, and the rest is clamped to ±1e7.
        auto finite = [](double v) { return std::isfinite(v) ? std::clamp(v, -1e7, 1e7) : 0.0; };
        // The linear part is scaled by 20/32768 and the translation by 20 only. An entry of 200 px
        // gives about 0.122, so the 32768-wide square spans 4000 twips, which is 200 px.
        style.matrix = {finite(c.matrix[0] * k * kTwips), finite(c.matrix[1] * k * kTwips),
                        finite(c.matrix[2] * k * kTwips), finite(c.matrix[3] * k * kTwips),
                        finite(c.matrix[4] * kTwips), finite(c.matrix[5] * kTwips)};
      }
      shape_.fills.push_back(std::move(style));
      // The new style's 1-based index; the edges that follow are filled with it.
      fill_ = static_cast<std::uint32_t>(shape_.fills.size());
      return;
    }
    case DrawOp::EndFill:
      closeFill();
      fill_ = 0;
      return;
    case DrawOp::MoveTo:
      // A move ends any fill, so the pen and the next fill's start move together.
      closeFill();
      pen_ = {twips(c.a), twips(c.b)};
      fillStart_ = pen_;
      return;
    case DrawOp::LineTo:
      addSegment({{}, {twips(c.a), twips(c.b)}, false});
      return;
    case DrawOp::CurveTo:
      addSegment({{twips(c.a), twips(c.b)}, {twips(c.c), twips(c.d)}, true});
      return;
  }
}

}  // namespace swf
