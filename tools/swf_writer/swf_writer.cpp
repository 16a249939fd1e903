/*
 * Builds SWF bytes by hand: little-endian helpers and a BitWriter that packs fields
 * most-significant bit first underlie every rectangle, matrix, colour transform and shape record.
 * ShapeBuilder writes its style-change and edge records into its own BitWriter as calls arrive,
 * tracking the pen position and the current index widths; payload() and records() later append the
 * end record to a copy, so a builder can be encoded more than once. TagList, shared by Tags (a
 * sprite's timeline) and SwfBuilder (the movie), frames each payload with a short or long tag
 * header. SwfBuilder adds the stage, rate, frame count and file header, fws() giving the plain
 * file and cwsOf() the zlib-compressed one. The action, font, text, edit text, morph, button and
 * filter encoders only return payload bytes for tag() or for Place fields.
 */
#include "swf_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace swfwrite {

// Low byte first; bits above 16 are dropped, so callers pass values that fit.
void put16(Bytes& b, std::uint32_t v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}

void put32(Bytes& b, std::uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

// Writes the low `bits` bits of v, highest first, flushing a byte after each eighth bit; bits = 0
// writes nothing. E.g. ub(5, 3) then ub(1, 5) gives the byte 101 00001 = 0xA1.
void BitWriter::ub(std::uint32_t v, unsigned bits) {
  for (unsigned i = bits; i-- > 0;) {
    acc_ = (acc_ << 1) | ((v >> i) & 1u);
    if (++used_ == 8) {
      out_.push_back(static_cast<std::uint8_t>(acc_));
      acc_ = 0;
      used_ = 0;
    }
  }
}

// Pads the partial byte with zero bits; at a byte boundary it writes nothing.
void BitWriter::align() {
  if (used_) ub(0, 8 - used_);
}

// Raw bytes always start on a byte boundary, so any partial bit field is padded first.
void BitWriter::bytes(const Bytes& b) {
  align();
  out_.insert(out_.end(), b.begin(), b.end());
}

// The buffer is moved out, so take() is the last call on a writer.
Bytes BitWriter::take() {
  align();
  return std::move(out_);
}

// Smallest width from 1 up to 32 that holds every value as two's complement, range
// -2^(n-1)..2^(n-1)-1. E.g. {0} gives 1, {1} gives 2, {8000} gives 14 because 8000 < 8192 but not
// < 4096.
unsigned signedBits(std::initializer_list<std::int64_t> values) {
  unsigned n = 1;
  for (std::int64_t v : values)
    while (n < 32 && (v < -(std::int64_t{1} << (n - 1)) || v >= (std::int64_t{1} << (n - 1)))) ++n;
  return n;
}

// A 5-bit width shared by all four fields, then the fields, padded to a byte. E.g. (0, 4000, 0,
// 3000): 4000 needs 13 bits, so 5 + 4 * 13 = 57 bits, 8 bytes.
Bytes rect(std::int32_t xmin, std::int32_t xmax, std::int32_t ymin, std::int32_t ymax) {
  BitWriter w;
  unsigned n = signedBits({xmin, xmax, ymin, ymax});
  w.ub(n, 5);
  for (std::int32_t v : {xmin, xmax, ymin, ymax}) w.sb(v, n);
  return w.take();
}

// Scale first, then rotate: (a, b, c, d) = (sx cos, sx sin, -sy sin, sy cos), translation in
// twips.
Matrix Matrix::transform(double sx, double sy, double radians, std::int32_t x, std::int32_t y) {
  double c = std::cos(radians), s = std::sin(radians);
  return {sx * c, sx * s, -sy * s, sy * c, x, y};
}

namespace {

// 16.16 fixed point, rounded: 1.0 becomes 65536, 0.05 becomes 3277.
std::int32_t fixed16(double v) { return static_cast<std::int32_t>(std::lround(v * 65536)); }

}  // namespace

// Scale terms are written only when a or d differs from 1, rotate terms only when b or c is
// nonzero, each pair with its own 5-bit width. The translate width is always present; it is 0 when
// both offsets are 0, and then sb writes no bits for them.
void matrix(BitWriter& w, const Matrix& m) {
  w.align();
  bool scale = m.a != 1 || m.d != 1;
  w.ub(scale, 1);
  if (scale) {
    unsigned n = signedBits({fixed16(m.a), fixed16(m.d)});
    w.ub(n, 5);
    w.sb(fixed16(m.a), n);
    w.sb(fixed16(m.d), n);
  }
  bool rotate = m.b != 0 || m.c != 0;
  w.ub(rotate, 1);
  if (rotate) {
    unsigned n = signedBits({fixed16(m.b), fixed16(m.c)});
    w.ub(n, 5);
    w.sb(fixed16(m.b), n);
    w.sb(fixed16(m.c), n);
  }
  unsigned n = (m.tx == 0 && m.ty == 0) ? 0 : signedBits({m.tx, m.ty});
  w.ub(n, 5);
  w.sb(m.tx, n);
  w.sb(m.ty, n);
  w.align();
}

// One 4-bit width for all terms, taken over all eight values even when only one group or no alpha
// is written; the add flag precedes the mult flag.
void colorTransform(BitWriter& w, const ColorTransform& c, bool withAlpha) {
  w.align();
  bool mult = c.mr != 256 || c.mg != 256 || c.mb != 256 || (withAlpha && c.ma != 256);
  bool add = c.ar != 0 || c.ag != 0 || c.ab != 0 || (withAlpha && c.aa != 0);
  unsigned n = signedBits({c.mr, c.mg, c.mb, c.ma, c.ar, c.ag, c.ab, c.aa});
  w.ub(add, 1);
  w.ub(mult, 1);
  w.ub(n, 4);
  if (mult) {
    for (std::int16_t v : {c.mr, c.mg, c.mb}) w.sb(v, n);
    if (withAlpha) w.sb(c.ma, n);
  }
  if (add) {
    for (std::int16_t v : {c.ar, c.ag, c.ab}) w.sb(v, n);
    if (withAlpha) w.sb(c.aa, n);
  }
  w.align();
}

namespace act {
// One-byte actions carry no length; codes from 0x80 up are followed by a 16-bit length and that
// many bytes.
Bytes stop() { return {0x07}; }
Bytes play() { return {0x06}; }
Bytes nextFrame() { return {0x04}; }
Bytes prevFrame() { return {0x05}; }
Bytes gotoFrame(std::uint16_t f) {
  return {0x81, 2, 0, static_cast<std::uint8_t>(f & 0xFF), static_cast<std::uint8_t>(f >> 8)};
}
// The length counts the label and its terminating zero.
Bytes gotoLabel(const std::string& s) {
  Bytes b{0x8C};
  put16(b, static_cast<std::uint32_t>(s.size() + 1));
  b.insert(b.end(), s.begin(), s.end());
  b.push_back(0);
  return b;
}
// The length counts the type byte 0 (a string), the text and its terminator.
Bytes pushString(const std::string& s) {
  Bytes b{0x96};
  put16(b, static_cast<std::uint32_t>(s.size() + 2));
  b.push_back(0);
  b.insert(b.end(), s.begin(), s.end());
  b.push_back(0);
  return b;
}
}  // namespace act

// ---- shapes

namespace {

// Alpha follows RGB only when asked for, which shapes do from version 3 and line styles from
// version 4.
void color(BitWriter& w, const Rgba& c, bool alpha) {
  w.bytes({c.r, c.g, c.b});
  if (alpha) w.bytes({c.a});
}

// The kind byte comes first and picks the fields that follow it.
void fill(BitWriter& w, const Fill& f, int version) {
  w.bytes({static_cast<std::uint8_t>(f.kind)});
  switch (f.kind) {
    case Fill::Solid: color(w, f.color, version >= 3); break;
    case Fill::Linear:
    case Fill::Radial:
    case Fill::Focal: {
      matrix(w, f.matrix);
      w.ub(f.spread, 2);
      w.ub(f.interpolation, 2);
      // At most 15 stops fit the 4-bit count; later stops are dropped, and the loop below stops at
      // the same bound so count and data agree.
      w.ub(static_cast<std::uint32_t>(std::min<std::size_t>(f.stops.size(), 15)), 4);
      for (std::size_t i = 0; i < f.stops.size() && i < 15; ++i) {
        w.bytes({f.stops[i].first});
        color(w, f.stops[i].second, version >= 3);
      }
      // The focal point follows the stops as 8.8 fixed point: -0.6 rounds -153.6 to -154, written
      // as 0xFF66.
      if (f.kind == Fill::Focal) {
        Bytes b;
        put16(b, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(f.focalPoint * 256))));
        w.bytes(b);
      }
      break;
    }
    case Fill::BitmapRepeat:
    case Fill::BitmapClipped:
    case Fill::BitmapRepeatNearest:
    case Fill::BitmapClippedNearest: {
      // Bitmap fills name their bitmap by id, then give the bitmap's matrix.
      Bytes b;
      put16(b, f.bitmapId);
      w.bytes(b);
      matrix(w, f.matrix);
      break;
    }
  }
}

