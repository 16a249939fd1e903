/*
 * Builds one shape from DefineText or DefineText2: the header's bounds, matrix and bit widths come
 * first, then records that change font, color or pen and place runs of glyphs. Each glyph's paths
 * are copied through the text matrix and a per-glyph scale, sharing a fill while the color holds.
 * A font whose glyphs have no paths is drawn from the system provider by each code's character.
 */
#include "swf/format/text_reader.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "swf/format/bit_reader.h"
#include "swf/format/records.h"
#include "swf/format/text_encoding.h"

namespace swf {

bool hasOutlines(const Font& font) {
  return std::any_of(font.glyphs.begin(), font.glyphs.end(),
                     [](const model::Shape& g) { return !g.paths.empty(); });
}

std::string fontNameUtf8(const Font& font, std::uint8_t swfVersion) {
  return encodeUtf8(decodeMovieText(font.name, swfVersion));
}

bool isTextTag(std::uint16_t code) { return code == 11 || code == 33; }

void appendGlyph(model::Shape& out, const model::Shape& glyph, const model::Matrix& m,
                 model::Rgba color) {
  if (glyph.paths.empty()) return;
  if (out.fills.empty() || out.fills.back().color != color) {
    model::FillStyle f;
    f.color = color;
    out.fills.push_back(f);
  }
  // Fills are 1-based: red, blue and blue glyphs use fills 1, 2 and 2, and a glyph with no paths
  // adds no fill.
  const auto fill = static_cast<std::uint32_t>(out.fills.size());
  for (const model::Path& p : glyph.paths) {
    model::Path q;
    q.fill0 = p.fill0 ? fill : 0;
    q.fill1 = p.fill1 ? fill : 0;
    q.start = m.apply(p.start);
    q.segments.reserve(p.segments.size());
    for (const model::Segment& s : p.segments)
      q.segments.push_back({m.apply(s.control), m.apply(s.to), s.curved});
    out.paths.push_back(std::move(q));
  }
}

Result<model::Shape> readText(std::uint16_t code, std::span<const std::uint8_t> payload,
                               const FontLookup& fonts, std::size_t maxEdges,
                               GlyphOutlines* system, std::uint8_t swfVersion) {
  BitReader r(payload);
  r.u16();  // id
  model::Shape out;
  out.bounds = readRect(r);
  model::Matrix textMatrix = readMatrix(r);
  unsigned glyphBits = r.u8(), advanceBits = r.u8();
  if (r.overrun()) return Error{ErrorCode::Truncated, "text ends in its header"};
  const Font* font = nullptr;
  // A device font: its name as the machine's fonts know it, and its glyphs as they are drawn.
  bool device = false;
  FontRequest request;
  std::unordered_map<char32_t, model::Shape> deviceGlyphs;
  // Asks the provider once per character for the current device font and keeps misses as empty
  // shapes; the map is cleared whenever a record switches to a device font.
  auto deviceGlyph = [&](char32_t c) -> const model::Shape& {
    auto it = deviceGlyphs.find(c);
    if (it == deviceGlyphs.end()) {
      std::optional<GlyphOutline> o = system->outline(request, c);
      it = deviceGlyphs.emplace(c, o ? glyphShape(*o) : model::Shape{}).first;
    }
    return it->second;
  };
  model::Rgba color;
  double x = 0, y = 0, height = 0;
  std::size_t edges = 0;
  while (!r.overrun()) {
    std::uint8_t flags = r.u8();
    // A zero flags byte ends the records. A record cut short ends the shape with what was read,
    // and no error is returned.
    if (flags == 0 || r.overrun()) break;
    if (flags & 0x08) {
      font = fonts(r.u16());
      device = font && system && !hasOutlines(*font);
      if (device) {
        request = {fontNameUtf8(*font, swfVersion), font->bold, font->italic};
        deviceGlyphs.clear();
      }
    }
    if (flags & 0x04) color = code == 33 ? readRgba(r) : readRgb(r);
    if (flags & 0x01) x = static_cast<std::int16_t>(r.u16());
    if (flags & 0x02) y = static_cast<std::int16_t>(r.u16());
    if (flags & 0x08) height = r.u16();
    unsigned count = r.u8();
    for (unsigned i = 0; i < count && !r.overrun(); ++i) {
      std::uint32_t index = r.ub(glyphBits);
      std::int32_t advance = r.sb(advanceBits);
      if (font && index < font->glyphs.size()) {
        // A glyph index past the font's codes falls back to the font's own shape.
        const bool fromSystem = device && index < font->codes.size();
        const model::Shape& glyph =
            fromSystem ? deviceGlyph(fontCodeToUnicode(font->codes[index], swfVersion)) : font->glyphs[index];
        for (const auto& p : glyph.paths) edges += p.segments.size();
        // Edges are counted before the check, so exceeding the cap drops the whole text, not just
        // this glyph.
        if (edges > maxEdges) return Error{ErrorCode::TooLarge, "text beyond the cap of edges"};
        // A height of 240 over an em of 1024 gives a scale of 0.234375.
        const double scale = height / (fromSystem ? kSystemEm : font->emSize);
        model::Matrix place{scale, 0, 0, scale, x, y};
        appendGlyph(out, glyph, textMatrix * place, color);
      }
      // The pen moves even for glyphs that are not drawn, such as those with an unknown font or
      // index.
      x += advance;
    }
    // Glyph entries are bit-packed, so the next record starts on a byte boundary.
    r.align();
  }
  return out;
}

}  // namespace swf
