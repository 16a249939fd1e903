#pragma once
// Many files joining the playlist at once (a drop, the open dialog): every membership test is a
// search in the list sorted without regard to letter case, as the cache harvest does, not a
// walk through the whole playlist per file, so thousands of files onto thousands of entries
// stay quick.
#include <string>
#include <vector>

#include "playlist/playlist_model.h"

// Dropped files: those not listed (nor dropped before them) are appended in the dropped order;
// the entry to play is the last file's, where it stands or where it was appended.
struct DroppedFilesMerge {
  std::vector<std::string> appended;
  int toPlay = -1;  // -1 when nothing was dropped
};
DroppedFilesMerge MergeDroppedFiles(const std::vector<std::string>& listed, const std::vector<std::string>& dropped,
                                    const NoCaseComparison& compare);

// Files chosen in the open dialog: each, in order, takes away the first entry equal to it
// without regard to letter case (an earlier chosen file included) and is appended, so chosen
// files move to the end in the dialog's order. The entry to play is the first entry equal to
// the first chosen file.
struct ChosenFilesMerge {
  std::vector<std::string> entries;  // the whole playlist afterwards
  bool removedAny = false;           // false: `entries` is the old list with the files appended
  int toPlay = -1;                   // -1 when nothing was chosen
};
ChosenFilesMerge MergeChosenFiles(const std::vector<std::string>& listed, const std::vector<std::string>& chosen,
                                  const NoCaseComparison& compare);
