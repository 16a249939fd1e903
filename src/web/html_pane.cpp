/*
 * Shows HTML in a native window. Each page is parsed into a document, laid out by the flow layout
 * with GDI measurements, painted box by box and scrolled by a vertical scroll bar. Navigation
 * handles about:blank and local files on the window's thread, and http and https addresses on a
 * detached worker thread that posts its result back. Every navigation and direct load bumps a
 * generation counter, so the window ignores results and completion messages from loads that have
 * been superseded. Mouse, cursor, tooltip and context-menu handling hit-test the current layout in
 * page coordinates (client y plus scrollTop_).
 */
#include "web/html_pane.h"

#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
#include <urlmon.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "base/ansi_text.h"
#include "base/text.h"
#include "ui/wide_text.h"
#include "web/html/address.h"
#include "web/http_get.h"
#include "web/link_safety.h"

namespace web {

namespace {

// Both messages carry the generation that was current when they were posted, so their handlers can
// tell which ones are stale.
constexpr UINT kCompleteMessage = WM_APP + 1;   // wParam: the navigation's generation
constexpr UINT kFetchDoneMessage = WM_APP + 2;  // wParam: the navigation's generation
// Pixels moved per scroll-bar arrow step; one wheel notch moves three steps.
constexpr int kLineStep = 16;

enum MenuCommand : UINT { kOpen = 1, kOpenNewWindow, kSaveTarget, kCopyShortcut, kRefresh };

// Unpacks 0xRRGGBB into a COLORREF. For example, 0x808080 becomes RGB(128,128,128).
COLORREF ColorRef(std::uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// A local file read whole, up to the size a web page may have; nothing when it cannot be read.
std::optional<std::string> ReadLocalPage(const std::string& path) {
  // fclose closes the file on every return path.
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return std::nullopt;
  std::string text;
  char buffer[16384];
  // At most kMaxHttpBodyBytes are read, so local pages are capped like downloaded ones; a longer
  // file is cut off.
  while (text.size() < kMaxHttpBodyBytes) {
    size_t got = std::fread(buffer, 1, std::min(sizeof buffer, kMaxHttpBodyBytes - text.size()), file.get());
    if (got == 0) break;
    text.append(buffer, got);
  }
  // On a read error, what was read is discarded and the caller shows the error page.
  if (std::ferror(file.get())) return std::nullopt;
  return text;
}

// A pane too small to show a line of text is not laid out: the hidden pane behind search
// results is 8 pixels wide, where a page would become one box per character.
constexpr int kMinLaidOutWidth = 32;
constexpr int kMinLaidOutHeight = 8;

// The prefix is compared without regard to case; a text shorter than the prefix never matches.
bool StartsWithNoCase(const std::string& text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(std::string_view(text).substr(0, prefix.size()), prefix);
}

// Owns a popup menu and destroys it when it goes out of scope. Copying is deleted so the menu is
// destroyed only once.
class MenuHandle {
 public:
  MenuHandle() : menu_(CreatePopupMenu()) {}
  ~MenuHandle() { if (menu_) DestroyMenu(menu_); }
  MenuHandle(const MenuHandle&) = delete;
  MenuHandle& operator=(const MenuHandle&) = delete;
  HMENU get() const { return menu_; }
  void Add(UINT id, const std::string& caption) { AppendMenuW(menu_, MF_STRING, id, ui::ToWide(caption).c_str()); }
  void Separator() { AppendMenuW(menu_, MF_SEPARATOR, 0, nullptr); }

 private:
  HMENU menu_;
};

// Puts the text on the clipboard as UTF-16. Once SetClipboardData succeeds, the clipboard owns the
// memory, so it is freed here only if that call fails.
void CopyToClipboard(HWND owner, const std::string& text) {
  std::wstring wide = ui::ToWide(text);
  if (!OpenClipboard(owner)) return;
  EmptyClipboard();
  // The +1 copies the terminating null as well.
  size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
  if (HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    if (void* p = GlobalLock(mem)) {
      memcpy(p, wide.c_str(), bytes);
      GlobalUnlock(mem);
      if (!SetClipboardData(CF_UNICODETEXT, mem)) GlobalFree(mem);
    } else {
      GlobalFree(mem);
    }
  }
  CloseClipboard();
}

// The pane's own "save target as" when the owner gives none: ask for a file, then download.
void SaveTargetAs(HWND owner, const std::string& url) {
  std::string name = url.substr(url.find_last_of("/\\") == std::string::npos ? 0 : url.find_last_of("/\\") + 1);
  name = name.substr(0, name.find_first_of("?#"));
  std::vector<wchar_t> file(MAX_PATH * 4, L'\0');
  std::wstring initial = ui::ToWide(name);
  // At least the last element stays zero, so the buffer is always terminated.
  std::copy_n(initial.begin(), std::min(initial.size(), file.size() - 1), file.begin());
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = L"*.*\0*.*\0\0";
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_EXPLORER;
  if (!GetSaveFileNameW(&ofn)) return;
  // A name the code page cannot hold would turn into a look-alike naming another file.
  const std::optional<std::string> path = base::ToAnsiExactly(file.data());
  if (!path || path->empty()) return;
  // URLDownloadToFileA runs on the calling thread, so the window waits until the download ends.
  URLDownloadToFileA(nullptr, url.c_str(), path->c_str(), 0, nullptr);
}

}  // namespace

// Text metrics and fonts of the pane: "宋体" at each size the page asks for.
class GdiMeasurer : public html::TextMeasurer {
 public:
  // A memory DC used only for measuring; the font asked for is selected into it for each call.
  GdiMeasurer() : dc_(CreateCompatibleDC(nullptr)) {}
  ~GdiMeasurer() override {
    if (dc_) DeleteDC(dc_);
  }
  GdiMeasurer(const GdiMeasurer&) = delete;
  GdiMeasurer& operator=(const GdiMeasurer&) = delete;

