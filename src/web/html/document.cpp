/*
 * Builds a Document of styled text runs, breaks, links and titles from a page's HTML. The
 * tokenizer calls the Builder for each text, start tag and end tag. A stack of open elements
 * carries the style, link and title that text inside takes, and implied-end rules close the
 * elements that a new start tag ends. Plain element selectors from <style> blocks and style
 * attributes adjust styles, and links are resolved against the page address or its first <base>.
 * doc_.work counts steps, and fixed limits cap the page bytes, items, nesting depth and kept
 * declarations.
 */
#include "web/html/document.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "web/html/address.h"
#include "web/html/tokenizer.h"

namespace web::html {

namespace {

// Only ASCII letters change; bytes of 0x80 and above, such as GBK text, pass through unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Lower(c);
  return out;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

bool IsVoidElement(std::string_view n) {
  static constexpr std::string_view kVoid[] = {"br", "img", "meta", "link", "hr", "input", "area", "base",
                                               "col", "param", "embed", "wbr", "source", "frame"};
  return std::find(std::begin(kVoid), std::end(kVoid), n) != std::end(kVoid);
}

bool IsBlockElement(std::string_view n) {
  static constexpr std::string_view kBlock[] = {"div", "table", "tr", "li", "ul", "ol", "center", "blockquote",
                                                "form", "dl", "dt", "dd", "pre", "hr", "h1", "h2", "h3", "h4",
                                                "h5", "h6", "tbody", "thead", "tfoot", "caption", "body"};
  return std::find(std::begin(kBlock), std::end(kBlock), n) != std::end(kBlock);
}

// "12px" reads as 12 and " -3" as -3; text without leading digits gives the fallback, and every
// result is clamped to ±10000.
int ParseInt(std::string_view s, int fallback) {
  std::string digits(Trim(s));
  char* stop = nullptr;
  long v = std::strtol(digits.c_str(), &stop, 10);
  if (digits.empty() || stop == digits.c_str()) return fallback;
  return static_cast<int>(std::clamp<long>(v, -10000, 10000));
}

// CSS lengths the pages use for text: "9pt", "12px", "12".
std::optional<int> ParseFontSize(std::string_view value) {
  // "9pt" converts at 96/72 and rounds to 12 pixels, while "12px" and "12" give 12; other units,
  // zero, negative sizes and sizes above 200 give no value.
  std::string v = LowerAscii(Trim(value));
  char* stop = nullptr;
  double n = std::strtod(v.c_str(), &stop);
  if (stop == v.c_str() || n <= 0 || n > 200) return std::nullopt;
  std::string_view unit = Trim(std::string_view(stop));
  if (unit == "pt") return static_cast<int>(n * 96 / 72 + 0.5);
  if (unit == "px" || unit.empty()) return static_cast<int>(n + 0.5);
  return std::nullopt;
}

// <font size=N>: 3 is the pane's normal size; smaller sizes stay at it, since GBK text below
// 12 pixels is no longer legible.
int FontSizeAttribute(std::string_view value, int current) {
  std::string v(Trim(value));
  // Example: size=5 gives 18 px, "+1" means 4 and gives 14, "-2" means 1 and gives 12, size=9
  // clamps to 7 and gives 36; an unreadable size counts as 3.
  if (v.empty()) return current;
  int n = ParseInt(v, 3);
  if (v[0] == '+' || v[0] == '-') n = 3 + n;
  static constexpr int kPx[] = {12, 12, 12, 14, 18, 24, 36};
  return kPx[std::clamp(n, 1, 7) - 1];
}

using Declarations = std::vector<std::pair<std::string, std::string>>;

// The properties the pane applies; a style sheet keeps no others.
bool IsUnderstoodProperty(std::string_view p) {
  static constexpr std::string_view kKnown[] = {"color",    "font-size",  "font-weight", "text-decoration",
                                                "overflow", "overflow-x", "overflow-y",  "background-color"};
  return std::find(std::begin(kKnown), std::end(kKnown), p) != std::end(kKnown);
}

// Elements that the start of another one ends: the names it ends, and the elements that shield
// an open one from it (a <td> does not end the cell of an outer table).
struct ImpliedEnd {
  std::string_view start;
  std::vector<std::string_view> ends;
  std::vector<std::string_view> shields;
};

// Built once, on first use. One start tag can match several rules: "li" ends an open li and also
// an open p, and EndImplied applies each of them.
const std::vector<ImpliedEnd>& ImpliedEnds() {
  // With these shields, a block inside a table cell does not end a paragraph opened outside that
  // cell.
  static const std::vector<std::string_view> kParagraphShields = {"td", "th", "table", "caption", "button", "html"};
  static const std::vector<ImpliedEnd> kTable = [] {
    std::vector<ImpliedEnd> t = {
        {"li", {"li"}, {"ul", "ol", "td", "th", "table"}},
        {"dt", {"dt", "dd"}, {"dl", "td", "th", "table"}},
        {"dd", {"dt", "dd"}, {"dl", "td", "th", "table"}},
        {"tr", {"tr"}, {"table", "tbody", "thead", "tfoot"}},
        {"td", {"td", "th"}, {"tr", "table"}},
        {"th", {"td", "th"}, {"tr", "table"}},
        {"tbody", {"tbody", "thead", "tfoot"}, {"table"}},
        {"thead", {"tbody", "thead", "tfoot"}, {"table"}},
        {"tfoot", {"tbody", "thead", "tfoot"}, {"table"}},
        {"option", {"option"}, {"select"}},
        {"optgroup", {"option", "optgroup"}, {"select"}},
        {"a", {"a"}, {"td", "th", "table"}},
    };
    // A paragraph ends at the next paragraph or block.
    for (std::string_view block : {"p", "div", "table", "ul", "ol", "dl", "li", "dt", "dd", "pre", "form",
                                   "blockquote", "center", "h1", "h2", "h3", "h4", "h5", "h6"})
      t.push_back({block, {"p"}, kParagraphShields});
    return t;
  }();
  return kTable;
}

Declarations ParseDeclarations(std::string_view text, size_t& work) {
  Declarations out;
  size_t pos = 0;
  // Pieces split at ';', and each piece at its first ':'. The property is trimmed and lowercased,
  // the value only trimmed, and a piece without a colon is skipped; at most 64 are read. "Color:
  // Red; x" gives {"color","Red"}.
  while (pos < text.size() && out.size() < 64) {
    size_t end = text.find(';', pos);
    std::string_view decl = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    size_t colon = decl.find(':');
    ++work;
    if (colon != std::string_view::npos)
      out.emplace_back(LowerAscii(Trim(decl.substr(0, colon))), std::string(Trim(decl.substr(colon + 1))));
    if (end == std::string_view::npos) break;
    pos = end + 1;
  }
  return out;
}

// link and title index doc_.links and doc_.titles, with -1 for none; text takes all three from the
// innermost open element.
struct OpenElement {
  std::string name;
  TextStyle style;
  int link = -1;
  int title = -1;
};

class Builder {
 public:
  Builder(std::string_view html, std::string_view address) {
    doc_.address.assign(address);
    // base_ is the page's address until a <base> tag replaces it; input past kMaxPageBytes is cut
    // off.
    base_ = doc_.address;
    html_ = html.substr(0, kMaxPageBytes);
  }

