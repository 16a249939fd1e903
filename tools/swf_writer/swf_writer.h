// One small SWF writer for everything of ours that makes movies: the demo movie, the tests'
// fixtures and the fuzzer's seeds. Standard library only (zlib for CWS), so a tool built with a
// plain compiler command can use it. It writes what it is told, valid or not: tests use it for
// broken files too.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace swfwrite {

using Bytes = std::vector<std::uint8_t>;

void put16(Bytes& b, std::uint32_t v);
void put32(Bytes& b, std::uint32_t v);

class BitWriter {
 public:
  void ub(std::uint32_t v, unsigned bits);
  void sb(std::int32_t v, unsigned bits) { ub(static_cast<std::uint32_t>(v), bits); }
  void align();
  void bytes(const Bytes& b);
  Bytes take();

 private:
  Bytes out_;
  std::uint32_t acc_ = 0;
  unsigned used_ = 0;
};

// Bits a signed field needs for every value given.
unsigned signedBits(std::initializer_list<std::int64_t> values);

Bytes rect(std::int32_t xmin, std::int32_t xmax, std::int32_t ymin, std::int32_t ymax);

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

// x' = a*x + c*y + tx, y' = b*x + d*y + ty; translation in twips.
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1;
  std::int32_t tx = 0, ty = 0;
  static Matrix translate(std::int32_t x, std::int32_t y) { return {1, 0, 0, 1, x, y}; }
  // Scale then rotate (radians), then translate.
  static Matrix transform(double sx, double sy, double radians, std::int32_t x, std::int32_t y);
};
void matrix(BitWriter& w, const Matrix& m);

// Multiply terms in 8.8 (256 = 1), add terms in 0..255 units.
struct ColorTransform {
  std::int16_t mr = 256, mg = 256, mb = 256, ma = 256;
  std::int16_t ar = 0, ag = 0, ab = 0, aa = 0;
};
void colorTransform(BitWriter& w, const ColorTransform& c, bool withAlpha);

// AVM1 action records.
namespace act {
Bytes stop();
Bytes play();
Bytes nextFrame();
Bytes prevFrame();
Bytes gotoFrame(std::uint16_t frame);
Bytes gotoLabel(const std::string& label);
Bytes pushString(const std::string& s);  // an action the timeline skips by its length
}  // namespace act

// Fill and line styles of a shape, encoded for the shape's version when the shape is written.
struct Fill {
  enum Kind : std::uint8_t { Solid = 0x00, Linear = 0x10, Radial = 0x12, Focal = 0x13,
                             BitmapRepeat = 0x40, BitmapClipped = 0x41,
                             BitmapRepeatNearest = 0x42, BitmapClippedNearest = 0x43 };
  Kind kind = Solid;
  Rgba color;
  Matrix matrix;  // gradient square (-16384..16384) or bitmap to shape space
  std::vector<std::pair<std::uint8_t, Rgba>> stops;
  std::uint8_t spread = 0;         // 0 pad, 1 reflect, 2 repeat
  std::uint8_t interpolation = 0;  // 0 RGB, 1 linear RGB
  double focalPoint = 0;           // -1..1
  std::uint16_t bitmapId = 0;

  static Fill solid(Rgba c) { Fill f; f.color = c; return f; }
  static Fill gradient(Kind kind, Matrix m, std::vector<std::pair<std::uint8_t, Rgba>> stops) {
    Fill f;
    f.kind = kind;
    f.matrix = m;
    f.stops = std::move(stops);
    return f;
  }
};

struct Line {
  std::uint16_t width = 20;  // twips
  Rgba color;
  // The second form (DefineShape4 only):
  std::uint8_t startCap = 0, endCap = 0;  // 0 round, 1 none, 2 square
  std::uint8_t join = 0;                  // 0 round, 1 bevel, 2 miter
  double miterLimit = 3;
  bool noHScale = false, noVScale = false, pixelHinting = false, noClose = false;
  std::optional<Fill> fill;
};

struct Styles {
  std::vector<Fill> fills;
  std::vector<Line> lines;
};

// A DefineShape (version 1..4) written record by record. Coordinates are absolute twips; the
// writer turns them into the deltas of the file.
class ShapeBuilder {
 public:
  ShapeBuilder(int version, Styles styles);