  // Each distinct key creates one font, which fonts_ keeps for the measurer's lifetime. Paint
  // draws with these same fonts.
  HFONT FontFor(const html::FontKey& key) {
    for (auto& [k, font] : fonts_)
      if (k == key) return font.get();
    std::wstring face = ui::ToWide("宋体");
    // A negative height asks GDI for that character height in pixels.
    HFONT font = CreateFontW(-key.px, 0, 0, 0, key.bold ? FW_BOLD : FW_NORMAL, FALSE, key.underline, FALSE,
                             GB2312_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, face.c_str());
    fonts_.emplace_back(key, ui::Font(font));
    return font;
  }

  // GBK is converted to UTF-16 first, so a two-byte character is measured as one glyph.
  int TextWidth(std::string_view gbk, const html::FontKey& key) override {
    std::wstring wide = ui::ToWide(gbk);
    ui::Selected sel(dc_, FontFor(key));
    SIZE size{};
    GetTextExtentPoint32W(dc_, wide.c_str(), static_cast<int>(wide.size()), &size);
    return size.cx;
  }

  int LineHeight(const html::FontKey& key) override {
    ui::Selected sel(dc_, FontFor(key));
    TEXTMETRICW tm{};
    GetTextMetricsW(dc_, &tm);
    // Each line gets two pixels of spacing above the font's height.
    return tm.tmHeight + 2;
  }

