#pragma once
// The form's tooltips: one tooltip window shows the hint of whichever control the mouse is
// over. Windowed controls are tools by handle, graphic ones by their rectangle in the host.
#include <windows.h>

#include <map>

namespace ui {

class Control;

class Tooltips {
 public:
  static Tooltips& Instance();
  // Adds, refreshes or removes the control's tool after a change of hint, bounds or visibility.
  void Update(Control* c);
  void Remove(Control* c);
  // The application-wide switch (hints on or off).
  void SetActive(bool active);
  bool Active() const { return active_; }
  // Creates the tooltip window, owned by the form; controls registered before are added.
  void Attach(HWND owner);
  void Detach();

 private:
  void Add(Control* c);
  HWND tip_ = nullptr;
  bool active_ = true;
  std::map<Control*, HWND> tools_;  // control → the window the tool was added on
};

}  // namespace ui
