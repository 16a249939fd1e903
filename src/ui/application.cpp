#include "ui/application.h"

#include "base/guard.h"

namespace ui {

Application& Application::Instance() {
  static Application app;
  return app;
}

bool Application::Dispatch(MSG& msg) {
  if (msg.message == WM_QUIT) {
    terminated_ = true;
    return false;
  }
  bool handled = false;
  // A hook that fails leaves the message to its window.
  if (OnMessage && !RunGuarded([&] { OnMessage(msg, handled); })) handled = false;
  if (handled) return true;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
  return true;
}

void Application::Run() {
  MSG msg;
  while (!terminated_) {
    BOOL r = GetMessageW(&msg, nullptr, 0, 0);
    if (r == 0 || r == -1) break;
    if (!Dispatch(msg)) break;
  }
}

bool Application::ProcessMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    Dispatch(msg);
  }
  return true;
}

void Application::Terminate() {
  terminated_ = true;
  PostQuitMessage(0);
}

}  // namespace ui
