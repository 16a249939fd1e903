/*
 * Turns edit-text strings into paragraphs of styled runs. plainParagraphs feeds each character to
 * a Builder and starts a paragraph at every CR, LF or CR LF. parseHtmlText also cuts '<'…'>' spans
 * into tags via parseTag and replaces entities via entityAt before feeding the Builder. The
 * Builder keeps a stack of open styling tags whose innermost style applies to new text, and it
 * merges neighbouring characters of equal style into one run. It also delays the break of a
 * closing </p> until more text or a new <p> arrives; take() moves the paragraphs out, so it comes
 * last.
 */
#include "swf/format/html_text.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "swf/format/system_fonts.h"

namespace swf {

namespace {

// parseSize clamps every pixel value to 0..1000, so a size never exceeds 20000 twips.
constexpr float kMaxSizePixels = 1000;
// Bounds the style stack, base entry included; opening tags beyond it are ignored.
constexpr std::size_t kMaxOpenTags = 256;

// ASCII-only folding; every other character passes through unchanged.
char32_t lower(char32_t c) { return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c; }

bool isSpace(char32_t c) { return c == U' ' || c == U'\t' || c == U'\r' || c == U'\n'; }

std::u32string lowered(std::u32string_view s) {
  std::u32string out(s);
  for (char32_t& c : out) c = lower(c);
  return out;
}

// A tag's name (lower case) and attributes, from the text between '<' and '>'.
struct Tag {
  bool closing = false;
  std::u32string name;
  std::vector<std::pair<std::u32string, std::u32string>> attributes;