  Document Run() {
    // A token that is neither text nor a start tag is taken as an end tag. The document is moved
    // out, so a Builder serves one Run.
    Tokenize(
        html_,
        [this](const Token& t) {
          if (t.kind == TokenKind::Text) Text(t.text);
          else if (t.kind == TokenKind::StartTag) Start(t);
          else End(t.name);
        },
        &doc_.work);
    return std::move(doc_);
  }

 private:
  // With nothing open, root_ stands in: no name, a default-constructed style, no link and no
  // title.
  const OpenElement& Top() const { return stack_.empty() ? root_ : stack_.back(); }
  // openCount_ answers this without walking the stack; Push and PopFrom keep it in step with
  // stack_.
  bool IsOpen(const std::string& name) const {
    auto it = openCount_.find(name);
    return it != openCount_.end() && it->second > 0;
  }

  void Push(OpenElement e) {
    ++openCount_[e.name];
    stack_.push_back(std::move(e));
  }

  // Ends the open element at index and everything opened inside it.
  void PopFrom(size_t index) {
    for (size_t i = index; i < stack_.size(); ++i) --openCount_[stack_[i].name];
    stack_.erase(stack_.begin() + static_cast<std::ptrdiff_t>(index), stack_.end());
  }

  // The innermost open element of one of the names, not looking past a shield; or npos.
  size_t FindOpen(const std::vector<std::string_view>& names, const std::vector<std::string_view>& shields) {
    // The count check skips the walk when none of the names is open. Example: with table, tr, td,
    // table, tr open, a <td> walks down to the inner tr, which is a shield, and closes nothing, so
    // the outer cell stays open.
    if (std::none_of(names.begin(), names.end(), [&](std::string_view n) { return IsOpen(std::string(n)); }))
      return std::string::npos;
    for (size_t i = stack_.size(); i-- > 0;) {
      ++doc_.work;
      const std::string& name = stack_[i].name;
      if (std::find(names.begin(), names.end(), name) != names.end()) return i;
      if (std::find(shields.begin(), shields.end(), name) != shields.end()) return std::string::npos;
    }
    return std::string::npos;
  }

