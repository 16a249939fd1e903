// Sequential play of the playlist's local files.
#include "app/play81Unit.h"
#include "playlist/sequential.h"

void TcflashForm::N12Click() {
  N12->checked = !N12->checked;
  if (!N12->checked) return;
  autobtn->SetDown(true);
  sp3->SetDown(false);
  // The search begins at the selected row, or at the first when none is selected, and takes only
  // entries that exist as files.
  int start = playlist.Selected() >= 0 ? playlist.Selected() : 0;
  int found = FindFirstPlayableFrom(start, playlist.Count(),
                                    [this](int i) { return IsExistingFile(playlist.Entry(i)); });
  if (found < 0) return;
  playlist.Select(found);
  // The preview comes first, then the double-click path starts playback.
  ListBox1Click();
  ListBox1DblClick();
}

void TcflashForm::AdvanceToNextLocalFile() {
  int selected = playlist.Selected();
  if (selected < 0 || playlist.Count() < 2) return;
  int next = NextForAdvance(selected, playlist.Count(),
                            [this](int i) { return IsExistingFile(playlist.Entry(i)); });
  if (next < 0) return;
  playlist.Select(next);
  // Scrolls so the next entry is the top visible row.
  playlist.SetTopIndex(next);
  ListBox1Click();
  flash2->Stop();
  ListBox1DblClick();
}