  // A style change: the fills on the left (fill0) and right (fill1) of the edges that follow,
  // and their line; indices 1-based into the current style arrays, 0 for none.
  ShapeBuilder& select(std::uint32_t fill0, std::uint32_t fill1, std::uint32_t line);
  ShapeBuilder& moveTo(std::int32_t x, std::int32_t y);
  ShapeBuilder& lineTo(std::int32_t x, std::int32_t y);
  ShapeBuilder& curveTo(std::int32_t cx, std::int32_t cy, std::int32_t x, std::int32_t y);
  // New style arrays (DefineShape2 and later), with the first selection out of them.
  ShapeBuilder& newStyles(Styles styles, std::uint32_t fill0, std::uint32_t fill1,
                          std::uint32_t line);
  // Helpers: a closed polygon and a rectangle, filled on their left side (fill0) when drawn
  // clockwise on screen.
  ShapeBuilder& polygon(const std::vector<std::pair<std::int32_t, std::int32_t>>& points);
  ShapeBuilder& rectangle(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1);

  std::uint16_t tagCode() const;
  // The bare SHAPE record (index widths, records, end): a glyph or a morph shape's edges.
  Bytes records() const;
  // The tag's payload with this character id and bounds (twips).
  Bytes payload(std::uint16_t id, std::int32_t xmin, std::int32_t xmax, std::int32_t ymin,
                std::int32_t ymax);

 private:
  void styleArrays(BitWriter& w, const Styles& s);
  void styleChange(bool move, std::optional<std::uint32_t> f0, std::optional<std::uint32_t> f1,
                   std::optional<std::uint32_t> line);

  int version_;
  Styles first_;
  BitWriter records_;
  unsigned fillBits_ = 0, lineBits_ = 0;
  std::int32_t x_ = 0, y_ = 0;
};

// DefineFont2 (or DefineFont3 when `font3`) with glyph outlines, codes and a layout.
struct FontDef {
  std::uint16_t id = 1;
  std::string name = "Test";
  bool font3 = false;
  bool wideCodes = true;
  std::vector<Bytes> glyphs;  // ShapeBuilder::records() of each glyph, in em units
  std::vector<std::uint16_t> codes;
  std::vector<std::int16_t> advances;  // empty: no layout
  std::uint16_t ascent = 900, descent = 200;
};
Bytes defineFont2(const FontDef& f);

// One TEXTRECORD of DefineText: the style fields given change, then the glyphs.
struct TextRun {
  std::optional<std::uint16_t> font;
  std::optional<std::uint16_t> height;  // twips; needs font
  std::optional<Rgba> color;
  std::optional<std::int16_t> x, y;
  std::vector<std::pair<std::uint32_t, std::int32_t>> glyphs;  // index, advance (twips)
};
// DefineText (version 1, RGB colours) or DefineText2 (version 2, RGBA).
Bytes defineText(std::uint16_t id, int version, const Bytes& bounds, const Matrix& m,
                 const std::vector<TextRun>& runs);

// DefineEditText with a font, colour, layout and initial text.
struct EditTextDef {
  std::uint16_t id = 1;
  std::int32_t xmin = 0, xmax = 2000, ymin = 0, ymax = 2000;
  bool wordWrap = false, multiline = false, password = false, html = false, useOutlines = true;
  bool hasFont = true;  // without: no font id and no height
  bool readOnly = true;  // false: an input field
  bool border = false, noSelect = false;
  std::uint16_t maxLength = 0;  // 0: none written
  std::uint16_t font = 1, height = 240;
  Rgba color;
  std::uint8_t align = 0;  // 0 left, 1 right, 2 center, 3 justify
  std::uint16_t leftMargin = 0, rightMargin = 0, indent = 0;
  std::int16_t leading = 0;
  std::string variable;  // the variable the field shows; empty: none
  std::string text;
};
Bytes defineEditText(const EditTextDef& e);

// DefineMorphShape with solid fills and lines going from one colour (and width) to another.
struct MorphFill {
  Rgba start, end;
};
struct MorphLine {
  std::uint16_t startWidth = 20, endWidth = 20;
  Rgba start, end;
};
// `start` uses fill and line indices into `fills` and `lines`; `end` holds only the edges, in
// the same order.
Bytes defineMorphShape(std::uint16_t id, const Bytes& startBounds, const Bytes& endBounds,
                       const std::vector<MorphFill>& fills, const std::vector<MorphLine>& lines,
                       const ShapeBuilder& start, const ShapeBuilder& end);

// One event handler of a placed sprite (PlaceObject2/3 clip actions, 32-bit event flags as
// movies of version 6 and later store them): the event bits and their actions.
struct ClipAction {
  std::uint32_t events = 0;  // 0x01 load, 0x02 enterFrame, 0x10 mouseDown, 0x400 press, ...
  std::uint8_t keyCode = 0;  // with the keyPress event (0x20000)
  Bytes actions;             // ending with the end action
};

