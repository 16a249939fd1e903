#include "file_dialog.h"

#include "gbk_text.h"
#include "message_box.h"
#include "polling.h"
#include "window_search.h"

namespace tldriver {

namespace {

// Control ids of the explorer-style template (dlgs.h): the file-name combo box "cmb13", and
// the plain edit "edt1" that older templates use instead.
constexpr int kFileNameCombo = 0x047c;
constexpr int kFileNameEdit = 0x0480;
constexpr UINT kSendTimeoutMs = 5000;

}  // namespace

HWND FileNameBox(HWND dialog) {
  if (HWND combo = GetDlgItem(dialog, kFileNameCombo)) {
    // An editable combo box types into the edit inside it.
    if (HWND edit = FindWindowExW(combo, nullptr, L"Edit", nullptr)) return edit;
    return combo;
  }
  return GetDlgItem(dialog, kFileNameEdit);
}

HWND FindFileDialog(DWORD process_id) {
  return FindTopLevelWindow(kMessageBoxClass, process_id,
                            [](HWND window) { return IsWindowVisible(window) && FileNameBox(window); });
}

HWND WaitForFileDialog(DWORD process_id, DWORD timeout_ms) {
  return PollUntil(timeout_ms, [&] { return FindFileDialog(process_id); });
}

bool SetFileName(HWND dialog, const std::string& name) {
  HWND box = FileNameBox(dialog);
  if (!box) return false;
  const std::wstring wide = GbkToWide(name);
  DWORD_PTR ignored = 0;
  // WM_SETTEXT carries its text across processes; the dialog reads the box when OK is pressed.
  if (!SendMessageTimeoutW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()), SMTO_ABORTIFHUNG, kSendTimeoutMs,
                           &ignored)) {
    return false;
  }
  return WindowText(box) == name;
}

}  // namespace tldriver
