#include "ui/application.h"

#include <algorithm>

#include "base/guard.h"

namespace ui {

Application& Application::Instance() {
  static Application app;
  return app;
}

int Application::AddMessageFilter(MessageFilter filter) {
  const int id = nextFilterId_++;
  filters_.push_back({id, std::move(filter)});
  return id;
}

void Application::RemoveMessageFilter(int id) {
  std::erase_if(filters_, [id](const Filter& f) { return f.id == id; });
}

bool Application::HandleMessage(MSG& msg) {
  bool handled = false;
  // A filter may add or remove filters (a menu it opens runs its own loop): walk a copy.
  const std::vector<Filter> filters = filters_;
  for (const Filter& f : filters) {
    // A filter that fails leaves the message to the next one and to its window.
    if (!RunGuarded([&] { f.run(msg, handled); })) handled = false;
    if (handled) return true;
  }
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
  return false;
}

void Application::Run() {
  MSG msg;
  while (!terminated_) {
    BOOL r = GetMessageW(&msg, nullptr, 0, 0);
    if (r == 0 || r == -1) break;
    HandleMessage(msg);
  }
  terminated_ = true;
}

bool Application::RunUntil(const std::function<bool()>& done) {
  MSG msg;
  while (!done()) {
    BOOL r = GetMessageW(&msg, nullptr, 0, 0);
    if (r == -1) return false;
    if (r == 0) {
      // The quit request belongs to the outer loop.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    HandleMessage(msg);
  }
  return true;
}

bool Application::ProcessMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    HandleMessage(msg);
  }
  return true;
}

void Application::Terminate() {
  terminated_ = true;
  PostQuitMessage(0);
}

}  // namespace ui
