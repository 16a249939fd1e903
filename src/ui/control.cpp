/*
 * Implements the control tree. Construction links each control into its parent's child list, and
 * CreateWindowed gives windowed controls an HWND that is bound back to the object through
 * GWLP_USERDATA. Both window procedures route through GuardedWndProc to the virtual WndProc. A
 * windowed control paints itself and its graphic children into one off-screen bitmap. It also
 * turns its mouse messages into MouseDown, MouseUp and DoubleClick calls on itself or on the
 * graphic child under the pointer.
 */
#include "ui/control.h"

#include <windowsx.h>

#include <algorithm>

#include "base/guard.h"
#include "ui/tooltips.h"
#include "ui/wide_text.h"

namespace ui {

namespace {

constexpr wchar_t kControlClass[] = L"TLControl";

// Registering only while the class is unknown gives one registration per class name; CS_DBLCLKS
// makes a quick second press arrive as a double-click message.
void RegisterOwnClass(const wchar_t* name, WNDPROC proc) {
  WNDCLASSEXW wc{};
  if (GetClassInfoExW(GetModuleHandleW(nullptr), name, &wc)) return;
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = name;
  RegisterClassExW(&wc);
}

MouseEvent MakeMouseEvent(UINT msg, LPARAM lp) {
  MouseEvent e;
  e.x = GET_X_LPARAM(lp);
  e.y = GET_Y_LPARAM(lp);
  switch (msg) {
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_RBUTTONDBLCLK: e.button = MouseButton::Right; break;
    case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_MBUTTONDBLCLK: e.button = MouseButton::Middle; break;
    default: e.button = MouseButton::Left; break;
  }
  return e;
}

// Right and bottom edges are outside: {0,0,10,10} holds x 9 but not x 10.
bool PointIn(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

}  // namespace

Control::Control(Control* parent) : parent_(parent) {
  if (parent_) {
    parent_->AddChild(this);
    // A child starts with its parent's colour and font; later SetColor or SetFont calls on the
    // parent do not reach it.
    color_ = parent_->color_;
    font_ = parent_->font_;
  }
}

Control::~Control() {
  if (Tooltips* tips = FormTooltips()) tips->Remove(this);
  // Children destroyed later then find no parent and do not call back into this freed object.
  for (Control* c : children_) c->parent_ = nullptr;
  if (parent_) parent_->RemoveChild(this);
  if (hwnd_) {
    // With the user data cleared, the messages sent during DestroyWindow find no control and go to
    // DefWindowProc.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    if (systemProc_) SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(systemProc_));
    DestroyWindow(hwnd_);
  }
}

void Control::RemoveChild(Control* c) {
  children_.erase(std::remove(children_.begin(), children_.end(), c), children_.end());
  // A child removed between press and release does not receive the release.
  if (mouseTarget_ == c) mouseTarget_ = nullptr;
}

Control* Control::FromHandle(HWND hwnd) {
  return hwnd ? reinterpret_cast<Control*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)) : nullptr;
}

Tooltips* Control::FormTooltips() const {
  const Control* root = this;
  while (root->parent_) root = root->parent_;
  return root->tooltips_;
}

HWND Control::HostWindow() const {
  for (const Control* c = this; c; c = c->parent_)
    if (c->hwnd_) return c->hwnd_;
  return nullptr;
}

void Control::CreateWindowed(const wchar_t* className, DWORD style, DWORD exStyle, bool isSystemClass) {
  const wchar_t* cls = className ? className : kControlClass;
  if (!isSystemClass) RegisterOwnClass(cls, &Control::StaticWndProc);
  HWND parentWnd = parent_ ? parent_->HostWindow() : owner_;
  // WS_CHILD and WS_VISIBLE are added only when there is a parent window; a control without a
  // parent is created as a hidden top-level window owned by owner_.
  if (parent_ && parentWnd) style |= WS_CHILD | WS_CLIPSIBLINGS;
  if (visible_ && parent_ && parentWnd) style |= WS_VISIBLE;
  RECT r = RectInHost();
  // Passing this as the creation parameter lets StaticWndProc bind the object at WM_NCCREATE,
  // before the later creation messages arrive.
  hwnd_ = CreateWindowExW(exStyle, cls, ToWide(caption_).c_str(), style, r.left, r.top, width_, height_, parentWnd,
                          nullptr, GetModuleHandleW(nullptr), this);
  // A system class runs its own procedure during creation, so the object is bound and the window
  // subclassed only once it exists; the old procedure is kept for DefaultProc.
  if (isSystemClass && hwnd_) {
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    systemProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Control::SubclassWndProc)));
  }
  if (hwnd_) SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle()), FALSE);
}

