/*
 * Sends WM_COPYDATA records to a window with a time limit; SendMessageTimeoutA waits until the
 * target has handled the record or five seconds have passed.
 */
#include "copy_data.h"

namespace tldriver {

namespace {
constexpr UINT kSendTimeoutMs = 5000;
}

bool SendCopyData(HWND target, WPARAM tag, const void* data, DWORD size) {
  COPYDATASTRUCT record{};
  record.dwData = 1;
  record.cbData = size;
  record.lpData = const_cast<void*>(data);
  DWORD_PTR ignored = 0;
  return SendMessageTimeoutA(target, WM_COPYDATA, tag, reinterpret_cast<LPARAM>(&record), SMTO_ABORTIFHUNG,
                             kSendTimeoutMs, &ignored) != 0;
}

bool SendCopyDataText(HWND target, WPARAM tag, const std::string& text) {
  return SendCopyData(target, tag, text.c_str(), static_cast<DWORD>(text.size() + 1));
}

}  // namespace tldriver
