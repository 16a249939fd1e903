#pragma once
// Message boxes of another process: found by their dialog class "#32770", read, answered.
#include <windows.h>

#include <string>

namespace tldriver {

inline constexpr char kMessageBoxClass[] = "#32770";

// A visible message box of that process (any process when process_id is 0), or nullptr.
HWND FindMessageBox(DWORD process_id);
HWND WaitForMessageBox(DWORD process_id, DWORD timeout_ms);

struct MessageBoxContent {
  std::string caption;  // GBK
  std::string text;     // GBK, the message itself
};
MessageBoxContent ReadMessageBox(HWND box);

// True when the box has a button with that id (IDOK = 1, IDCANCEL = 2, ...).
bool HasButton(HWND box, int button_id);
// Presses the button: BM_CLICK on the button when the box has it, else WM_COMMAND with that
// id to the box (which is how a box without a Cancel button still takes IDCANCEL).
bool ClickButton(HWND box, int button_id);

}  // namespace tldriver
