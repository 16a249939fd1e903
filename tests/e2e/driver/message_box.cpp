#include "message_box.h"

#include "polling.h"
#include "window_search.h"

namespace tldriver {

namespace {

// The control id of the message text in a message box, fixed by the window system.
constexpr int kMessageTextId = 0xFFFF;
constexpr UINT kSendTimeoutMs = 5000;

BOOL CALLBACK AppendStaticText(HWND window, LPARAM param) {
  if (_stricmp(WindowClassName(window).c_str(), "Static") != 0 || !IsWindowVisible(window)) return TRUE;
  auto* text = reinterpret_cast<std::string*>(param);
  const std::string piece = WindowText(window);
  if (piece.empty()) return TRUE;
  if (!text->empty()) *text += '\n';
  *text += piece;
  return TRUE;
}

}  // namespace

HWND FindMessageBox(DWORD process_id) {
  return FindTopLevelWindow(kMessageBoxClass, process_id, [](HWND window) { return IsWindowVisible(window) != 0; });
}

HWND WaitForMessageBox(DWORD process_id, DWORD timeout_ms) {
  return PollUntil(timeout_ms, [&] { return FindMessageBox(process_id); });
}

MessageBoxContent ReadMessageBox(HWND box) {
  MessageBoxContent content;
  content.caption = WindowText(box);
  if (HWND text = GetDlgItem(box, kMessageTextId)) {
    content.text = WindowText(text);
  } else {
    // Not laid out as the system's box: take every visible static text in order.
    EnumChildWindows(box, AppendStaticText, reinterpret_cast<LPARAM>(&content.text));
  }
  return content;
}

bool HasButton(HWND box, int button_id) { return GetDlgItem(box, button_id) != nullptr; }

bool ClickButton(HWND box, int button_id) {
  if (HWND button = GetDlgItem(box, button_id)) {
    DWORD_PTR ignored = 0;
    return SendMessageTimeoutW(button, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &ignored) != 0;
  }
  return PostMessageW(box, WM_COMMAND, MAKEWPARAM(button_id, BN_CLICKED), 0) != 0;
}

}  // namespace tldriver
