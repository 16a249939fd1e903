/*
 * Reads DefineEditText records and lays their text out as one shape. readEditText decodes two flag
 * bytes, then reads the optional fields in the order those flags announce. layoutEditText decodes
 * the text and splits it into paragraphs, from HTML or from plain line ends. FontChooser gives
 * each style a FontSource, kept for the whole layout. Each character becomes an Item with its
 * glyph and its advance in twips; Items are broken into Lines, and the Lines are placed top to
 * bottom with glyphs and underlines. For plain text it can also map each laid out character back
 * to its place in the decoded text to give caret stops.
 */
#include "swf/format/edit_text.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "swf/format/bit_reader.h"
#include "swf/format/records.h"
#include "swf/format/text_encoding.h"

namespace swf {

namespace {

constexpr float kGutter = 40;  // twips between the bounds and the text
// A cap on lines across the whole field: once it is reached, neither loop adds more lines, so any
// text after that point is not drawn.
constexpr std::size_t kMaxLines = 10000;

// One font a run of text draws in: an embedded font, or a machine's font by request.
class FontSource {
 public:
  // `embedded` must not be null. Each glyph's code is decoded to Unicode for the movie's version;
  // try_emplace keeps the first glyph when two codes decode to the same character.
  FontSource(const Font* embedded, std::uint8_t version) : embedded_(embedded) {
    for (std::size_t i = 0; i < embedded->codes.size(); ++i)
      index_.try_emplace(fontCodeToUnicode(embedded->codes[i], version), static_cast<int>(i));
  }
  // `system` may be null: then metrics_ stays default, and every glyph is an empty shape with a
  // half-em advance.
  FontSource(FontRequest request, GlyphOutlines* system) : request_(std::move(request)), system_(system) {
    if (system_) metrics_ = system_->metrics(request_);
  }

  // Embedded metrics scale from em units to the style size. For example, ascent 800 in a 1024 em
  // at size 240 gives 187.5 twips. A font without layout (ascent 0) uses 0.8 of the size.
  float ascent(float size) const {
    if (!embedded_) return metrics_.ascent * size / kSystemEm;
    return embedded_->ascent ? embedded_->ascent * size / embedded_->emSize : size * 0.8f;
  }
  float descent(float size) const {
    if (!embedded_) return metrics_.descent * size / kSystemEm;
    return embedded_->descent ? embedded_->descent * size / embedded_->emSize : size * 0.2f;
  }

  // The glyph of `c` (its outline in em units, nullptr for none) and its advance in ems.
  std::pair<const model::Shape*, float> glyph(char32_t c) {
    if (embedded_) {
      auto it = index_.find(c);
      if (it == index_.end()) return {nullptr, 0.5f};  // a font without it: half an em
      const int g = it->second;
      // The stored advance is in em units, so 512 in a 1024 em gives 0.5. A font without an
      // advances table uses half an em for every glyph.
      float advance = static_cast<std::size_t>(g) < embedded_->advances.size()
                          ? embedded_->advances[g] / embedded_->emSize
                          : 0.5f;
      return {&embedded_->glyphs[g], advance};
    }
    auto it = system_glyphs_.find(c);
    if (it == system_glyphs_.end()) {
      std::optional<GlyphOutline> o = system_ ? system_->outline(request_, c) : std::nullopt;
      SystemGlyph g;
      if (o) {
        g.shape = glyphShape(*o);
        g.advance = o->advance / kSystemEm;
      }
      it = system_glyphs_.emplace(c, std::move(g)).first;
    }
    return {&it->second.shape, it->second.advance};
  }
  // Glyph outlines are in these units; layout divides the style size by this value to scale them.
  float emUnits() const { return embedded_ ? embedded_->emSize : kSystemEm; }

