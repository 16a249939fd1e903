#pragma once
// The player's buttons, labels and colour grid are graphic controls: they have no window of
// their own, and the window that hosts them hands its mouse messages to whichever control lies
// under the point. A test reaches such a control through its host window.
#include <windows.h>

#include <string>

namespace tldriver {

// The direct child window of `parent` of that class (compared without regard to case) whose
// rectangle, in the parent's client coordinates, is exactly `rect`; nullptr when there is none.
// For windows that share a class and differ only by where they sit (the player's panels).
HWND FindChildWindowAt(HWND parent, const std::string& class_name, const RECT& rect);

// A left click at a point of the window's client area: a press then a release, posted.
// Posted and not sent, because the click may open a modal box or dialog whose message loop
// would hold a sent message until someone answers it.
bool PostLeftClick(HWND window, POINT client_point);

}  // namespace tldriver