  void EndImplied(const std::string& start) {
    for (const ImpliedEnd& rule : ImpliedEnds()) {
      if (rule.start != start) continue;
      if (size_t open = FindOpen(rule.ends, rule.shields); open != std::string::npos) PopFrom(open);
    }
  }

  void Add(Item item) {
    // Items past kMaxItems are dropped without notice.
    if (doc_.items.size() >= kMaxItems) return;
    doc_.items.push_back(std::move(item));
  }

  // A line break unless the flow is already at the start of a line.
  void EnsureLineStart() {
    // A break is added only after text, so consecutive blocks make no empty lines and an empty
    // document gets no break.
    if (!doc_.items.empty() && doc_.items.back().kind == ItemKind::Text) Add(Item{ItemKind::LineBreak, {}, {}, -1, -1});
    atLineStart_ = true;
  }

  void EnsureParagraph() {
    // Open text is first ended with a line break; there is at most one paragraph break in a row
    // and none before the first item.
    if (doc_.items.empty()) return;
    if (doc_.items.back().kind == ItemKind::Text) Add(Item{ItemKind::LineBreak, {}, {}, -1, -1});
    if (doc_.items.back().kind != ItemKind::ParagraphBreak) Add(Item{ItemKind::ParagraphBreak, {}, {}, -1, -1});
    atLineStart_ = true;
  }

  void Text(std::string_view raw) {
    const OpenElement& top = Top();
    // Style text feeds the style sheet, and only the first title counts. Text in script, or while
    // head is open, is dropped, but textarea text is kept even there.
    if (top.name == "style") {
      ParseStyleSheet(raw);
      return;
    }
    if (top.name == "title") {
      if (doc_.title.empty()) doc_.title = Collapse(DecodeEntities(raw), false);
      return;
    }
    if (top.name == "script" || top.name == "textarea" || IsOpen("head")) {
      if (top.name != "textarea") return;
    }
    // Leading blanks drop at the start of a line or after text that ended in a blank, so "a "
    // followed by " b" becomes "a b".
    std::string text = Collapse(DecodeEntities(raw, &doc_.work), atLineStart_ || pendingSpace_);
    if (text.empty()) return;
    atLineStart_ = false;
    pendingSpace_ = text.back() == ' ';
    Item item{ItemKind::Text, std::move(text), top.style, top.link, top.title};
    // A run with the same style, link and title as the last item is appended to it, so one item
    // can hold several text tokens.
    if (!doc_.items.empty()) {
      Item& last = doc_.items.back();
      if (last.kind == ItemKind::Text && last.style == item.style && last.link == item.link &&
          last.title == item.title) {
        last.text += item.text;
        return;
      }
    }
    Add(std::move(item));
  }

