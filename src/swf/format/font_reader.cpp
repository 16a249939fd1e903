/*
 * Reads the font definition tags into Font. DefineFont (10) holds only a glyph offset table and
 * glyph shapes. DefineFont2 and DefineFont3 (48, 75) add flags, a name, a code table and an
 * optional layout with ascent, descent and advances. DefineFontInfo (13, 62) later supplies the
 * name, style and codes for a DefineFont's glyphs, so it must be applied after that font is read.
 * readGlyphs is shared by all three: a glyph whose bounds or records are bad stays an empty shape.
 */
#include "swf/format/font_reader.h"

#include <algorithm>

#include "swf/format/bit_reader.h"

namespace swf {

namespace {

constexpr std::size_t kMaxGlyphs = 65535;

// The glyph records at `offsets` (relative to `table`), each running to the next one or `end`.
void readGlyphs(Font& font, std::span<const std::uint8_t> table,
                const std::vector<std::uint32_t>& offsets, std::size_t end,
                const ShapeLimits& limits) {
  // Each glyph runs from its offset to the next offset, or to `end`, clamped to the table. A glyph
  // whose range is empty, reversed or past the table is skipped and stays empty.
  end = std::min(end, table.size());
  font.glyphs.resize(offsets.size());
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    std::size_t from = offsets[i];
    std::size_t to = i + 1 < offsets.size() ? offsets[i + 1] : end;
    if (from >= to || to > table.size()) continue;
    auto glyph = readShapeRecords(table.subspan(from, to - from), 1, 0, limits);
    if (glyph) font.glyphs[i] = std::move(glyph).value();
  }
}

}  // namespace

// A linear scan that returns the first glyph with this code.
int Font::glyphOf(std::uint16_t code) const {
  for (std::size_t i = 0; i < codes.size(); ++i)
    if (codes[i] == code) return static_cast<int>(i);
  return -1;
}

bool isFontTag(std::uint16_t code) { return code == 10 || code == 48 || code == 75; }
bool isFontInfoTag(std::uint16_t code) { return code == 13 || code == 62; }

Result<Font> readFont(std::uint16_t code, std::span<const std::uint8_t> payload,
                      const ShapeLimits& limits) {
  Font font;
  // Four bytes hold the id and the first glyph offset.
  if (payload.size() < 4) return Error{ErrorCode::Truncated, "font ends in its header"};
  if (code == 10) {
    std::span<const std::uint8_t> table = payload.subspan(2);
    // In DefineFont the offset table comes first, so the first offset divided by 2 is the glyph
    // count. For example, a first offset of 20 gives 10 glyphs. The count is clamped to the
    // offsets the table can hold.
    std::size_t count = (table[0] | (table[1] << 8)) / 2;
    if (count * 2 > table.size()) count = table.size() / 2;
    std::vector<std::uint32_t> offsets(count);
    for (std::size_t i = 0; i < count; ++i) offsets[i] = table[2 * i] | (table[2 * i + 1] << 8);
    readGlyphs(font, table, offsets, table.size(), limits);
    return font;
  }
  BitReader r(payload);
  r.u16();  // id
  std::uint8_t flags = r.u8();
  bool hasLayout = flags & 0x80, wideOffsets = flags & 0x08;
  font.wideCodes = flags & 0x04;
  font.italic = flags & 0x02;
  font.bold = flags & 0x01;
  if (code == 75) font.emSize = 20 * 1024;
  r.u8();  // language
  std::size_t nameLength = r.u8();
  for (std::size_t i = 0; i < nameLength && !r.overrun(); ++i) font.name.push_back(static_cast<char>(r.u8()));
  while (!font.name.empty() && font.name.back() == '\0') font.name.pop_back();
  std::size_t count = r.u16();
  if (r.overrun()) return Error{ErrorCode::Truncated, "font ends in its header"};
  const std::size_t tableStart = r.position();
  std::span<const std::uint8_t> table = payload.subspan(tableStart);
  // For example, a 100-byte table with 2-byte offsets holds at most 50 glyphs, whatever count the
  // header claims.
  count = std::min(count, std::min(kMaxGlyphs, table.size() / (wideOffsets ? 4 : 2)));
  std::vector<std::uint32_t> offsets(count);
  for (auto& o : offsets) o = wideOffsets ? r.u32() : r.u16();
  std::size_t codeTable = wideOffsets ? r.u32() : r.u16();
  // A font cut short in its offsets is returned without glyphs rather than as an error.
  if (r.overrun()) return font;  // no glyphs to speak of
  // Each glyph record ends where the next one starts; the code table offset marks the end of the
  // last.
  readGlyphs(font, table, offsets, codeTable, limits);
  // The code table follows the glyphs; its offset is from the start of the offset table.
  BitReader codes(table.subspan(std::min(codeTable, table.size())));
  font.codes.resize(count);
  for (auto& c : font.codes) c = font.wideCodes ? codes.u16() : codes.u8();
  // With a code table cut short there are no codes, so glyphOf finds nothing.
  if (codes.overrun()) font.codes.clear();
  // Layout data is read only after a complete code table.
  if (hasLayout && !codes.overrun()) {
    font.ascent = codes.u16();
    font.descent = codes.u16();
    font.leading = static_cast<std::int16_t>(codes.u16());
    font.advances.resize(count);
    for (auto& a : font.advances) a = static_cast<std::int16_t>(codes.u16());
    // Advances cut short are dropped, but the ascent, descent and leading already read are kept.
    if (codes.overrun()) font.advances.clear();
    // The bounds and kerning tables that follow are not needed to draw.
  }
  return font;
}

// Does nothing if the header is cut short. The codes are sized to the glyphs already read, so the
// font's DefineFont must be read first.
void applyFontInfo(Font& font, std::uint16_t code, std::span<const std::uint8_t> payload) {
  BitReader r(payload);
  r.u16();  // font id
  std::size_t nameLength = r.u8();
  std::string name;
  for (std::size_t i = 0; i < nameLength && !r.overrun(); ++i) name.push_back(static_cast<char>(r.u8()));
  while (!name.empty() && name.back() == '\0') name.pop_back();
  std::uint8_t flags = r.u8();
  if (code == 62) r.u8();  // language
  if (r.overrun()) return;
  font.name = name;
  // These style bits sit in other positions than in DefineFont2's flags.
  font.italic = flags & 0x04;
  font.bold = flags & 0x02;
  font.wideCodes = flags & 0x01;
  font.codes.assign(font.glyphs.size(), 0);
  for (auto& c : font.codes) c = font.wideCodes ? r.u16() : r.u8();
  // A code table cut short leaves the font with no codes, but its name and style are already set.
  if (r.overrun()) font.codes.clear();
}

}  // namespace swf