// Below version 4 a line is only a width and a colour; version 4 adds a 16-bit flag block (start
// cap 2 bits, join 2, has-fill, no-h-scale, no-v-scale, pixel hinting, 5 reserved, no-close, end
// cap 2).
void line(BitWriter& w, const Line& l, int version) {
  Bytes b;
  put16(b, l.width);
  w.bytes(b);
  if (version < 4) {
    color(w, l.color, version >= 3);
    return;
  }
  w.ub(l.startCap, 2);
  w.ub(l.join, 2);
  w.ub(l.fill.has_value(), 1);
  w.ub(l.noHScale, 1);
  w.ub(l.noVScale, 1);
  w.ub(l.pixelHinting, 1);
  w.ub(0, 5);
  w.ub(l.noClose, 1);
  w.ub(l.endCap, 2);
  // The 8.8 miter limit is present only for join 2, the miter join: 4 becomes 1024.
  if (l.join == 2) {
    Bytes m;
    put16(m, static_cast<std::uint32_t>(std::lround(l.miterLimit * 256)));
    w.bytes(m);
  }
  // A filled line carries a full fill style in place of the colour; otherwise the colour always
  // has alpha here.
  if (l.fill) {
    fill(w, *l.fill, version);
  } else {
    color(w, l.color, true);
  }
}

