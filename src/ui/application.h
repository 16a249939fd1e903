#pragma once
// The GUI thread's message loop. Every queued message passes the application's hook before
// it is dispatched; the hook can mark it handled, and then it is not dispatched.
#include <windows.h>

#include <functional>
#include <string>

namespace ui {

class Application {
 public:
  static Application& Instance();
  void SetTitle(const std::string& title) { title_ = title; }
  const std::string& Title() const { return title_; }
  std::function<void(MSG& msg, bool& handled)> OnMessage;
  // Runs until Terminate.
  void Run();
  // Handles the messages waiting in the queue, through the hook as the loop does; false once
  // the quit message came (it is posted again for the loop).
  bool ProcessMessages();
  void Terminate();
  HWND mainWindow = nullptr;

 private:
  bool Dispatch(MSG& msg);  // false on WM_QUIT
  std::string title_;
  bool terminated_ = false;
};

}  // namespace ui
