#pragma once
// The system's push button and multi-line text box, for dialogs.
#include <functional>
#include <string>

#include "ui/control.h"

namespace ui {

class Button : public Control {
 public:
  explicit Button(Control* parent);
  std::function<void()> OnClick;
  bool Reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
};

// Multi-line text with both scroll bars; long lines wrap on screen (a wrapped line is still
// one line of the text). Ctrl+A selects everything.
class Memo : public Control {
 public:
  explicit Memo(Control* parent);
  // The text as the user sees it, lines separated by CR LF.
  std::wstring WideText() const;
  void SetWideText(const std::wstring& text);
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
  bool Reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
};

}  // namespace ui
