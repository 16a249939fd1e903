/*
 * Decodes shape tags into model::Shape. read takes the bounds and the first style arrays, then
 * readRecords walks the bit-packed edge and style-change records, moving a pen in twips and
 * appending segments to the current path. Style-change records may bring new style arrays, which
 * are appended to the shape's, so each record's local index is offset by the base of its batch. A
 * path copies the styles of the path before it unless the record sets them, and paths left without
 * edges are dropped at the end. Caps on styles and edges give TooLarge.
 */
#include "swf/format/shape_reader.h"

#include <algorithm>

#include "swf/format/bit_reader.h"
#include "swf/format/records.h"

namespace swf {

namespace {

using model::FillKind;
using model::FillStyle;
using model::LineStyle;

class ShapeReader {
 public:
  ShapeReader(std::uint16_t code, std::span<const std::uint8_t> payload, const ShapeLimits& limits)
      : r_(payload), limits_(limits), version_(versionOf(code)) {}

  Result<model::Shape> read() {
    r_.u16();  // character id
    shape_.bounds = readRect(r_);
    if (version_ == 4) {
      readRect(r_);  // edge bounds
      r_.u8();       // reserved bits and the stroke-scaling hints
    }
    if (r_.overrun()) return Error{ErrorCode::Truncated, "shape ends in its header"};
    if (!readStyleArrays()) return tooMany();
    if (r_.overrun()) return shape_;  // styles cut short: nothing to draw with them
    readRecords();
    if (tooMany_) return tooMany();
    return std::move(shape_);
  }

  // A SHAPE record alone (glyphs, morph edges): the index widths, then edges and style changes
  // that refer to `fills` and `lines` styles the caller supplies.
  Result<model::Shape> readRecordsOnly(std::size_t fills, std::size_t lines) {
    // The caller's style counts are checked against the same cap and filled with default styles,
    // so indices up to those counts resolve.
    if (fills > limits_.maxStyles || lines > limits_.maxStyles) return tooMany();
    shape_.fills.resize(fills);
    shape_.lines.resize(lines);
    fillBits_ = r_.ub(4);
    lineBits_ = r_.ub(4);
    if (r_.overrun()) return Error{ErrorCode::Truncated, "shape record is empty"};
    readRecords();
    if (tooMany_) return tooMany();
    return std::move(shape_);
  }

 private:
  // The tag code picks the layout. Version 2 and up allow extended style counts, version 3 and up
  // store RGBA colours, and version 4 adds edge bounds and the wider line style.
  static int versionOf(std::uint16_t code) {
    switch (code) {
      case 22: return 2;
      case 32: return 3;
      case 83: return 4;
      default: return 1;
    }
  }

  Error tooMany() {
    return Error{ErrorCode::TooLarge, "shape beyond the cap of edges or styles"};
  }

  bool hasAlpha() const { return version_ >= 3; }

  model::Rgba color() { return hasAlpha() ? readRgba(r_) : readRgb(r_); }

  void readGradient(FillStyle& f, bool focal) {
    r_.align();
    unsigned spread = r_.ub(2);
    unsigned interpolation = r_.ub(2);
    unsigned count = r_.ub(4);
    f.spread = spread == 1 ? model::SpreadMode::Reflect
             : spread == 2 ? model::SpreadMode::Repeat
                           : model::SpreadMode::Pad;
    f.interpolation = interpolation == 1 ? model::Interpolation::LinearRgb
                                         : model::Interpolation::Rgb;
    std::uint8_t lastRatio = 0;
    for (unsigned i = 0; i < count; ++i) {
      model::GradientStop s;
      s.ratio = std::max(r_.u8(), lastRatio);  // ratios never go back
      lastRatio = s.ratio;
      s.color = color();
      f.stops.push_back(s);
    }
    // The focal point is 8.8 fixed and clamped to [-1, 1], so a stored 1.5 becomes 1.0.
    if (focal) f.focalPoint = std::clamp(static_cast<float>(r_.fixed8()), -1.0f, 1.0f);
    // A gradient with no stops gets one transparent stop, so every gradient has a stop to read.
    if (f.stops.empty()) f.stops.push_back({0, model::Rgba{0, 0, 0, 0}});
  }

  FillStyle fillStyle() {
    FillStyle f;
    std::uint8_t type = r_.u8();
    switch (type) {
      case 0x00:
        f.kind = FillKind::Solid;
        f.color = color();
        break;
      case 0x10:
      case 0x12:
      case 0x13:
        f.kind = type == 0x10 ? FillKind::LinearGradient
               : type == 0x12 ? FillKind::RadialGradient
                              : FillKind::FocalGradient;
        f.matrix = readMatrix(r_);
        readGradient(f, type == 0x13);
        break;
      case 0x40:
      case 0x41:
      case 0x42:
      case 0x43:
        f.kind = FillKind::Bitmap;
        f.bitmapId = r_.u16();
        f.matrix = readMatrix(r_);
        // Types 0x40 and 0x42 repeat, 0x40 and 0x41 smooth, and 0x43 does neither.
        f.bitmapRepeat = type == 0x40 || type == 0x42;
        f.bitmapSmooth = type == 0x40 || type == 0x41;
        break;
      default:
        // An unknown fill type has no known length: the records after it cannot be found.
        r_.skip(r_.remaining());
        f.kind = FillKind::Solid;
        f.color = model::Rgba{0, 0, 0, 0};
        break;
    }
    return f;
  }

