#pragma once
// Reading a list box of another process: its items, selection and first visible row.
#include <windows.h>

#include <string>
#include <vector>

namespace tldriver {

struct ListBoxState {
  std::vector<std::string> items;  // GBK
  int selection = -1;              // LB_GETCURSEL, -1 for none
  int top_index = 0;               // LB_GETTOPINDEX, the first visible row
  int visible_rows = 0;            // whole rows the client area shows

  bool operator==(const ListBoxState&) const = default;
};

// Reads everything in one go; false when the list box stopped answering.
bool ReadListBox(HWND list_box, ListBoxState& state);

// The first row a list box can scroll to for the given selection: a list box never scrolls
// past the point where its last row is at the bottom, so "make the selection the top row"
// ends there.
int ExpectedTopIndexFor(int selection, int item_count, int visible_rows);

}  // namespace tldriver
