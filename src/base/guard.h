#pragma once
// Every entry from the system into the program's code (window procedures, timer callbacks, the
// message hook, worker threads) runs its work through RunGuarded: an exception of any kind,
// memory running out included, ends that one action and never the program.
#include <utility>

// Runs `action`; false when it ended by an exception, which goes no further.
template <typename Action>
bool RunGuarded(Action&& action) noexcept {
  try {
    std::forward<Action>(action)();
    return true;
  } catch (...) {
    return false;
  }
}