  // Runs of blanks and control bytes become one blank; NUL bytes go.
  static std::string Collapse(std::string_view text, bool dropLeading) {
    // Example: "\n  a\t b" becomes " a b", or "a b" when dropLeading is set; a NUL inside a run of
    // blanks does not end the run.
    std::string out;
    bool blank = dropLeading;
    for (char c : text) {
      if (c == '\0') continue;
      if (static_cast<unsigned char>(c) <= ' ') {
        if (!blank) out.push_back(' ');
        blank = true;
      } else {
        out.push_back(c);
        blank = false;
      }
    }
    return out;
  }

  // Declarations apply in order, so a later one wins. Font sizes clamp between kDefaultFontPx and
  // 72. Only "bold" sets bold, so "700" clears it. With "none underline" the text stays
  // underlined, since underline is checked second. "overflow" sets both axes and the -x or -y form
  // sets one; overflow and background-color count only on body.
  void ApplyDeclarations(const Declarations& decls, TextStyle& style, bool isBody) {
    doc_.work += decls.size();
    for (const auto& [prop, value] : decls) {
      if (prop == "color") {
        if (auto c = ParseColor(value)) style.rgb = *c;
      } else if (prop == "font-size") {
        if (auto px = ParseFontSize(value)) style.fontPx = std::clamp(*px, kDefaultFontPx, 72);
      } else if (prop == "font-weight") {
        style.bold = LowerAscii(value) == "bold";
      } else if (prop == "text-decoration") {
        std::string v = LowerAscii(value);
        if (v.find("none") != std::string::npos) style.underline = false;
        if (v.find("underline") != std::string::npos) style.underline = true;
      } else if (isBody && (prop == "overflow" || prop == "overflow-x" || prop == "overflow-y")) {
        bool hidden = LowerAscii(value) == "hidden";
        if (prop != "overflow-y") doc_.overflowXHidden = hidden;
        if (prop != "overflow-x") doc_.overflowYHidden = hidden;
      } else if (isBody && prop == "background-color") {
        if (auto c = ParseColor(value)) doc_.background = *c;
      }
    }
  }

  void ParseStyleSheet(std::string_view css) {
    size_t pos = 0;
    // A block runs from its selector list to '{' and its '}', or to the end of the text if
    // unclosed; no new block is read once 256 selectors have rules. "a, td { color:red }" gives
    // the rule to both a and td, while "a:hover" and ".x" are ignored.
    while (pos < css.size() && rules_.size() < 256) {
      ++doc_.work;
      size_t open = css.find('{', pos);
      if (open == std::string_view::npos) break;
      size_t close = css.find('}', open);
      if (close == std::string_view::npos) close = css.size();
      Declarations decls = ParseDeclarations(css.substr(open + 1, close - open - 1), doc_.work);
      std::string_view selectors = css.substr(pos, open - pos);
      size_t s = 0;
      while (s <= selectors.size()) {
        size_t comma = selectors.find(',', s);
        std::string sel = LowerAscii(Trim(selectors.substr(s, comma == std::string_view::npos ? std::string_view::npos : comma - s)));
        // Plain element selectors only; states such as a:visited do not apply to a fresh page.
        if (!sel.empty() && sel.find_first_of(":.# >[*") == std::string::npos) Keep(rules_[sel], decls);
        if (comma == std::string_view::npos) break;
        s = comma + 1;
      }
      // For an unclosed block, close is the text's size, so pos passes the end and the loop stops.
      pos = close + 1;
    }
  }

