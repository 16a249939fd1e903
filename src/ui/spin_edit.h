#pragma once
// The spin edit: a number field with up and down arrows. The arrows and the up and down keys
// step the value within the bounds; a typed value counts as typed and is brought within the
// bounds when the field loses the focus. Equal bounds apply no bound (controls/spin_value.h).
#include <functional>
#include <string>

#include "ui/control.h"

namespace ui {

class SpinEdit : public Control {
 public:
  explicit SpinEdit(Control* parent);
  ~SpinEdit() override;
  int minValue = 1;
  int maxValue = 9999;
  int Value() const;
  std::string Text() const;
  // Sets the value as the rule allows; OnChange runs when the text changes.
  void SetValue(long long value);
  // Shows a number as it is, without the bounds rule and without OnChange.
  void ShowValueQuietly(int value);
  // What an arrow button or arrow key does.
  void Step(int delta);
  // Types a text into the field as a user would (OnChange runs on the change).
  void TypeText(const std::string& text);
  // What losing the focus does.
  void CheckBounds();
  std::function<void()> OnChange;
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;

 protected:
  void Resized() override;

 private:
  static LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  void SetEditText(const std::string& text);
  HWND edit_ = nullptr;
  HWND arrows_ = nullptr;
  WNDPROC editProc_ = nullptr;
  bool quiet_ = false;
};

}  // namespace ui
