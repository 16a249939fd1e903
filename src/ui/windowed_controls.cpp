/*
 * Each control's constructor creates its window through CreateWindowed on the Control base, and
 * notifications that window sends its parent come back through Reflect overrides; the track bar
 * turns its scrolls into OnChange there. Panels inset their client rectangle by bevel and gap, so
 * children are laid out inside the painted frame. A page control keeps its pages as client-aligned
 * panels and shows one at a time. A form owns the tooltips of its window and runs a modal showing
 * through the application loop until modalResult_ becomes nonzero, which SetModalResult or a close
 * request sets.
 */
#include "ui/windowed_controls.h"

#include <commctrl.h>

#include "ui/application.h"
#include "ui/wide_text.h"

namespace ui {

Panel::Panel(Control* parent, const Options& options) : Control(parent), options_(options) {
  CreateWindowed(nullptr, WS_CLIPCHILDREN, 0);
  if (options_.singleBorder) SetSingleBorder(true);
}

// The option is stored even before the window exists. SWP_FRAMECHANGED makes the system recompute
// the non-client area so the border appears or goes, and Realign lays the children out in the
// changed client area.
void Panel::SetSingleBorder(bool on) {
  options_.singleBorder = on;
  if (!hwnd_) return;
  LONG_PTR style = GetWindowLongPtrW(hwnd_, GWL_STYLE);
  style = on ? (style | WS_BORDER) : (style & ~static_cast<LONG_PTR>(WS_BORDER));
  SetWindowLongPtrW(hwnd_, GWL_STYLE, style);
  SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  Realign();
  Invalidate();
}

RECT Panel::ClientRect() const {
  RECT r = Control::ClientRect();
  // One pixel for a bevel, which is the width of the single edge DrawEdge paints, plus the gap:
  // with a raised bevel and borderWidth 2, a 100×50 client becomes 94×44.
  int inset = (options_.bevelOuter != Bevel::None ? 1 : 0) + options_.borderWidth;
  InflateRect(&r, -inset, -inset);
  return r;
}

void Panel::PaintStandardFace(HDC dc, const RECT& client) {
  FillSolid(dc, client, color_);
  if (options_.bevelOuter != Bevel::None) {
    RECT r = client;
    DrawEdge(dc, &r, options_.bevelOuter == Bevel::Raised ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
  }
}

void Panel::PaintBackground(HDC dc, const RECT& client) { PaintStandardFace(dc, client); }

Edit::Edit(Control* parent) : Control(parent) {
  color_ = RGB(255, 255, 255);
  CreateWindowed(L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, true);
}

std::string Edit::Text() const {
  // The buffer holds one extra character for the NUL that GetWindowTextW writes; resize drops it
  // again.
  int n = GetWindowTextLengthW(hwnd_);
  std::wstring w(static_cast<size_t>(n) + 1, L'\0');
  GetWindowTextW(hwnd_, w.data(), n + 1);
  w.resize(static_cast<size_t>(n));
  // Unchanged since the program wrote it: the written bytes, not their round trip through the
  // wide text, which loses bytes that are no character in the code page.
  if (w == shown_) return written_;
  return FromWide(w);
}

void Edit::SetText(const std::string& text) {
  written_ = text;
  shown_ = ToWide(text);
  SetWindowTextW(hwnd_, shown_.c_str());
}

LRESULT Edit::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_KEYDOWN && OnKeyDown) {
    // GetKeyState is negative while a key is down; Shift gives 1, Alt 2 and Ctrl 4, so Ctrl+Shift
    // gives 5. A handler that returns true keeps the key from the box.
    int shift = (GetKeyState(VK_SHIFT) < 0 ? 1 : 0) | (GetKeyState(VK_CONTROL) < 0 ? 4 : 0) |
                (GetKeyState(VK_MENU) < 0 ? 2 : 0);
    if (OnKeyDown(static_cast<int>(wp), shift)) return 0;
  }
  if (msg == WM_CHAR && wp == VK_RETURN) return 0;  // no beep on Enter
  return Control::WndProc(msg, wp, lp);
}

bool Edit::Reflect(UINT msg, WPARAM, LPARAM, LRESULT&) { return msg == WM_COMMAND; }

TrackBar::TrackBar(Control* parent) : Control(parent) {
  // TBS_AUTOTICKS is what lets TBM_SETTICFREQ place ticks; the minimum stays at its default, so
  // positions run from 0 to 10.
  CreateWindowed(TRACKBAR_CLASSW, WS_TABSTOP | TBS_HORZ | TBS_AUTOTICKS | TBS_BOTTOM, 0, true);
  SetMax(10);
}

int TrackBar::Position() const { return static_cast<int>(SendMessageW(hwnd_, TBM_GETPOS, 0, 0)); }
void TrackBar::SetPosition(int p) { SendMessageW(hwnd_, TBM_SETPOS, TRUE, p); }
int TrackBar::Max() const { return static_cast<int>(SendMessageW(hwnd_, TBM_GETRANGEMAX, 0, 0)); }
void TrackBar::SetMax(int m) { SendMessageW(hwnd_, TBM_SETRANGEMAX, TRUE, m); }
void TrackBar::SetFrequency(int f) {
  frequency_ = f;
  SendMessageW(hwnd_, TBM_SETTICFREQ, f, 0);
}

