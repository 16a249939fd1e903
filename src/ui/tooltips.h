#pragma once
// The tooltips of one top-level window: one tooltip window shows the hint of whichever of its
// controls the mouse is over. Windowed controls are tools by handle, graphic
// ones by their rectangle in the host. Whether hints show at all is one switch for the whole
// application.
#include <windows.h>

#include <map>

namespace ui {

class Control;

class Tooltips {
 public:
  Tooltips();
  ~Tooltips();
  Tooltips(const Tooltips&) = delete;
  Tooltips& operator=(const Tooltips&) = delete;

  // Adds, refreshes or removes the control's tool after a change of hint, bounds or visibility.
  void Update(Control* c);
  void Remove(Control* c);
  HWND Window() const { return tip_; }

  // The application-wide switch (hints on or off), applied to every top-level window's tooltips.
  static void SetActive(bool active);
  static bool Active();

 private:
  void Add(Control* c);
  HWND tip_ = nullptr;
  std::map<Control*, HWND> tools_;  // control → the window the tool was added on
};

}  // namespace ui
