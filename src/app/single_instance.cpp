/*
 * A named mutex tells the first start from later ones, and a later start passes its one argument
 * to the running window as two WM_COPYDATA messages: the argument tagged 5555, then "##" tagged
 * 1234.
 */
#include "app/single_instance.h"

namespace app {

InstanceMutex::InstanceMutex(const char* name) {
  handle_ = CreateMutexA(nullptr, FALSE, name);
  DWORD error = GetLastError();
  // GetLastError is read at once, before another call can overwrite it; a create that failed also
  // counts as not first.
  first_ = handle_ != nullptr && error != ERROR_ALREADY_EXISTS;
}

InstanceMutex::~InstanceMutex() {
  if (handle_) CloseHandle(handle_);
}

void SendCopyData(HWND target, WPARAM tag, const std::string& text) {
  COPYDATASTRUCT record{};
  record.dwData = 1;
  // The count includes the terminating zero, so the receiver gets a null-terminated string;
  // SendMessageA waits for the receiver, so the record and the text stay valid until it has read
  // them.
  record.cbData = static_cast<DWORD>(text.size() + 1);
  record.lpData = const_cast<char*>(text.c_str());
  SendMessageA(target, WM_COPYDATA, tag, reinterpret_cast<LPARAM>(&record));
}

void HandOffToRunningInstance(const std::vector<std::string>& args) {
  HWND running = FindWindowA("Tcflashform", nullptr);
  if (!running || !IsWindow(running) || args.size() != 1) return;
  ShowWindow(running, SW_SHOWNORMAL);
  SetForegroundWindow(running);
  SendCopyData(running, 5555, args[0]);
  SendCopyData(running, 1234, "##");
}

}  // namespace app
