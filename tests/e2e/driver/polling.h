#pragma once
// Everything that crosses processes under Wine happens "soon", never "now": the driver polls
// for a condition until a deadline instead of sleeping a guessed time.
#include <windows.h>

namespace tldriver {

constexpr DWORD kPollIntervalMs = 50;

// Milliseconds since start, correct across the wrap of the 32-bit tick count.
inline DWORD ElapsedSince(DWORD start_tick) { return GetTickCount() - start_tick; }

// Calls probe() until its result converts to true or timeout_ms have passed, and returns
// the last result: a timed-out wait yields nullptr, an empty optional or false.
template <typename Probe>
auto PollUntil(DWORD timeout_ms, Probe probe) -> decltype(probe()) {
  const DWORD start = GetTickCount();
  for (;;) {
    auto result = probe();
    if (result || ElapsedSince(start) >= timeout_ms) return result;
    Sleep(kPollIntervalMs);
  }
}

}  // namespace tldriver
