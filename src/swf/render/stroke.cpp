#include "swf/render/stroke.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace swf::render {
namespace {

constexpr double kPi = std::numbers::pi;

Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator*(Vec a, double s) { return {a.x * s, a.y * s}; }
double cross(Vec a, Vec b) { return a.x * b.y - a.y * b.x; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
Vec unit(Vec a, Vec b) {
  const Vec d = b - a;
  const double len = std::hypot(d.x, d.y);
  return d * (1.0 / len);
}
// The side the outline runs along going forward.
Vec normal(Vec u) { return {-u.y, u.x}; }

double signedArea(const Vec* p, std::size_t n) {
  double a = 0;
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) a += p[j].x * p[i].y - p[i].x * p[j].y;
  return a;
}

// Outlines run so that this area is negative (forward along the normal side, back on the other).
void emitOriented(std::vector<Vec>& ring, PolygonSink& sink) {
  if (ring.size() < 3) return;
  if (signedArea(ring.data(), ring.size()) > 0) std::reverse(ring.begin(), ring.end());
  sink.polygon(ring.data(), static_cast<int>(ring.size()));
}

}  // namespace

// Appends points of the circle of radius r round c from angle `from` through `sweep` radians,
// excluding the first point and including the last, close enough to stay within a tenth of a
// pixel of the circle.
void Stroker::arc(Vec c, double r, double from, double sweep, const StrokeStyle& style) {
  if (c.x + r < style.clipX0 || c.x - r > style.clipX1 || c.y + r < style.clipY0 ||
      c.y - r > style.clipY1) {
    out_.push_back({c.x + r * std::cos(from + sweep), c.y + r * std::sin(from + sweep)});
    return;
  }
  const double tol = std::min(0.1, r * 0.5);
  const double step = 2.0 * std::acos(1.0 - tol / r);
  const double pieces = std::ceil(std::fabs(sweep) / step);
  const int n = pieces >= 1 && pieces <= 256 ? static_cast<int>(pieces) : pieces > 256 ? 256 : 1;
  for (int i = 1; i <= n; ++i) {
    const double a = from + sweep * i / n;
    out_.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
}

// Continues the outline round the cap at p, from the normal side to the other; u points out of
// the line.
void Stroker::cap(Vec p, Vec u, const StrokeStyle& stroke, CapStyle style) {
  const double hw = stroke.halfWidth;
  const Vec n = normal(u) * hw;
  switch (style) {
    case CapStyle::None:
      out_.push_back(p - n);
      return;
    case CapStyle::Square:
      out_.push_back(p + n + u * hw);
      out_.push_back(p - n + u * hw);
      out_.push_back(p - n);
      return;
    case CapStyle::Round: {
      const double from = std::atan2(n.y, n.x);
      // Half a turn through the direction u.
      const double mid = from - kPi / 2;
      const double sweep = std::cos(mid) * u.x + std::sin(mid) * u.y > 0 ? -kPi : kPi;
      arc(p, hw, from, sweep, stroke);
      return;
    }
  }
}

// Appends the offset of the polyline on the normal side of its direction of travel (reversed
// when `forward` is false), with the joins of that side. Open: from the first point's offset to
// the last's. Cyclic: one offset point run per vertex, the ring closing on itself.
void Stroker::side(bool forward, bool cyclic, const StrokeStyle& style) {
  const std::size_t m = pts_.size();
  const double hw = style.halfWidth;
  auto at = [&](std::size_t i) { return forward ? pts_[i] : pts_[m - 1 - i]; };
  auto smoothAt = [&](std::size_t i) { return forward ? smooth_[i] : smooth_[m - 1 - i]; };
  if (!cyclic) out_.push_back(at(0) + normal(unit(at(0), at(1))) * hw);
  const std::size_t first = cyclic ? 0 : 1, last = cyclic ? m : m - 1;
  for (std::size_t i = first; i < last && out_.size() < maxPoints; ++i) {
    const Vec v = at(i);
    const Vec prev = at((i + m - 1) % m), next = at((i + 1) % m);
    const Vec u0 = unit(prev, v), u1 = unit(v, next);
    const Vec o0 = normal(u0) * hw, o1 = normal(u1) * hw;
    const double turn = cross(u0, u1);
    if (std::fabs(turn) < 1e-9 && dot(u0, u1) > 0) {
      out_.push_back(v + o0);
      continue;
    }
    if (turn > 0) {
      // This side is inside the turn. Where the two offset lines meet within both segments,
      // that point is the outline; otherwise (a sharp turn on short segments) the outline goes
      // through the vertex, which stays inside the stroke however short the segments are.
      const Vec mid = o0 + o1;
      const double len = std::hypot(mid.x, mid.y);
      const double cosHalf = len > 1e-12 ? dot(o0, mid) / (hw * len) : 0;
      if (cosHalf > 1e-6) {
        const double reach = hw * std::sqrt(std::max(0.0, 1 - cosHalf * cosHalf)) / cosHalf;
        const Vec d0 = v - prev, d1 = next - v;
        if (reach <= std::hypot(d0.x, d0.y) && reach <= std::hypot(d1.x, d1.y)) {
          out_.push_back(v + mid * (hw / (cosHalf * len)));
          continue;
        }
      }
      out_.push_back(v + o0);
      out_.push_back(v);
      out_.push_back(v + o1);
      continue;
    }
    out_.push_back(v + o0);
    // Inside a flattened curve the outline follows the offset curve: a round join there is
    // that curve, and costs a single point when the turn is small beside the width.
    const JoinStyle join = smoothAt(i) ? JoinStyle::Round : style.join;
    if (join == JoinStyle::Round) {
      const double from = std::atan2(o0.y, o0.x);
      double sweep = std::atan2(o1.y, o1.x) - from;
      while (sweep > kPi) sweep -= 2 * kPi;
      while (sweep <= -kPi) sweep += 2 * kPi;
      // The arc bulges ahead, in the direction the line came from.
      const double mid = from + sweep / 2;
      if (std::cos(mid) * u0.x + std::sin(mid) * u0.y < 0) sweep += sweep > 0 ? -2 * kPi : 2 * kPi;
      arc(v, hw, from, sweep, style);
      continue;
    }
    if (join == JoinStyle::Miter) {
      const Vec mid = o0 + o1;
      const double len = std::hypot(mid.x, mid.y);
      if (len > 1e-12) {
        const double cosHalf = dot(o0, mid) / (hw * len);
        if (cosHalf > 0 && 1.0 / cosHalf <= style.miterLimit) {
          out_.push_back(v + mid * (hw / (cosHalf * len)));
        }
      }
    }
    out_.push_back(v + o1);
  }
  if (!cyclic) out_.push_back(at(m - 1) + normal(unit(at(m - 2), at(m - 1))) * hw);
}

void Stroker::dotAt(Vec p, const StrokeStyle& style, PolygonSink& sink) {
  const double hw = style.halfWidth;
  out_.clear();
  if (style.startCap == CapStyle::Round) {
    out_.push_back({p.x + hw, p.y});
    arc(p, hw, 0, 2 * kPi, style);
    out_.pop_back();
  } else if (style.startCap == CapStyle::Square) {
    out_ = {{p.x - hw, p.y - hw}, {p.x + hw, p.y - hw}, {p.x + hw, p.y + hw}, {p.x - hw, p.y + hw}};
  }
  emitOriented(out_, sink);
}

void Stroker::stroke(const Vec* points, const std::uint8_t* smooth, std::size_t n, bool closed,
                     const StrokeStyle& style, PolygonSink& sink) {
  const double hw = style.halfWidth;
  if (n == 0 || !(hw > 0) || !std::isfinite(hw)) return;
  // Drop repeated points: a zero-length segment has no direction.
  pts_.clear();
  smooth_.clear();
  for (std::size_t i = 0; i < n; ++i) {
    const Vec p = points[i];
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    if (!pts_.empty() && std::fabs(p.x - pts_.back().x) < 1e-9 &&
        std::fabs(p.y - pts_.back().y) < 1e-9) {
      continue;
    }
    pts_.push_back(p);
    smooth_.push_back(smooth ? smooth[i] : 0);
  }
  if (closed && pts_.size() > 1 && std::fabs(pts_.back().x - pts_[0].x) < 1e-9 &&
      std::fabs(pts_.back().y - pts_[0].y) < 1e-9) {
    pts_.pop_back();
    smooth_.pop_back();
  }
  const std::size_t m = pts_.size();
  if (m == 1) {
    dotAt(pts_[0], style, sink);
    return;
  }
  if (closed && m > 2) {
    // Two rings, one on each side; the band between them winds like an open outline's inside.
    out_.clear();
    side(true, true, style);
    const std::size_t split = out_.size();
    side(false, true, style);
    if (out_.size() >= maxPoints) return;
    const double a = signedArea(out_.data(), split);
    const double b = signedArea(out_.data() + split, out_.size() - split);
    const bool reverse = (std::fabs(a) > std::fabs(b) ? a : b) > 0;
    std::size_t firstRing = split;
    if (reverse) {
      // Reversing the buffer reverses both rings and puts the second first.
      std::reverse(out_.begin(), out_.end());
      firstRing = out_.size() - split;
    }
    sink.polygon(out_.data(), static_cast<int>(firstRing));
    sink.polygon(out_.data() + firstRing, static_cast<int>(out_.size() - firstRing));
    return;
  }
  out_.clear();
  side(true, false, style);
  cap(pts_[m - 1], unit(pts_[m - 2], pts_[m - 1]), style, style.endCap);
  side(false, false, style);
  cap(pts_[0], unit(pts_[1], pts_[0]), style, style.startCap);
  if (out_.size() >= maxPoints) return;
  sink.polygon(out_.data(), static_cast<int>(out_.size()));
}

}  // namespace swf::render
