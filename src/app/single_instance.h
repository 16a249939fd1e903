#pragma once
// The instance mutex and the hand-off of a second start's argument to the running window.
#include <windows.h>

#include <string>
#include <vector>

namespace app {

class InstanceMutex {
 public:
  explicit InstanceMutex(const char* name);
  ~InstanceMutex();
  InstanceMutex(const InstanceMutex&) = delete;
  InstanceMutex& operator=(const InstanceMutex&) = delete;
  // False when the mutex already existed or could not be made.
  bool IsFirstInstance() const { return first_; }

 private:
  HANDLE handle_ = nullptr;
  bool first_ = false;
};

// Finds the running window; with exactly one argument, restores and raises it and sends the
// argument, then the end marker "##". Otherwise does nothing.
void HandOffToRunningInstance(const std::vector<std::string>& args);

// Sends one text by WM_COPYDATA (dwData 1, cbData = length + 1).
void SendCopyData(HWND target, WPARAM tag, const std::string& text);

}  // namespace app
