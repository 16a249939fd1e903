#pragma once
// Context menus whose items are state: each item keeps its caption, check mark, visibility
// and enabled state, and the menu is built from them each time it opens.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class MenuItem {
 public:
  MenuItem(std::string name, std::string caption) : name(std::move(name)), caption(std::move(caption)) {}
  std::string name;     // the designer name (N21, flash3...)
  std::string caption;  // "-" is a separator
  bool checked = false;
  bool visible = true;
  bool enabled = true;
  std::function<void()> OnClick;
  bool IsSeparator() const { return caption == "-"; }
};

class PopupMenu {
 public:
  MenuItem* Add(const std::string& name, const std::string& caption);
  const std::vector<std::unique_ptr<MenuItem>>& Items() const { return items_; }
  std::function<void()> OnPopup;
  // Opens the menu at a screen position, owned by a window; runs the chosen item's OnClick.
  void Popup(HWND owner, int x, int y);
  // Runs the OnClick of the item of that designer name, as a choice in the open menu would;
  // hidden, disabled and unknown items do nothing.
  void Choose(const std::string& name);

 private:
  std::vector<std::unique_ptr<MenuItem>> items_;
};

}  // namespace ui
