/*
 * Decodes the morph shape tags (codes 46, and 84 with extra stroke fields) into a start and end
 * model::Shape and blends them at a ratio. readMorphShape reads both bounds, then style pairs
 * through readFill and readLine, which write the start and end forms side by side. It then parses
 * the two edge lists with readShapeRecords; the end shape keeps only its paths. morphAt blends
 * bounds and styles, then pairs the start shape's edges in order with the end's edges as flattened
 * by edgesOf, across path boundaries. A straight edge paired with a curve gets a midpoint control
 * so both blend as curves.
 */
#include "swf/format/morph_reader.h"

#include <algorithm>

#include "swf/format/bit_reader.h"
#include "swf/format/records.h"

namespace swf {

namespace {

using model::FillKind;
using model::FillStyle;
using model::LineStyle;

// Reads one morph fill style into its start and end forms.
void readFill(BitReader& r, FillStyle& a, FillStyle& b) {
  std::uint8_t type = r.u8();
  switch (type) {
    case 0x00:
      a.color = readRgba(r);
      b.color = readRgba(r);
      break;
    case 0x10:
    case 0x12:
    case 0x13: {
      // 0x10 is linear, 0x12 radial and 0x13 focal; both forms share the kind.
      a.kind = b.kind = type == 0x10 ? FillKind::LinearGradient
                      : type == 0x12 ? FillKind::RadialGradient
                                     : FillKind::FocalGradient;
      a.matrix = readMatrix(r);
      b.matrix = readMatrix(r);
      // The matrices are bit-packed, so realign before reading the byte of gradient fields.
      r.align();
      // 2 + 2 + 4 bits of one byte, so at most 15 stops.
      unsigned spread = r.ub(2), interpolation = r.ub(2), count = r.ub(4);
      for (FillStyle* f : {&a, &b}) {
        // Spread codes 0 and 3 both mean Pad.
        f->spread = spread == 1 ? model::SpreadMode::Reflect
                  : spread == 2 ? model::SpreadMode::Repeat
                                : model::SpreadMode::Pad;
        f->interpolation = interpolation == 1 ? model::Interpolation::LinearRgb
                                              : model::Interpolation::Rgb;
      }
      std::uint8_t lastA = 0, lastB = 0;
      for (unsigned i = 0; i < count && !r.overrun(); ++i) {
        model::GradientStop sa, sb;
        // Ratios are forced non-decreasing: 0, 128, 64 becomes 0, 128, 128.
        sa.ratio = std::max(r.u8(), lastA);
        sa.color = readRgba(r);
        sb.ratio = std::max(r.u8(), lastB);
        sb.color = readRgba(r);
        lastA = sa.ratio;
        lastB = sb.ratio;
        a.stops.push_back(sa);
        b.stops.push_back(sb);
      }
      if (type == 0x13) {
        a.focalPoint = std::clamp(static_cast<float>(r.fixed8()), -1.0f, 1.0f);
        b.focalPoint = std::clamp(static_cast<float>(r.fixed8()), -1.0f, 1.0f);
      }
      // A stopless gradient gets one transparent stop in both forms.
      if (a.stops.empty()) {
        a.stops.push_back({0, model::Rgba{0, 0, 0, 0}});
        b.stops = a.stops;
      }
      break;
    }
    case 0x40:
    case 0x41:
    case 0x42:
    case 0x43:
      a.kind = b.kind = FillKind::Bitmap;
      a.bitmapId = b.bitmapId = r.u16();
      a.matrix = readMatrix(r);
      b.matrix = readMatrix(r);
      // 0x40 and 0x42 repeat; 0x40 and 0x41 smooth.
      a.bitmapRepeat = b.bitmapRepeat = type == 0x40 || type == 0x42;
      a.bitmapSmooth = b.bitmapSmooth = type == 0x40 || type == 0x41;
      break;
    default:  // unknown: the rest cannot be found
      // The record's length depends on its type, so an unknown type consumes all remaining input
      // and leaves a transparent fill.
      r.skip(r.remaining());
      a.color = b.color = model::Rgba{0, 0, 0, 0};
      break;
  }
}

void readLine(BitReader& r, bool second, LineStyle& a, LineStyle& b) {
  a.width = r.u16();
  b.width = r.u16();
  if (!second) {
    a.color = readRgba(r);
    b.color = readRgba(r);
    return;
  }
  // Codes 0 and 3 map to Round.
  auto cap = [](unsigned v) {
    return v == 1 ? model::CapStyle::None : v == 2 ? model::CapStyle::Square : model::CapStyle::Round;
  };
  a.startCap = cap(r.ub(2));
  unsigned join = r.ub(2);
  a.join = join == 1 ? model::JoinStyle::Bevel : join == 2 ? model::JoinStyle::Miter : model::JoinStyle::Round;
  bool hasFill = r.flag();
  a.noHScale = r.flag();
  a.noVScale = r.flag();
  a.pixelHinting = r.flag();
  r.ub(5);
  a.noClose = r.flag();
  a.endCap = cap(r.ub(2));
  // An 8.8 fixed value: 0x0300 gives 3.0.
  if (join == 2) a.miterLimit = static_cast<float>(r.u16() / 256.0);
  if (hasFill) {
    FillStyle fa, fb;
    readFill(r, fa, fb);
    // A solid fill collapses into the plain line color; any other fill sets hasFill on both forms.
    if (fa.kind == FillKind::Solid) {
      a.color = fa.color;
      b.color = fb.color;
    } else {
      a.hasFill = b.hasFill = true;
      a.fill = fa;
      b.fill = fb;
    }
  } else {
    a.color = readRgba(r);
    b.color = readRgba(r);
  }
  // The flags were read only into a, so b copies them and both ends share them.
  const LineStyle shape = a;
  b.startCap = shape.startCap;
  b.endCap = shape.endCap;
  b.join = shape.join;
  b.miterLimit = shape.miterLimit;
  b.noHScale = shape.noHScale;
  b.noVScale = shape.noVScale;
  b.pixelHinting = shape.pixelHinting;
  b.noClose = shape.noClose;
}

std::size_t count(BitReader& r) {
  std::size_t n = r.u8();
  // 0xFF escapes to a 16-bit count.
  if (n == 0xFF) n = r.u16();
  return n;
}

float mix(float a, float b, float t) { return a + (b - a) * t; }
double mix(double a, double b, double t) { return a + (b - a) * t; }
std::uint8_t mix8(std::uint8_t a, std::uint8_t b, float t) {
  // Rounds to nearest and clamps: 0 to 255 at t = 0.5 gives 128.
  return static_cast<std::uint8_t>(std::clamp(a + (b - a) * t + 0.5f, 0.0f, 255.0f));
}
model::Rgba mix(model::Rgba a, model::Rgba b, float t) {
  return {mix8(a.r, b.r, t), mix8(a.g, b.g, t), mix8(a.b, b.b, t), mix8(a.a, b.a, t)};
}
model::Point mix(model::Point a, model::Point b, float t) { return {mix(a.x, b.x, t), mix(a.y, b.y, t)}; }
model::Matrix mix(const model::Matrix& a, const model::Matrix& b, double t) {
  return {mix(a.a, b.a, t), mix(a.b, b.b, t), mix(a.c, b.c, t), mix(a.d, b.d, t), mix(a.tx, b.tx, t), mix(a.ty, b.ty, t)};
}
FillStyle mix(const FillStyle& a, const FillStyle& b, float t) {
  // The kind, spread and other fields come from a; stops are blended only up to the shorter list.
  FillStyle f = a;
  f.color = mix(a.color, b.color, t);
  f.matrix = mix(a.matrix, b.matrix, t);
  f.focalPoint = mix(a.focalPoint, b.focalPoint, t);
  for (std::size_t i = 0; i < f.stops.size() && i < b.stops.size(); ++i) {
    f.stops[i].ratio = mix8(a.stops[i].ratio, b.stops[i].ratio, t);
    f.stops[i].color = mix(a.stops[i].color, b.stops[i].color, t);
  }
  return f;
}

// An edge with the point it starts from.
struct Edge {
  model::Point from;
  model::Segment segment;
};

// Each segment starts where the previous one ended, or at the path's start point.
std::vector<Edge> edgesOf(const model::Shape& s) {
  std::vector<Edge> out;
  for (const model::Path& p : s.paths) {
    model::Point at = p.start;
    for (const model::Segment& seg : p.segments) {
      out.push_back({at, seg});
      at = seg.to;
    }
  }
  return out;
}

model::Point controlOf(const Edge& e) {
  if (e.segment.curved) return e.segment.control;
  // A straight edge's control sits at its midpoint, so it stays straight when blended with a
  // curve.
  return {(e.from.x + e.segment.to.x) / 2, (e.from.y + e.segment.to.y) / 2};
}

}  // namespace

bool isMorphTag(std::uint16_t code) { return code == 46 || code == 84; }

Result<MorphShape> readMorphShape(std::uint16_t code, std::span<const std::uint8_t> payload,
                                  const ShapeLimits& limits) {
  const bool second = code == 84;
  BitReader r(payload);
  MorphShape m;
  r.u16();  // id
  m.start.bounds = readRect(r);
  m.end.bounds = readRect(r);
  if (second) {
    // The edge bounds of code 84 are read and dropped.
    readRect(r);
    readRect(r);
    r.u8();  // stroke-scaling hints
  }
  // Counts bytes from just after this field to the start of the end edges.
  std::uint32_t offset = r.u32();
  const std::size_t endEdgesAt = r.position() + offset;
  if (r.overrun()) return Error{ErrorCode::Truncated, "morph shape ends in its header"};
  std::size_t fills = count(r);
  // Checked before reading, so a huge count allocates nothing.
  if (fills > limits.maxStyles) return Error{ErrorCode::TooLarge, "morph shape beyond the cap of styles"};
  for (std::size_t i = 0; i < fills && !r.overrun(); ++i) {
    FillStyle a, b;
    readFill(r, a, b);
    m.start.fills.push_back(a);
    m.end.fills.push_back(b);
  }
  std::size_t lines = count(r);
  if (lines > limits.maxStyles) return Error{ErrorCode::TooLarge, "morph shape beyond the cap of styles"};
  for (std::size_t i = 0; i < lines && !r.overrun(); ++i) {
    LineStyle a, b;
    readLine(r, second, a, b);
    m.start.lines.push_back(a);
    m.end.lines.push_back(b);
  }
  if (r.overrun()) return Error{ErrorCode::Truncated, "morph shape ends in its styles"};
  const std::size_t startAt = r.position();
  // The end edges must start after the styles and within the payload.
  if (endEdgesAt > payload.size() || endEdgesAt < startAt)
    return Error{ErrorCode::Truncated, "morph shape's end edges are outside the tag"};
  // The end records are read with no styles of their own.
  auto start = readShapeRecords(payload.subspan(startAt, endEdgesAt - startAt), m.start.fills.size(),
                                m.start.lines.size(), limits);
  if (!start) return start.error();
  auto end = readShapeRecords(payload.subspan(endEdgesAt), 0, 0, limits);
  if (!end) return end.error();
  // The parsed start shape replaces m.start, then receives the bounds and styles read above.
  auto styles = std::move(m.start);
  m.start = std::move(start).value();
  m.start.bounds = styles.bounds;
  m.start.fills = std::move(styles.fills);
  m.start.lines = std::move(styles.lines);
  m.end.paths = std::move(end).value().paths;
  return m;
}

model::Shape morphAt(const MorphShape& morph, std::uint16_t ratio) {
  // ratio 0 gives the start shape and 65535 the end; 32768 is about 0.5.
  const float t = ratio / 65535.0f;
  model::Shape out;
  const model::Bounds &a = morph.start.bounds, &b = morph.end.bounds;
  out.bounds = {mix(a.xmin, b.xmin, t), mix(a.ymin, b.ymin, t), mix(a.xmax, b.xmax, t), mix(a.ymax, b.ymax, t)};
  out.fills.reserve(morph.start.fills.size());
  for (std::size_t i = 0; i < morph.start.fills.size(); ++i)
    out.fills.push_back(i < morph.end.fills.size() ? mix(morph.start.fills[i], morph.end.fills[i], t)
                                                   : morph.start.fills[i]);
  for (std::size_t i = 0; i < morph.start.lines.size(); ++i) {
    model::LineStyle l = morph.start.lines[i];
    if (i < morph.end.lines.size()) {
      const model::LineStyle& e = morph.end.lines[i];
      // Rounded: 20 and 40 at t = 0.5 give 30.
      l.width = static_cast<std::uint16_t>(mix(float(l.width), float(e.width), t) + 0.5f);
      l.color = mix(l.color, e.color, t);
      if (l.hasFill) l.fill = mix(l.fill, e.fill, t);
    }
    out.lines.push_back(l);
  }
  const std::vector<Edge> ends = edgesOf(morph.end);
  // k advances over all start paths, so edges pair by overall order, not per path.
  std::size_t k = 0;
  for (const model::Path& p : morph.start.paths) {
    model::Path q;
    q.fill0 = p.fill0;
    q.fill1 = p.fill1;
    q.line = p.line;
    model::Point from = p.start;
    // Blended with the start point of the end edge paired with this path's first segment.
    q.start = k < ends.size() ? mix(p.start, ends[k].from, t) : p.start;
    for (const model::Segment& s : p.segments) {
      if (k >= ends.size()) {
        q.segments.push_back(s);  // an end shape with fewer edges: the rest stays put
        from = s.to;
        continue;
      }
      const Edge start{from, s};
      const Edge& end = ends[k++];
      model::Segment m;
      m.to = mix(s.to, end.segment.to, t);
      // Curved if either form is curved.
      m.curved = s.curved || end.segment.curved;
      if (m.curved) m.control = mix(controlOf(start), controlOf(end), t);
      q.segments.push_back(m);
      from = s.to;
    }
    out.paths.push_back(std::move(q));
  }
  return out;
}

}  // namespace swf
