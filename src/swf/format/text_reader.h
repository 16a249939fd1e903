// DefineText and DefineText2 read into one drawable Shape: each glyph's outline placed by its
// record's font, height, offsets and advances, filled with the record's colour.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "swf/format/font_reader.h"
#include "swf/format/result.h"
#include "swf/format/system_fonts.h"
#include "swf/model/shape.h"

namespace swf {

using FontLookup = std::function<const Font*(std::uint16_t id)>;

bool isTextTag(std::uint16_t code);  // 11, 33

// The font's name as UTF-8 (it is stored in the ANSI code page before version 6).
std::string fontNameUtf8(const Font& font, std::uint8_t swfVersion);
// Whether any glyph of the font has an outline; fonts without are device fonts.
bool hasOutlines(const Font& font);

// Glyphs of a font that is missing, or past its glyph count, draw nothing but still advance.
// A font without outlines (a device font) draws its characters in the machine's font of its
// name through `system`, when given; its codes are GBK before version 6.
Result<model::Shape> readText(std::uint16_t code, std::span<const std::uint8_t> payload,
                               const FontLookup& fonts, std::size_t maxEdges = 1u << 20,
                               GlyphOutlines* system = nullptr, std::uint8_t swfVersion = 6);

// Adds `glyph` to `out`, mapped by `m`, filled with `color` (a fill of its own when the colour
// changes from the last one added).
void appendGlyph(model::Shape& out, const model::Shape& glyph, const model::Matrix& m,
                 model::Rgba color);

}  // namespace swf