// Bits needed for the values 0..n: 0 gives 0, 1 gives 1, 2 gives 2, 5 gives 3, 8 gives 4. Style
// indices use it because index 0 means no style and 1..n name a style.
unsigned unsignedBits(std::size_t n) {
  unsigned bits = 0;
  while ((std::size_t{1} << bits) <= n) ++bits;
  return bits;
}

}  // namespace

// The index widths start from the first arrays and change only in newStyles().
ShapeBuilder::ShapeBuilder(int version, Styles styles) : version_(version), first_(std::move(styles)) {
  fillBits_ = unsignedBits(first_.fills.size());
  lineBits_ = unsignedBits(first_.lines.size());
}

// From version 2 a count of 255 or more is written as 0xFF and a 16-bit count; otherwise one byte
// holds it.
void ShapeBuilder::styleArrays(BitWriter& w, const Styles& s) {
  auto count = [&](std::size_t n) {
    if (n >= 0xFF && version_ >= 2) {
      Bytes b{0xFF};
      put16(b, static_cast<std::uint32_t>(n));
      w.bytes(b);
    } else {
      w.bytes({static_cast<std::uint8_t>(n)});
    }
  };
  count(s.fills.size());
  for (const Fill& f : s.fills) fill(w, f, version_);
  count(s.lines.size());
  for (const Line& l : s.lines) line(w, l, version_);
}

// A non-edge record: type bit 0, new-styles flag 0, then the line, fill1, fill0 and move flags in
// that order. A move writes the absolute pen position, not a delta, with its own 5-bit width; each
// index given uses the current fill or line width.
void ShapeBuilder::styleChange(bool move, std::optional<std::uint32_t> f0,
                               std::optional<std::uint32_t> f1, std::optional<std::uint32_t> ln) {
  records_.ub(0, 1);
  records_.ub(0, 1);  // no new styles: newStyles() writes those
  records_.ub(ln.has_value(), 1);
  records_.ub(f1.has_value(), 1);
  records_.ub(f0.has_value(), 1);
  records_.ub(move, 1);
  if (move) {
    unsigned n = signedBits({x_, y_});
    records_.ub(n, 5);
    records_.sb(x_, n);
    records_.sb(y_, n);
  }
  if (f0) records_.ub(*f0, fillBits_);
  if (f1) records_.ub(*f1, fillBits_);
  if (ln) records_.ub(*ln, lineBits_);
}

// Changes styles without moving the pen, so later edges continue from where the last one ended.
ShapeBuilder& ShapeBuilder::select(std::uint32_t fill0, std::uint32_t fill1, std::uint32_t ln) {
  styleChange(false, fill0, fill1, ln);
  return *this;
}

// Sets the pen first, because styleChange() writes x_ and y_ as the move target.
ShapeBuilder& ShapeBuilder::moveTo(std::int32_t x, std::int32_t y) {
  x_ = x;
  y_ = y;
  styleChange(true, std::nullopt, std::nullopt, std::nullopt);
  return *this;
}

// Edges store deltas from the pen in a width written as n - 2 in 4 bits, hence at least 2. E.g.
// from (100, 100) to (1500, 100): dx = 1400 needs 12 bits, so 10 is written, then the axis flags
// and a 12-bit dx.
ShapeBuilder& ShapeBuilder::lineTo(std::int32_t x, std::int32_t y) {
  std::int32_t dx = x - x_, dy = y - y_;
  unsigned n = std::max(signedBits({dx, dy}), 2u);
  records_.ub(1, 1);  // edge
  records_.ub(1, 1);  // straight
  records_.ub(n - 2, 4);
  // A general line carries both deltas; otherwise one flag picks vertical or horizontal and only
  // the nonzero delta is stored (a zero-length line goes out as vertical with delta 0).
  if (dx != 0 && dy != 0) {
    records_.ub(1, 1);
    records_.sb(dx, n);
    records_.sb(dy, n);
  } else {
    records_.ub(0, 1);
    records_.ub(dx == 0, 1);  // vertical
    records_.sb(dx == 0 ? dy : dx, n);
  }
  x_ = x;
  y_ = y;
  return *this;
}

// The control delta is taken from the pen and the anchor delta from the control point, all four
// sharing one width.
ShapeBuilder& ShapeBuilder::curveTo(std::int32_t cx, std::int32_t cy, std::int32_t x, std::int32_t y) {
  std::int32_t c1 = cx - x_, c2 = cy - y_, a1 = x - cx, a2 = y - cy;
  unsigned n = std::max(signedBits({c1, c2, a1, a2}), 2u);
  records_.ub(1, 1);
  records_.ub(0, 1);
  records_.ub(n - 2, 4);
  for (std::int32_t v : {c1, c2, a1, a2}) records_.sb(v, n);
  x_ = x;
  y_ = y;
  return *this;
}

