#pragma once
// One run of tlflash.exe from a program folder: its process, its main window and playlist,
// and an orderly close. A run that is still alive when the object goes away is killed.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "list_box.h"
#include "process.h"
#include "program_folder.h"

namespace tldriver {

inline constexpr char kMainWindowClass[] = "TcflashForm";
inline constexpr char kPlaylistClass[] = "ListBox";

// Generous limits: a cold Wine start of a static 32-bit program takes a few seconds, and
// closing a top-level window about 2 s.
inline constexpr DWORD kWindowTimeoutMs = 20000;
inline constexpr DWORD kCloseTimeoutMs = 15000;
inline constexpr DWORD kMessageBoxTimeoutMs = 10000;

class Player {
 public:
  static std::optional<Player> Start(const ProgramFolder& folder, const std::vector<std::string>& args = {});
  // With the command line after the program name given verbatim.
  static std::optional<Player> StartWithCommandTail(const ProgramFolder& folder, const std::string& tail);

  Process& process() { return process_; }
  DWORD id() const { return process_.id(); }

  // The main window once it is shown, nullptr on time-out; remembered for the calls below.
  HWND WaitForMainWindow(DWORD timeout_ms = kWindowTimeoutMs);
  HWND main_window() const { return main_window_; }
  // The playlist list box inside the main window, nullptr when there is none.
  HWND Playlist() const;
  bool ReadPlaylist(ListBoxState& state) const;

  // Posts WM_CLOSE to the main window, waits for the window to vanish and the process to
  // end; the exit code, or nullopt when either did not happen in time.
  std::optional<DWORD> CloseAndWait(DWORD timeout_ms = kCloseTimeoutMs);

 private:
  explicit Player(Process process) : process_(std::move(process)) {}

  Process process_;
  HWND main_window_ = nullptr;
};

}  // namespace tldriver
