/*
 * Starts the player from a program folder, finds its main window and playlist, and closes it in
 * order. WaitForMainWindow stores the handle that the other calls use, so until it succeeds
 * Playlist gives nullptr and CloseAndWait only waits for the process to end.
 */
#include "player.h"

#include <utility>

#include "polling.h"
#include "window_search.h"

namespace tldriver {

std::optional<Player> Player::Start(const ProgramFolder& folder, const std::vector<std::string>& args) {
  std::optional<Process> process = Process::Start(folder.exe_path(), args, folder.path());
  if (!process) return std::nullopt;
  return Player(std::move(*process));
}

std::optional<Player> Player::StartWithCommandTail(const ProgramFolder& folder, const std::string& tail) {
  std::optional<Process> process = Process::StartWithCommandTail(folder.exe_path(), tail, folder.path());
  if (!process) return std::nullopt;
  return Player(std::move(*process));
}

HWND Player::WaitForMainWindow(DWORD timeout_ms) {
  // The window exists before the form has read its files; it is shown only after that.
  main_window_ = WaitForVisibleTopLevelWindow(kMainWindowClass, process_.id(), timeout_ms);
  return main_window_;
}

HWND Player::Playlist() const {
  return main_window_ ? FindDescendantWindow(main_window_, kPlaylistClass) : nullptr;
}

bool Player::ReadPlaylist(ListBoxState& state) const {
  HWND list = Playlist();
  return list && ReadListBox(list, state);
}

std::optional<DWORD> Player::CloseAndWait(DWORD timeout_ms) {
  const DWORD start = GetTickCount();
  // Without a known, live main window no close is posted, and only the process exit is awaited.
  if (main_window_ && IsWindow(main_window_)) {
    PostMessageW(main_window_, WM_CLOSE, 0, 0);
    if (!WaitForWindowGone(main_window_, timeout_ms)) return std::nullopt;
  }
  // One budget covers both waits: with 15000 ms allowed and 4000 spent on the window, the process
  // gets 11000; once the budget is used up, it gets 0.
  const DWORD spent = ElapsedSince(start);
  return process_.WaitForExit(spent >= timeout_ms ? 0 : timeout_ms - spent);
}

}  // namespace tldriver
