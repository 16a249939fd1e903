#include "ui/tooltips.h"

#include <commctrl.h>

#include "ui/control.h"
#include "ui/wide_text.h"

namespace ui {

Tooltips& Tooltips::Instance() {
  static Tooltips instance;
  return instance;
}

void Tooltips::Attach(HWND owner) {
  if (tip_) return;
  tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                         CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
  if (tip_) SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, 600);
}

void Tooltips::Detach() {
  if (tip_) DestroyWindow(tip_);
  tip_ = nullptr;
  tools_.clear();
}

void Tooltips::SetActive(bool active) {
  active_ = active;
  if (tip_) SendMessageW(tip_, TTM_ACTIVATE, active, 0);
}

static void FillToolInfo(TTTOOLINFOW& ti, Control* c, HWND host) {
  ti.cbSize = sizeof ti;
  ti.hwnd = host;
  if (c->Handle()) {
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.uId = reinterpret_cast<UINT_PTR>(c->Handle());
  } else {
    ti.uFlags = TTF_SUBCLASS;
    ti.uId = reinterpret_cast<UINT_PTR>(c);
    POINT origin = c->ScreenOrigin();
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
  FillToolInfo(ti, c, c->Handle() ? GetParent(c->Handle()) : host);
  ti.lpszText = text.data();
  SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  tools_[c] = ti.hwnd;
}

void Tooltips::Update(Control* c) {
  Remove(c);
  if (!c->Hint().empty() && c->Visible()) Add(c);
}

}  // namespace ui
