#pragma once
// A GUI timer on the thread's message queue. Enabling a running timer does not restart it.
#include <windows.h>

#include <functional>

namespace ui {

class Timer {
 public:
  explicit Timer(unsigned intervalMs = 1000);
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on);
  unsigned Interval() const { return interval_; }
  // A new interval restarts a running timer, as a framework timer does.
  void SetInterval(unsigned ms);
  std::function<void()> OnTimer;

 private:
  void Start();
  void Stop();
  static void CALLBACK Fire(HWND, UINT, UINT_PTR id, DWORD);
  unsigned interval_;
  bool enabled_ = false;
  UINT_PTR id_ = 0;
};

}  // namespace ui
