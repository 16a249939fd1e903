// DefineFont, DefineFont2 and DefineFont3 read into glyph outlines, with DefineFontInfo and
// DefineFontInfo2 adding the character codes that DefineFont leaves out. Glyph coordinates are
// in units of an em of `emSize` (1024, or 20 * 1024 for DefineFont3).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "swf/format/result.h"
#include "swf/format/shape_reader.h"
#include "swf/model/shape.h"

namespace swf {

struct Font {
  std::string name;  // as stored: ANSI bytes before version 6, UTF-8 after
  bool bold = false, italic = false, wideCodes = false;
  float emSize = 1024;
  std::vector<model::Shape> glyphs;  // each with one fill, index 1
  std::vector<std::uint16_t> codes;   // per glyph, when the font has a code table
  std::vector<std::int16_t> advances; // per glyph, when the font has its layout
  std::int32_t ascent = 0, descent = 0, leading = 0;  // em units, with the layout

  // The glyph index of a character code, or -1.
  int glyphOf(std::uint16_t code) const;
};

bool isFontTag(std::uint16_t code);      // 10, 48, 75
bool isFontInfoTag(std::uint16_t code);  // 13, 62

// `payload` starts with the font's id. A glyph whose record cannot be read stays empty; only a
// header too short to hold the glyph count is an error.
Result<Font> readFont(std::uint16_t code, std::span<const std::uint8_t> payload,
                      const ShapeLimits& limits = {});
// Adds a DefineFontInfo/DefineFontInfo2's name, style and code table to its font.
void applyFontInfo(Font& font, std::uint16_t code, std::span<const std::uint8_t> payload);

}  // namespace swf
