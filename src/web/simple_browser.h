#pragma once
// The browser pane: holds one HTML document (navigated to, or loaded from text), reports its
// completion, exposes its links, and paints the page's background and its text.
#include "web/web_browser.h"

namespace web {

class SimpleBrowser : public WebBrowser {
 public:
  explicit SimpleBrowser(ui::Control* parent);
  void Navigate(const std::string& url) override;
  void LoadFromString(const std::string& html) override;
  std::string LocationURL() const override { return location_; }
  std::string DocumentHtml() const override { return html_; }
  std::vector<std::string> Links() const override;
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
  void Paint(HDC dc) override;

 protected:
  void PaintBackground(HDC dc, const RECT& client) override;

 private:
  void SetDocument(std::string html);
  std::string location_;
  std::string html_;
};

// Pieces of the page the pane shows; portable helpers kept here for the pane alone.
std::vector<std::string> ExtractLinks(const std::string& html);
// The body's bgcolor as 0x00BBGGRR, or white.
unsigned long BodyBackground(const std::string& html);
// The page's visible text: tags, head and comments removed, blanks collapsed.
std::string VisibleText(const std::string& html);

}  // namespace web
