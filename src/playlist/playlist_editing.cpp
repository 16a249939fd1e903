#include "playlist/playlist_editing.h"

#include <algorithm>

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
  return std::clamp(removedIndex, 0, countAfter - 1);
}