 private:
  HDC dc_;
  std::vector<std::pair<html::FontKey, ui::Font>> fonts_;
};

// A web fetch under way; the worker holds it until it has posted its result.
struct PendingFetch {
  std::mutex mutex;
  HWND target = nullptr;  // cleared when the pane no longer waits for it
  unsigned generation = 0;
  std::string url;
  HttpResponse response;
};

HtmlPane::HtmlPane(ui::Control* parent) : WebBrowser(parent), measurer_(std::make_unique<GdiMeasurer>()) {
  // The background used when the page sets none.
  color_ = RGB(255, 255, 255);
  CreateWindowed(L"TLHtmlPane", WS_CLIPCHILDREN, 0);
  // Unowned, like the form's tooltips: a topmost window owned by ours would keep the main
  // window out of the topmost band (folding, "always on top").
  tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                         CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
  if (tip_) {
    // Long titles wrap at 400 pixels.
    SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, 400);
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    // TTF_SUBCLASS lets the tooltip watch the pane's mouse messages itself. The rectangle covers
    // the whole client area, and the text is asked for through TTN_GETDISPINFOW.
    ti.uFlags = TTF_SUBCLASS;
    ti.hwnd = hwnd_;
    ti.uId = 1;
    ti.rect = RECT{0, 0, 32767, 32767};
    ti.lpszText = LPSTR_TEXTCALLBACKW;
    SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  }
  // An empty document makes doc_ and layout_ valid before any navigation.
  SetDocument("", false);
}

HtmlPane::~HtmlPane() {
  // Releases a fetch that is still running, so its worker posts nothing to a destroyed window.
  CancelFetch();
  if (tip_) DestroyWindow(tip_);
}

void HtmlPane::CancelFetch() {
  if (!pending_) return;
  {
    std::lock_guard lock(pending_->mutex);
    // Once target is cleared under the mutex, the worker has either already posted or never will.
    // The worker keeps its own reference, so the job lives until the worker is done.
    pending_->target = nullptr;
  }
  pending_.reset();
}

void HtmlPane::Navigate(const std::string& url) {
  bool cancel = false;
  // OnBeforeNavigate2 may veto. Only then is the current fetch abandoned and the generation
  // bumped, which makes earlier completions and results stale.
  if (OnBeforeNavigate2) OnBeforeNavigate2(url, cancel);
  if (cancel) return;
  CancelFetch();
  ++generation_;
  ++navigations_;
  location_ = url;
  if (EqualsNoCase(url, "about:blank")) {
    SetDocument("", false);
    PostComplete();
    return;
  }
  if (StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://")) {
    // The worker holds the job through a shared pointer, so the job outlives the pane if the pane
    // is destroyed first.
    auto job = std::make_shared<PendingFetch>();
    job->target = hwnd_;
    job->generation = generation_;
    job->url = url;
    try {
      std::thread([job] {
        HttpResponse response;
        try {
          // Any exception from HttpGet becomes a failed response, so the thread always stores a
          // result and posts if the pane still wants it.
          response = HttpGet(job->url);
        } catch (...) {
          response = HttpResponse{};
          response.error = "内存不足";
        }
        std::lock_guard lock(job->mutex);
        job->response = std::move(response);
        // Posting under the lock pairs with CancelFetch: once target is cleared, nothing is
        // posted.
        if (job->target) PostMessageW(job->target, kFetchDoneMessage, job->generation, 0);
      }).detach();
      pending_ = job;
    } catch (const std::exception&) {
      ShowErrorPage("无法开始下载");
      PostComplete();
    }
    return;
  }
  // "file:" addresses name a drive path; "file://host/..." is not read (see LocalPathOf).
  std::string path = StartsWithNoCase(url, "file:") ? LocalPathOf(url) : url;
  // An address that still carries a scheme after the file: step is refused.
  if (path.empty() || html::HasScheme(path)) {
    ShowErrorPage("不支持这种地址");
    PostComplete();
    return;
  }
  std::optional<std::string> text = ReadLocalPage(path);
  if (text) SetDocument(std::move(*text), false);
  else ShowErrorPage("找不到文件");
  // Completion is posted, not called. OnDocumentComplete therefore runs after Navigate returns,
  // and only if no later load has bumped the generation.
  PostComplete();
}

// Cancels any fetch and bumps the generation like Navigate, but posts no completion. An existing
// location_ is kept, so links resolve against the last address.
void HtmlPane::LoadFromString(const std::string& html) {
  CancelFetch();
  ++generation_;
  if (location_.empty()) location_ = "about:blank";
  SetDocument(html, false);
}

// Keeps the source in html_ and parses it against location_. Scroll, tooltip and pressed-link
// state are reset because they held indices into the old document.
void HtmlPane::SetDocument(std::string html, bool failed) {
  html_ = std::move(html);
  doc_ = html::ParseDocument(html_, location_);
  failed_ = failed;
  scrollTop_ = 0;
  hoverTitle_ = -1;
  pressedLink_ = -1;
  Relayout();
  Invalidate();
}

void HtmlPane::ShowErrorPage(const std::string& reason) {
  // The address and the reason are escaped, so the page shows them as text. failed marks the
  // document as an error page.
  SetDocument("<html><head><title>无法显示网页</title></head><body bgcolor=#FFFFFF><p><b>无法显示网页</b></p><p>" +
                  EscapeHtml(location_) + "</p><p><font color=#808080>" + EscapeHtml(reason) + "</font></p></body></html>",
              true);
}

void HtmlPane::PostComplete() { PostMessageW(hwnd_, kCompleteMessage, generation_, 0); }

void HtmlPane::FetchDone(unsigned generation) {
  // A result is taken only for the fetch still pending with this generation. Any other result
  // belongs to a load that was superseded and is dropped.
  if (!pending_ || pending_->generation != generation) return;
  HttpResponse response;
  {
    std::lock_guard lock(pending_->mutex);
    response = std::move(pending_->response);
  }
  pending_.reset();
  // Links resolve against where the page came from after its redirects.
  if (!response.finalUrl.empty()) location_ = response.finalUrl;
  if (response.ok) SetDocument(std::move(response.body), false);
  else ShowErrorPage(response.error);
  // Completion is reported directly here, because the generation was just checked.
  if (OnDocumentComplete) OnDocumentComplete(Application());
}

void HtmlPane::Relayout() {
  // relayingOut_ blocks re-entry. ShowScrollBar can resize the client area and call back through
  // Resized.
  if (!hwnd_ || relayingOut_) return;
  relayingOut_ = true;
  // Below these sizes the layout is emptied and the scroll bar hidden.
  if (width_ < kMinLaidOutWidth || height_ < kMinLaidOutHeight) {
    layout_ = html::Layout{};
    if (scrollBar_) {
      scrollBar_ = false;
      ShowScrollBar(hwnd_, SB_VERT, FALSE);
    }
    relayingOut_ = false;
    scrollTop_ = 0;
    return;
  }
  layout_ = html::LayOut(doc_, width_, *measurer_);
  // The page is laid out at full width first. If it is taller than the pane, a scroll bar is shown
  // and the page is laid out again at the narrower width. For example, a 400-pixel-wide pane with
  // 900 pixels of content is laid out again at 400 minus the scroll-bar width.
  bool want = scrollBars && !doc_.overflowYHidden && layout_.contentHeight > height_ && height_ > 0;
  if (want) layout_ = html::LayOut(doc_, width_ - GetSystemMetrics(SM_CXVSCROLL), *measurer_);
  if (want != scrollBar_) {
    scrollBar_ = want;
    ShowScrollBar(hwnd_, SB_VERT, want);
  }
  if (scrollBar_) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    // nMax is the last pixel row and nPage the visible height, so the thumb can reach
    // contentHeight - height_.
    si.nMax = std::max(0, layout_.contentHeight - 1);
    si.nPage = static_cast<UINT>(std::max(0, height_));
    si.nPos = scrollTop_;
    SetScrollInfo(hwnd_, SB_VERT, &si, TRUE);
  }
  relayingOut_ = false;
  // Fits the old position to the new content height.
  ScrollTo(scrollTop_);
}

