#pragma once
// The drop-down combo box: an edit field with a sorted list of items under it.
#include <functional>
#include <string>
#include <vector>

#include "ui/control.h"

namespace ui {

class ComboBox : public Control {
 public:
  ComboBox(Control* parent, int dropDownRows);
  ~ComboBox() override;
  std::string Text() const;
  void SetText(const std::string& text);
  // The list keeps its items sorted, whatever order they come in.
  void SetItems(const std::vector<std::string>& items);
  std::vector<std::string> Items() const;
  // Key code and shift state of a key pressed in the edit field; handled keys return true.
  std::function<bool(int key, int shift)> OnKeyDown;
  bool Reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

 private:
  static LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  int rows_;
  HWND edit_ = nullptr;
  WNDPROC editProc_ = nullptr;
};

}  // namespace ui
