/*
 * Wraps the system list box in owner-drawn, fixed-height mode: the strings go into the window, and
 * each row is painted by OnDrawItem on a DC already set up with background colour, text colour and
 * font. Messages reflected back from the parent drive drawing, measuring, the background brush and
 * the click and double-click callbacks, while WndProc paints the area without rows in the control
 * colour.
 */
#include "ui/list_box.h"

#include "ui/wide_text.h"

namespace ui {

ListBox::ListBox(Control* parent, int itemHeight) : Control(parent), itemHeight_(itemHeight) {
  // LBS_HASSTRINGS keeps the text in the box even though the owner draws the rows;
  // LBS_NOINTEGRALHEIGHT lets the box be any height rather than a whole number of rows.
  CreateWindowed(L"LISTBOX", WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS |
                     LBS_NOINTEGRALHEIGHT, WS_EX_CLIENTEDGE, true);
  // In a fixed-height box index 0 sets the height of every row; WM_MEASUREITEM below answers with
  // the same value.
  SendMessageW(hwnd_, LB_SETITEMHEIGHT, 0, itemHeight_);
}

int ListBox::Count() const { return static_cast<int>(SendMessageW(hwnd_, LB_GETCOUNT, 0, 0)); }

void ListBox::SetItems(const std::vector<std::string>& items) {
  // Drawing is held off while the box is emptied and refilled; the invalidate after turning it
  // back on repaints everything once.
  SendMessageW(hwnd_, WM_SETREDRAW, FALSE, 0);
  SendMessageW(hwnd_, LB_RESETCONTENT, 0, 0);
  for (const auto& s : items) Add(s);
  SendMessageW(hwnd_, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void ListBox::Add(const std::string& item) {
  // The temporary wide string lives until the end of this statement, so it stays valid for the
  // whole synchronous call.
  SendMessageW(hwnd_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ToWide(item).c_str()));
}

void ListBox::AddItems(const std::vector<std::string>& items, size_t from) {
  SendMessageW(hwnd_, WM_SETREDRAW, FALSE, 0);
  // Items before from are skipped; a from at or past the end adds nothing but still repaints.
  for (size_t i = from; i < items.size(); ++i) Add(items[i]);
  SendMessageW(hwnd_, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void ListBox::Insert(int index, const std::string& item) {
  SendMessageW(hwnd_, LB_INSERTSTRING, index, reinterpret_cast<LPARAM>(ToWide(item).c_str()));
}

void ListBox::Delete(int index) { SendMessageW(hwnd_, LB_DELETESTRING, index, 0); }

// LB_GETCURSEL gives LB_ERR, which is -1, when no row is selected.
int ListBox::ItemIndex() const { return static_cast<int>(SendMessageW(hwnd_, LB_GETCURSEL, 0, 0)); }
void ListBox::SetItemIndex(int index) { SendMessageW(hwnd_, LB_SETCURSEL, index, 0); }
int ListBox::TopIndex() const { return static_cast<int>(SendMessageW(hwnd_, LB_GETTOPINDEX, 0, 0)); }
void ListBox::SetTopIndex(int index) { SendMessageW(hwnd_, LB_SETTOPINDEX, index, 0); }

COLORREF ListBox::SelectionColor() const { return GetSysColor(COLOR_HIGHLIGHT); }

LRESULT ListBox::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  // Erases with the control colour instead of the class brush; returning 1 tells the system the
  // background is done.
  if (msg == WM_ERASEBKGND) {
    RECT r;
    GetClientRect(hwnd_, &r);
    FillSolid(reinterpret_cast<HDC>(wp), r, color_);
    return 1;
  }
  return Control::WndProc(msg, wp, lp);
}

bool ListBox::Reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  switch (msg) {
    case WM_DRAWITEM: {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
      // An itemID of -1 comes for a box without items, so only the background is filled.
      if (dis->itemID == static_cast<UINT>(-1)) {
        FillSolid(dis->hDC, dis->rcItem, color_);
        result = TRUE;
        return true;
      }
      DrawItemState state;
      state.selected = (dis->itemState & ODS_SELECTED) != 0;
      state.focused = (dis->itemState & ODS_FOCUS) != 0;
      // The brush in force: the window colour, or the selection colour for a selected row.
      SetBkColor(dis->hDC, state.selected ? SelectionColor() : color_);
      SetTextColor(dis->hDC, font_.color);
      // The font stays selected only while OnDrawItem runs; the guard restores the previous one
      // when the case ends.
      Selected font(dis->hDC, FontHandle());
      if (OnDrawItem) OnDrawItem(dis->hDC, static_cast<int>(dis->itemID), dis->rcItem, state);
      result = TRUE;
      return true;
    }
    case WM_MEASUREITEM: {
      reinterpret_cast<MEASUREITEMSTRUCT*>(lp)->itemHeight = static_cast<UINT>(itemHeight_);
      result = TRUE;
      return true;
    }
    case WM_CTLCOLORLISTBOX: {
      // The brush is made on the first request and then kept and owned by the box, so the handle
      // returned stays valid.
      if (!background_) background_.reset(CreateSolidBrush(color_));
      result = reinterpret_cast<LRESULT>(background_.get());
      return true;
    }
    case WM_COMMAND: {
      int code = HIWORD(wp);
      // Selection set in code sends no LBN_SELCHANGE, so only a user's change reaches OnClick.
      if (code == LBN_SELCHANGE && OnClick) OnClick();
      if (code == LBN_DBLCLK && OnDblClick) OnDblClick();
      result = 0;
      return true;
    }
    // Any other reflected message returns false and stays unhandled here.
    default: return false;
  }
}

}  // namespace ui
