// Strings handed over by a second start, and the one-shot timer that plays them.
#include <cstring>

#include "app/play81Unit.h"

void TcflashForm::WMCopyData(const COPYDATASTRUCT* data) {
  if (!data || data->cbData == 0 || !data->lpData) return;
  const char* bytes = static_cast<const char*>(data->lpData);
  // Never read beyond cbData, even when the sender forgot the terminating NUL.
  size_t length = strnlen(bytes, data->cbData);
  std::string text(bytes, length);
  if (text == "##") {
    Timer2.SetEnabled(true);
    return;
  }
  pendingList.push_back(text);
}

void TcflashForm::Timer2Timer() {
  Timer2.SetEnabled(false);
  SortAndRemoveExactDuplicates(pendingList, playlist.CompareNoCase());
  if (pendingList.empty()) return;
  for (const std::string& entry : pendingList) playlist.Append(entry);
  int first = playlist.Find(pendingList.front());
  playlist.Select(first);
  playlist.SetTopIndex(first);
  pendingList.clear();
  sp1->SetDown(false);
  ListBox1Click();
  ListBox1DblClick();
}
