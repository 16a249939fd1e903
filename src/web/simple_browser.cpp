#include "web/simple_browser.h"

#include <windows.h>

#include <cctype>
#include <cstdlib>

#include "base/file_io.h"
#include "base/text.h"
#include "ui/gdi.h"

namespace web {

namespace {

// Posted rather than sent, so completion is reported only after Navigate or LoadFromString has
// returned.
constexpr UINT kDocumentCompleteMessage = WM_APP + 1;

// Matches the name case-insensitively on a lowercased copy and reads the value from the original
// at the same offsets. Example: in <a class=x HREF = 'p.swf'> the value of "href" is "p.swf". An
// unquoted value ends at whitespace or '>'; an unclosed quote takes the rest of the tag.
std::string AttributeValue(const std::string& tag, const std::string& name) {
  std::string lower = ToLowerAscii(tag);
  size_t pos = 0;
  while ((pos = lower.find(name, pos)) != std::string::npos) {
    // Requiring whitespace before the name keeps "xhref=" from matching, and a name at offset 0
    // never matches.
    bool boundary = pos > 0 && std::isspace(static_cast<unsigned char>(lower[pos - 1]));
    size_t p = pos + name.size();
    while (p < lower.size() && lower[p] == ' ') ++p;
    if (boundary && p < lower.size() && lower[p] == '=') {
      ++p;
      while (p < lower.size() && lower[p] == ' ') ++p;
      if (p < tag.size() && (tag[p] == '"' || tag[p] == '\'')) {
        char quote = tag[p];
        size_t end = tag.find(quote, p + 1);
        return tag.substr(p + 1, end == std::string::npos ? std::string::npos : end - p - 1);
      }
      size_t end = p;
      while (end < tag.size() && !std::isspace(static_cast<unsigned char>(tag[end])) && tag[end] != '>') ++end;
      return tag.substr(p, end - p);
    }
    // Resuming after the match keeps the same place from being found again.
    pos = p;
  }
  return {};
}

}  // namespace

std::vector<std::string> ExtractLinks(const std::string& html) {
  std::vector<std::string> links;
  std::string lower = ToLowerAscii(html);
  for (size_t pos = lower.find("<a"); pos != std::string::npos; pos = lower.find("<a", pos + 2)) {
    // Only "<a" followed by whitespace opens a link, so <abbr> and a bare <a> are skipped; hrefs
    // are kept as written, in order, empty ones dropped.
    if (pos + 2 >= lower.size() || !std::isspace(static_cast<unsigned char>(lower[pos + 2]))) continue;
    size_t end = lower.find('>', pos);
    // A tag left unclosed at the end stops the scan.
    if (end == std::string::npos) break;
    std::string href = AttributeValue(html.substr(pos, end - pos), "href");
    if (!href.empty()) links.push_back(href);
  }
  return links;
}

// Example: bgcolor=#FF8000 gives 0x0080FF, red and blue swapped into COLORREF order.
unsigned long BodyBackground(const std::string& html) {
  std::string lower = ToLowerAscii(html);
  size_t body = lower.find("<body");
  if (body == std::string::npos) return 0xFFFFFF;
  size_t end = lower.find('>', body);
  std::string color = AttributeValue(html.substr(body, end == std::string::npos ? std::string::npos : end - body),
                                     "bgcolor");
  if (color.size() == 7 && color[0] == '#') {
    char* stop = nullptr;
    unsigned long rgb = std::strtoul(color.c_str() + 1, &stop, 16);
    // The colour counts only if strtoul consumed all six characters after '#'; names, short forms
    // or stray bytes give white.
    if (*stop == '\0') return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
  }
  return 0xFFFFFF;
}

// Example: "<p> a \n b</p>" gives "a b". Only text after the first </head> counts; any '<' starts
// a tag up to the next '>'.
std::string VisibleText(const std::string& html) {
  std::string lower = ToLowerAscii(html);
  size_t start = 0;
  if (size_t head = lower.find("</head>"); head != std::string::npos) start = head + 7;
  std::string out;
  // lastBlank starts true so that leading whitespace is dropped.
  bool inTag = false, lastBlank = true;
  for (size_t i = start; i < html.size(); ++i) {
    char c = html[i];
    if (inTag) {
      if (c == '>') inTag = false;
      continue;
    }
    if (c == '<') {
      inTag = true;
      continue;
    }
    bool blank = std::isspace(static_cast<unsigned char>(c)) != 0;
    if (blank && lastBlank) continue;
    out += blank ? ' ' : c;
    lastBlank = blank;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

SimpleBrowser::SimpleBrowser(ui::Control* parent) : WebBrowser(parent) {
  // Used as the background only while the document is empty.
  color_ = RGB(255, 255, 255);
  CreateWindowed(nullptr, WS_CLIPCHILDREN, 0);
}

void SimpleBrowser::SetDocument(std::string html) {
  html_ = std::move(html);
  Invalidate();
  PostMessageW(hwnd_, kDocumentCompleteMessage, 0, 0);
}

void SimpleBrowser::Navigate(const std::string& url) {
  bool cancel = false;
  if (OnBeforeNavigate2) OnBeforeNavigate2(url, cancel);
  if (cancel) return;
  location_ = url;
  std::string path = url;
  if (path.rfind("file://", 0) == 0) path = path.substr(7);
  std::optional<std::string> text;
  // A failed read gives an empty document, which is still reported complete.
  if (!Contains(url, "about:") && !Contains(url, "http://") && !Contains(url, "https://")) text = ReadWholeFile(path);
  SetDocument(text ? *text : std::string());
}

void SimpleBrowser::LoadFromString(const std::string& html) {
  // An earlier address is kept; only a pane that never navigated reports about:blank.
  if (location_.empty()) location_ = "about:blank";
  SetDocument(html);
}

std::vector<std::string> SimpleBrowser::Links() const { return ExtractLinks(html_); }

LRESULT SimpleBrowser::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kDocumentCompleteMessage) {
    if (OnDocumentComplete) OnDocumentComplete(this);
    return 0;
  }
  if (msg == WM_CONTEXTMENU) {
    // Only a nonzero answer from the handler stops the message here; any other answer passes it to
    // the base window procedure.
    if (OnShowContextMenu && OnShowContextMenu()) return 0;
  }
  return WebBrowser::WndProc(msg, wp, lp);
}

void SimpleBrowser::PaintBackground(HDC dc, const RECT& client) {
  // Any non-empty document, even one without a body, takes BodyBackground, which falls back to
  // white.
  ui::FillSolid(dc, client, html_.empty() ? color_ : BodyBackground(html_));
}

void SimpleBrowser::Paint(HDC dc) {
  std::string text = VisibleText(html_);
  if (text.empty()) return;
  RECT r{2, 2, Width() - 2, Height() - 2};
  ui::Selected font(dc, FontHandle());
  SetBkMode(dc, TRANSPARENT);
  // Blue for the whole text when the document has any link, black otherwise.
  SetTextColor(dc, Links().empty() ? RGB(0, 0, 0) : RGB(0, 0, 0xFF));
  ui::DrawTextGbk(dc, text, r, DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);
}

}  // namespace web
