/*
 * Wraps the system drop-down combo box and subclasses its inner edit field, so key presses there
 * reach OnKeyDown. The edit field finds its ComboBox through a window property that the
 * constructor sets and the destructor removes.
 */
#include "ui/combo_box.h"

#include <algorithm>

#include "ui/wide_text.h"

namespace ui {

namespace {
constexpr wchar_t kOwnerProperty[] = L"TLComboBox";
}

ComboBox::ComboBox(Control* parent, int dropDownRows) : Control(parent), rows_(dropDownRows) {
  color_ = RGB(255, 255, 255);
  // The box takes the height of its dropped list from the height it is created with, and then
  // keeps its window as high as its edit field.
  height_ = 22 + 14 * rows_;
  // With 8 rows the window is created 22 + 14 * 8 = 134 pixels high.
  CreateWindowed(L"COMBOBOX", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_SORT | CBS_AUTOHSCROLL, 0, true);
  height_ = 0;
  // In a CBS_DROPDOWN box the child window is the edit field.
  edit_ = hwnd_ ? GetWindow(hwnd_, GW_CHILD) : nullptr;
  if (edit_) {
    SetPropW(edit_, kOwnerProperty, this);
    editProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ComboBox::EditProc)));
  }
}

ComboBox::~ComboBox() {
  // Runs before Control's destructor destroys the combo window, so the edit field gets its old
  // procedure back while it still exists.
  if (edit_ && editProc_) {
    SetWindowLongPtrW(edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editProc_));
    RemovePropW(edit_, kOwnerProperty);
  }
}

LRESULT CALLBACK ComboBox::EditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* self = static_cast<ComboBox*>(GetPropW(hwnd, kOwnerProperty));
  if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
  try {
    if (msg == WM_KEYDOWN && self->OnKeyDown) {
      // Shift is 1, Alt 2 and Control 4, so Ctrl+Shift gives 5; GetKeyState is negative while the
      // key is down.
      int shift = (GetKeyState(VK_SHIFT) < 0 ? 1 : 0) | (GetKeyState(VK_CONTROL) < 0 ? 4 : 0) |
                  (GetKeyState(VK_MENU) < 0 ? 2 : 0);
      if (self->OnKeyDown(static_cast<int>(wp), shift)) return 0;
    }
    if (msg == WM_CHAR && wp == VK_RETURN) return 0;  // no beep on Enter
  } catch (...) {
    return 0;
  }
  return CallWindowProcW(self->editProc_, hwnd, msg, wp, lp);
}

std::string ComboBox::Text() const {
  int n = GetWindowTextLengthW(hwnd_);
  std::wstring w(static_cast<size_t>(n) + 1, L'\0');
  GetWindowTextW(hwnd_, w.data(), n + 1);
  w.resize(static_cast<size_t>(n));
  return FromWide(w);
}

void ComboBox::SetText(const std::string& text) { SetWindowTextW(hwnd_, ToWide(text).c_str()); }

void ComboBox::SetItems(const std::vector<std::string>& items) {
  SendMessageW(hwnd_, CB_RESETCONTENT, 0, 0);
  for (const std::string& item : items)
    SendMessageW(hwnd_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ToWide(item).c_str()));
}

std::vector<std::string> ComboBox::Items() const {
  std::vector<std::string> out;
  int count = static_cast<int>(SendMessageW(hwnd_, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    int len = static_cast<int>(SendMessageW(hwnd_, CB_GETLBTEXTLEN, i, 0));
    // CB_GETLBTEXTLEN gives a negative value on error; clamping then keeps the buffer one
    // character long and the item empty.
    std::wstring w(static_cast<size_t>(std::max(len, 0)) + 1, L'\0');
    SendMessageW(hwnd_, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(w.data()));
    w.resize(static_cast<size_t>(std::max(len, 0)));
    out.push_back(FromWide(w));
  }
  return out;
}

bool ComboBox::Reflect(UINT msg, WPARAM, LPARAM, LRESULT&) { return msg == WM_COMMAND; }

}  // namespace ui
