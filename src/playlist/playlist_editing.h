#pragma once
// The rules behind deleting and tidying playlist entries and editing the list as text.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "playlist/playlist_model.h"

// The lines of an edited text, each line break (CR LF, CR or LF) ending one line. Empty lines
// stay; only the empty rest after a final line break is no line.
template <typename Char>
std::vector<std::basic_string<Char>> SplitEditedLines(std::basic_string_view<Char> text) {
  std::vector<std::basic_string<Char>> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != Char('\r') && text[i] != Char('\n')) continue;
    lines.emplace_back(text.substr(start, i - start));
    if (text[i] == Char('\r') && i + 1 < text.size() && text[i + 1] == Char('\n')) ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

// For each edited line, the index of the shown line it leaves unchanged, or -1 for new text.
// An entry whose bytes the code page cannot show shows as a look-alike (often "?"), so several
// entries may show the same text: a line keeps the bytes of the entry shown at its own place.
// The unchanged lines above and below an edit are matched first from the top and from the
// bottom, so lines moved by an insertion or a deletion stay with their entries; a line still
// unmatched takes the first unused entry that showed the same text, in order. Each shown line
// is used once.
std::vector<int> MatchUnchangedLines(const std::vector<std::wstring>& shown, const std::vector<std::wstring>& edited);

// The entries of `now` that `before` did not hold, in the order of `now`: exact bytes, counted,
// so a second copy of a listed entry counts as added.
std::vector<std::string> EntriesAddedSince(const std::vector<std::string>& before, const std::vector<std::string>& now);

// The tidying test: the entry, lower-cased, begins with "http:", "https:" or "file://".
bool IsTidyingWebAddress(std::string_view entry);

// Removes every entry for which `remove` holds, walking from the last entry to the first so
// that no entry is skipped.
void RemoveEntriesWhere(PlaylistModel& playlist, const std::function<bool(const std::string&)>& remove);

// The entry to select after the one at `removedIndex` went: the one now at that index, or the
// new last one; -1 when the list is empty.
int SelectionAfterRemoval(int removedIndex, int countAfter);
