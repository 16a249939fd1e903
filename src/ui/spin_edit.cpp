/*
 * Builds the spin edit from a parent window holding a system edit box and an up-down control, with
 * the arrows in a strip on the right. The edit's window procedure is replaced by EditProc, which
 * finds its SpinEdit through a window property so the up and down keys call Step; arrow clicks
 * come as WM_NOTIFY and call Step as well. Text is parsed and bounded through SpinTextValue and
 * SpinCheckValue, and quiet_ keeps OnChange from running while ShowValueQuietly writes the text.
 */
#include "ui/spin_edit.h"

#include <commctrl.h>

#include "controls/spin_value.h"
#include "ui/wide_text.h"

namespace ui {

namespace {
constexpr wchar_t kOwnerProperty[] = L"TLSpinEdit";
constexpr int kArrowsWidth = 15;
}

SpinEdit::SpinEdit(Control* parent) : Control(parent) {
  CreateWindowed(L"TLSpinEdit", WS_CLIPCHILDREN, 0);
  edit_ = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"1", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 0, 0,
                          10, 10, hwnd_, nullptr, GetModuleHandleW(nullptr), nullptr);
  arrows_ = CreateWindowExW(0, UPDOWN_CLASSW, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, kArrowsWidth, 10, hwnd_, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  if (edit_) {
    SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle()), FALSE);
    // The property is set before the procedure is swapped, so EditProc finds its owner from the
    // first message on.
    SetPropW(edit_, kOwnerProperty, this);
    editProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SpinEdit::EditProc)));
  }
  // The arrows get a wide range of their own; the value's bounds come from minValue and maxValue
  // through SpinCheckValue.
  if (arrows_) SendMessageW(arrows_, UDM_SETRANGE32, static_cast<WPARAM>(-100000), 100000);
}

SpinEdit::~SpinEdit() {
  if (edit_ && editProc_) {
    // The original procedure goes back before the property is removed.
    SetWindowLongPtrW(edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editProc_));
    RemovePropW(edit_, kOwnerProperty);
  }
}

void SpinEdit::Resized() {
  Control::Resized();
  // std::max keeps widths and positions at zero or above; e.g. width 60 gives an edit 45 wide and
  // arrows at x 45.
  if (edit_) MoveWindow(edit_, 0, 0, std::max(0, width_ - kArrowsWidth), height_, TRUE);
  if (arrows_) MoveWindow(arrows_, std::max(0, width_ - kArrowsWidth), 0, kArrowsWidth, height_, TRUE);
}

std::string SpinEdit::Text() const {
  if (!edit_) return {};
  int n = GetWindowTextLengthW(edit_);
  std::wstring w(static_cast<size_t>(n) + 1, L'\0');
  GetWindowTextW(edit_, w.data(), n + 1);
  w.resize(static_cast<size_t>(n));
  return FromWide(w);
}

int SpinEdit::Value() const { return controls::SpinTextValue(Text(), minValue); }

void SpinEdit::SetEditText(const std::string& text) {
  // Writing only on a real change keeps EN_CHANGE, and with it OnChange, from firing for identical
  // text.
  if (edit_ && Text() != text) SetWindowTextW(edit_, ToWide(text).c_str());
}

// Taking long long lets Step pass Value() plus a delta without int overflow before the bounds are
// applied.
void SpinEdit::SetValue(long long value) { SetEditText(std::to_string(controls::SpinCheckValue(value, minValue, maxValue))); }

void SpinEdit::ShowValueQuietly(int value) {
  quiet_ = true;
  // SetWindowTextW sends EN_CHANGE while quiet_ is set, so WndProc skips OnChange for this change
  // only.
  SetEditText(std::to_string(value));
  quiet_ = false;
}

void SpinEdit::Step(int delta) {
  if (!enabled_) return;
  SetValue(static_cast<long long>(Value()) + delta);
}

void SpinEdit::TypeText(const std::string& text) { SetEditText(text); }

void SpinEdit::CheckBounds() {
  std::string text = Text();
  int value = controls::SpinTextValue(text, minValue);
  std::string checked = std::to_string(controls::SpinCheckValue(value, minValue, maxValue));
  // The field is rewritten only when the bounded text differs from what is there.
  if (checked != text) SetEditText(checked);
}

LRESULT CALLBACK SpinEdit::EditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* self = static_cast<SpinEdit*>(GetPropW(hwnd, kOwnerProperty));
  // Without the property, before it is set or after it is removed, messages go to the default
  // procedure.
  if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
  // Exceptions are caught so none leave the window procedure into system code.
  try {
    if (msg == WM_KEYDOWN && (wp == VK_UP || wp == VK_DOWN)) {
      self->Step(wp == VK_UP ? 1 : -1);
      return 0;
    }
  } catch (...) {
    return 0;
  }
  return CallWindowProcW(self->editProc_, hwnd, msg, wp, lp);
}

LRESULT SpinEdit::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  try {
    if (msg == WM_COMMAND && reinterpret_cast<HWND>(lp) == edit_) {
      if (HIWORD(wp) == EN_CHANGE && !quiet_ && OnChange) OnChange();
      if (HIWORD(wp) == EN_KILLFOCUS) CheckBounds();
      return 0;
    }
    if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(lp)->hwndFrom == arrows_ &&
        reinterpret_cast<NMHDR*>(lp)->code == UDN_DELTAPOS) {
      // The up arrow pages forward.
      Step(reinterpret_cast<NMUPDOWN*>(lp)->iDelta > 0 ? 1 : -1);
      return 1;  // the arrows keep no position of their own
    }
    if (msg == WM_ENABLE) {
      // The children follow the parent's enabled state, so they grey out and refuse input along
      // with it.
      if (edit_) EnableWindow(edit_, static_cast<BOOL>(wp));
      if (arrows_) EnableWindow(arrows_, static_cast<BOOL>(wp));
    }
  } catch (...) {
    return 0;
  }
  return Control::WndProc(msg, wp, lp);
}

}  // namespace ui
