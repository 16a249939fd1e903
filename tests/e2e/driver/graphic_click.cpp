/*
 * Finds a child window by its class and exact placement, and clicks a window by posting mouse
 * messages. FindChildWindowAt passes a ChildSearch record to EnumChildWindows through the LPARAM;
 * the callback fills in found and returns FALSE to end the walk at the first match.
 */
#include "graphic_click.h"

#include "window_search.h"

namespace tldriver {

namespace {

struct ChildSearch {
  HWND parent;
  std::string class_name;
  RECT rect;
  HWND found;
};

RECT RectInParentClient(HWND child, HWND parent) {
  RECT r{};
  GetWindowRect(child, &r);
  // Maps both corners, left/top and right/bottom taken as two POINTs, from screen coordinates into
  // the parent's client coordinates, the frame the caller's rect is given in.
  MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

BOOL CALLBACK StopAtChildAt(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<ChildSearch*>(param);
  // EnumChildWindows walks every level; only the parent's own children count.
  if (GetAncestor(window, GA_PARENT) != search->parent) return TRUE;
  if (_stricmp(WindowClassName(window).c_str(), search->class_name.c_str()) != 0) return TRUE;
  const RECT placed = RectInParentClient(window, search->parent);
  if (!EqualRect(&search->rect, &placed)) return TRUE;
  search->found = window;
  return FALSE;
}

}  // namespace

HWND FindChildWindowAt(HWND parent, const std::string& class_name, const RECT& rect) {
  ChildSearch search{parent, class_name, rect, nullptr};
  EnumChildWindows(parent, StopAtChildAt, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool PostLeftClick(HWND window, POINT client_point) {
  const LPARAM at = MAKELPARAM(client_point.x, client_point.y);
  return PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at) && PostMessageW(window, WM_LBUTTONUP, 0, at);
}

}  // namespace tldriver
