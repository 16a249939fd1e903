#pragma once
// Places a parsed page's text in a pane of a given width: runs are broken into lines at blanks
// and between Chinese characters, a word wider than the line is broken between characters, and
// each line is as high as its tallest text. Text is as wide as the sum of its characters'
// advances, each character measured once per font. Text sizes come from a measuring interface, so the
// same layout serves the window (GDI) and the tests.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "web/html/document.h"

namespace web::html {

struct FontKey {
  int px = kDefaultFontPx;
  bool bold = false;
  bool underline = false;
  friend bool operator==(const FontKey&, const FontKey&) = default;
};

class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  // Advance width in pixels of GBK text drawn in the font.
  virtual int TextWidth(std::string_view gbk, const FontKey& font) = 0;
  virtual int LineHeight(const FontKey& font) = 0;
};

struct Box {
  int x = 0, y = 0, width = 0, height = 0;
  std::string text;
  FontKey font;
  std::uint32_t rgb = 0;
  int link = -1;
  int title = -1;
};

struct Layout {
  std::vector<Box> boxes;
  int contentWidth = 0;   // right edge of the widest line
  int contentHeight = 0;  // bottom of the last line, with the bottom margin
};

inline constexpr size_t kMaxBoxes = 200000;

Layout LayOut(const Document& doc, int width, TextMeasurer& measurer);

// The box under a point of the page (page coordinates), or nullptr.
const Box* HitTest(const Layout& layout, int x, int y);

}  // namespace web::html
