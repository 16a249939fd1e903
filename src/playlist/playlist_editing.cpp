/*
 * Provides the editing rules the playlist commands use: a case-blind test for web and file
 * addresses, removal of entries by a predicate, the selection after a removal, matching edited
 * text lines back to the lines that were shown, and a counted difference of two entry lists. Each
 * function stands alone, works on the vectors or the PlaylistModel it is given, and keeps no state
 * between calls.
 */
#include "playlist/playlist_editing.h"

#include <algorithm>
#include <map>
#include <unordered_map>

bool IsTidyingWebAddress(std::string_view entry) {
  std::string lower(entry.substr(0, 7));
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  const std::string_view head = lower;
  return head.starts_with("http:") || head.starts_with("https:") || head.starts_with("file://");
}

void RemoveEntriesWhere(PlaylistModel& playlist, const std::function<bool(const std::string&)>& remove) {
  for (int i = playlist.Count() - 1; i >= 0; --i)
    if (remove(playlist.Entry(i))) playlist.Remove(i);
}

int SelectionAfterRemoval(int removedIndex, int countAfter) {
  if (countAfter <= 0) return -1;
  // Example: removing index 5 from a list that now holds 5 entries gives 4, the new last one.
  return std::clamp(removedIndex, 0, countAfter - 1);
}

std::vector<int> MatchUnchangedLines(const std::vector<std::wstring>& shown, const std::vector<std::wstring>& edited) {
  std::vector<int> match(edited.size(), -1);
  std::vector<bool> used(shown.size(), false);
  auto keep = [&](size_t line, size_t original) {
    match[line] = static_cast<int>(original);
    used[original] = true;
  };
  size_t top = 0;
  for (; top < edited.size() && top < shown.size() && edited[top] == shown[top]; ++top) keep(top, top);
  size_t editedEnd = edited.size(), shownEnd = shown.size();
  // The suffix walk stops at `top`, so it never takes lines the prefix matched; in the example it
  // matches edited 3 to shown 2 and edited 2 to shown 1.
  while (editedEnd > top && shownEnd > top && edited[editedEnd - 1] == shown[shownEnd - 1]) {
    --editedEnd;
    --shownEnd;
    keep(editedEnd, shownEnd);
  }
  // Between them, a line typed over in place still stands where it stood.
  for (size_t i = top; i < editedEnd && i < shownEnd; ++i)
    if (edited[i] == shown[i]) keep(i, i);
  // The views point into `shown`, which outlives both maps; each text lists its unused shown
  // indices in ascending order.
  std::map<std::wstring_view, std::vector<size_t>> unusedByText;
  for (size_t j = 0; j < shown.size(); ++j)
    if (!used[j]) unusedByText[shown[j]].push_back(j);
  std::map<std::wstring_view, size_t> taken;
  for (size_t i = top; i < editedEnd; ++i) {
    if (match[i] >= 0) continue;
    auto unused = unusedByText.find(edited[i]);
    if (unused == unusedByText.end()) continue;
    // `taken` counts how many of that text's unused indices have been handed out, so repeated
    // texts use their entries in order and each at most once.
    size_t& next = taken[unused->first];
    if (next < unused->second.size()) keep(i, unused->second[next++]);
  }
  return match;
}

std::vector<std::string> EntriesAddedSince(const std::vector<std::string>& before, const std::vector<std::string>& now) {
  // The counts are keyed by views into `before`, and lookups with entries of `now` compare bytes
  // exactly.
  std::unordered_map<std::string_view, size_t> held;
  for (const std::string& entry : before) ++held[entry];
  std::vector<std::string> added;
  for (const std::string& entry : now) {
    auto it = held.find(entry);
    if (it != held.end() && it->second > 0) --it->second;
    else added.push_back(entry);
  }
  return added;
}
