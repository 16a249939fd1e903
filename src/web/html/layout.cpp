#include "web/html/layout.h"

#include <algorithm>
#include <map>

namespace web::html {

namespace {

bool IsLead(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return u >= 0x81 && u <= 0xFE;
}

// The next piece of a run: one blank, one two-byte character, or a run of other bytes.
size_t PieceLength(std::string_view text, size_t pos) {
  if (text[pos] == ' ') return 1;
  if (IsLead(text[pos])) return pos + 1 < text.size() ? 2 : 1;
  size_t end = pos;
  while (end < text.size() && text[end] != ' ' && !IsLead(text[end])) ++end;
  return end - pos;
}

class Flow {
 public:
  Flow(const Document& doc, int width, TextMeasurer& m) : doc_(doc), m_(m) {
    left_ = std::max(0, doc.leftMargin);
    right_ = std::max(left_ + 1, width - left_);
    x_ = left_;
    y_ = std::max(0, doc.topMargin);
  }

  Layout Run() {
    for (const Item& item : doc_.items) {
      if (layout_.boxes.size() >= kMaxBoxes) break;
      switch (item.kind) {
        case ItemKind::LineBreak: NewLine(true); break;
        case ItemKind::ParagraphBreak: NewLine(false); y_ += m_.LineHeight(FontKey{}); break;
        case ItemKind::Text: Place(item); break;
      }
    }
    NewLine(false);
    layout_.contentHeight = y_ + std::max(0, doc_.topMargin);
    return std::move(layout_);
  }

 private:
  // A piece is as wide as its characters together; each character is measured once per font,
  // so a page costs a measurement per distinct character, not per word or per byte.
  int Width(std::string_view piece, const FontKey& font) {
    const int fontIndex = font.px * 4 + font.bold * 2 + font.underline;
    int width = 0;
    for (size_t pos = 0; pos < piece.size();) {
      size_t len = IsLead(piece[pos]) && pos + 1 < piece.size() ? 2 : 1;
      int code = static_cast<unsigned char>(piece[pos]);
      if (len == 2) code = (code << 8) | static_cast<unsigned char>(piece[pos + 1]);
      auto [it, fresh] = charWidths_.try_emplace(std::make_pair(fontIndex, code), 0);
      if (fresh) it->second = std::max(0, m_.TextWidth(piece.substr(pos, len), font));
      width += it->second;
      pos += len;
    }
    return width;
  }

  // Ends the current line; an empty line still takes height when it was asked for by a break.
  void NewLine(bool keepEmptyHeight) {
    int height = lineHeight_;
    if (height == 0 && keepEmptyHeight) height = m_.LineHeight(FontKey{});
    for (size_t i = lineStart_; i < layout_.boxes.size(); ++i) {
      Box& b = layout_.boxes[i];
      b.y = y_ + (height - b.height);  // text of a line shares its bottom
    }
    y_ += height;
    x_ = left_;
    lineHeight_ = 0;
    lineStart_ = layout_.boxes.size();
    open_ = false;
  }

  void Append(std::string_view piece, int w, const Item& item, const FontKey& font, int h) {
    if (open_) {
      Box& b = layout_.boxes.back();
      b.text.append(piece);
      b.width += w;
    } else {
      if (layout_.boxes.size() >= kMaxBoxes) return;
      Box b;
      b.x = x_;
      b.height = h;
      b.width = w;
      b.text.assign(piece);
      b.font = font;
      b.rgb = item.style.rgb;
      b.link = item.link;
      b.title = item.title;
      layout_.boxes.push_back(std::move(b));
      open_ = true;
    }
    x_ += w;
    lineHeight_ = std::max(lineHeight_, h);
    layout_.contentWidth = std::max(layout_.contentWidth, x_);
  }

  void Place(const Item& item) {
    FontKey font{item.style.fontPx, item.style.bold, item.style.underline};
    int h = std::max(1, m_.LineHeight(font));
    open_ = false;
    std::string_view text = item.text;
    for (size_t pos = 0; pos < text.size() && layout_.boxes.size() < kMaxBoxes;) {
      size_t len = PieceLength(text, pos);
      std::string_view piece = text.substr(pos, len);
      pos += len;
      bool atStart = x_ == left_;
      if (piece == " " && atStart) continue;
      int w = Width(piece, font);
      if (x_ + w > right_ && !atStart) {
        NewLine(false);
        if (piece == " ") continue;
      }
      if (x_ + w > right_ && piece.size() > 2) {
        PlaceLongWord(piece, item, font, h);
        continue;
      }
      Append(piece, w, item, font, h);
    }
    open_ = false;
  }

  // A word wider than the line: as many characters as fit on each line.
  void PlaceLongWord(std::string_view word, const Item& item, const FontKey& font, int h) {
    for (size_t pos = 0; pos < word.size() && layout_.boxes.size() < kMaxBoxes;) {
      size_t len = IsLead(word[pos]) && pos + 1 < word.size() ? 2 : 1;
      std::string_view ch = word.substr(pos, len);
      int w = Width(ch, font);
      if (x_ + w > right_ && x_ != left_) NewLine(false);
      Append(ch, w, item, font, h);
      pos += len;
    }
  }

  const Document& doc_;
  TextMeasurer& m_;
  Layout layout_;
  std::map<std::pair<int, int>, int> charWidths_;
  int left_ = 0, right_ = 0, x_ = 0, y_ = 0;
  int lineHeight_ = 0;
  size_t lineStart_ = 0;
  bool open_ = false;  // the last box may grow with the next piece of the same run
};

}  // namespace

Layout LayOut(const Document& doc, int width, TextMeasurer& measurer) { return Flow(doc, width, measurer).Run(); }

const Box* HitTest(const Layout& layout, int x, int y) {
  for (const Box& b : layout.boxes)
    if (x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height) return &b;
  return nullptr;
}

}  // namespace web::html