  // Before version 4 a line is just a width and a colour. From version 4, flags follow, then an
  // optional miter limit, then either a fill or an RGBA colour.
  LineStyle lineStyle() {
    LineStyle l;
    l.width = r_.u16();
    if (version_ < 4) {
      l.color = color();
      return l;
    }
    auto cap = [](unsigned v) {
      return v == 1 ? model::CapStyle::None : v == 2 ? model::CapStyle::Square : model::CapStyle::Round;
    };
    l.startCap = cap(r_.ub(2));
    unsigned join = r_.ub(2);
    l.join = join == 1 ? model::JoinStyle::Bevel
           : join == 2 ? model::JoinStyle::Miter
                       : model::JoinStyle::Round;
    l.hasFill = r_.flag();
    l.noHScale = r_.flag();
    l.noVScale = r_.flag();
    l.pixelHinting = r_.flag();
    // The five bits between pixel hinting and noClose are skipped.
    r_.ub(5);
    l.noClose = r_.flag();
    l.endCap = cap(r_.ub(2));
    // The miter limit is 8.8 fixed and present only for miter joins: 768 gives 3.0.
    if (join == 2) l.miterLimit = static_cast<float>(r_.u16() / 256.0);
    if (l.hasFill) {
      l.fill = fillStyle();
      if (l.fill.kind == FillKind::Solid) {  // a solid stroke is a coloured one
        l.color = l.fill.color;
        l.hasFill = false;
        l.fill = FillStyle{};
      }
    } else {
      l.color = readRgba(r_);
    }
    return l;
  }

  // A count byte of 0xFF means a 16-bit count follows, from version 2 on; in version 1, 0xFF
  // stands for 255 styles.
  std::size_t count() {
    std::size_t n = r_.u8();
    if (n == 0xFF && version_ >= 2) n = r_.u16();
    return n;
  }

  // Reads a FILLSTYLEARRAY, a LINESTYLEARRAY and the index widths; the new styles follow the
  // shape's earlier ones.
  bool readStyleArrays() {
    // New arrays are appended, so their local indices start after the styles already in the shape.
    fillBase_ = static_cast<std::uint32_t>(shape_.fills.size());
    lineBase_ = static_cast<std::uint32_t>(shape_.lines.size());
    std::size_t fills = count();
    // The cap is checked before reading, so an oversized count fails without allocating. The loops
    // stop early when the data runs out.
    if (shape_.fills.size() + fills > limits_.maxStyles) return false;
    for (std::size_t i = 0; i < fills && !r_.overrun(); ++i) shape_.fills.push_back(fillStyle());
    std::size_t lines = count();
    if (shape_.lines.size() + lines > limits_.maxStyles) return false;
    for (std::size_t i = 0; i < lines && !r_.overrun(); ++i) shape_.lines.push_back(lineStyle());
    fillBits_ = r_.ub(4);
    lineBits_ = r_.ub(4);
    return true;
  }

  // A style index of the record to a global one; an index past the array is no style.
  std::uint32_t globalFill(std::uint32_t local) const {
    if (local == 0) return 0;
    std::uint32_t g = fillBase_ + local;
    return g <= shape_.fills.size() ? g : 0;
  }
  std::uint32_t globalLine(std::uint32_t local) const {
    if (local == 0) return 0;
    std::uint32_t g = lineBase_ + local;
    return g <= shape_.lines.size() ? g : 0;
  }

  // A path with no segments yet is reused. Otherwise a new path copies the last path's styles and
  // starts at the pen.
  model::Path& openPath() {
    if (shape_.paths.empty() || !shape_.paths.back().segments.empty()) {
      model::Path p = shape_.paths.empty() ? model::Path{} : shape_.paths.back();
      p.segments.clear();
      p.start = here();
      shape_.paths.push_back(std::move(p));
    }
    return shape_.paths.back();
  }

  model::Point here() const { return {static_cast<float>(x_), static_cast<float>(y_)}; }

  // Every edge counts toward maxEdges. On the first edge over the cap, tooMany_ is set and
  // readRecords stops.
  bool addSegment(model::Segment s) {
    if (++edges_ > limits_.maxEdges) {
      tooMany_ = true;
      return false;
    }
    if (shape_.paths.empty()) openPath();
    shape_.paths.back().segments.push_back(s);
    return true;
  }

