#pragma once
// One piece of work on a thread of its own, its end reported back on the thread that started
// it: the worker posts a message to a hidden window of the job's, and `done` runs from that
// thread's message loop, where the form's own state may be touched. The work runs guarded and
// may watch StopRequested() to end early. Destroying the job, or Stop(), asks the work to stop
// and waits for its thread; `done` of that run is then never called.
#include <windows.h>

#include <atomic>
#include <functional>
#include <thread>

namespace ui {

class BackgroundJob {
 public:
  BackgroundJob() = default;
  ~BackgroundJob();
  BackgroundJob(const BackgroundJob&) = delete;
  BackgroundJob& operator=(const BackgroundJob&) = delete;

  // False when a run is still under way, or when no thread or window could be had (nothing
  // runs then).
  bool Start(std::function<void()> work, std::function<void()> done);
  // From the start until `done` has been called, or until Stop().
  bool Running() const { return running_; }
  bool StopRequested() const { return stop_.load(); }
  void Stop();

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT msg, WPARAM wp, LPARAM lp);
  bool MakeWindow();
  void Finished(unsigned run);

  HWND window_ = nullptr;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  bool running_ = false;
  unsigned run_ = 0;  // tells a stopped run's late message from the current one's
  std::function<void()> done_;
};

}  // namespace ui
