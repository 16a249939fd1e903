// The text of an edit text as paragraphs of styled runs: plain text split at its line ends, or
// the HTML subset edit texts allow: <p align>, <br>, <font face size color>, <b>, <i>, <u>,
// <a href>, and the entities &lt; &gt; &amp; &quot; &apos; &nbsp; &#NN; &#xHH;. Unknown tags
// are ignored, tags left open last to the end, and a closing tag closes the nearest open tag of
// its name with every tag opened inside it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "swf/model/shape.h"

namespace swf {

enum class TextAlign : std::uint8_t { Left, Right, Center, Justify };

struct TextStyle {
  std::string face;  // UTF-8; empty: the edit text's own font
  float size = 240;  // twips
  model::Rgba color{0, 0, 0, 255};
  bool bold = false, italic = false, underline = false;
  std::string url;  // of the <a> the text is in, UTF-8
  bool operator==(const TextStyle&) const = default;
};

struct StyledRun {
  std::u32string text;
  TextStyle style;
};

struct TextParagraph {
  TextAlign align = TextAlign::Left;
  std::vector<StyledRun> runs;
};

// Plain text: a paragraph per line (CR, LF or CR LF ends one), all in `base`.
std::vector<TextParagraph> plainParagraphs(std::u32string_view text, const TextStyle& base,
                                           TextAlign align);
std::vector<TextParagraph> parseHtmlText(std::u32string_view html, const TextStyle& base,
                                         TextAlign align);

}  // namespace swf