// Flags: type 0, new styles, line, fill1 and fill0 all set, no move. The three index fields keep
// the widths in force before this record (oldFill, oldLine); the records after it use the new
// ones, written after the arrays.
ShapeBuilder& ShapeBuilder::newStyles(Styles styles, std::uint32_t fill0, std::uint32_t fill1,
                                      std::uint32_t ln) {
  // The indices of this record count in the new arrays: write the arrays' widths first.
  unsigned oldFill = fillBits_, oldLine = lineBits_;
  fillBits_ = unsignedBits(styles.fills.size());
  lineBits_ = unsignedBits(styles.lines.size());
  records_.ub(0, 1);
  records_.ub(1, 1);  // new styles
  records_.ub(1, 1);
  records_.ub(1, 1);
  records_.ub(1, 1);
  records_.ub(0, 1);
  records_.ub(fill0, oldFill);
  records_.ub(fill1, oldFill);
  records_.ub(ln, oldLine);
  styleArrays(records_, styles);
  records_.ub(fillBits_, 4);
  records_.ub(lineBits_, 4);
  return *this;
}

// An empty list writes nothing; otherwise the outline is closed back to the first point, where the
// pen stays.
ShapeBuilder& ShapeBuilder::polygon(const std::vector<std::pair<std::int32_t, std::int32_t>>& pts) {
  if (pts.empty()) return *this;
  moveTo(pts[0].first, pts[0].second);
  for (std::size_t i = 1; i < pts.size(); ++i) lineTo(pts[i].first, pts[i].second);
  lineTo(pts[0].first, pts[0].second);
  return *this;
}