  void readRecords() {
    // Paths start with no styles at the origin.
    shape_.paths.push_back(model::Path{});
    while (!r_.overrun()) {
      if (r_.flag()) {  // edge
        bool straight = r_.flag();
        // The stored width is 2 less than the real one, so a field of 4 gives 6-bit deltas.
        unsigned bits = r_.ub(4) + 2;
        model::Segment s;
        if (straight) {
          std::int64_t dx = 0, dy = 0;
          // A general line has both deltas; otherwise one flag picks vertical (dy only) or
          // horizontal (dx only).
          if (r_.flag()) {
            dx = r_.sb(bits);
            dy = r_.sb(bits);
          } else if (r_.flag()) {
            dy = r_.sb(bits);
          } else {
            dx = r_.sb(bits);
          }
          move(dx, dy);
        } else {
          // Both deltas are relative: the control point is the pen plus c, and the anchor is the
          // control point plus a.
          std::int64_t cx = r_.sb(bits), cy = r_.sb(bits);
          std::int64_t ax = r_.sb(bits), ay = r_.sb(bits);
          move(cx, cy);
          s.control = here();
          s.curved = true;
          move(ax, ay);
        }
        // A segment cut off by the end of the data is dropped rather than kept half read.
        if (r_.overrun()) break;
        s.to = here();
        if (!addSegment(s)) return;
        continue;
      }
      unsigned flags = r_.ub(5);
      if (flags == 0) break;  // EndShapeRecord
      bool newStyles = flags & 0x10, lineStyle = flags & 0x08, fill1 = flags & 0x04,
           fill0 = flags & 0x02, moveTo = flags & 0x01;
      // moveTo coordinates are absolute, not deltas; without moveTo the new path starts at the
      // pen.
      std::int64_t mx = x_, my = y_;
      if (moveTo) {
        unsigned bits = r_.ub(5);
        mx = r_.sb(bits);
        my = r_.sb(bits);
      }
      // Fill 0, fill 1 and line indices are read in this order, each with the width set by the
      // latest style arrays.
      std::uint32_t f0 = fill0 ? r_.ub(fillBits_) : 0;
      std::uint32_t f1 = fill1 ? r_.ub(fillBits_) : 0;
      std::uint32_t ls = lineStyle ? r_.ub(lineBits_) : 0;
      if (r_.overrun()) break;
      // This is a copy, so clearing its styles on new arrays does not touch the stored path.
      model::Path previous = shape_.paths.empty() ? model::Path{} : shape_.paths.back();
      if (newStyles) {
        if (!readStyleArrays()) {
          tooMany_ = true;
          return;
        }
        if (r_.overrun()) break;
        // Styles of the old arrays no longer apply.
        previous.fill0 = previous.fill1 = previous.line = 0;
      }
      x_ = mx;
      y_ = my;
      model::Path& p = openPath();
      p.start = here();
      p.fill0 = fill0 ? globalFill(f0) : previous.fill0;
      p.fill1 = fill1 ? globalFill(f1) : previous.fill1;
      p.line = lineStyle ? globalLine(ls) : previous.line;
    }
    // Paths with no edges draw nothing.
    std::erase_if(shape_.paths, [](const model::Path& p) { return p.segments.empty(); });
  }

  void move(std::int64_t dx, std::int64_t dy) {
    // Twips far beyond any stage only need to stay finite.
    x_ = std::clamp<std::int64_t>(x_ + dx, -(std::int64_t{1} << 40), std::int64_t{1} << 40);
    y_ = std::clamp<std::int64_t>(y_ + dy, -(std::int64_t{1} << 40), std::int64_t{1} << 40);
  }

  BitReader r_;
  const ShapeLimits& limits_;
  int version_;
  model::Shape shape_;
  // Where the current style arrays begin in shape_.fills and shape_.lines.
  std::uint32_t fillBase_ = 0, lineBase_ = 0;
  unsigned fillBits_ = 0, lineBits_ = 0;
  // Pen position in twips, held in 64 bits and clamped by move.
  std::int64_t x_ = 0, y_ = 0;
  std::size_t edges_ = 0;
  // Set when a cap is exceeded inside readRecords, which has no error return of its own.
  bool tooMany_ = false;
};

}  // namespace

bool isShapeTag(std::uint16_t code) { return code == 2 || code == 22 || code == 32 || code == 83; }

Result<model::Shape> readShape(std::uint16_t code, std::span<const std::uint8_t> payload,
                                const ShapeLimits& limits) {
  return ShapeReader(code, payload, limits).read();
}

Result<model::Shape> readShapeRecords(std::span<const std::uint8_t> record, std::size_t fills,
                                       std::size_t lines, const ShapeLimits& limits) {
  // Code 2 makes version 1 rules apply: RGB colours and 8-bit style counts for any arrays a
  // style-change record brings.
  return ShapeReader(2, record, limits).readRecordsOnly(fills, lines);
}

}  // namespace swf