void HtmlPane::Resized() {
  WebBrowser::Resized();
  Relayout();
}

void HtmlPane::ScrollTo(int top) {
  // Without a scroll bar the page stays at the top. With content 1000 pixels high and a pane 300
  // high, top is clamped to 0..700.
  int most = scrollBar_ ? std::max(0, layout_.contentHeight - height_) : 0;
  top = std::clamp(top, 0, most);
  // With a scroll bar the pane always repaints, even at the same position, so a relayout is
  // redrawn.
  if (top == scrollTop_ && !scrollBar_) return;
  scrollTop_ = top;
  if (scrollBar_) SetScrollPos(hwnd_, SB_VERT, top, TRUE);
  Invalidate();
}

void HtmlPane::Scroll(int code) {
  switch (code) {
    case SB_LINEUP: ScrollTo(scrollTop_ - kLineStep); break;
    case SB_LINEDOWN: ScrollTo(scrollTop_ + kLineStep); break;
    // A page step is the height less one line, but at least one line; a 300-pixel pane pages by
    // 284.
    case SB_PAGEUP: ScrollTo(scrollTop_ - std::max(kLineStep, height_ - kLineStep)); break;
    case SB_PAGEDOWN: ScrollTo(scrollTop_ + std::max(kLineStep, height_ - kLineStep)); break;
    case SB_TOP: ScrollTo(0); break;
    // ScrollTo clamps this to the last full page.
    case SB_BOTTOM: ScrollTo(layout_.contentHeight); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      SCROLLINFO si{};
      si.cbSize = sizeof si;
      si.fMask = SIF_TRACKPOS;
      GetScrollInfo(hwnd_, SB_VERT, &si);
      ScrollTo(si.nTrackPos);
      break;
    }
    default: break;
  }
}

