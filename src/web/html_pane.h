#pragma once
// The browser pane: keeps the parsed document and its layout and repaints from them; follows
// link clicks through OnBeforeNavigate2; fetches web addresses on a worker thread and local
// files directly; shows link titles as tooltips and a standard menu for links. What a page's
// links may do is decided in link_safety.h: new windows open only web and mail addresses, and
// a link leads the pane only where MayFollowLink allows. A pane too small to show a line of
// text is not laid out at all.
#include <functional>
#include <memory>
#include <string>

#include "web/html/layout.h"
#include "web/web_browser.h"

namespace web {

class GdiMeasurer;
struct PendingFetch;

class HtmlPane : public WebBrowser {
 public:
  explicit HtmlPane(ui::Control* parent);
  ~HtmlPane() override;

  void Navigate(const std::string& url) override;
  void LoadFromString(const std::string& html) override;
  std::string LocationURL() const override { return location_; }
  std::string DocumentHtml() const override { return html_; }
  const html::Document& Document() const override { return doc_; }
  bool Busy() const override { return pending_ != nullptr; }
  bool LoadFailed() const override { return failed_; }
  unsigned NavigationsStarted() const override { return navigations_; }

  const html::Layout& PageLayout() const { return layout_; }
  int ScrollTop() const { return scrollTop_; }
  bool ShowsScrollBar() const { return scrollBar_; }
  // What a left click at a client point does (a link under it is followed).
  void ClickAt(int x, int y);
  // The link (index) and tooltip under a client point, or -1.
  int LinkAt(int x, int y) const;
  int TitleAt(int x, int y) const;

  // Where a link for a new window goes when the owner set no OnNewWindow: the shell's "open"
  // unless this is set (tests record the call instead). Either way only after the address
  // passed IsShellSafeAddress.
  std::function<void(const std::string& address)> shellOpen;

  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
  void Paint(HDC dc) override;
  void MouseDown(const ui::MouseEvent& e) override;
  void MouseUp(const ui::MouseEvent& e, bool inside) override;

 protected:
  void PaintBackground(HDC dc, const RECT& client) override;
  void Resized() override;

 private:
  void SetDocument(std::string html, bool failed);
  void ShowErrorPage(const std::string& reason);
  void PostComplete();
  void FetchDone(unsigned generation);
  void CancelFetch();
  void Relayout();
  void ScrollTo(int top);
  void Scroll(int code);
  void ContextMenu(POINT screen);
  void FollowLink(int link);
  void OpenNewWindow(const std::string& address);
  void UpdateTooltip(int x, int y);

  std::string location_ = "about:blank";
  std::string html_;
  html::Document doc_;
  html::Layout layout_;
  bool failed_ = false;
  bool scrollBar_ = false;
  bool relayingOut_ = false;
  int scrollTop_ = 0;
  int pressedLink_ = -1;
  int hoverTitle_ = -1;
  unsigned generation_ = 0;
  unsigned navigations_ = 0;
  std::shared_ptr<PendingFetch> pending_;
  std::unique_ptr<GdiMeasurer> measurer_;
  HWND tip_ = nullptr;
  std::wstring tipText_;
};

}  // namespace web
