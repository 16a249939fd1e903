// DefineEditText: its record, and its text laid out as a Shape: in the movie's embedded fonts
// from their glyphs, or in the machine's fonts through a GlyphOutlines provider (bounds, colour,
// alignment, margins, indent, leading, word wrap, multiline, password, the HTML subset).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "swf/format/html_text.h"
#include "swf/format/result.h"
#include "swf/format/system_fonts.h"
#include "swf/format/text_reader.h"
#include "swf/model/shape.h"

namespace swf {

struct EditText {
  model::Bounds bounds;
  bool wordWrap = false, multiline = false, password = false, html = false, useOutlines = false;
  // An input field takes typed text unless read-only; noSelect keeps the pointer from it; the
  // border flag draws a border around a white background; maxLength 0 sets no limit.
  bool readOnly = false, noSelect = false, border = false;
  std::uint16_t maxLength = 0;
  bool hasFont = false;
  std::uint16_t fontId = 0;
  std::uint16_t height = 240;  // twips
  model::Rgba color{0, 0, 0, 255};
  TextAlign align = TextAlign::Left;
  std::uint16_t leftMargin = 0, rightMargin = 0, indent = 0;
  std::int16_t leading = 0;
  std::string variable;
  std::string text;  // as stored: ANSI (GBK) bytes before version 6, UTF-8 after; HTML when `html`
  // The whole field's style as a script's TextFormat set it: a font by name (bytes as the
  // script gave them, like `text`; empty: the record's font), bold, italic, underline.
  std::string face;
  bool bold = false, italic = false, underline = false;
};

Result<EditText> readEditText(std::span<const std::uint8_t> payload);

// The fonts a text may draw in.
struct TextFonts {
  FontLookup byId;  // the movie's fonts by character id
  // The movie's font of a name (UTF-8, any letter case) in a style, for <font face> and <b>/<i>
  // in embedded fonts; may be empty.
  std::function<const Font*(std::string_view name, bool bold, bool italic)> byName;
  GlyphOutlines* system = nullptr;  // the machine's fonts; without them device text draws nothing
};

// The edit text's lines as one shape. A pure function of its arguments: a text field whose
// text a script changes is laid out again by calling it with the record's `text` replaced.
// Text draws in the edit text's font when that font has outlines and the record asks for them
// (its useOutlines flag), otherwise in the machine's font of the same name; a font face of the
// HTML looks for an embedded font of that name first.
//
// For a plain (not HTML) text, `caretStops` receives where a caret stands before each of its
// characters and after the last (one more than the characters): the x and the top and bottom
// of its line, twips in the field's space. HTML text gives none.
struct CaretStop {
  float x = 0, top = 0, bottom = 0;
};
model::Shape layoutEditText(const EditText& e, const TextFonts& fonts, std::uint8_t swfVersion,
                             std::vector<CaretStop>* caretStops = nullptr);
// A caret at `stop`, `width` twips wide, in `color`.
model::Shape caretShape(const CaretStop& stop, float width, model::Rgba color);

}  // namespace swf
