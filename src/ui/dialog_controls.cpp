#include "ui/dialog_controls.h"

namespace ui {

Button::Button(Control* parent) : Control(parent) {
  CreateWindowed(L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, 0, true);
}

bool Button::Reflect(UINT msg, WPARAM wp, LPARAM, LRESULT& result) {
  if (msg != WM_COMMAND || HIWORD(wp) != BN_CLICKED) return false;
  if (OnClick) OnClick();
  result = 0;
  return true;
}

Memo::Memo(Control* parent) : Control(parent) {
  color_ = RGB(255, 255, 255);
  // No automatic horizontal scrolling, so long lines wrap at the box's edge.
  CreateWindowed(L"EDIT", WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL,
                 WS_EX_CLIENTEDGE, true);
}

std::wstring Memo::WideText() const {
  int n = GetWindowTextLengthW(hwnd_);
  std::wstring w(static_cast<size_t>(n) + 1, L'\0');
  n = GetWindowTextW(hwnd_, w.data(), n + 1);
  w.resize(static_cast<size_t>(n));
  return w;
}

void Memo::SetWideText(const std::wstring& text) { SetWindowTextW(hwnd_, text.c_str()); }

LRESULT Memo::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_KEYDOWN && wp == 'A' && GetKeyState(VK_CONTROL) < 0) {
    SendMessageW(hwnd_, EM_SETSEL, 0, -1);
    return 0;
  }
  if (msg == WM_CHAR && wp == 1) return 0;  // the Ctrl+A character: no beep
  return Control::WndProc(msg, wp, lp);
}

bool Memo::Reflect(UINT msg, WPARAM, LPARAM, LRESULT&) { return msg == WM_COMMAND; }

}  // namespace ui
