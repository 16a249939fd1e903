#include "swf/format/edit_text.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "swf/format/bit_reader.h"
#include "swf/format/records.h"

namespace swf {

namespace {

constexpr float kGutter = 40;  // twips between the bounds and the text

std::u32string decodeUtf8(const std::string& s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + extra >= s.size() + (extra == 0 ? 1 : 0)) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    bool bad = false;
    for (int k = 1; k <= extra; ++k) {
      unsigned char t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) bad = true;
      cp = (cp << 6) | (t & 0x3F);
    }
    if (bad) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

std::u32string decodeAnsi(const std::string& s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x81 && c <= 0xFE && i + 1 < s.size()) {
      out.push_back(static_cast<char32_t>(c << 8 | static_cast<unsigned char>(s[i + 1])));
      ++i;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::u32string stripHtml(const std::u32string& in) {
  std::u32string out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] == U'<') {
      std::size_t close = in.find(U'>', i);
      if (close == std::u32string::npos) break;
      std::u32string tag = in.substr(i + 1, close - i - 1);
      for (auto& c : tag) c = c < 0x80 ? static_cast<char32_t>(std::tolower(static_cast<int>(c))) : c;
      if (tag.starts_with(U"br") || tag == U"/p") out.push_back(U'\n');
      i = close;
    } else if (in[i] == U'&') {
      static const std::pair<const char32_t*, char32_t> entities[] = {
          {U"&lt;", U'<'}, {U"&gt;", U'>'}, {U"&amp;", U'&'}, {U"&quot;", U'"'},
          {U"&apos;", U'\''}, {U"&nbsp;", U' '}};
      bool found = false;
      for (auto [name, c] : entities) {
        std::u32string_view n(name);
        if (in.compare(i, n.size(), n) == 0) {
          out.push_back(c);
          i += n.size() - 1;
          found = true;
          break;
        }
      }
      if (!found) out.push_back(U'&');
    } else {
      out.push_back(in[i]);
    }
  }
  if (!out.empty() && out.back() == U'\n') out.pop_back();  // the last paragraph's end
  return out;
}

}  // namespace

Result<EditText> readEditText(std::span<const std::uint8_t> payload) {
  BitReader r(payload);
  EditText e;
  r.u16();  // id
  e.bounds = readRect(r);
  std::uint8_t a = r.u8(), b = r.u8();
  if (r.overrun()) return Error{ErrorCode::Truncated, "edit text ends in its header"};
  bool hasText = a & 0x80, hasColor = a & 0x04, hasMaxLength = a & 0x02;
  e.wordWrap = a & 0x40;
  e.multiline = a & 0x20;
  e.password = a & 0x10;
  e.hasFont = a & 0x01;
  bool hasFontClass = b & 0x80, hasLayout = b & 0x20;
  e.html = b & 0x02;
  e.useOutlines = b & 0x01;
  if (e.hasFont) e.fontId = r.u16();
  if (hasFontClass) readString(r);
  if (e.hasFont || hasFontClass) e.height = r.u16();
  if (hasColor) e.color = readRgba(r);
  if (hasMaxLength) r.u16();
  if (hasLayout) {
    std::uint8_t align = r.u8();
    e.align = align == 1 ? TextAlign::Right : align == 2 ? TextAlign::Center
            : align == 3 ? TextAlign::Justify : TextAlign::Left;
    e.leftMargin = r.u16();
    e.rightMargin = r.u16();
    e.indent = r.u16();
    e.leading = static_cast<std::int16_t>(r.u16());
  }
  e.variable = readString(r);
  if (hasText) e.text = readString(r);
  if (r.overrun()) return Error{ErrorCode::Truncated, "edit text ends in its fields"};
  return e;
}

std::u32string decodeText(const std::string& text, std::uint8_t swfVersion, bool html) {
  std::u32string s = swfVersion >= 6 ? decodeUtf8(text) : decodeAnsi(text);
  return html ? stripHtml(s) : s;
}

render::Shape layoutEditText(const EditText& e, const Font* font, std::uint8_t swfVersion) {
  render::Shape out;
  out.bounds = e.bounds;
  if (!font || font->glyphs.empty()) return out;
  std::u32string text = decodeText(e.text, swfVersion, e.html);
  if (e.password) std::fill(text.begin(), text.end(), U'*');
  const double scale = e.height / static_cast<double>(font->emSize);
  auto advanceOf = [&](int glyph) {
    if (glyph >= 0 && static_cast<std::size_t>(glyph) < font->advances.size())
      return font->advances[glyph] * scale;
    return e.height * 0.5;  // a font without its layout: half an em
  };
  auto glyphOf = [&](char32_t c) { return c > 0xFFFF ? -1 : font->glyphOf(static_cast<std::uint16_t>(c)); };
  const double left = e.bounds.xmin + kGutter + e.leftMargin;
  const double right = e.bounds.xmax - kGutter - e.rightMargin;
  const double width = std::max(0.0, right - left);

  // Lines as ranges of characters: broken at line ends (multiline only) and, with word wrap,
  // at the last space that fits (or before the character that does not when there is none).
  struct Line { std::size_t from, to; bool first; };
  std::vector<Line> lines;
  std::size_t start = 0;
  bool paragraphStart = true;
  while (start <= text.size()) {
    double x = paragraphStart ? e.indent : 0;
    std::size_t i = start, lastSpace = std::u32string::npos;
    bool hardBreak = false;
    for (; i < text.size(); ++i) {
      char32_t c = text[i];
      if (c == U'\r' || c == U'\n') {
        if (e.multiline) { hardBreak = true; break; }
        continue;
      }
      double adv = advanceOf(glyphOf(c));
      if (e.wordWrap && x + adv > width && i > start) {
        if (lastSpace != std::u32string::npos) i = lastSpace;
        break;
      }
      if (c == U' ') lastSpace = i;
      x += adv;
    }
    lines.push_back({start, i, paragraphStart});
    if (i >= text.size()) break;
    paragraphStart = hardBreak;
    start = i + 1;  // past the line end or the space the line broke at
    if (hardBreak && text[i] == U'\r' && start < text.size() && text[start] == U'\n') ++start;
    if (!hardBreak && !(text[i] == U' ')) start = i;  // broke inside a word: it goes on
    if (lines.size() > 10000) break;
  }

  const double ascent = font->ascent ? font->ascent * scale : e.height * 0.8;
  const double descent = font->descent ? font->descent * scale : e.height * 0.2;
  double baseline = e.bounds.ymin + kGutter + ascent;
  for (const Line& line : lines) {
    double lineWidth = line.first ? e.indent : 0;
    for (std::size_t i = line.from; i < line.to; ++i)
      if (text[i] != U'\r' && text[i] != U'\n') lineWidth += advanceOf(glyphOf(text[i]));
    double x = left + (line.first ? e.indent : 0);
    if (e.align == TextAlign::Right) x = right - lineWidth + (line.first ? e.indent : 0);
    if (e.align == TextAlign::Center) x = left + (width - lineWidth) / 2 + (line.first ? e.indent : 0);
    for (std::size_t i = line.from; i < line.to; ++i) {
      if (text[i] == U'\r' || text[i] == U'\n') continue;
      int g = glyphOf(text[i]);
      if (g >= 0) appendGlyph(out, font->glyphs[g], render::Matrix{scale, 0, 0, scale, x, baseline}, e.color);
      x += advanceOf(g);
    }
    baseline += ascent + descent + e.leading;
  }
  return out;
}

}  // namespace swf
