// The playlist file beside the program.
#include <windows.h>

#include "app/play81Unit.h"
#include "base/file_io.h"
#include "playlist/playlist_file.h"

bool TcflashForm::IsExistingFile(const std::string& path) const {
  if (path.empty()) return false;
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void TcflashForm::LoadPlaylistFile() {
  std::optional<std::string> text = ReadWholeFile(exeDir + "zarozoz2.ini");
  playlist.Assign(text ? ParsePlaylistText(*text) : std::vector<std::string>{});
}

void TcflashForm::SavePlaylistFile() {
  pendingList = playlist.SaveOrder();
  // Written whole to a temporary file that then replaces the old one: a failed save keeps the
  // previous playlist instead of leaving a short file. Failures are silent.
  WriteFileAtomically(exeDir + "zarozoz2.ini", SerializePlaylist(pendingList), [](const std::string& from, const std::string& to) {
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  });
}