LRESULT CALLBACK Control::StaticWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
    auto* self = static_cast<Control*>(cs->lpCreateParams);
    if (self) {
      self->hwnd_ = hwnd;
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
  }
  // Messages that arrive before WM_NCCREATE, or after the destructor cleared the user data, find
  // no control and get default handling.
  Control* self = FromHandle(hwnd);
  if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
  return self->GuardedWndProc(msg, wp, lp);
}

LRESULT CALLBACK Control::SubclassWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Control* self = FromHandle(hwnd);
  if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
  return self->GuardedWndProc(msg, wp, lp);
}

LRESULT Control::GuardedWndProc(UINT msg, WPARAM wp, LPARAM lp) {
  // A handler that fails ends the handling of this one message; the window and the program
  // go on.
  LRESULT result = 0;
  if (!RunGuarded([&] { result = WndProc(msg, wp, lp); })) result = 0;
  return result;
}

LRESULT Control::DefaultProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (systemProc_) return CallWindowProcW(systemProc_, hwnd_, msg, wp, lp);
  return DefWindowProcW(hwnd_, msg, wp, lp);
}

RECT Control::ClientRect() const {
  RECT r{0, 0, width_, height_};
  if (hwnd_) GetClientRect(hwnd_, &r);
  return r;
}

RECT Control::RectInHost() const {
  RECT r = BoundsRect();
  // A graphic parent is not a window: offset by it until the host is reached.
  for (const Control* p = parent_; p && !p->hwnd_; p = p->parent_) OffsetRect(&r, p->left_, p->top_);
  return r;
}

void Control::SetBounds(int left, int top, int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  bool resized = width != width_ || height != height_;
  bool changed = resized || left != left_ || top != top_;
  if (!changed) return;
  // A graphic control is drawn by its parent, so the parent repaints both the old area and, after
  // the move, the new one.
  if (!hwnd_ && parent_) parent_->Invalidate();  // old place
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  UpdateWindowPosition();
  if (!hwnd_ && parent_) parent_->Invalidate();
  if (resized) Resized();
  // The realigning_ check stops a child placed by its parent's Realign from starting that Realign
  // again.
  if (align_ != Align::None && parent_ && !parent_->realigning_) parent_->Realign();
  if (Tooltips* tips = FormTooltips()) tips->Update(this);
}

