// Sequential play of the playlist's local files.
#include "app/play81Unit.h"
#include "playlist/sequential.h"

void TcflashForm::N12Click() {
  // The menu item toggles; only switching it on starts play, at the first existing file from the
  // selection onward.
  N12->checked = !N12->checked;
  if (!N12->checked) return;
  autobtn->SetDown(true);
  sp3->SetDown(false);
  int start = ListBox1->ItemIndex() >= 0 ? ListBox1->ItemIndex() : 0;
  int found = FindFirstPlayableFrom(start, ListBox1->Count(),
                                    [this](int i) { return IsExistingFile(ListBox1->Item(i)); });
  if (found < 0) return;
  ListBox1->SetItemIndex(found);
  ListBox1Click();
  ListBox1DblClick();
}

void TcflashForm::AdvanceToNextLocalFile() {
  int selected = ListBox1->ItemIndex();
  // With fewer than two entries there is nowhere to move on to.
  if (selected < 0 || ListBox1->Count() < 2) return;
  int next = NextForAdvance(selected, ListBox1->Count(),
                            [this](int i) { return IsExistingFile(ListBox1->Item(i)); });
  if (next < 0) return;
  ListBox1->SetItemIndex(next);
  ListBox1->SetTopIndex(next);
  ListBox1Click();
  // The player is stopped before the double-click handler runs for the new selection.
  flash2->Stop();
  ListBox1DblClick();
}
