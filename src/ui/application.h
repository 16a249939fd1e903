#pragma once
// The GUI thread's message loop. Every queued message passes the application's message
// filters before it is dispatched; a filter can mark it handled, and then it is not dispatched.
// Modal windows run the same loop nested, so the filters see their messages too.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace ui {

class Application {
 public:
  using MessageFilter = std::function<void(MSG& msg, bool& handled)>;

  static Application& Instance();
  void SetTitle(const std::string& title) { title_ = title; }
  const std::string& Title() const { return title_; }

  // Filters run in the order they were added; the id removes one again.
  int AddMessageFilter(MessageFilter filter);
  void RemoveMessageFilter(int id);
  // One queued message through the filters and, unless one handled it, to its window.
  // True when a filter handled it.
  bool HandleMessage(MSG& msg);

  // Runs until Terminate.
  void Run();
  // Handles the messages waiting in the queue, through the hook as the loop does; false once
  // the quit message came (it is posted again for the loop).
  bool ProcessMessages();
  // A nested loop for a modal window: runs until done() holds. False when the program was
  // asked to end meanwhile (the quit request is then left for the outer loop).
  bool RunUntil(const std::function<bool()>& done);
  void Terminate();
  HWND mainWindow = nullptr;

 private:
  struct Filter {
    int id;
    MessageFilter run;
  };
  std::string title_;
  bool terminated_ = false;
  int nextFilterId_ = 1;
  std::vector<Filter> filters_;
};

}  // namespace ui
