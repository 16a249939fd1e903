#include "ui/dialog_controls.h"

#include <cwchar>
#include <optional>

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

bool Memo::SetTextLimit(std::size_t characters) {
  SendMessageW(hwnd_, EM_SETLIMITTEXT, characters, 0);
  return TextLimit() == characters;
}

std::size_t Memo::TextLimit() const { return static_cast<std::size_t>(SendMessageW(hwnd_, EM_GETLIMITTEXT, 0, 0)); }

namespace {

// Characters of the text on the clipboard; nothing when it holds none.
std::optional<std::size_t> ClipboardTextLength(HWND owner) {
  if (!OpenClipboard(owner)) return std::nullopt;
  std::optional<std::size_t> length;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
      length = wcsnlen(text, GlobalSize(data) / sizeof(wchar_t));
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return length;
}

}  // namespace

LRESULT Memo::Paste() {
  const std::optional<std::size_t> pasted = ClipboardTextLength(hwnd_);
  if (!pasted) return Control::WndProc(WM_PASTE, 0, 0);
  DWORD selStart = 0, selEnd = 0;
  SendMessageW(hwnd_, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart), reinterpret_cast<LPARAM>(&selEnd));
  const std::size_t before = static_cast<std::size_t>(GetWindowTextLengthW(hwnd_));
  const std::size_t expected = before - (selEnd - selStart) + *pasted;
  if (expected > TextLimit()) {
    if (OnPasteRefused) OnPasteRefused();
    return 0;
  }
  const LRESULT result = Control::WndProc(WM_PASTE, 0, 0);
  const std::size_t after = static_cast<std::size_t>(GetWindowTextLengthW(hwnd_));
  if (after < expected) {
    // The box took only part of it (memory ran short): the cut paste is taken back.
    if (after != before) SendMessageW(hwnd_, EM_UNDO, 0, 0);
    if (OnPasteRefused) OnPasteRefused();
  }
  return result;
}

LRESULT Memo::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PASTE) return Paste();
  // Shift+Insert pastes inside the box without a WM_PASTE: it goes the same way as Ctrl+V.
  if (msg == WM_KEYDOWN && wp == VK_INSERT && GetKeyState(VK_SHIFT) < 0 && GetKeyState(VK_CONTROL) >= 0) {
    SendMessageW(hwnd_, WM_PASTE, 0, 0);
    return 0;
  }
  if (msg == WM_KEYDOWN && wp == 'A' && GetKeyState(VK_CONTROL) < 0) {
    SendMessageW(hwnd_, EM_SETSEL, 0, -1);
    return 0;
  }
  if (msg == WM_CHAR && wp == 1) return 0;  // the Ctrl+A character: no beep
  return Control::WndProc(msg, wp, lp);
}

bool Memo::Reflect(UINT msg, WPARAM, LPARAM, LRESULT&) { return msg == WM_COMMAND; }

}  // namespace ui
