/*
 * Runs thread timers without a window: SetTimer with no window returns a new id, a static registry
 * maps that id to its Timer, and Fire looks the id up and runs OnTimer through RunGuarded. Stop,
 * also run by the destructor, kills the timer and drops the entry.
 */
#include "ui/timer.h"

#include <map>

#include "base/guard.h"

namespace ui {

namespace {
std::map<UINT_PTR, Timer*>& Registry() {
  static std::map<UINT_PTR, Timer*> timers;
  return timers;
}
}  // namespace

Timer::Timer(unsigned intervalMs) : interval_(intervalMs) {}

Timer::~Timer() { Stop(); }

void Timer::SetEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  if (on) Start(); else Stop();
}

void Timer::SetInterval(unsigned ms) {
  if (ms == interval_) return;
  interval_ = ms;
  if (enabled_) {
    Stop();
    Start();
  }
}

void Timer::Start() {
  id_ = SetTimer(nullptr, 0, interval_, &Timer::Fire);
  if (id_) Registry()[id_] = this;
}

void Timer::Stop() {
  if (!id_) return;
  KillTimer(nullptr, id_);
  Registry().erase(id_);
  id_ = 0;
}

void CALLBACK Timer::Fire(HWND, UINT, UINT_PTR id, DWORD) {
  auto it = Registry().find(id);
  if (it == Registry().end()) return;
  Timer* t = it->second;
  if (t->enabled_ && t->OnTimer) RunGuarded(t->OnTimer);
}

}  // namespace ui