  // A later declaration of a property replaces the earlier one, as in any style sheet; only
  // properties the pane applies are kept, and no more than kMaxStyleDeclarations in all.
  void Keep(Declarations& rule, const Declarations& decls) {
    // Example: with "color:red" kept for a, a later "a { color:blue; margin:0 }" changes it to
    // blue and drops margin. Past the cap, new properties are dropped, but replacements still
    // apply.
    for (const auto& decl : decls) {
      ++doc_.work;
      if (!IsUnderstoodProperty(decl.first)) continue;
      auto same = std::find_if(rule.begin(), rule.end(), [&](const auto& d) { return d.first == decl.first; });
      if (same != rule.end()) {
        same->second = decl.second;
      } else if (keptDeclarations_ < kMaxStyleDeclarations) {
        rule.push_back(decl);
        ++keptDeclarations_;
      }
    }
  }

  int AddTitle(const std::string* title) {
    // A missing or empty title gives -1, so the inherited title stays.
    if (!title || title->empty()) return -1;
    doc_.titles.push_back(*title);
    return static_cast<int>(doc_.titles.size()) - 1;
  }

  void Start(const Token& t) {
    const std::string& n = t.name;
    // <br> is handled before the implied ends, so it closes nothing, not even an open paragraph.
    if (n == "br") {
      Add(Item{ItemKind::LineBreak, {}, {}, -1, -1});
      atLineStart_ = true;
      pendingSpace_ = false;
      return;
    }
    // A <body> ends an open <head>, so text after it is shown again.
    if (n == "body") End("head");
    // Implied ends come before the breaks, so "<p>a<div>" first closes the paragraph and then
    // starts a line.
    EndImplied(n);
    if (n == "p") EnsureParagraph();
    else if (IsBlockElement(n)) EnsureLineStart();
    if (n == "td" || n == "th") {
      // Adjacent cells are kept apart by one blank, so "<td>a<td>b" gives "a b".
      if (!atLineStart_ && !pendingSpace_) Text(" ");
    }
    if (n == "base") {
      // Only the first <base> with an href counts, resolved against the page address; links before
      // it keep the addresses they were given.
      if (const std::string* href = FindAttribute(t, "href"); href && !sawBase_) {
        base_ = ResolveAddress(doc_.address, *href);
        sawBase_ = true;
      }
      return;
    }
    if (n == "area") {
      if (const std::string* href = FindAttribute(t, "href"))
        AddLink(*href, FindAttribute(t, "target"), FindAttribute(t, "title"));
      return;
    }
    // Links are collected at any depth; the depth limit only stops nesting and styling.
    int link = -1;
    if (n == "a") {
      if (const std::string* href = FindAttribute(t, "href"))
        link = AddLink(*href, FindAttribute(t, "target"), FindAttribute(t, "title"));
    }
    // Void tags, self-closing tags and tags past kMaxOpenElements open nothing, so text after them
    // keeps the enclosing style; a self-closing <a/> has still recorded its link.
    if (IsVoidElement(n) || t.selfClosing) return;
    if (stack_.size() >= kMaxOpenElements) return;

    OpenElement e;
    e.name = n;
    e.style = Top().style;
    e.link = Top().link;
    e.title = Top().title;
    if (n == "b" || n == "strong" || (n.size() == 2 && n[0] == 'h' && n[1] >= '1' && n[1] <= '6')) e.style.bold = true;
    if (n == "u") e.style.underline = true;
    // 0x0000FF is blue in the 0xRRGGBB form that ParseColor returns. Link styling is set before
    // <font> and the style rules, so those can recolour a link.
    if (link >= 0) {
      e.link = link;
      e.style.rgb = 0x0000FF;
      e.style.underline = true;
    }
    if (n == "font") {
      if (const std::string* c = FindAttribute(t, "color"))
        if (auto rgb = ParseColor(*c)) e.style.rgb = *rgb;
      if (const std::string* s = FindAttribute(t, "size")) e.style.fontPx = FontSizeAttribute(*s, e.style.fontPx);
    }
    bool isBody = n == "body";
    if (isBody) {
      if (const std::string* c = FindAttribute(t, "bgcolor"))
        if (auto rgb = ParseColor(*c)) doc_.background = *rgb;
      // A margin that is not a number counts as 8, and every margin is clamped to 0..1000.
      if (const std::string* m = FindAttribute(t, "topmargin")) doc_.topMargin = std::clamp(ParseInt(*m, 8), 0, 1000);
      if (const std::string* m = FindAttribute(t, "leftmargin")) doc_.leftMargin = std::clamp(ParseInt(*m, 8), 0, 1000);
    }
    // The element's style sheet rule applies before its style attribute, so the attribute wins
    // where both set a property.
    if (auto rule = rules_.find(n); rule != rules_.end()) ApplyDeclarations(rule->second, e.style, isBody);
    if (const std::string* style = FindAttribute(t, "style"))
      ApplyDeclarations(ParseDeclarations(*style, doc_.work), e.style, isBody);
    if (int title = AddTitle(FindAttribute(t, "title")); title >= 0) e.title = title;
    Push(std::move(e));
  }

