#pragma once
// A parsed page as the pane shows it: a flow of styled text runs and breaks, its links in
// document order with their absolute addresses, tooltips, and the body's colour, margins and
// overflow. What the pane does not understand is skipped; pages beyond a fixed size are read up
// to that size. Elements that HTML ends implicitly (p, li, dt, dd, tr, td, th, option, a, ...)
// are ended by their next sibling, so unclosed ones do not nest; nesting deeper than a fixed
// limit no longer changes the style, but every link is still collected. Style sheets keep the
// last value of each property the pane understands per selector, up to a fixed total, so the
// cost of reading a page grows with its size only.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace web::html {

inline constexpr size_t kMaxPageBytes = 2 * 1024 * 1024;
inline constexpr size_t kMaxOpenElements = 256;
inline constexpr size_t kMaxItems = 200000;
inline constexpr size_t kMaxStyleDeclarations = 1024;  // kept from all style sheets of a page
inline constexpr int kDefaultFontPx = 12;  // 9 pt

struct TextStyle {
  std::uint32_t rgb = 0x000000;  // 0xRRGGBB
  int fontPx = kDefaultFontPx;
  bool bold = false;
  bool underline = false;
  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

enum class ItemKind { Text, LineBreak, ParagraphBreak };

struct Item {
  ItemKind kind = ItemKind::Text;
  std::string text;  // whitespace collapsed to single blanks, entities decoded
  TextStyle style;
  int link = -1;   // index into links, or -1
  int title = -1;  // index into titles (a tooltip), or -1
};

struct Link {
  std::string href;      // as written
  std::string address;   // made absolute
  std::string target;    // the target attribute ("_blank"...)
  std::string title;
};

struct Document {
  std::string address;  // where the page came from ("about:blank" for text loaded directly)
  std::string title;
  std::optional<std::uint32_t> background;  // body bgcolor, 0xRRGGBB
  int topMargin = 8;
  int leftMargin = 8;
  bool overflowXHidden = false;
  bool overflowYHidden = false;
  std::vector<Link> links;  // every <a href> and <area href>, in document order
  std::vector<std::string> titles;
  std::vector<Item> items;
  // Steps spent reading the page: bytes looked at for character references, style
  // declarations read, kept and applied, open elements looked through. It grows in proportion
  // to the page's size, whatever the page holds.
  size_t work = 0;
};

Document ParseDocument(std::string_view html, std::string_view address);

// "#rrggbb", "rrggbb", "#rgb" or a basic colour name; nothing for anything else.
std::optional<std::uint32_t> ParseColor(std::string_view text);

}  // namespace web::html
