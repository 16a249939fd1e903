// DefineEditText: its record, and its initial text laid out in an embedded font as a Shape
// (bounds, colour, alignment, margins, indent, leading, word wrap, multiline, password).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "swf/format/result.h"
#include "swf/format/text_reader.h"
#include "swf/render/shape.h"

namespace swf {

enum class TextAlign : std::uint8_t { Left, Right, Center, Justify };

struct EditText {
  render::Bounds bounds;
  bool wordWrap = false, multiline = false, password = false, html = false, useOutlines = false;
  bool hasFont = false;
  std::uint16_t fontId = 0;
  std::uint16_t height = 240;  // twips
  render::Rgba color{0, 0, 0, 255};
  TextAlign align = TextAlign::Left;
  std::uint16_t leftMargin = 0, rightMargin = 0, indent = 0;
  std::int16_t leading = 0;
  std::string variable;
  std::string text;  // as stored
};

Result<EditText> readEditText(std::span<const std::uint8_t> payload);

// The characters of stored text: UTF-8 from version 6 on; before that ANSI bytes, of which
// only the single-byte ones are decoded (double-byte codes are kept as lead * 256 + trail).
// HTML text loses its tags: <br> and the end of a <p> break the line; &lt; &gt; &amp; &quot;
// &apos; and &nbsp; are decoded.
std::u32string decodeText(const std::string& text, std::uint8_t swfVersion, bool html);

// The edit text's lines in its embedded font; an empty shape without one.
render::Shape layoutEditText(const EditText& e, const Font* font, std::uint8_t swfVersion);

}  // namespace swf
