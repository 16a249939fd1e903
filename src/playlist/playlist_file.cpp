/*
 * Converts between a playlist file's bytes and its entries: parsing cuts at the first NUL and
 * splits lines, and serialising ends every entry with CR LF.
 */
#include "playlist/playlist_file.h"

#include <algorithm>

std::vector<std::string> ParsePlaylistText(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\0'));
  std::vector<std::string> entries;
  size_t lineStart = 0;
  while (lineStart < bytes.size()) {
    // find_first_of gives npos when no line break is left; min turns that into the end of the
    // text.
    const size_t lineEnd = std::min(bytes.find_first_of("\r\n", lineStart), bytes.size());
    entries.emplace_back(bytes.substr(lineStart, lineEnd - lineStart));
    if (lineEnd == bytes.size()) break;
    const bool crLf = bytes[lineEnd] == '\r' && lineEnd + 1 < bytes.size() && bytes[lineEnd + 1] == '\n';
    lineStart = lineEnd + (crLf ? 2 : 1);
  }
  return entries;
}

std::string SerializePlaylist(const std::vector<std::string>& entries) {
  std::string text;
  for (const std::string& entry : entries) {
    text += entry;
    text += "\r\n";
  }
  return text;
}

