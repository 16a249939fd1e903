/*
 * Builds a new Win32 popup from the item list on each Popup and destroys it on return; Choose runs
 * an item by name without any menu.
 */
#include "ui/popup_menu.h"

#include "ui/wide_text.h"

namespace ui {

MenuItem* PopupMenu::Add(const std::string& name, const std::string& caption) {
  items_.push_back(std::make_unique<MenuItem>(name, caption));
  return items_.back().get();
}

namespace {
struct MenuHandle {
  HMENU h = CreatePopupMenu();
  ~MenuHandle() { DestroyMenu(h); }
};
}  // namespace

void PopupMenu::Popup(HWND owner, int x, int y) {
  // OnPopup runs before the menu is built, so it can still change captions, checks and visibility.
  if (OnPopup) OnPopup();
  MenuHandle menu;
  for (size_t i = 0; i < items_.size(); ++i) {
    const MenuItem& item = *items_[i];
    if (!item.visible) continue;
    if (item.IsSeparator()) {
      AppendMenuW(menu.h, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    UINT flags = MF_STRING | (item.checked ? MF_CHECKED : 0) | (item.enabled ? 0 : MF_GRAYED);
    // Ids start at 1 because TrackPopupMenu with TPM_RETURNCMD returns 0 when nothing is chosen;
    // e.g. the third item gets id 3 and maps back to items_[2].
    AppendMenuW(menu.h, flags, i + 1, ToWide(item.caption).c_str());
  }
  SetForegroundWindow(owner);
  UINT chosen = TrackPopupMenu(menu.h, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, x, y, 0,
                               owner, nullptr);
  PostMessageW(owner, WM_NULL, 0, 0);
  if (chosen >= 1 && chosen <= items_.size()) {
    MenuItem& item = *items_[chosen - 1];
    if (item.enabled && item.OnClick) item.OnClick();
  }
}

void PopupMenu::Choose(const std::string& name) {
  for (const auto& item : items_) {
    if (item->name != name) continue;
    if (item->visible && item->enabled && !item->IsSeparator() && item->OnClick) item->OnClick();
    return;
  }
}

}  // namespace ui