 private:
  struct SystemGlyph {
    model::Shape shape;
    float advance = 0.5f;
  };
  const Font* embedded_ = nullptr;
  std::unordered_map<char32_t, int> index_;
  FontRequest request_;
  GlyphOutlines* system_ = nullptr;
  FontMetrics metrics_;
  std::unordered_map<char32_t, SystemGlyph> system_glyphs_;
};

// Finds (and keeps) the font source of each style for one layout.
class FontChooser {
 public:
  FontChooser(const EditText& e, const TextFonts& fonts, std::uint8_t version)
      : e_(e), fonts_(fonts), version_(version) {
    // own_ is null when the record names no font, when there is no byId lookup, or when the lookup
    // finds nothing.
    own_ = e.hasFont && fonts.byId ? fonts.byId(e.fontId) : nullptr;
  }

  // Sources are keyed only by face, bold and italic, so runs that differ only in size or colour
  // share one source. Items keep pointers to these sources, so the chooser must outlive every use
  // of them.
  FontSource& sourceOf(const TextStyle& style) {
    auto key = std::make_tuple(style.face, style.bold, style.italic);
    auto it = sources_.find(key);
    if (it == sources_.end()) it = sources_.emplace(key, make(style)).first;
    return *it->second;
  }

 private:
  // True only when the font exists, the record asks for outlines, and the font has them.
  bool drawsOutlines(const Font* f) { return f && e_.useOutlines && hasOutlines(*f); }

  // With no face, the record's font is used if it draws outlines. A bold or italic that font lacks
  // is looked up by the same name, and the record's font is kept if the styled one draws none.
  // Otherwise the machine's font is requested by the record's font name (empty without one), with
  // its own styles added to those asked for. A named face tries an embedded font first, then the
  // machine's.
  std::unique_ptr<FontSource> make(const TextStyle& style) {
    if (style.face.empty()) {
      if (drawsOutlines(own_)) {
        const Font* f = own_;
        if ((style.bold && !own_->bold) || (style.italic && !own_->italic)) {
          const Font* styled = fonts_.byName ? fonts_.byName(fontNameUtf8(*own_, version_), style.bold, style.italic) : nullptr;
          if (drawsOutlines(styled)) f = styled;
        }
        return std::make_unique<FontSource>(f, version_);
      }
      FontRequest r{own_ ? fontNameUtf8(*own_, version_) : std::string(),
                    style.bold || (own_ && own_->bold), style.italic || (own_ && own_->italic)};
      return std::make_unique<FontSource>(std::move(r), fonts_.system);
    }
    const Font* named = fonts_.byName ? fonts_.byName(style.face, style.bold, style.italic) : nullptr;
    if (drawsOutlines(named)) return std::make_unique<FontSource>(named, version_);
    return std::make_unique<FontSource>(FontRequest{style.face, style.bold, style.italic}, fonts_.system);
  }