// Corners in the order (x0, y0), (x1, y0), (x1, y1), (x0, y1), then back to the start.
ShapeBuilder& ShapeBuilder::rectangle(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
  return polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

// Version 1 and any unlisted version fall back to tag 2; 22, 32 and 83 are the DefineShape2, 3 and
// 4 tags.
std::uint16_t ShapeBuilder::tagCode() const {
  switch (version_) {
    case 2: return 22;
    case 3: return 32;
    case 4: return 83;
    default: return 2;
  }
}

// The bare SHAPE form used by font glyphs and morph shapes: the first arrays' index widths in 4
// bits each, the records, then the 6-bit end record. The end is added to a copy, so the builder
// can keep growing; an empty builder yields two zero bytes.
Bytes ShapeBuilder::records() const {
  BitWriter w;
  w.ub(unsignedBits(first_.fills.size()), 4);
  w.ub(unsignedBits(first_.lines.size()), 4);
  w.align();
  BitWriter copy = records_;
  copy.ub(0, 6);
  w.bytes(copy.take());
  return w.take();
}

// Flags: 0x08 for 32-bit offsets always, 0x80 for layout data when advances are given, 0x04 for
// 16-bit codes. The name length is one byte.
Bytes defineFont2(const FontDef& f) {
  Bytes out;
  put16(out, f.id);
  std::uint8_t flags = 0x08;  // wide offsets
  if (!f.advances.empty()) flags |= 0x80;
  if (f.wideCodes) flags |= 0x04;
  out.push_back(flags);
  out.push_back(1);  // language
  out.push_back(static_cast<std::uint8_t>(f.name.size()));
  out.insert(out.end(), f.name.begin(), f.name.end());
  put16(out, static_cast<std::uint32_t>(f.glyphs.size()));
  // Offsets count from the start of the table, which holds one entry per glyph plus one for the
  // code table. E.g. two 2-byte glyphs give 12, 14 and then 16.
  std::uint32_t offset = static_cast<std::uint32_t>(4 * (f.glyphs.size() + 1));
  Bytes table;
  for (const Bytes& g : f.glyphs) {
    put32(table, offset);
    offset += static_cast<std::uint32_t>(g.size());
  }
  put32(table, offset);  // the code table
  for (const Bytes& g : f.glyphs) table.insert(table.end(), g.begin(), g.end());
  for (std::uint16_t c : f.codes) {
    if (f.wideCodes) put16(table, c);
    else table.push_back(static_cast<std::uint8_t>(c));
  }
  // Layout: ascent, descent, a zero leading, the advances, an all-zero bounds rectangle per glyph
  // and a zero kerning count.
  if (!f.advances.empty()) {
    put16(table, f.ascent);
    put16(table, f.descent);
    put16(table, 0);
    for (std::int16_t a : f.advances) put16(table, static_cast<std::uint16_t>(a));
    for (std::size_t i = 0; i < f.glyphs.size(); ++i) {
      Bytes r = rect(0, 0, 0, 0);
      table.insert(table.end(), r.begin(), r.end());
    }
    put16(table, 0);  // no kerning
  }
  out.insert(out.end(), table.begin(), table.end());
  return out;
}

// A text record style byte announces, in the order written, font id, colour, x, y and height;
// height defaults to 240 when a font is set.
Bytes defineText(std::uint16_t id, int version, const Bytes& bounds, const Matrix& m,
                 const std::vector<TextRun>& runs) {
  BitWriter w;
  Bytes head;
  put16(head, id);
  w.bytes(head);
  w.bytes(bounds);
  matrix(w, m);
  w.align();
  std::int64_t maxIndex = 0, maxAdvance = 0;
  for (const TextRun& r : runs)
    for (auto [g, a] : r.glyphs) {
      maxIndex = std::max<std::int64_t>(maxIndex, g);
      maxAdvance = std::max<std::int64_t>(maxAdvance, a < 0 ? -a : a);
    }
  // Glyph index width: smallest with 2^bits above the largest index, at least 1. Advances get a
  // signed width for ±the largest magnitude. E.g. indices {0, 1} and advances {400, 300} give 1
  // and 10 bits.
  unsigned glyphBits = 1;
  while ((std::int64_t{1} << glyphBits) <= maxIndex) ++glyphBits;
  unsigned advanceBits = signedBits({maxAdvance, -maxAdvance});
  w.bytes({static_cast<std::uint8_t>(glyphBits), static_cast<std::uint8_t>(advanceBits)});
  for (const TextRun& r : runs) {
    Bytes b;
    b.push_back(static_cast<std::uint8_t>(0x80 | (r.font ? 0x08 : 0) | (r.color ? 0x04 : 0) |
                                          (r.y ? 0x02 : 0) | (r.x ? 0x01 : 0)));
    if (r.font) put16(b, *r.font);
    if (r.color) {
      b.insert(b.end(), {r.color->r, r.color->g, r.color->b});
      // Only version 2 (DefineText2) colours carry alpha.
      if (version == 2) b.push_back(r.color->a);
    }
    if (r.x) put16(b, static_cast<std::uint16_t>(*r.x));
    if (r.y) put16(b, static_cast<std::uint16_t>(*r.y));
    if (r.font) put16(b, r.height.value_or(240));
    // The glyph count is one byte, so a run holds at most 255 glyphs.
    b.push_back(static_cast<std::uint8_t>(r.glyphs.size()));
    w.bytes(b);
    for (auto [g, a] : r.glyphs) {
      w.ub(g, glyphBits);
      w.sb(a, advanceBits);
    }
    w.align();
  }
  // A zero byte ends the list of text records.
  w.bytes({0});
  return w.take();
}

// The text, colour and layout fields are written unconditionally below, and their flag bits (0x80,
// 0x04, 0x20) are always set to match; the other bits follow the EditTextDef fields.
Bytes defineEditText(const EditTextDef& e) {
  Bytes out;
  put16(out, e.id);
  Bytes r = rect(e.xmin, e.xmax, e.ymin, e.ymax);
  out.insert(out.end(), r.begin(), r.end());
  out.push_back(static_cast<std::uint8_t>(0x80 | (e.wordWrap ? 0x40 : 0) | (e.multiline ? 0x20 : 0) |
                                          (e.password ? 0x10 : 0) | (e.readOnly ? 0x08 : 0) | 0x04 |
                                          (e.maxLength ? 0x02 : 0) | (e.hasFont ? 0x01 : 0)));
  out.push_back(static_cast<std::uint8_t>(0x20 | (e.noSelect ? 0x10 : 0) | (e.border ? 0x08 : 0) |
                                          (e.html ? 0x02 : 0) | (e.useOutlines ? 0x01 : 0)));
  if (e.hasFont) {
    put16(out, e.font);
    put16(out, e.height);
  }
  out.insert(out.end(), {e.color.r, e.color.g, e.color.b, e.color.a});
  if (e.maxLength) put16(out, e.maxLength);
  out.push_back(e.align);
  put16(out, e.leftMargin);
  put16(out, e.rightMargin);
  put16(out, e.indent);
  put16(out, static_cast<std::uint16_t>(e.leading));
  // Variable name then initial text, each ended by a zero byte; either may be empty.
  out.insert(out.end(), e.variable.begin(), e.variable.end());
  out.push_back(0);
  out.insert(out.end(), e.text.begin(), e.text.end());
  out.push_back(0);
  return out;
}

// Morph fills are only solid (type 0x00) with start and end RGBA; line styles carry start and end
// widths and colours. Both counts are one byte.
Bytes defineMorphShape(std::uint16_t id, const Bytes& startBounds, const Bytes& endBounds,
                       const std::vector<MorphFill>& fills, const std::vector<MorphLine>& lines,
                       const ShapeBuilder& start, const ShapeBuilder& end) {
  Bytes out;
  put16(out, id);
  out.insert(out.end(), startBounds.begin(), startBounds.end());
  out.insert(out.end(), endBounds.begin(), endBounds.end());
  Bytes styles;
  styles.push_back(static_cast<std::uint8_t>(fills.size()));
  for (const MorphFill& f : fills)
    styles.insert(styles.end(), {0x00, f.start.r, f.start.g, f.start.b, f.start.a, f.end.r,
                                 f.end.g, f.end.b, f.end.a});
  styles.push_back(static_cast<std::uint8_t>(lines.size()));
  for (const MorphLine& l : lines) {
    put16(styles, l.startWidth);
    put16(styles, l.endWidth);
    styles.insert(styles.end(), {l.start.r, l.start.g, l.start.b, l.start.a, l.end.r, l.end.g,
                                 l.end.b, l.end.a});
  }
  Bytes startEdges = start.records();
  // The 32-bit offset counts the style block and the start edges, from just after the offset to
  // where the end edges begin.
  put32(out, static_cast<std::uint32_t>(styles.size() + startEdges.size()));
  out.insert(out.end(), styles.begin(), styles.end());
  out.insert(out.end(), startEdges.begin(), startEdges.end());
  Bytes endEdges = end.records();
  out.insert(out.end(), endEdges.begin(), endEdges.end());
  return out;
}

// Version 4 writes the bounds twice, the second copy as the edge bounds, followed by a zero flag
// byte. The records are copied before the end record is added, so payload() can be called again.
Bytes ShapeBuilder::payload(std::uint16_t id, std::int32_t xmin, std::int32_t xmax,
                            std::int32_t ymin, std::int32_t ymax) {
  BitWriter w;
  Bytes head;
  put16(head, id);
  w.bytes(head);
  w.bytes(rect(xmin, xmax, ymin, ymax));
  if (version_ == 4) {
    w.bytes(rect(xmin, xmax, ymin, ymax));
    w.bytes({0});
  }
  styleArrays(w, first_);
  unsigned firstFill = unsignedBits(first_.fills.size()), firstLine = unsignedBits(first_.lines.size());
  w.ub(firstFill, 4);
  w.ub(firstLine, 4);
  BitWriter copy = records_;
  copy.ub(0, 6);  // end of shape
  Bytes records = copy.take();
  // The records were written bit by bit from a byte boundary: they follow the widths, which
  // end on one.
  w.bytes(records);
  return w.take();
}

// ---- tags

template <class Self>
Self& TagList<Self>::tag(std::uint16_t code, const Bytes& payload, bool longForm) {
  // Short headers pack code << 6 with a length below 63; 0x3F in the length field selects the long
  // form with a 32-bit length. E.g. RemoveObject2 (28) with 2 bytes gives 28 << 6 | 2 = 0x0702,
  // written 02 07.
  if (longForm || payload.size() >= 0x3F) {
    put16(tagBytes, (static_cast<std::uint32_t>(code) << 6) | 0x3F);
    put32(tagBytes, static_cast<std::uint32_t>(payload.size()));
  } else {
    put16(tagBytes, (static_cast<std::uint32_t>(code) << 6) | static_cast<std::uint32_t>(payload.size()));
  }
  tagBytes.insert(tagBytes.end(), payload.begin(), payload.end());
  return static_cast<Self&>(*this);
}

// FrameLabel (tag 43): the name and a zero byte.
template <class Self>
Self& TagList<Self>::label(const std::string& name) {
  Bytes p(name.begin(), name.end());
  p.push_back(0);
  return tag(43, p);
}

// DoAction (tag 12): the actions in order, then the zero end action.
template <class Self>
Self& TagList<Self>::doAction(std::initializer_list<Bytes> actions) {
  Bytes p;
  for (const Bytes& a : actions) p.insert(p.end(), a.begin(), a.end());
  p.push_back(0);
  return tag(12, p);
}

// Arguments are (id, depth) but the payload orders them depth first; flag 0x02 alone means a new
// character with no matrix.
template <class Self>
Self& TagList<Self>::place(std::uint16_t id, std::uint16_t depth) {
  Bytes p{0x02};
  put16(p, depth);
  put16(p, id);
  return tag(26, p);
}

namespace {

// Field order follows the flag bits: depth, character, matrix, colour transform with alpha, ratio,
// name, clip depth, then for PlaceObject3 filters, blend mode and the cache byte. Filters are
// written as given, so they must already be a count-prefixed list such as filter::list() returns.
Bytes placeBody(const Place& p, bool three) {
  BitWriter w;
  std::uint8_t flags = (p.clipDepth ? 0x40 : 0) | (p.name ? 0x20 : 0) | (p.ratio ? 0x10 : 0) |
                       (p.color ? 0x08 : 0) | (p.matrix ? 0x04 : 0) | (p.character ? 0x02 : 0) |
                       (p.move ? 0x01 : 0);
  w.bytes({flags});
  if (three) {
    std::uint8_t flags3 = (p.cacheAsBitmap ? 0x04 : 0) | (p.blendMode ? 0x02 : 0) | (p.filters ? 0x01 : 0);
    w.bytes({flags3});
  }
  Bytes b;
  put16(b, p.depth);
  if (p.character) put16(b, *p.character);
  w.bytes(b);
  if (p.matrix) matrix(w, *p.matrix);
  if (p.color) colorTransform(w, *p.color, true);
  if (p.ratio) {
    Bytes r;
    put16(r, *p.ratio);
    w.bytes(r);
  }
  if (p.name) {
    Bytes n(p.name->begin(), p.name->end());
    n.push_back(0);
    w.bytes(n);
  }
  if (p.clipDepth) {
    Bytes c;
    put16(c, *p.clipDepth);
    w.bytes(c);
  }
  if (three) {
    if (p.filters) w.bytes(*p.filters);
    if (p.blendMode) w.bytes({*p.blendMode});
    if (p.cacheAsBitmap) w.bytes({static_cast<std::uint8_t>(*p.cacheAsBitmap)});
  }
  Bytes out = w.take();
  // Clip actions set the top flag bit after the fact, then write a zero 16-bit field, the union of
  // all events and one record per action. A record's size counts the key byte when event bit
  // 0x20000 is set. A zero 32-bit event mask ends the list.
  if (!p.clipActions.empty()) {
    out[0] |= 0x80;
    Bytes c;
    put16(c, 0);
    std::uint32_t all = 0;
    for (const ClipAction& a : p.clipActions) all |= a.events;
    put32(c, all);
    for (const ClipAction& a : p.clipActions) {
      put32(c, a.events);
      bool key = (a.events & 0x20000) != 0;
      put32(c, static_cast<std::uint32_t>(a.actions.size() + (key ? 1 : 0)));
      if (key) c.push_back(a.keyCode);
      c.insert(c.end(), a.actions.begin(), a.actions.end());
    }
    put32(c, 0);
    out.insert(out.end(), c.begin(), c.end());
  }
  return out;
}

}  // namespace

// PlaceObject2 shares tag 26 with place(); the flags byte tells the two apart.
template <class Self>
Self& TagList<Self>::placeObject2(const Place& p) {
  return tag(26, placeBody(p, false));
}

template <class Self>
Self& TagList<Self>::placeObject3(const Place& p) {
  return tag(70, placeBody(p, true));
}

// DoInitAction (tag 59): the sprite id and the action bytes exactly as given.
template <class Self>
Self& TagList<Self>::doInitAction(std::uint16_t spriteId, const Bytes& actions) {
  Bytes p;
  put16(p, spriteId);
  p.insert(p.end(), actions.begin(), actions.end());
  return tag(59, p);
}

// ExportAssets (tag 56) with a count of 1: one id and its zero-ended name.
template <class Self>
Self& TagList<Self>::exportAsset(std::uint16_t id, const std::string& name) {
  Bytes p;
  put16(p, 1);
  put16(p, id);
  p.insert(p.end(), name.begin(), name.end());
  p.push_back(0);
  return tag(56, p);
}

// Each part record: state byte, character, depth, matrix and a default ColorTransform with alpha;
// a zero byte ends the parts.
template <class Self>
Self& TagList<Self>::defineButton2(std::uint16_t id, const std::vector<ButtonPart>& parts,
                                   const std::vector<ButtonCondition>& conditions, bool trackAsMenu) {
  Bytes records;
  for (const ButtonPart& part : parts) {
    BitWriter w;
    Bytes head{part.states};
    put16(head, part.character);
    put16(head, part.depth);
    w.bytes(head);
    matrix(w, part.matrix);
    colorTransform(w, ColorTransform{}, true);
    Bytes r = w.take();
    records.insert(records.end(), r.begin(), r.end());
  }
  records.push_back(0);
  Bytes p;
  put16(p, id);
  p.push_back(trackAsMenu ? 1 : 0);
  // The offset counts from its own field to the first condition block.
  put16(p, conditions.empty() ? 0 : static_cast<std::uint32_t>(records.size() + 2));
  p.insert(p.end(), records.begin(), records.end());
  for (std::size_t i = 0; i < conditions.size(); ++i) {
    const ButtonCondition& c = conditions[i];
    bool last = i + 1 == conditions.size();
    // Each condition's offset reaches the next one: its actions plus 4 bytes (this offset and the
    // two flag bytes); the last has 0.
    put16(p, last ? 0 : static_cast<std::uint32_t>(c.actions.size() + 4));
    p.push_back(static_cast<std::uint8_t>(c.transitions & 0xFF));
    // Bit 8 of transitions goes into the low bit, and the key code fills the seven bits above it.
    p.push_back(static_cast<std::uint8_t>((c.keyCode << 1) | ((c.transitions >> 8) & 1)));
    p.insert(p.end(), c.actions.begin(), c.actions.end());
  }
  return tag(34, p);
}

template <class Self>
Self& TagList<Self>::removeObject2(std::uint16_t depth) {
  Bytes p;
  put16(p, depth);
  return tag(28, p);
}

// The tag code follows the builder's version, so one builder always produces a consistent tag and
// payload.
template <class Self>
Self& TagList<Self>::defineShape(std::uint16_t id, ShapeBuilder& shape, std::int32_t xmin,
                                 std::int32_t xmax, std::int32_t ymin, std::int32_t ymax) {
  return tag(shape.tagCode(), shape.payload(id, xmin, xmax, ymin, ymax));
}

// The member templates are defined in this file, so only these two instantiations exist for other
// files to link against.
template class TagList<Tags>;
template class TagList<SwfBuilder>;

// Stage rectangle in twips, then the frame rate as 8.8 fixed point (12 << 8 is 12 fps), the frame
// count and all tags.
Bytes SwfBuilder::body() const {
  Bytes b = rect(xmin, xmax, ymin, ymax);
  put16(b, rateFixed);
  put16(b, frameCount);
  b.insert(b.end(), tagBytes.begin(), tagBytes.end());
  return b;
}

// Signature byte, "WS", the version and the 32-bit length of the whole uncompressed file.
Bytes SwfBuilder::head(char signature, std::uint8_t version, std::uint32_t length) {
  Bytes h{static_cast<std::uint8_t>(signature), 'W', 'S', version};
  put32(h, length);
  return h;
}

Bytes SwfBuilder::fws() const {
  Bytes b = body();
  // The length counts the 8-byte header as well as the body.
  Bytes out = head('F', version, static_cast<std::uint32_t>(b.size() + 8));
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

// The header, including the uncompressed length, is kept with its first byte changed to 'C'; only
// the bytes after it are compressed, at level 9. Short input or a zlib failure throws.
Bytes SwfBuilder::cwsOf(const Bytes& fws) {
  if (fws.size() < 8) throw std::runtime_error("not an FWS file");
  uLongf n = compressBound(static_cast<uLong>(fws.size()));
  Bytes out(8 + n);
  std::copy_n(fws.data(), 8, out.data());
  out[0] = 'C';
  if (compress2(out.data() + 8, &n, fws.data() + 8, static_cast<uLong>(fws.size() - 8), 9) != Z_OK)
    throw std::runtime_error("compress2 failed");
  // compressBound is the worst case; the output shrinks to what compress2 reported in n.
  out.resize(8 + n);
  return out;
}

// Truncates any existing file; the result is the stream state after flushing, so a failed open or
// write gives false.
bool writeFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

namespace filter {
namespace {
// 16.16 fixed point stored as a 32-bit two's complement value; fixed8 stores 8.8 in 16 bits.
void fixed16(Bytes& b, double v) {
  put32(b, static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(v * 65536))));
}
void fixed8(Bytes& b, double v) {
  put16(b, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 256))));
}
void rgba(Bytes& b, Rgba c) { b.insert(b.end(), {c.r, c.g, c.b, c.a}); }
}  // namespace

