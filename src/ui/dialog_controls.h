#pragma once
// The system's push button and multi-line text box, for dialogs.
#include <cstddef>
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
  // The most characters the user may put in. An edit box starts at 32,767 (30,000 under Wine),
  // which cuts a long text short without a word; false when the box keeps another limit.
  bool SetTextLimit(std::size_t characters);
  std::size_t TextLimit() const;
  // Runs instead of a paste that would not fit whole: a paste goes in whole or not at all.
  std::function<void()> OnPasteRefused;
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
  bool Reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

 private:
  LRESULT Paste();
};

}  // namespace ui
