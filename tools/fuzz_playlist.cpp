// libFuzzer target over the playlist file reader: the entries of any text, written out and read
// again, are the same entries; no entry holds a line end or a NUL.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "playlist/playlist_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> entries =
      ParsePlaylistText(std::string_view(reinterpret_cast<const char*>(data), size));
  std::size_t total = 0;
  for (const std::string& entry : entries) {
    if (entry.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) std::abort();
    total += entry.size();
  }
  if (total > size) std::abort();
  if (ParsePlaylistText(SerializePlaylist(entries)) != entries) std::abort();
  return 0;
}