void Control::UpdateWindowPosition() {
  if (!hwnd_) return;
  if (parent_) {
    RECT r = RectInHost();
    SetWindowPos(hwnd_, nullptr, r.left, r.top, width_, height_, SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    SetWindowPos(hwnd_, nullptr, left_, top_, width_, height_, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void Control::Resized() {
  Realign();
  Invalidate();
}

void Control::SetAlign(Align a) {
  align_ = a;
  if (parent_) parent_->Realign();
}

void Control::Realign() {
  if (realigning_) return;
  realigning_ = true;
  RECT area = ClientRect();
  auto place = [](Control* c, int l, int t, int w, int h) { c->SetBounds(l, t, w, h); };
  // Each pass takes its space off the remaining area: in a 100x50 client, a Top child 10 high goes
  // to (0,0,100,10), and a Client child then fills (0,10,100,40). Hidden children are skipped and
  // give up their space.
  for (Align pass : {Align::Top, Align::Bottom, Align::Left, Align::Right, Align::Client}) {
    for (Control* c : children_) {
      if (c->align_ != pass || !c->visible_) continue;
      int w = area.right - area.left, h = area.bottom - area.top;
      switch (pass) {
        case Align::Top: place(c, area.left, area.top, w, c->height_); area.top += c->height_; break;
        case Align::Bottom: place(c, area.left, area.bottom - c->height_, w, c->height_); area.bottom -= c->height_; break;
        case Align::Left: place(c, area.left, area.top, c->width_, h); area.left += c->width_; break;
        case Align::Right: place(c, area.right - c->width_, area.top, c->width_, h); area.right -= c->width_; break;
        case Align::Client: place(c, area.left, area.top, w, h); break;
        case Align::None: break;
      }
    }
  }
  realigning_ = false;
}

void Control::SetVisible(bool v) {
  if (visible_ == v) return;
  visible_ = v;
  // SW_SHOWNA shows without activating; a top-level control only has its flag changed here.
  if (hwnd_ && parent_) ShowWindow(hwnd_, v ? SW_SHOWNA : SW_HIDE);
  if (!hwnd_ && parent_) parent_->Invalidate();
  // Realign skips hidden aligned children, so the parent lays out again to close or reopen the
  // gap.
  if (align_ != Align::None && parent_) parent_->Realign();
  if (Tooltips* tips = FormTooltips()) tips->Update(this);
}

bool Control::Showing() const {
  for (const Control* c = this; c; c = c->parent_)
    if (!c->visible_) return false;
  return true;
}

void Control::SetEnabled(bool e) {
  enabled_ = e;
  if (hwnd_) EnableWindow(hwnd_, e);
  Invalidate();
}

void Control::SetHint(const std::string& hint) {
  hint_ = hint;
  if (Tooltips* tips = FormTooltips()) tips->Update(this);
}

void Control::SetColor(COLORREF c) {
  color_ = c;
  Invalidate();
}

void Control::SetFont(const FontSpec& f) {
  font_ = f;
  fontHandle_.reset();
  if (hwnd_) SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle()), TRUE);
  Invalidate();
}

HFONT Control::FontHandle() {
  if (!fontHandle_) fontHandle_ = MakeFont(font_.face, font_.pixelHeight, font_.bold);
  return fontHandle_.get();
}

void Control::SetCaption(const std::string& text) {
  caption_ = text;
  if (hwnd_) SetWindowTextW(hwnd_, ToWide(text).c_str());
  Invalidate();
}

void Control::Invalidate() {
  if (hwnd_) {
    InvalidateRect(hwnd_, nullptr, FALSE);
  } else if (HWND host = HostWindow()) {
    RECT r = RectInHost();
    InvalidateRect(host, &r, FALSE);
  }
}

POINT Control::ScreenOrigin() const {
  POINT p{0, 0};
  if (hwnd_) {
    ClientToScreen(hwnd_, &p);
    if (!parent_) {  // a frameless top-level window: its origin is its window rectangle
      RECT r;
      GetWindowRect(hwnd_, &r);
      p = POINT{r.left, r.top};
    }
    return p;
  }
  RECT r = RectInHost();
  p = POINT{r.left, r.top};
  if (HWND host = HostWindow()) ClientToScreen(host, &p);
  return p;
}

void Control::Paint(HDC) {}

void Control::PaintBackground(HDC dc, const RECT& client) { FillSolid(dc, client, color_); }

void Control::PaintWindow() {
  // Ends the paint even when drawing fails, or the window would ask to be painted forever.
  struct PaintScope {
    HWND hwnd;
    PAINTSTRUCT ps{};
    HDC dc;
    explicit PaintScope(HWND h) : hwnd(h), dc(BeginPaint(h, &ps)) {}
    ~PaintScope() { EndPaint(hwnd, &ps); }
  } paint(hwnd_);
  HDC dc = paint.dc;
  RECT client;
  GetClientRect(hwnd_, &client);
  int w = std::max<int>(client.right, 1), h = std::max<int>(client.bottom, 1);
  // Everything is drawn into a memory bitmap at least 1x1 and copied in one BitBlt, so the window
  // never shows a half-drawn frame.
  MemoryDC mem(dc);
  Bitmap buffer(CreateCompatibleBitmap(dc, w, h));
  {
    Selected sel(mem.get(), buffer.get());
    PaintBackground(mem.get(), client);
    Paint(mem.get());
    for (Control* c : children_) {
      // Windowed children paint their own windows. Each graphic child is clipped to its bounds
      // with its origin at its top-left, and the DC state is restored for the next child.
      if (c->hwnd_ || !c->visible_) continue;
      int saved = SaveDC(mem.get());
      RECT r = c->BoundsRect();
      IntersectClipRect(mem.get(), r.left, r.top, r.right, r.bottom);
      SetViewportOrgEx(mem.get(), r.left, r.top, nullptr);
      c->Paint(mem.get());
      RestoreDC(mem.get(), saved);
    }
    BitBlt(dc, 0, 0, w, h, mem.get(), 0, 0, SRCCOPY);
  }
}

Control* Control::GraphicChildAt(int x, int y) {
  // Searching from the last child finds the one painted last, which is on top; hidden, disabled
  // and windowed children are passed over.
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    Control* c = *it;
    if (c->hwnd_ || !c->visible_ || !c->enabled_) continue;
    if (PointIn(c->BoundsRect(), x, y)) return c;
  }
  return nullptr;
}

void Control::MouseDown(const MouseEvent& e) {
  if (OnMouseDown) OnMouseDown(e);
}

void Control::MouseUp(const MouseEvent& e, bool inside) {
  if (OnMouseUp) OnMouseUp(e);
  if (inside && e.button == MouseButton::Left && OnClick) OnClick();
}

void Control::DoubleClick(const MouseEvent&) {
  if (OnDblClick) OnDblClick();
}

bool Control::Reflect(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

LRESULT Control::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  // Notifications of child windows go back to the child's own control.
  HWND from = nullptr;
  switch (msg) {
    // These notifications carry the child's HWND in lp; a menu command has lp 0 and is not
    // reflected.
    case WM_COMMAND: case WM_HSCROLL: case WM_VSCROLL:
    case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORSTATIC:
      from = reinterpret_cast<HWND>(lp); break;
    case WM_DRAWITEM: from = reinterpret_cast<DRAWITEMSTRUCT*>(lp)->hwndItem; break;
    case WM_NOTIFY: from = reinterpret_cast<NMHDR*>(lp)->hwndFrom; break;
    case WM_MEASUREITEM: {
      // WM_MEASUREITEM gives no window handle, only the control id in wp, so the child is looked
      // up by that id.
      HWND item = GetDlgItem(hwnd_, static_cast<int>(wp));
      if (Control* c = FromHandle(item)) {
        LRESULT result = 0;
        if (c->Reflect(msg, wp, lp, result)) return result;
      }
      break;
    }
    default: break;
  }
  // A child that handles its notification supplies the result; otherwise the message goes on to
  // this window's own handling.
  if (from && from != hwnd_) {
    if (Control* c = FromHandle(from)) {
      LRESULT result = 0;
      if (c->Reflect(msg, wp, lp, result)) return result;
    }
  }
  // A subclassed system control keeps its own behaviour. The system procedure handles the message
  // first, and presses and releases then reach MouseDown and OnMouseUp; no click is raised on this
  // path.
  if (systemProc_) {
    switch (msg) {
      case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN: {
        LRESULT r = DefaultProc(msg, wp, lp);
        MouseDown(MakeMouseEvent(msg, lp));
        return r;
      }
      case WM_LBUTTONUP: case WM_RBUTTONUP: case WM_MBUTTONUP: {
        LRESULT r = DefaultProc(msg, wp, lp);
        MouseEvent e = MakeMouseEvent(msg, lp);
        if (OnMouseUp) OnMouseUp(e);
        return r;
      }
      default: return DefaultProc(msg, wp, lp);
    }
  }
  switch (msg) {
    case WM_PAINT: PaintWindow(); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SIZE: {
      RECT r;
      // The size comes from the window rectangle, borders included, and is stored directly so the
      // window is not moved again; Resized runs even when the size is unchanged.
      GetWindowRect(hwnd_, &r);
      int w = r.right - r.left, h = r.bottom - r.top;
      if (w != width_ || h != height_) {
        width_ = w;
        height_ = h;
      }
      Resized();
      return 0;
    }
    case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN: {
      MouseEvent e = MakeMouseEvent(msg, lp);
      // Capture makes the release come here even when it happens outside the window, and
      // mouseTarget_ sends it to the graphic child that got the press.
      SetCapture(hwnd_);
      mouseTarget_ = GraphicChildAt(e.x, e.y);
      if (mouseTarget_) {
        // A press at (30,40) over a child at (20,30) reaches that child as (10,10).
        e.x -= mouseTarget_->left_;
        e.y -= mouseTarget_->top_;
        mouseTarget_->MouseDown(e);
      } else {
        MouseDown(e);
      }
      return 0;
    }
    case WM_LBUTTONUP: case WM_RBUTTONUP: case WM_MBUTTONUP: {
      MouseEvent e = MakeMouseEvent(msg, lp);
      if (GetCapture() == hwnd_) ReleaseCapture();
      Control* target = mouseTarget_;
      mouseTarget_ = nullptr;
      if (target) {
        bool inside = PointIn(target->BoundsRect(), e.x, e.y);
        e.x -= target->left_;
        e.y -= target->top_;
        target->MouseUp(e, inside);
      } else {
        RECT client;
        GetClientRect(hwnd_, &client);
        MouseUp(e, PointIn(client, e.x, e.y));
      }
      return 0;
    }
    // With CS_DBLCLKS the second press arrives only as a double-click message, so it is passed on
    // as a press before the double-click; a middle-button double-click goes to DefaultProc.
    case WM_LBUTTONDBLCLK: case WM_RBUTTONDBLCLK: {
      MouseEvent e = MakeMouseEvent(msg, lp);
      if (Control* c = GraphicChildAt(e.x, e.y)) {
        e.x -= c->left_;
        e.y -= c->top_;
        c->MouseDown(e);
        c->DoubleClick(e);
      } else {
        MouseDown(e);
        DoubleClick(e);
      }
      return 0;
    }
    default: return DefaultProc(msg, wp, lp);
  }
}

}  // namespace ui