int HtmlPane::LinkAt(int x, int y) const {
  // Client y plus scrollTop_ gives the page y that boxes use.
  const html::Box* box = html::HitTest(layout_, x, y + scrollTop_);
  return box ? box->link : -1;
}

int HtmlPane::TitleAt(int x, int y) const {
  const html::Box* box = html::HitTest(layout_, x, y + scrollTop_);
  return box ? box->title : -1;
}

void HtmlPane::OpenNewWindow(const std::string& address) {
  // The page chose this address: only a whole web or mail address reaches the shell.
  if (!IsShellSafeAddress(address)) return;
  // OnNewWindow comes first, then shellOpen, then the shell itself.
  if (OnNewWindow) OnNewWindow(address);
  else if (shellOpen) shellOpen(address);
  else ShellExecuteA(nullptr, "open", address.c_str(), nullptr, nullptr, SW_SHOW);
}

void HtmlPane::FollowLink(int index) {
  if (index < 0 || index >= static_cast<int>(doc_.links.size())) return;
  html::Link link = doc_.links[static_cast<size_t>(index)];  // a copy: navigation replaces the document
  if (EqualsNoCase(link.target, "_blank")) {
    OpenNewWindow(link.address);
    return;
  }
  // A link in the same window is followed only when MayFollowLink allows going there from the
  // current location.
  if (MayFollowLink(location_, link.address)) Navigate(link.address);
}

void HtmlPane::ClickAt(int x, int y) { FollowLink(LinkAt(x, y)); }

void HtmlPane::MouseDown(const ui::MouseEvent& e) {
  if (e.button == ui::MouseButton::Left) pressedLink_ = LinkAt(e.x, e.y);
  WebBrowser::MouseDown(e);
}

void HtmlPane::MouseUp(const ui::MouseEvent& e, bool inside) {
  int pressed = std::exchange(pressedLink_, -1);
  WebBrowser::MouseUp(e, inside);
  // A link is followed only when the left button was pressed and released over the same link,
  // inside the pane. The pressed link is cleared first, whatever happens.
  if (e.button == ui::MouseButton::Left && inside && pressed >= 0 && LinkAt(e.x, e.y) == pressed) FollowLink(pressed);
}

void HtmlPane::UpdateTooltip(int x, int y) {
  int title = TitleAt(x, y);
  // Only a change of title under the cursor touches the tooltip. The old tip is hidden, and
  // TTM_UPDATE makes it ask for tipText_ again.
  if (title == hoverTitle_) return;
  hoverTitle_ = title;
  tipText_ = title >= 0 ? ui::ToWide(doc_.titles[static_cast<size_t>(title)]) : std::wstring();
  if (tip_) {
    SendMessageW(tip_, TTM_POP, 0, 0);
    SendMessageW(tip_, TTM_UPDATE, 0, 0);
  }
}

void HtmlPane::ContextMenu(POINT screen) {
  // OnShowContextMenu can take over the menu entirely. Otherwise the link items appear only when a
  // link is under the point.
  if (OnShowContextMenu && OnShowContextMenu() == kContextMenuHandled) return;
  POINT client = screen;
  ScreenToClient(hwnd_, &client);
  int link = LinkAt(client.x, client.y);
  MenuHandle menu;
  if (link >= 0) {
    menu.Add(kOpen, "打开(&O)");
    menu.Add(kOpenNewWindow, "在新窗口中打开(&N)");
    menu.Add(kSaveTarget, "目标另存为(&A)...");
    menu.Add(kCopyShortcut, "复制快捷方式(&T)");
    menu.Separator();
  }
  menu.Add(kRefresh, "刷新(&R)");
  // With TPM_RETURNCMD the chosen id is returned, or 0 when the menu is dismissed, which falls to
  // default.
  UINT command = static_cast<UINT>(
      TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, hwnd_, nullptr));
  // The address is copied before any command runs, because following a link or refreshing replaces
  // doc_.
  std::string address = link >= 0 ? doc_.links[static_cast<size_t>(link)].address : std::string();
  switch (command) {
    case kOpen: FollowLink(link); break;
    case kOpenNewWindow: OpenNewWindow(address); break;
    case kSaveTarget:
      if (OnSaveTargetAs) OnSaveTargetAs(address);
      else SaveTargetAs(hwnd_, address);
      break;
    case kCopyShortcut: CopyToClipboard(hwnd_, address); break;
    case kRefresh:
      if (!EqualsNoCase(location_, "about:blank")) Navigate(location_);
      break;
    default: break;
  }
}