bool TrackBar::Reflect(UINT msg, WPARAM, LPARAM, LRESULT& result) {
  if (msg != WM_HSCROLL) return false;
  if (OnChange) OnChange();
  result = 0;
  return true;
}

PageControl::PageControl(Control* parent) : Control(parent) { CreateWindowed(nullptr, WS_CLIPCHILDREN, 0); }

Panel* PageControl::AddPage() {
  Panel::Options o;
  o.bevelOuter = Bevel::None;
  auto page = std::make_unique<Panel>(this, o);
  page->SetVisible(false);
  page->SetAlign(Align::Client);
  pages_.push_back(std::move(page));
  // Only the first page added becomes active; later pages stay hidden until SetActivePageIndex
  // picks them.
  if (active_ < 0) SetActivePageIndex(0);
  return pages_.back().get();
}

void PageControl::SetActivePageIndex(int index) {
  // An index out of range changes nothing; Realign lays out the newly shown page so it fills the
  // control.
  if (index < 0 || index >= static_cast<int>(pages_.size())) return;
  active_ = index;
  for (size_t i = 0; i < pages_.size(); ++i) pages_[i]->SetVisible(static_cast<int>(i) == index);
  Realign();
}

namespace {

constexpr DWORD kFramelessStyle = WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD kFramelessExStyle = WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;
constexpr DWORD kDialogStyle = WS_POPUP | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kDialogExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

}  // namespace

Form::Form(const wchar_t* className, const std::string& caption, const Options& options)
    : Control(nullptr), options_(options) {
  visible_ = false;
  caption_ = caption;
  owner_ = options.owner;
  CreateWindowed(className, options.dialogFrame ? kDialogStyle : kFramelessStyle,
                 options.dialogFrame ? kDialogExStyle : kFramelessExStyle);
  ownTooltips_ = std::make_unique<Tooltips>();
  tooltips_ = ownTooltips_.get();
}

Form::Form(const wchar_t* className, const std::string& caption) : Form(className, caption, Options{}) {}

Form::~Form() {
  // tooltips_ is cleared first, so it never names the Tooltips object while ownTooltips_ destroys
  // it.
  tooltips_ = nullptr;
  ownTooltips_.reset();
}

void Form::SetClientSize(int w, int h) {
  RECT r{0, 0, w, h};
  // A dialog's outer size adds its caption and border: AdjustWindowRectEx grows {0,0,w,h} outward,
  // with negative left and top, so right minus left is the outer width. A frameless window keeps
  // the client size.
  if (options_.dialogFrame) AdjustWindowRectEx(&r, kDialogStyle, FALSE, kDialogExStyle);
  SetBounds(left_, top_, r.right - r.left, r.bottom - r.top);
}

SIZE Form::ClientSize() const {
  RECT r{};
  GetClientRect(hwnd_, &r);
  return SIZE{r.right, r.bottom};
}

void Form::CenterOnScreen() {
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  // Centres on the primary screen: a 400×300 window on a 1920×1080 screen goes to 760,390.
  SetBounds((sw - width_) / 2, (sh - height_) / 2, width_, height_);
}

void Form::Show() {
  visible_ = true;
  ShowWindow(hwnd_, SW_SHOW);
  UpdateWindow(hwnd_);
  if (OnShow) OnShow();
}

void Form::Close() { PostMessageW(hwnd_, WM_CLOSE, 0, 0); }

int Form::ShowModal() {
  HWND owner = options_.owner;
  if (owner) EnableWindow(owner, FALSE);
  // A result of 0 means still open, so it is reset first, and SetModalResult(0) never ends the
  // loop; if RunUntil returns false, the showing counts as cancelled.
  modalResult_ = 0;
  inModalLoop_ = true;
  Show();
  if (!Application::Instance().RunUntil([this] { return modalResult_ != 0; })) modalResult_ = kModalCancel;
  inModalLoop_ = false;
  // The owner comes back before this window goes, so activation returns to it.
  if (owner) {
    EnableWindow(owner, TRUE);
    SetActiveWindow(owner);
  }
  visible_ = false;
  ShowWindow(hwnd_, SW_HIDE);
  return modalResult_;
}

LRESULT Form::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  // OnMessage sees every message first; by returning true it replaces the form's own handling with
  // its result.
  if (OnMessage) {
    LRESULT result = 0;
    if (OnMessage(msg, wp, lp, result)) return result;
  }
  switch (msg) {
    case WM_CLOSE:
      // WM_CLOSE never reaches Control::WndProc, so the window is not destroyed here: it is hidden
      // when it ends the program, or otherwise given Cancel, unless a result is already set.
      if (OnClose && !OnClose()) return 0;
      if (options_.closeAction == CloseAction::EndProgram) {
        visible_ = false;
        ShowWindow(hwnd_, SW_HIDE);
        Application::Instance().Terminate();
      } else if (modalResult_ == 0) {
        modalResult_ = kModalCancel;
      }
      return 0;
    case WM_MOVE: {
      RECT r;
      GetWindowRect(hwnd_, &r);
      left_ = r.left;
      top_ = r.top;
      return 0;
    }
    case WM_SIZE: {
      // OnResize runs only after the base has handled the new size.
      LRESULT r = Control::WndProc(msg, wp, lp);
      if (OnResize) OnResize();
      return r;
    }
    default: return Control::WndProc(msg, wp, lp);
  }
}

}  // namespace ui
