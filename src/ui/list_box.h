#pragma once
// The owner-drawn list box with fixed row height. The strings it holds are display text only
// (what other programs and accessibility tools read); the owner keeps the data and draws the
// rows from it, and nothing is ever read back from the box.
#include <functional>
#include <string>
#include <vector>

#include "ui/control.h"

namespace ui {

struct DrawItemState {
  bool selected = false;
  bool focused = false;
};

class ListBox : public Control {
 public:
  ListBox(Control* parent, int itemHeight);
  int Count() const;
  void SetItems(const std::vector<std::string>& items);
  void Add(const std::string& item);
  // Adds items[from..] at the end with drawing held off meanwhile: a box on screen redraws its
  // scroll bar on every single add, which for thousands of rows takes many seconds.
  void AddItems(const std::vector<std::string>& items, size_t from);
  void Insert(int index, const std::string& item);
  void Delete(int index);
  int ItemIndex() const;
  void SetItemIndex(int index);  // -1 clears; does not run OnClick
  int TopIndex() const;
  void SetTopIndex(int index);
  int ItemHeight() const { return itemHeight_; }
  // The brush colour the rows are filled with: the window colour, or the selection colour.
  COLORREF SelectionColor() const;

  std::function<void(HDC dc, int index, const RECT& rect, const DrawItemState& state)> OnDrawItem;
  bool Reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  int itemHeight_;
  Brush background_;
};

}  // namespace ui