  const EditText& e_;
  const TextFonts& fonts_;
  std::uint8_t version_;
  const Font* own_ = nullptr;
  std::map<std::tuple<std::string, bool, bool>, std::unique_ptr<FontSource>> sources_;
};

bool isWide(char32_t c) {  // CJK text breaks between any two of its characters
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

// One laid out character. `style` points into the paragraphs and `source` into the chooser, so
// both must stay unchanged while items are in use.
struct Item {
  char32_t c;
  const TextStyle* style;
  FontSource* source;
  const model::Shape* glyph;
  float advance;  // twips
};

// Characters from..to (end excluded) of the paragraph's items.
struct Line {
  std::size_t paragraph, from, to;
  bool first;  // the paragraph's first line: indented
};

// A closed four-edge path on fill 1, added like a glyph at the identity matrix so it takes
// `color`.
void appendRectangle(model::Shape& out, float x0, float y0, float x1, float y1, model::Rgba color) {
  model::Shape r;
  r.fills.resize(1);
  model::Path p;
  p.fill1 = 1;
  p.start = {x0, y0};
  p.segments = {{{}, {x1, y0}, false}, {{}, {x1, y1}, false}, {{}, {x0, y1}, false}, {{}, {x0, y0}, false}};
  r.paths.push_back(std::move(p));
  appendGlyph(out, r, model::Matrix{}, color);
}

}  // namespace

Result<EditText> readEditText(std::span<const std::uint8_t> payload) {
  BitReader r(payload);
  EditText e;
  r.u16();  // id
  e.bounds = readRect(r);
  // The first flag byte says which optional fields follow and the second gives layout and display
  // flags. Fields must be read in record order, because each one's presence moves every later
  // offset.
  std::uint8_t a = r.u8(), b = r.u8();
  if (r.overrun()) return Error{ErrorCode::Truncated, "edit text ends in its header"};
  bool hasText = a & 0x80, hasColor = a & 0x04, hasMaxLength = a & 0x02;
  e.wordWrap = a & 0x40;
  e.multiline = a & 0x20;
  e.password = a & 0x10;
  e.readOnly = a & 0x08;
  e.hasFont = a & 0x01;
  bool hasFontClass = b & 0x80, hasLayout = b & 0x20;
  e.noSelect = b & 0x10;
  e.border = b & 0x08;
  e.html = b & 0x02;
  e.useOutlines = b & 0x01;
  if (e.hasFont) e.fontId = r.u16();
  // The font class name is skipped, but a record with a class still stores a height.
  if (hasFontClass) readString(r);
  if (e.hasFont || hasFontClass) e.height = r.u16();
  if (hasColor) e.color = readRgba(r);
  if (hasMaxLength) e.maxLength = r.u16();
  if (hasLayout) {
    std::uint8_t align = r.u8();
    // Any align value above 3 falls back to Left.
    e.align = align == 1 ? TextAlign::Right : align == 2 ? TextAlign::Center
            : align == 3 ? TextAlign::Justify : TextAlign::Left;
    e.leftMargin = r.u16();
    e.rightMargin = r.u16();
    e.indent = r.u16();
    // Leading is signed, so lines may overlap.
    e.leading = static_cast<std::int16_t>(r.u16());
  }
  e.variable = readString(r);
  if (hasText) e.text = readString(r);
  if (r.overrun()) return Error{ErrorCode::Truncated, "edit text ends in its fields"};
  return e;
}

// The caret spans its line's full height, starting at the stop's x; its bounds match the rectangle
// exactly.
model::Shape caretShape(const CaretStop& stop, float width, model::Rgba color) {
  model::Shape out;
  appendRectangle(out, stop.x, stop.top, stop.x + width, stop.bottom, color);
  out.bounds = {stop.x, stop.top, stop.x + width, stop.bottom};
  return out;
}

model::Shape layoutEditText(const EditText& e, const TextFonts& fonts, std::uint8_t swfVersion,
                             std::vector<CaretStop>* caretStops) {
  model::Shape out;
  out.bounds = e.bounds;
  TextStyle base;
  base.size = e.height;
  base.color = e.color;
  // The face is stored as the script gave it. It is decoded for the movie's version and
  // re-encoded, because byName and FontRequest take UTF-8.
  if (!e.face.empty()) base.face = encodeUtf8(decodeMovieText(e.face, swfVersion));
  base.bold = e.bold;
  base.italic = e.italic;
  base.underline = e.underline;
  const std::u32string chars = decodeMovieText(e.text, swfVersion);
  std::vector<TextParagraph> paragraphs =
      e.html ? parseHtmlText(chars, base, e.align) : plainParagraphs(chars, base, e.align);
  // For the caret: each paragraph's first character in `chars`, and each laid out character's
  // place there (plain text splits at CR, LF and CR LF, as plainParagraphs does).
  std::vector<std::size_t> paragraphStart;
  // charIndex[p][k] is the index in `chars` of paragraph p's k-th character. For example,
  // "ab\r\ncd" gives paragraphStart {0, 4} and charIndex {{0, 1}, {4, 5}}.
  std::vector<std::vector<std::size_t>> charIndex;
  if (caretStops) {
    caretStops->clear();
    if (!e.html) {
      paragraphStart.push_back(0);
      charIndex.emplace_back();
      for (std::size_t i = 0; i < chars.size(); ++i) {
        if (chars[i] == U'\r' || chars[i] == U'\n') {
          // CR LF counts as one break: the LF is skipped so it does not start a second paragraph.
          if (chars[i] == U'\r' && i + 1 < chars.size() && chars[i + 1] == U'\n') ++i;
          paragraphStart.push_back(i + 1);
          charIndex.emplace_back();
        } else {
          charIndex.back().push_back(i);
        }
      }
    }
  }
  // Paragraph 0 keeps its own alignment after the merge.
  if (!e.multiline && paragraphs.size() > 1) {  // one line: line ends are dropped
    for (std::size_t i = 1; i < paragraphs.size(); ++i)
      for (StyledRun& r : paragraphs[i].runs) paragraphs[0].runs.push_back(std::move(r));
    paragraphs.resize(1);
    // charIndex is merged the same way, so its entries keep matching the merged runs.
    for (std::size_t i = 1; i < charIndex.size(); ++i)
      charIndex[0].insert(charIndex[0].end(), charIndex[i].begin(), charIndex[i].end());
    // The min keeps these empty when they started empty, as for HTML text or when no stops are
    // asked for.
    charIndex.resize(std::min<std::size_t>(charIndex.size(), 1));
    paragraphStart.resize(std::min<std::size_t>(paragraphStart.size(), 1));
  }
  // Stops are kept only when every laid out character has its place.
  bool stopsKept = caretStops && !e.html && charIndex.size() == paragraphs.size();
  // If any paragraph's character count differs from its charIndex, stops would be placed at the
  // wrong characters, so none are kept.
  for (std::size_t p = 0; stopsKept && p < paragraphs.size(); ++p) {
    std::size_t n = 0;
    for (const StyledRun& r : paragraphs[p].runs) n += r.text.size();
    stopsKept = n == charIndex[p].size();
  }
  // One slot per character of `chars`, plus one after the last.
  std::vector<std::optional<CaretStop>> stops(stopsKept ? chars.size() + 1 : 0);

  FontChooser chooser(e, fonts, swfVersion);
  std::vector<std::vector<Item>> items(paragraphs.size());
  for (std::size_t p = 0; p < paragraphs.size(); ++p) {
    for (const StyledRun& run : paragraphs[p].runs) {
      FontSource& source = chooser.sourceOf(run.style);
      for (char32_t c : run.text) {
        // Characters become asterisks before their glyphs are found, so width and wrapping follow
        // the asterisks.
        if (e.password) c = U'*';
        auto [glyph, advance] = source.glyph(c);
        // The advance in ems times the size gives twips; for example, 0.5 em at size 240 is 120
        // twips.
        items[p].push_back({c, &run.style, &source, glyph, advance * run.style.size});
      }
    }
  }

  const float left = e.bounds.xmin + kGutter + e.leftMargin;
  const float right = e.bounds.xmax - kGutter - e.rightMargin;
  // A field narrower than its gutters and margins gets width 0. Then each line holds exactly one
  // character, because the first character of a line is never wrapped.
  const float width = std::max(0.0f, right - left);

  // Lines as ranges of each paragraph's characters: with word wrap, a line ends at the last
  // space that fits (which is dropped) or between two CJK characters, or before the first
  // character that does not fit when there is neither.
  std::vector<Line> lines;
  for (std::size_t p = 0; p < paragraphs.size() && lines.size() < kMaxLines; ++p) {
    const std::vector<Item>& row = items[p];
    std::size_t start = 0;
    bool first = true;
    // The do-while gives an empty paragraph one empty line.
    do {
      float x = first ? e.indent : 0;
      std::size_t i = start, end = row.size(), next = row.size();
      std::size_t breakAt = std::u32string::npos;
      bool breakSkips = false;
      for (; i < row.size(); ++i) {
        const Item& it = row[i];
        // The `i > start` test keeps at least one character on each line, so every pass moves
        // forward. For example, with width 1000 and five 300-twip characters "ab cd": after the
        // space x is 900, 'c' would reach 1200, so the line is "ab" and the next starts at 'c'.
        if (e.wordWrap && x + it.advance > width && i > start) {
          if (breakAt != std::u32string::npos) {
            end = breakAt;
            next = breakAt + (breakSkips ? 1 : 0);
          } else {
            end = next = i;
          }
          break;
        }
        // A space marks a break that drops it, but its advance still counts toward x.
        if (it.c == U' ') {
          breakAt = i;
          breakSkips = true;
        } else if (i > start && (isWide(it.c) || isWide(row[i - 1].c))) {
          breakAt = i;
          breakSkips = false;
        }
        x += it.advance;
      }
      lines.push_back({p, start, end, first});
      start = next;
      first = false;
    } while (start < row.size() && lines.size() < kMaxLines);
  }

  float top = e.bounds.ymin + kGutter;
  for (const Line& line : lines) {
    const TextParagraph& para = paragraphs[line.paragraph];
    const std::vector<Item>& row = items[line.paragraph];
    // A first line's width includes the indent, so right and center alignment account for it.
    float ascent = 0, descent = 0, lineWidth = line.first ? e.indent : 0;
    for (std::size_t i = line.from; i < line.to; ++i) {
      ascent = std::max(ascent, row[i].source->ascent(row[i].style->size));
      descent = std::max(descent, row[i].source->descent(row[i].style->size));
      lineWidth += row[i].advance;
    }
    // With no characters, the max loop left ascent and descent at 0.
    if (line.from == line.to) {  // an empty line is as tall as its paragraph's first style
      const TextStyle& s = para.runs.empty() ? base : para.runs.front().style;
      FontSource& source = chooser.sourceOf(s);
      ascent = source.ascent(s.size);
      descent = source.descent(s.size);
    }
    const float baseline = top + ascent;
    float x = left;
    if (para.align == TextAlign::Right) x = right - lineWidth;
    // For example, left 40, width 920 and lineWidth 400 give x = 40 + 260 = 300. Justify and Left
    // both start at `left`.
    if (para.align == TextAlign::Center) x = left + (width - lineWidth) / 2;
    if (line.first) x += e.indent;
    float underlineFrom = x;
    const float lineBottom = baseline + descent;
    for (std::size_t i = line.from; i < line.to; ++i) {
      const Item& it = row[i];
      // The stop before character i stands at its pen x, and spans the whole line.
      if (stopsKept) stops[charIndex[line.paragraph][i]] = CaretStop{x, top, lineBottom};
      if (it.glyph) {
        // For example, size 240 with a 1024 em scales outlines by about 0.234.
        const double scale = it.style->size / it.source->emUnits();
        appendGlyph(out, *it.glyph, model::Matrix{scale, 0, 0, scale, x, baseline}, it.style->color);
      }
      x += it.advance;
      // Underlines go under each run of one style, a twentieth of its size thick.
      const bool runEnds = i + 1 == line.to || row[i + 1].style != it.style;
      if (runEnds) {
        if (it.style->underline) {
          const float thickness = std::max(20.0f, it.style->size / 20);
          const float y = baseline + std::max(20.0f, it.style->size / 10);
          appendRectangle(out, underlineFrom, y, x, y + thickness, it.style->color);
        }
        // underlineFrom moves at every run end, even for runs that are not underlined.
        underlineFrom = x;
      }
    }
    if (stopsKept) {  // after the line's last character, or where an empty line starts
      // When a wrap drops a space, that space's slot gets the line end. When a wrap keeps every
      // character, this slot is the next line's first character, and that line overwrites it.
      const std::size_t after =
          line.to > line.from ? charIndex[line.paragraph][line.to - 1] + 1 : paragraphStart[line.paragraph];
      if (after < stops.size() && !stops[after]) stops[after] = CaretStop{x, top, lineBottom};
    }
    // Leading is added below each line's descent; a negative leading pulls the next line up.
    top = baseline + descent + e.leading;
  }
  // Slots still empty, such as the LF of a CR LF or characters past the line cap, copy the stop
  // before them. A leading empty slot gets the start of the first line, one base size tall.
  if (stopsKept) {
    // Line ends and the spaces a wrap drops stand where the character before them ends.
    CaretStop last{left + (lines.empty() || !lines.front().first ? 0 : e.indent), e.bounds.ymin + kGutter,
                   e.bounds.ymin + kGutter + base.size};
    for (const std::optional<CaretStop>& stop : stops) {
      if (stop) last = *stop;
      caretStops->push_back(last);
    }
  }
  return out;
}

}  // namespace swf