  int AddLink(const std::string& href, const std::string* target, const std::string* title) {
    Link link;
    link.href = href;
    // The raw href is kept beside the address resolved against the base in force at this tag.
    link.address = ResolveAddress(base_, href);
    if (target) link.target = *target;
    if (title) link.title = *title;
    doc_.links.push_back(std::move(link));
    return static_cast<int>(doc_.links.size()) - 1;
  }

  void End(const std::string& n) {
    if (n == "br") {  // </br> breaks the line as <br> does
      Add(Item{ItemKind::LineBreak, {}, {}, -1, -1});
      atLineStart_ = true;
      return;
    }
    // The innermost open element of that name ends, with everything inside it. An end tag with no
    // open element of its name ends nothing, but </p> and block end tags still break the line.
    if (IsOpen(n)) {
      for (size_t i = stack_.size(); i-- > 0;) {
        ++doc_.work;
        if (stack_[i].name == n) {
          PopFrom(i);
          break;
        }
      }
    }
    if (n == "p") EnsureParagraph();
    else if (IsBlockElement(n)) EnsureLineStart();
  }

  // A view into the caller's text, which must outlive Run.
  std::string_view html_;
  Document doc_;
  std::string base_;
  bool sawBase_ = false;
  std::vector<OpenElement> stack_;
  OpenElement root_;
  std::map<std::string, int> openCount_;  // open elements by name
  std::map<std::string, Declarations> rules_;
  size_t keptDeclarations_ = 0;
  // Starts true, so the page's leading blanks are dropped.
  bool atLineStart_ = true;
  bool pendingSpace_ = false;
};

}  // namespace

std::optional<std::uint32_t> ParseColor(std::string_view text) {
  // Accepts names from the table or hex of three or six digits, with or without '#': "#f0a"
  // doubles to "ff00aa" and gives 0xFF00AA, red in the high byte. Any other form gives no value.
  std::string v = LowerAscii(Trim(text));
  static const std::map<std::string, std::uint32_t, std::less<>> kNames = {
      {"black", 0x000000}, {"white", 0xFFFFFF}, {"red", 0xFF0000},    {"green", 0x008000}, {"blue", 0x0000FF},
      {"yellow", 0xFFFF00}, {"gray", 0x808080}, {"grey", 0x808080},   {"navy", 0x000080},  {"maroon", 0x800000},
      {"purple", 0x800080}, {"silver", 0xC0C0C0}, {"orange", 0xFFA500}, {"teal", 0x008080}, {"olive", 0x808000},
      {"lime", 0x00FF00},  {"aqua", 0x00FFFF},  {"fuchsia", 0xFF00FF}};
  if (auto it = kNames.find(v); it != kNames.end()) return it->second;
  if (!v.empty() && v[0] == '#') v.erase(0, 1);
  if (v.size() != 6 && v.size() != 3) return std::nullopt;
  if (v.find_first_not_of("0123456789abcdef") != std::string::npos) return std::nullopt;
  if (v.size() == 3) v = {v[0], v[0], v[1], v[1], v[2], v[2]};
  return static_cast<std::uint32_t>(std::strtoul(v.c_str(), nullptr, 16));
}

Document ParseDocument(std::string_view html, std::string_view address) { return Builder(html, address).Run(); }

}  // namespace web::html