// Filter id 0, RGBA, blur x and y, angle and distance in 16.16, strength in 8.8, then one flag
// byte: 0x80 inner, 0x40 knockout, 0x20 set unless hideObject, passes in the low 5 bits.
Bytes dropShadow(Rgba color, double blurX, double blurY, double angle, double distance,
                 double strength, std::uint8_t passes, bool inner, bool knockout, bool hideObject) {
  Bytes b{0};
  rgba(b, color);
  fixed16(b, blurX);
  fixed16(b, blurY);
  fixed16(b, angle);
  fixed16(b, distance);
  fixed8(b, strength);
  b.push_back(static_cast<std::uint8_t>((inner ? 0x80 : 0) | (knockout ? 0x40 : 0) |
                                        (hideObject ? 0 : 0x20) | (passes & 0x1F)));
  return b;
}

Bytes blur(double blurX, double blurY, std::uint8_t passes) {
  Bytes b{1};
  fixed16(b, blurX);
  fixed16(b, blurY);
  // Passes fill the top five bits, so only 0..31 survive the shift.
  b.push_back(static_cast<std::uint8_t>(passes << 3));
  return b;
}

Bytes glow(Rgba color, double blurX, double blurY, double strength, std::uint8_t passes,
           bool inner, bool knockout) {
  Bytes b{2};
  rgba(b, color);
  fixed16(b, blurX);
  fixed16(b, blurY);
  fixed8(b, strength);
  // Same flag layout as the drop shadow, with 0x20 always set.
  b.push_back(static_cast<std::uint8_t>((inner ? 0x80 : 0) | (knockout ? 0x40 : 0) | 0x20 |
                                        (passes & 0x1F)));
  return b;
}

Bytes bevel() {
  // 28 bytes in all: the id and 27 zero bytes.
  Bytes b(28, 0);  // the filter's id, then its fields left zero
  b[0] = 3;
  return b;
}

// Filter id 6 and twenty floats, each as its 32-bit pattern written low byte first.
Bytes colorMatrix(const float (&m)[20]) {
  Bytes b{6};
  for (float v : m) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    put32(b, bits);
  }
  return b;
}

// A count byte and the filters back to back: the form placeBody() writes for Place::filters.
Bytes list(std::initializer_list<Bytes> filters) {
  Bytes b{static_cast<std::uint8_t>(filters.size())};
  for (const Bytes& f : filters) b.insert(b.end(), f.begin(), f.end());
  return b;
}
}  // namespace filter

}  // namespace swfwrite
