/*
 * Finds windows of any process by enumerating top-level or child windows through one shared
 * callback. A Search record carries the wanted class, an optional process id and an optional extra
 * test into the callback, and brings back the first match, where the walk stops. The Wait
 * functions repeat a search with PollUntil. WindowText asks the window itself for its text with
 * time-limited messages.
 */
#include "window_search.h"

#include <vector>

#include "gbk_text.h"
#include "polling.h"

namespace tldriver {

namespace {

constexpr UINT kSendTimeoutMs = 5000;

struct Search {
  std::string class_name;
  DWORD process_id;
  const std::function<bool(HWND)>* accept;
  HWND found;
};

bool Matches(HWND window, const Search& search) {
  if (_stricmp(WindowClassName(window).c_str(), search.class_name.c_str()) != 0) return false;
  // A process_id of 0 lets windows of every process through. The accept test runs last, only on
  // windows that passed both checks.
  if (search.process_id != 0 && WindowProcessId(window) != search.process_id) return false;
  return !search.accept || (*search.accept)(window);
}

BOOL CALLBACK StopAtMatch(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  if (!Matches(window, *search)) return TRUE;
  search->found = window;
  // Returning FALSE ends the enumeration, so found holds the first match in enumeration order.
  return FALSE;
}

}  // namespace

std::string WindowClassName(HWND window) {
  char name[256] = {};
  const int n = GetClassNameA(window, name, sizeof name);
  return std::string(name, n > 0 ? static_cast<size_t>(n) : 0);
}

DWORD WindowProcessId(HWND window) {
  DWORD process_id = 0;
  GetWindowThreadProcessId(window, &process_id);
  return process_id;
}

std::string WindowText(HWND window) {
  DWORD_PTR length = 0;
  // SMTO_ABORTIFHUNG with a 5 s limit keeps a hung window from blocking the test. Any failure
  // yields an empty string.
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &length)) return {};
  // The extra element leaves room for the terminator. Only the copied count of characters is then
  // converted.
  std::vector<wchar_t> buffer(length + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()),
                           SMTO_ABORTIFHUNG, kSendTimeoutMs, &copied)) {
    return {};
  }
  return WideToGbk(std::wstring_view(buffer.data(), copied));
}

HWND FindTopLevelWindow(const std::string& class_name, DWORD process_id) {
  Search search{class_name, process_id, nullptr, nullptr};
  EnumWindows(StopAtMatch, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND FindTopLevelWindow(const std::string& class_name, DWORD process_id, const std::function<bool(HWND)>& accept) {
  Search search{class_name, process_id, &accept, nullptr};
  EnumWindows(StopAtMatch, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND WaitForTopLevelWindow(const std::string& class_name, DWORD process_id, DWORD timeout_ms) {
  return PollUntil(timeout_ms, [&] { return FindTopLevelWindow(class_name, process_id); });
}

HWND WaitForVisibleTopLevelWindow(const std::string& class_name, DWORD process_id, DWORD timeout_ms) {
  return PollUntil(timeout_ms, [&]() -> HWND {
    HWND window = FindTopLevelWindow(class_name, process_id);
    // Only the first window of the class is checked, so a hidden one found first makes this poll
    // come back empty.
    return window && IsWindowVisible(window) ? window : nullptr;
  });
}

bool WaitForWindowGone(HWND window, DWORD timeout_ms) {
  return PollUntil(timeout_ms, [&] { return !IsWindow(window); });
}

HWND FindDescendantWindow(HWND parent, const std::string& class_name) {
  // EnumChildWindows already walks every level below parent.
  Search search{class_name, 0, nullptr, nullptr};
  EnumChildWindows(parent, StopAtMatch, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace tldriver