// One record of a DefineButton2: the states it shows in (1 up, 2 over, 4 down, 8 hit).
struct ButtonPart {
  std::uint8_t states = 0;
  std::uint16_t character = 0;
  std::uint16_t depth = 1;
  Matrix matrix;
};

// One condition block of a DefineButton2: transition bits as stored in the first condition
// byte (bit 0 idle to over-up ... bit 3 over-down to over-up ... bit 7 idle to over-down),
// bit 8 over-down to idle, and an optional key.
struct ButtonCondition {
  std::uint16_t transitions = 0;
  std::uint8_t keyCode = 0;
  Bytes actions;  // ending with the end action
};

// Options of PlaceObject2 and PlaceObject3.
struct Place {
  std::uint16_t depth = 1;
  std::optional<std::uint16_t> character;
  bool move = false;
  std::optional<Matrix> matrix;
  std::optional<ColorTransform> color;
  std::optional<std::uint16_t> ratio;
  std::optional<std::string> name;
  std::optional<std::uint16_t> clipDepth;
  // PlaceObject3
  std::optional<std::uint8_t> blendMode;
  std::optional<Bytes> filters;  // a filter list as stored, count included
  std::optional<bool> cacheAsBitmap;
  std::vector<ClipAction> clipActions;
};

// Filter lists of PlaceObject3, as stored: the count, then each filter. Sizes in pixels.
namespace filter {
// hideObject clears the "composite source" flag: only the shadow is drawn.
Bytes dropShadow(Rgba color, double blurX, double blurY, double angle, double distance,
                 double strength, std::uint8_t passes, bool inner = false, bool knockout = false,
                 bool hideObject = false);
Bytes blur(double blurX, double blurY, std::uint8_t passes);
Bytes glow(Rgba color, double blurX, double blurY, double strength, std::uint8_t passes,
           bool inner = false, bool knockout = false);
Bytes bevel();  // one with every field zero: a filter we step over
Bytes colorMatrix(const float (&m)[20]);
Bytes list(std::initializer_list<Bytes> filters);
}  // namespace filter

// A list of tags: a movie's, or a sprite's inside DefineSprite. Each call appends one tag and
// returns the list itself, so calls chain.
template <class Self>
class TagList {
 public:
  Self& tag(std::uint16_t code, const Bytes& payload, bool longForm = false);
  Self& showFrame() { return tag(1, {}); }
  Self& end() { return tag(0, {}); }
  Self& background(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return tag(9, {r, g, b}); }
  Self& label(const std::string& name);
  Self& doAction(std::initializer_list<Bytes> actions);
  // PlaceObject2 placing character `id` at `depth` with no matrix.
  Self& place(std::uint16_t id, std::uint16_t depth);
  Self& placeObject2(const Place& p);
  Self& placeObject3(const Place& p);
  Self& removeObject2(std::uint16_t depth);
  // DoInitAction for sprite `spriteId`; the actions end with the end action.
  Self& doInitAction(std::uint16_t spriteId, const Bytes& actions);
  // ExportAssets of one character under a name.
  Self& exportAsset(std::uint16_t id, const std::string& name);
  Self& defineButton2(std::uint16_t id, const std::vector<ButtonPart>& parts,
                      const std::vector<ButtonCondition>& conditions, bool trackAsMenu = false);
  Self& defineShape(std::uint16_t id, ShapeBuilder& shape, std::int32_t xmin, std::int32_t xmax,
                    std::int32_t ymin, std::int32_t ymax);
  // DefineSprite: `frames` frames of the given tags (which end with End).
  template <class Other>
  Self& defineSprite(std::uint16_t id, std::uint16_t frames, const TagList<Other>& body) {
    Bytes p;
    put16(p, id);
    put16(p, frames);
    p.insert(p.end(), body.tagBytes.begin(), body.tagBytes.end());
    return tag(39, p);
  }

  Bytes tagBytes;
};

struct Tags : TagList<Tags> {};

// A whole movie: header fields, then the tags.
struct SwfBuilder : TagList<SwfBuilder> {
  std::uint8_t version = 8;
  std::int32_t xmin = 0, xmax = 8000, ymin = 0, ymax = 6000;
  std::uint16_t rateFixed = 12 << 8;  // 8.8 fixed point
  std::uint16_t frameCount = 1;

  Bytes body() const;  // everything after the 8-byte header
  static Bytes head(char signature, std::uint8_t version, std::uint32_t length);
  Bytes fws() const;
  Bytes cws() const { return cwsOf(fws()); }
  // The CWS form of an FWS file: same version and FileLength, body deflated.
  static Bytes cwsOf(const Bytes& fws);
};

// Writes bytes to a file whole; false on failure.
bool writeFile(const std::string& path, const Bytes& bytes);

}  // namespace swfwrite