void HtmlPane::PaintBackground(HDC dc, const RECT& client) {
  ui::FillSolid(dc, client, doc_.background ? ColorRef(*doc_.background) : color_);
}

void HtmlPane::Paint(HDC dc) {
  SetBkMode(dc, TRANSPARENT);
  const int bottom = height_;
  // Boxes wholly above or below the visible height are skipped. The others are drawn at their page
  // y less scrollTop_.
  for (const html::Box& box : layout_.boxes) {
    int y = box.y - scrollTop_;
    if (y + box.height <= 0) continue;
    if (y >= bottom) continue;
    ui::Selected font(dc, measurer_->FontFor(box.font));
    SetTextColor(dc, ColorRef(box.rgb));
    std::wstring wide = ui::ToWide(box.text);
    TextOutW(dc, box.x, y, wide.c_str(), static_cast<int>(wide.size()));
  }
}

LRESULT HtmlPane::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  try {
    switch (msg) {
      case kCompleteMessage:
        // OnDocumentComplete hears only of the completion for the current generation.
        if (static_cast<unsigned>(wp) == generation_ && OnDocumentComplete) OnDocumentComplete(Application());
        return 0;
      case kFetchDoneMessage: FetchDone(static_cast<unsigned>(wp)); return 0;
      case WM_VSCROLL: Scroll(LOWORD(wp)); return 0;
      // One notch (120) scrolls 3 × 16 = 48 pixels. The integer division drops deltas smaller than
      // 120.
      case WM_MOUSEWHEEL: ScrollTo(scrollTop_ - GET_WHEEL_DELTA_WPARAM(wp) / WHEEL_DELTA * 3 * kLineStep); return 0;
      // break, not return, so the base class also sees the move.
      case WM_MOUSEMOVE: UpdateTooltip(GET_X_LPARAM(lp), GET_Y_LPARAM(lp)); break;
      case WM_SETCURSOR:
        if (LOWORD(lp) == HTCLIENT) {
          POINT p;
          GetCursorPos(&p);
          ScreenToClient(hwnd_, &p);
          SetCursor(LoadCursor(nullptr, LinkAt(p.x, p.y) >= 0 ? IDC_HAND : IDC_ARROW));
          return TRUE;
        }
        break;
      case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lp);
        if (hdr->hwndFrom == tip_ && hdr->code == TTN_GETDISPINFOW) {
          // tipText_ was set by UpdateTooltip before its TTM_UPDATE.
          reinterpret_cast<NMTTDISPINFOW*>(lp)->lpszText = tipText_.data();
          return 0;
        }
        break;
      }
      case WM_RBUTTONUP: {
        // The base handler runs first; then the menu opens at the click's screen point.
        LRESULT r = WebBrowser::WndProc(msg, wp, lp);
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        ClientToScreen(hwnd_, &p);
        ContextMenu(p);
        return r;
      }
      case WM_CONTEXTMENU: {
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        // (-1,-1) comes from the keyboard, and the menu then opens at the pane's top-left corner.
        if (p.x == -1 && p.y == -1) {
          p = POINT{0, 0};
          ClientToScreen(hwnd_, &p);
        }
        ContextMenu(p);
        return 0;
      }
      default: break;
    }
    return WebBrowser::WndProc(msg, wp, lp);
  } catch (...) {
    return 0;  // one message's work is lost, never the program
  }
}

}  // namespace web
