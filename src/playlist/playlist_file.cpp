#include "playlist/playlist_file.h"

#include <algorithm>

#include "base/text.h"

std::vector<std::string> ParsePlaylistText(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\0'));
  std::vector<std::string> entries;
  size_t lineStart = 0;
  while (lineStart < bytes.size()) {
    const size_t lineEnd = std::min(bytes.find_first_of("\r\n", lineStart), bytes.size());
    entries.emplace_back(bytes.substr(lineStart, lineEnd - lineStart));
    if (lineEnd == bytes.size()) break;
    const bool crLf = bytes[lineEnd] == '\r' && lineEnd + 1 < bytes.size() && bytes[lineEnd + 1] == '\n';
    lineStart = lineEnd + (crLf ? 2 : 1);
  }
  return entries;
}

void SortAndRemoveExactDuplicates(std::vector<std::string>& entries, const NoCaseComparison& compareNoCase) {
  std::stable_sort(entries.begin(), entries.end(),
                   [&](const std::string& a, const std::string& b) { return compareNoCase(a, b) < 0; });
  for (size_t i = entries.size(); i-- > 1;) {
    if (entries[i] == entries[i - 1]) entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

std::string SerializePlaylist(const std::vector<std::string>& entries) {
  std::string text;
  for (const std::string& entry : entries) {
    text += entry;
    text += "\r\n";
  }
  return text;
}

int FindNoCase(const std::vector<std::string>& entries, std::string_view text) {
  for (size_t i = 0; i < entries.size(); ++i) {
    if (EqualsNoCase(entries[i], text)) return static_cast<int>(i);
  }
  return -1;
}
