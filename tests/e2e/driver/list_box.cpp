/*
 * Reads a list box of another process by sending LB_ messages with a time-out, so a hung owner
 * makes the read fail instead of blocking the test. ExpectedTopIndexFor gives the top row a test
 * should then expect.
 */
#include "list_box.h"

#include <algorithm>

#include "gbk_text.h"

namespace tldriver {

namespace {

constexpr UINT kSendTimeoutMs = 5000;

bool Send(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  DWORD_PTR value = 0;
  if (!SendMessageTimeoutW(window, message, wparam, lparam, SMTO_ABORTIFHUNG, kSendTimeoutMs, &value)) return false;
  result = static_cast<LRESULT>(value);
  return true;
}

}  // namespace

bool ReadListBox(HWND list_box, ListBoxState& state) {
  state = ListBoxState{};
  LRESULT count = 0;
  if (!Send(list_box, LB_GETCOUNT, 0, 0, count) || count == LB_ERR) return false;
  for (int i = 0; i < count; ++i) {
    LRESULT length = 0;
    if (!Send(list_box, LB_GETTEXTLEN, i, 0, length) || length == LB_ERR) return false;
    // LB_GETTEXT is marshalled across processes for list boxes that keep their strings.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    LRESULT copied = 0;
    if (!Send(list_box, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()), copied) || copied == LB_ERR) {
      return false;
    }
    // The buffer has room for the terminating null; trimming to the copied count, clamped into
    // 0..length, drops the null and any unused tail.
    text.resize(static_cast<size_t>(std::clamp<LRESULT>(copied, 0, length)));
    state.items.push_back(WideToGbk(text));
  }
  LRESULT value = 0;
  if (!Send(list_box, LB_GETCURSEL, 0, 0, value)) return false;
  state.selection = static_cast<int>(value);
  if (!Send(list_box, LB_GETTOPINDEX, 0, 0, value)) return false;
  state.top_index = static_cast<int>(value);
  if (!Send(list_box, LB_GETITEMHEIGHT, 0, 0, value) || value <= 0) return false;
  RECT client{};
  GetClientRect(list_box, &client);
  // Counts whole rows only: a 100-pixel-high client area with 16-pixel items gives 6, and the
  // partly shown seventh row is not counted.
  state.visible_rows = static_cast<int>((client.bottom - client.top) / value);
  return true;
}

int ExpectedTopIndexFor(int selection, int item_count, int visible_rows) {
  // With 10 items and 4 visible rows the last possible top is 6, so selection 8 expects 6 and
  // selection 3 expects 3; visible_rows below 1 counts as 1.
  const int last_possible_top = std::max(0, item_count - std::max(1, visible_rows));
  return std::clamp(selection, 0, last_possible_top);
}

}  // namespace tldriver
