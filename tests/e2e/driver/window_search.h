#pragma once
// Finding windows of other processes. Class names compare without regard to letter case,
// as the window system itself compares them.
#include <windows.h>

#include <functional>
#include <string>

namespace tldriver {

// First top-level window of that class; with process_id != 0 only windows of that process.
HWND FindTopLevelWindow(const std::string& class_name, DWORD process_id = 0);
// Same, but only a window that `accept` also takes (a visible one, one with a given control...).
HWND FindTopLevelWindow(const std::string& class_name, DWORD process_id, const std::function<bool(HWND)>& accept);
// Same, polling until it exists or timeout_ms have passed; nullptr on time-out.
HWND WaitForTopLevelWindow(const std::string& class_name, DWORD process_id, DWORD timeout_ms);
// Same, but only a visible window counts: a program's main window exists before its children
// and its contents are made, and is shown once they are.
HWND WaitForVisibleTopLevelWindow(const std::string& class_name, DWORD process_id, DWORD timeout_ms);
// True once the window no longer exists (closing takes about 2 s under Xvfb).
bool WaitForWindowGone(HWND window, DWORD timeout_ms);
// First descendant of parent (depth first, any depth) of that class, or nullptr.
HWND FindDescendantWindow(HWND parent, const std::string& class_name);

std::string WindowClassName(HWND window);
// The window's text (WM_GETTEXT, so it works for controls of other processes), as GBK.
std::string WindowText(HWND window);
DWORD WindowProcessId(HWND window);

}  // namespace tldriver
