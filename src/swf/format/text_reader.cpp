#include "swf/format/text_reader.h"

#include "swf/format/bit_reader.h"
#include "swf/format/records.h"

namespace swf {

bool isTextTag(std::uint16_t code) { return code == 11 || code == 33; }

void appendGlyph(render::Shape& out, const render::Shape& glyph, const render::Matrix& m,
                 render::Rgba color) {
  if (glyph.paths.empty()) return;
  if (out.fills.empty() || out.fills.back().color != color) {
    render::FillStyle f;
    f.color = color;
    out.fills.push_back(f);
  }
  const auto fill = static_cast<std::uint32_t>(out.fills.size());
  for (const render::Path& p : glyph.paths) {
    render::Path q;
    q.fill0 = p.fill0 ? fill : 0;
    q.fill1 = p.fill1 ? fill : 0;
    q.start = m.apply(p.start);
    q.segments.reserve(p.segments.size());
    for (const render::Segment& s : p.segments)
      q.segments.push_back({m.apply(s.control), m.apply(s.to), s.curved});
    out.paths.push_back(std::move(q));
  }
}

Result<render::Shape> readText(std::uint16_t code, std::span<const std::uint8_t> payload,
                               const FontLookup& fonts, std::size_t maxEdges) {
  BitReader r(payload);
  r.u16();  // id
  render::Shape out;
  out.bounds = readRect(r);
  render::Matrix textMatrix = readMatrix(r);
  unsigned glyphBits = r.u8(), advanceBits = r.u8();
  if (r.overrun()) return Error{ErrorCode::Truncated, "text ends in its header"};
  const Font* font = nullptr;
  render::Rgba color;
  double x = 0, y = 0, height = 0;
  std::size_t edges = 0;
  while (!r.overrun()) {
    std::uint8_t flags = r.u8();
    if (flags == 0 || r.overrun()) break;
    if (flags & 0x08) font = fonts(r.u16());
    if (flags & 0x04) color = code == 33 ? readRgba(r) : readRgb(r);
    if (flags & 0x01) x = static_cast<std::int16_t>(r.u16());
    if (flags & 0x02) y = static_cast<std::int16_t>(r.u16());
    if (flags & 0x08) height = r.u16();
    unsigned count = r.u8();
    for (unsigned i = 0; i < count && !r.overrun(); ++i) {
      std::uint32_t index = r.ub(glyphBits);
      std::int32_t advance = r.sb(advanceBits);
      if (font && index < font->glyphs.size()) {
        const render::Shape& glyph = font->glyphs[index];
        for (const auto& p : glyph.paths) edges += p.segments.size();
        if (edges > maxEdges) return Error{ErrorCode::TooLarge, "text beyond the cap of edges"};
        const double scale = height / font->emSize;
        render::Matrix place{scale, 0, 0, scale, x, y};
        appendGlyph(out, glyph, textMatrix * place, color);
      }
      x += advance;
    }
    r.align();
  }
  return out;
}

}  // namespace swf