  // Returns the first attribute with that key, so later duplicates are ignored; the pointer lives
  // as long as the Tag's attribute list is untouched.
  const std::u32string* attribute(std::u32string_view key) const {
    for (const auto& [k, v] : attributes)
      if (k == key) return &v;
    return nullptr;
  }
};

// Declared ahead because decodeEntities, used for attribute values, needs it.
std::optional<char32_t> entityAt(std::u32string_view s, std::size_t& i);

// An '&' that starts no known entity is kept literally: "a&b" stays "a&b", "&lt;x" becomes "<x".
std::u32string decodeEntities(std::u32string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == U'&') {
      if (auto c = entityAt(s, i)) {
        out.push_back(*c);
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

// Example: ` font SIZE=12 color="#FF0000"` gives name "font" with {size,"12"} and
// {color,"#FF0000"}; "/P" gives a closing "p".
Tag parseTag(std::u32string_view body) {
  Tag tag;
  std::size_t i = 0;
  auto skipSpace = [&] { while (i < body.size() && isSpace(body[i])) ++i; };
  skipSpace();
  if (i < body.size() && body[i] == U'/') {
    tag.closing = true;
    ++i;
  }
  // The name stops at a space, '/' or '=', so "br/" reads as "br".
  const std::size_t nameStart = i;
  while (i < body.size() && !isSpace(body[i]) && body[i] != U'/' && body[i] != U'=') ++i;
  tag.name = lowered(body.substr(nameStart, i - nameStart));
  // Each pass consumes a key, an '=' with its value, or one stray character, so the loop always
  // ends.
  while (i < body.size()) {
    skipSpace();
    const std::size_t keyStart = i;
    while (i < body.size() && !isSpace(body[i]) && body[i] != U'=' && body[i] != U'/') ++i;
    std::u32string key = lowered(body.substr(keyStart, i - keyStart));
    skipSpace();
    std::u32string value;
    if (i < body.size() && body[i] == U'=') {
      ++i;
      skipSpace();
      // A quoted value runs to the matching quote, or to the end of the body if it is never
      // closed; the quotes themselves are dropped.
      if (i < body.size() && (body[i] == U'"' || body[i] == U'\'')) {
        const char32_t quote = body[i++];
        const std::size_t end = std::min(body.find(quote, i), body.size());
        value = decodeEntities(body.substr(i, end - i));
        // Steps past the closing quote; min keeps i in range when the quote was missing and end is
        // the body's size.
        i = std::min(end + 1, body.size());
      } else {
        const std::size_t valueStart = i;
        while (i < body.size() && !isSpace(body[i])) ++i;
        value = decodeEntities(body.substr(valueStart, i - valueStart));
      }
    }
    // A key without '=' is kept with an empty value; a value without a key, as in `="x"`, is
    // dropped.
    if (!key.empty()) tag.attributes.emplace_back(std::move(key), std::move(value));
    else if (i < body.size()) ++i;  // a stray '/' or '='
  }
  return tag;
}

// The entity at s[i] ('&'), with i moved to its last character; nullopt when there is none.
std::optional<char32_t> entityAt(std::u32string_view s, std::size_t& i) {
  // The ';' must lie within 10 characters of '&': "&#x10FFFF;" (distance 9) passes, longer names
  // are not entities.
  const std::size_t semi = s.find(U';', i);
  if (semi == std::u32string_view::npos || semi - i > 10) return std::nullopt;
  // Lowered, so "&LT;" and "&#X41;" are accepted too.
  const std::u32string name = lowered(s.substr(i + 1, semi - i - 1));
  std::optional<char32_t> c;
  if (name == U"lt") c = U'<';
  else if (name == U"gt") c = U'>';
  else if (name == U"amp") c = U'&';
  else if (name == U"quot") c = U'"';
  else if (name == U"apos") c = U'\'';
  else if (name == U"nbsp") c = U'\u00A0';
  else if (name.size() > 1 && name[0] == U'#') {
    const bool hex = name[1] == U'x';
    std::uint32_t v = 0;
    // "&#;" and "&#x;" have no digits and are rejected.
    bool ok = name.size() > (hex ? 2u : 1u);
    for (std::size_t k = hex ? 2 : 1; k < name.size() && ok; ++k) {
      const char32_t d = name[k];
      int digit = d >= U'0' && d <= U'9' ? int(d - U'0')
                : hex && d >= U'a' && d <= U'f' ? int(d - U'a' + 10) : -1;
      // Accumulation saturates at 0x110000, so a long digit string cannot wrap around and simply
      // ends up as U+FFFD.
      if (digit < 0) ok = false;
      else v = std::min<std::uint32_t>(v * (hex ? 16 : 10) + digit, 0x110000);
    }
    // Zero, values above U+10FFFF and surrogates become U+FFFD: "&#55296;" (0xD800) yields U+FFFD,
    // "&#65;" yields 'A'.
    if (ok) c = (v == 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) ? U'\uFFFD' : char32_t(v);
  }
  // i moves only on success, so on failure the caller still sits on the '&' and emits it as text.
  if (c) i = semi;
  return c;
}

// Exactly six hex digits, '#' optional, any case: "#FF8000" gives 255, 128, 0. The alpha is passed
// in, so a color change keeps the current opacity.
std::optional<model::Rgba> parseColor(std::u32string_view text, std::uint8_t alpha) {
  if (!text.empty() && text[0] == U'#') text.remove_prefix(1);
  if (text.size() != 6) return std::nullopt;
  std::uint32_t v = 0;
  for (char32_t c : text) {
    c = lower(c);
    const int d = c >= U'0' && c <= U'9' ? int(c - U'0') : c >= U'a' && c <= U'f' ? int(c - U'a' + 10) : -1;
    if (d < 0) return std::nullopt;
    v = v * 16 + static_cast<std::uint32_t>(d);
  }
  return model::Rgba{static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                      static_cast<std::uint8_t>(v), alpha};
}

// "12" pixels, or "+2"/"-2" pixels relative to `current` (twips); nullopt when not a size.
std::optional<float> parseSize(std::u32string_view text, float current) {
  int sign = 0;
  if (!text.empty() && (text[0] == U'+' || text[0] == U'-')) {
    sign = text[0] == U'+' ? 1 : -1;
    text.remove_prefix(1);
  }
  float v = 0;
  bool any = false;
  for (char32_t c : text) {
    // Digits stop at the first non-digit, so "12px" reads as 12.
    if (c < U'0' || c > U'9') break;
    // Clamping while accumulating keeps the value bounded however many digits follow.
    v = std::min(v * 10 + static_cast<float>(c - U'0'), kMaxSizePixels);
    any = true;
  }
  if (!any) return std::nullopt;
  // Relative sizes work in pixels: current 240 twips is 12 px, "+2" gives 14 px, returned as 280
  // twips; "-20" clamps to 0.
  const float pixels = sign ? current / 20 + sign * v : v;
  return std::clamp(pixels, 0.0f, kMaxSizePixels) * 20;
}

// Case-insensitive; any other value keeps the fallback.
TextAlign parseAlign(std::u32string_view text, TextAlign fallback) {
  const std::u32string a = lowered(text);
  if (a == U"left") return TextAlign::Left;
  if (a == U"right") return TextAlign::Right;
  if (a == U"center") return TextAlign::Center;
  if (a == U"justify") return TextAlign::Justify;
  return fallback;
}

// paragraphs_ always holds at least one paragraph, and styles_[0] is the base style, which no
// closing tag removes.
class Builder {
 public:
  Builder(const TextStyle& base, TextAlign align) : baseAlign_(align) {
    paragraphs_.push_back({align, {}});
    styles_.push_back({U"", base});
  }

  void text(char32_t c) {
    // A break left by </p> opens the next paragraph with the base alignment, not that of the
    // closed paragraph.
    if (pendingBreak_) newParagraph(baseAlign_);
    const TextStyle& style = styles_.back().second;
    auto& runs = paragraphs_.back().runs;
    // A run is started only when the style differs from the last run's; the defaulted == compares
    // every field, url included.
    if (runs.empty() || !(runs.back().style == style)) runs.push_back({{}, style});
    runs.back().text.push_back(c);
  }

  // A line end inside the text: the next line keeps the paragraph's alignment.
  void lineBreak() {
    pendingBreak_ = false;
    // newParagraph clears any pending </p> break, so "</p>" followed by a line end yields one new
    // paragraph, not two.
    newParagraph(paragraphs_.back().align);
  }

  void tag(const Tag& t) {
    if (t.name == U"br" || t.name == U"sbr") {
      // A closing </br> does nothing.
      if (!t.closing) lineBreak();
      return;
    }
    if (t.name == U"p") {
      if (t.closing) {
        // Deferred, so "</p><p>" opens one paragraph and a trailing </p> adds no empty one.
        pendingBreak_ = true;
        return;
      }
      TextAlign align = baseAlign_;
      if (const auto* a = t.attribute(U"align")) align = parseAlign(*a, baseAlign_);
      // An empty current paragraph with no pending break is reused: a leading <p align="center">
      // just realigns the first paragraph.
      if (pendingBreak_ || !paragraphs_.back().runs.empty()) newParagraph(align);
      else paragraphs_.back().align = align;
      pendingBreak_ = false;
      return;
    }
    const bool styling = t.name == U"font" || t.name == U"b" || t.name == U"i" ||
                         t.name == U"u" || t.name == U"a";
    if (!styling) return;
    if (t.closing) {
      // Searches from the innermost tag down to index 1, so an unmatched closing tag changes
      // nothing. With stack base,b,font,i, "</font>" leaves base,b.
      for (std::size_t k = styles_.size(); k-- > 1;) {
        if (styles_[k].first == t.name) {
          styles_.resize(k);
          break;
        }
      }
      return;
    }
    // Past the cap the tag is ignored; its closing tag may then close an earlier open tag of the
    // same name.
    if (styles_.size() >= kMaxOpenTags) return;
    // Each tag starts from the enclosing style.
    TextStyle s = styles_.back().second;
    if (t.name == U"b") s.bold = true;
    if (t.name == U"i") s.italic = true;
    if (t.name == U"u") s.underline = true;
    if (t.name == U"a") {
      if (const auto* href = t.attribute(U"href")) s.url = encodeUtf8(*href);
    }
    if (t.name == U"font") {
      // An empty face keeps the inherited face.
      if (const auto* face = t.attribute(U"face"); face && !face->empty()) s.face = encodeUtf8(*face);
      if (const auto* size = t.attribute(U"size"))
        if (auto v = parseSize(*size, s.size)) s.size = *v;
      if (const auto* color = t.attribute(U"color"))
        if (auto c = parseColor(*color, s.color.a)) s.color = *c;
    }
    // Pushed even when nothing changed, so its closing tag has an entry to pop.
    styles_.emplace_back(t.name, std::move(s));
  }

  std::vector<TextParagraph> take() { return std::move(paragraphs_); }

 private:
  void newParagraph(TextAlign align) {
    pendingBreak_ = false;
    paragraphs_.push_back({align, {}});
  }

  TextAlign baseAlign_;
  bool pendingBreak_ = false;
  std::vector<TextParagraph> paragraphs_;
  std::vector<std::pair<std::u32string, TextStyle>> styles_;  // open tags, innermost last
};

}  // namespace

std::vector<TextParagraph> plainParagraphs(std::u32string_view text, const TextStyle& base,
                                           TextAlign align) {
  Builder b(base, align);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == U'\r' || text[i] == U'\n') {
      // CR LF counts as a single break.
      if (text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ++i;
      b.lineBreak();
    } else {
      b.text(text[i]);
    }
  }
  return b.take();
}

std::vector<TextParagraph> parseHtmlText(std::u32string_view html, const TextStyle& base,
                                         TextAlign align) {
  Builder b(base, align);
  for (std::size_t i = 0; i < html.size(); ++i) {
    const char32_t c = html[i];
    if (c == U'<') {
      const std::size_t close = html.find(U'>', i);
      // A '<' without a '>' ends parsing, and the rest of the text is dropped.
      if (close == std::u32string_view::npos) break;  // a tag cut off at the end
      b.tag(parseTag(html.substr(i + 1, close - i - 1)));
      // The whole tag is consumed even when the Builder ignores it.
      i = close;
    } else if (c == U'&') {
      // A copy, so i stays on the '&' when no entity matches and the '&' is emitted literally.
      std::size_t j = i;
      if (auto e = entityAt(html, j)) {
        b.text(*e);
        i = j;
      } else {
        b.text(c);
      }
    } else if (c == U'\r' || c == U'\n') {
      // CR LF counts as a single break.
      if (c == U'\r' && i + 1 < html.size() && html[i + 1] == U'\n') ++i;
      b.lineBreak();
    } else {
      b.text(c);
    }
  }
  return b.take();
}

}  // namespace swf
