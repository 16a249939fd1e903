/*
 * Manages tooltip windows, one per Tooltips object, sharing one activation flag through a static
 * list. Add registers a control as a tool: a windowed control is identified by its own handle, a
 * windowless one by its pointer together with a rectangle in its host's client coordinates. tools_
 * keeps the window each tool was registered under so Remove can address it, and Update removes a
 * control and adds it again only when it has a hint and is visible.
 */
#include "ui/tooltips.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "ui/control.h"
#include "ui/wide_text.h"

namespace ui {

namespace {

bool hintsActive = true;

std::vector<Tooltips*>& AllTooltips() {
  static std::vector<Tooltips*> all;
  return all;
}

}  // namespace

Tooltips::Tooltips() {
  // Not owned by its window: a topmost window owned by ours sits above it in the z-order, and
  // Wine then places our window below that one instead of in the topmost band, so the window
  // could never be made topmost (folding, "always on top").
  tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                         CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
  if (tip_) {
    SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, 600);
    // A tip made after SetActive(false) starts inactive, since it reads the shared flag.
    SendMessageW(tip_, TTM_ACTIVATE, hintsActive, 0);
  }
  AllTooltips().push_back(this);
}

Tooltips::~Tooltips() {
  std::erase(AllTooltips(), this);
  if (tip_) DestroyWindow(tip_);
}

void Tooltips::SetActive(bool active) {
  hintsActive = active;
  for (Tooltips* t : AllTooltips())
    if (t->tip_) SendMessageW(t->tip_, TTM_ACTIVATE, active, 0);
}

bool Tooltips::Active() { return hintsActive; }

static void FillToolInfo(TTTOOLINFOW& ti, Control* c, HWND host) {
  ti.cbSize = sizeof ti;
  ti.hwnd = host;
  if (c->Handle()) {
    // TTF_SUBCLASS lets the tip window watch the tool window's mouse messages itself.
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.uId = reinterpret_cast<UINT_PTR>(c->Handle());
  } else {
    ti.uFlags = TTF_SUBCLASS;
    ti.uId = reinterpret_cast<UINT_PTR>(c);
    POINT origin = c->ScreenOrigin();
    // A windowless control's rectangle is its screen origin turned into host client coordinates,
    // plus its width and height.
    ScreenToClient(host, &origin);
    ti.rect = RECT{origin.x, origin.y, origin.x + c->Width(), origin.y + c->Height()};
  }
}

void Tooltips::Remove(Control* c) {
  auto it = tools_.find(c);
  if (it == tools_.end()) return;
  if (tip_) {
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = it->second;
    // The id must match what FillToolInfo used: the window handle for a windowed control, the
    // pointer otherwise.
    ti.uId = c->Handle() ? reinterpret_cast<UINT_PTR>(c->Handle()) : reinterpret_cast<UINT_PTR>(c);
    SendMessageW(tip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  }
  tools_.erase(it);
}

void Tooltips::Add(Control* c) {
  HWND host = c->Handle() ? GetParent(c->Handle()) : c->HostWindow();
  if (c->Handle()) host = c->Handle();
  if (!tip_ || !host) return;
  std::wstring text = ToWide(c->Hint());
  TTTOOLINFOW ti{};
  // For a windowed control host was set to its own handle and only passes the null check; the tool
  // is registered under the control's parent window.
  FillToolInfo(ti, c, c->Handle() ? GetParent(c->Handle()) : host);
  ti.lpszText = text.data();
  SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  // The registered window is kept so Remove can address the tool with the same hwnd.
  tools_[c] = ti.hwnd;
}

void Tooltips::Update(Control* c) {
  Remove(c);
  if (!c->Hint().empty() && c->Visible()) Add(c);
}

}  // namespace ui
