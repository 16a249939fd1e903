// tldriver: the end-to-end driver from the command line, for scripts and for poking at a
// running player by hand. Text goes to stdout as GBK bytes.
//
//   tldriver wait-window <class> <timeout ms>       wait until a window of that class is shown
//   tldriver wait-gone <class> <timeout ms>         wait until no such window is left
//   tldriver close-window <class> <timeout ms>      WM_CLOSE to it, then wait for it to go
//   tldriver click-msgbox <button id> [timeout ms]  answer the first message box, any process
//   tldriver list-items <list box class> [<top-level class>]
//                                                   print a list box's items and state
//   tldriver click <x> <y> [right]                  a mouse click at a screen point, as real input
// Exit code 0 on success, 1 when the window was not found in time, 2 on a usage error.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "list_box.h"
#include "message_box.h"
#include "player.h"
#include "polling.h"
#include "window_search.h"

namespace {

using namespace tldriver;

constexpr DWORD kDefaultTimeoutMs = 10000;

int Usage() {
  std::fputs(
      "usage: tldriver wait-window <class> <timeout ms>\n"
      "       tldriver wait-gone <class> <timeout ms>\n"
      "       tldriver close-window <class> <timeout ms>\n"
      "       tldriver click-msgbox <button id> [timeout ms]\n"
      "       tldriver list-items <list box class> [<top-level class>]\n"
      "       tldriver click <x> <y> [right]\n",
      stderr);
  return 2;
}

DWORD ParseTimeout(int argc, char** argv, int index) {
  return index < argc ? static_cast<DWORD>(std::strtoul(argv[index], nullptr, 10)) : kDefaultTimeoutMs;
}

int WaitWindow(const std::string& class_name, DWORD timeout_ms) {
  HWND window = WaitForVisibleTopLevelWindow(class_name, 0, timeout_ms);
  if (!window) {
    std::fprintf(stderr, "tldriver: no window of class %s after %lu ms\n", class_name.c_str(),
                 static_cast<unsigned long>(timeout_ms));
    return 1;
  }
  std::printf("%p\n", static_cast<void*>(window));
  return 0;
}

int WaitGone(const std::string& class_name, DWORD timeout_ms) {
  const bool gone = PollUntil(timeout_ms, [&] { return FindTopLevelWindow(class_name) == nullptr; });
  return gone ? 0 : 1;
}

int CloseTopLevel(const std::string& class_name, DWORD timeout_ms) {
  HWND window = FindTopLevelWindow(class_name);
  if (!window) return 1;
  PostMessageW(window, WM_CLOSE, 0, 0);
  return WaitForWindowGone(window, timeout_ms) ? 0 : 1;
}

int ClickMessageBox(int button_id, DWORD timeout_ms) {
  HWND box = WaitForMessageBox(0, timeout_ms);
  if (!box) {
    std::fputs("tldriver: no message box\n", stderr);
    return 1;
  }
  const MessageBoxContent content = ReadMessageBox(box);
  std::printf("%s\n%s\n", content.caption.c_str(), content.text.c_str());
  if (!ClickButton(box, button_id)) return 1;
  return WaitForWindowGone(box, timeout_ms) ? 0 : 1;
}

int ListItems(const std::string& list_class, const std::string& top_class) {
  HWND top = FindTopLevelWindow(top_class);
  HWND list = top ? FindDescendantWindow(top, list_class) : nullptr;
  ListBoxState state;
  if (!list || !ReadListBox(list, state)) {
    std::fprintf(stderr, "tldriver: no readable %s in a %s window\n", list_class.c_str(), top_class.c_str());
    return 1;
  }
  for (const std::string& item : state.items) std::printf("%s\n", item.c_str());
  std::printf("count=%zu selection=%d top=%d rows=%d\n", state.items.size(), state.selection, state.top_index,
              state.visible_rows);
  return 0;
}

// The pointer moves to the point, then the button goes down and up, through the input queue.
int Click(int x, int y, bool right) {
  if (!SetCursorPos(x, y)) return 1;
  INPUT input[2] = {};
  input[0].type = input[1].type = INPUT_MOUSE;
  input[0].mi.dwFlags = right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
  input[1].mi.dwFlags = right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
  return SendInput(2, input, sizeof(INPUT)) == 2 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string command = argv[1];
  if (command == "wait-window" && argc >= 4) return WaitWindow(argv[2], ParseTimeout(argc, argv, 3));
  if (command == "wait-gone" && argc >= 4) return WaitGone(argv[2], ParseTimeout(argc, argv, 3));
  if (command == "close-window" && argc >= 4) return CloseTopLevel(argv[2], ParseTimeout(argc, argv, 3));
  if (command == "click-msgbox") return ClickMessageBox(std::atoi(argv[2]), ParseTimeout(argc, argv, 3));
  if (command == "click" && argc >= 4)
    return Click(std::atoi(argv[2]), std::atoi(argv[3]), argc >= 5 && std::string(argv[4]) == "right");
  if (command == "list-items") return ListItems(argv[2], argc >= 4 ? argv[3] : kMainWindowClass);
  return Usage();
}
