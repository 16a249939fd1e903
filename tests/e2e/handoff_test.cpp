// A second start while the player runs: one argument is handed to the running window and
// lands in its playlist; anything else changes nothing. Either way the second process ends.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "copy_data.h"
#include "e2e_steps.h"
#include "list_box.h"
#include "player.h"
#include "polling.h"
#include "process.h"
#include "program_folder.h"

namespace {

using namespace tldriver;
using namespace e2e;

// The running player moves handed-over entries into its playlist on a one-second timer.
constexpr DWORD kHandOffTimeoutMs = 5000;
// How long a second start that must change nothing is given to change something anyway.
constexpr DWORD kNoChangeWatchMs = 2000;
constexpr DWORD kSecondStartTimeoutMs = 20000;

class Handoff : public ::testing::Test {
 protected:
  // Starts the player on a playlist file holding these entries, past the first-run question.
  void StartPlayer(const std::vector<std::string>& playlist) {
    ASSERT_TRUE(folder_.ok());
    ASSERT_TRUE(folder_.Write(kSettingsFile, kNotFirstRun));
    ASSERT_TRUE(folder_.Write(kPlaylistFile, CrLfLines(playlist)));
    player_ = Player::Start(folder_);
    ASSERT_TRUE(player_);
    ASSERT_TRUE(player_->WaitForMainWindow());
    ListBoxState state;
    ASSERT_TRUE(player_->ReadPlaylist(state));
    ASSERT_EQ(state.items, playlist);
  }

  void Minimise() {
    ShowWindow(player_->main_window(), SW_MINIMIZE);
    ASSERT_TRUE(PollUntil(kHandOffTimeoutMs, [&] { return IsIconic(player_->main_window()) != 0; }));
  }

  // Runs a second tlflash.exe with this command tail and returns its exit code.
  std::optional<DWORD> RunSecondStart(const std::string& tail) {
    std::optional<Process> second = Process::StartWithCommandTail(folder_.exe_path(), tail, folder_.path());
    if (!second) return std::nullopt;
    return second->WaitForExit(kSecondStartTimeoutMs);
  }

  // The playlist once it holds `count` entries and a selection, or what it held at time-out.
  ListBoxState WaitForPlaylistSize(size_t count) {
    ListBoxState state;
    PollUntil(kHandOffTimeoutMs, [&] {
      return player_->ReadPlaylist(state) && state.items.size() == count && state.selection >= 0;
    });
    return state;
  }

  void CloseAndExpectPlaylistFile(const std::vector<std::string>& lines) {
    EXPECT_EQ(player_->CloseAndWait(), std::optional<DWORD>(0));
    EXPECT_EQ(folder_.Read(kPlaylistFile), CrLfLines(lines));
  }

  ProgramFolder folder_;
  std::optional<Player> player_;
};

TEST_F(Handoff, ArgumentRestoresWindowAndJoinsPlaylistSelected) {
  const std::string before = folder_.PathOf("b.swf");
  const std::string after = folder_.PathOf("d.swf");
  // Quoted because of the blank; Chinese because the path travels as GBK bytes.
  const std::string handed = folder_.PathOf("c 交给播放器.swf");
  const std::optional<std::string> movie = ReadFileBytes(BuildBinFolder() + "demo.swf");
  ASSERT_TRUE(movie);
  ASSERT_TRUE(folder_.Write("c 交给播放器.swf", *movie));
  ASSERT_NO_FATAL_FAILURE(StartPlayer({after, before}));
  ASSERT_NO_FATAL_FAILURE(Minimise());

  EXPECT_EQ(RunSecondStart(QuoteArgument(handed)), std::optional<DWORD>(0));
  const DWORD handed_at = GetTickCount();

  EXPECT_TRUE(PollUntil(kHandOffTimeoutMs, [&] {
    return !IsIconic(player_->main_window()) && IsWindowVisible(player_->main_window());
  })) << "the running window was not restored";
  EXPECT_EQ(GetForegroundWindow(), player_->main_window());

  const ListBoxState state = WaitForPlaylistSize(3);
  RecordProperty("playlist_update_ms", std::to_string(ElapsedSince(handed_at)));
  EXPECT_EQ(state.items, (std::vector<std::string>{after, before, handed}));
  EXPECT_EQ(state.selection, 2);
  EXPECT_EQ(state.top_index, ExpectedTopIndexFor(2, 3, state.visible_rows));

  CloseAndExpectPlaylistFile({before, handed, after});
}

// A path the playlist already holds, spelt in other letter case: it is appended again, the
// older entry (first match ignoring case) is selected and scrolled to the top row, and both
// spellings are saved because saving drops only exact duplicates.
TEST_F(Handoff, ListedPathInOtherCaseSelectsOlderEntryAtTop) {
  std::vector<std::string> playlist;
  for (int i = 0; i < 60; ++i) {
    char name[32];
    wsprintfA(name, "movie%02d.swf", i);
    playlist.push_back(folder_.PathOf(name));
  }
  const int listed = 5;
  std::string handed = playlist[listed];
  std::transform(handed.begin(), handed.end(), handed.begin(), [](unsigned char c) { return std::toupper(c); });
  ASSERT_NE(handed, playlist[listed]);
  ASSERT_NO_FATAL_FAILURE(StartPlayer(playlist));

  EXPECT_EQ(RunSecondStart(QuoteArgument(handed)), std::optional<DWORD>(0));

  const ListBoxState state = WaitForPlaylistSize(playlist.size() + 1);
  ASSERT_EQ(state.items.size(), playlist.size() + 1);
  EXPECT_EQ(state.items.back(), handed);
  EXPECT_EQ(state.selection, listed);
  ASSERT_LT(state.visible_rows, static_cast<int>(playlist.size()) - listed) << "list too short to scroll";
  EXPECT_EQ(state.top_index, listed);

  EXPECT_EQ(player_->CloseAndWait(), std::optional<DWORD>(0));
  const std::optional<std::string> saved = folder_.Read(kPlaylistFile);
  ASSERT_TRUE(saved);
  // The two spellings compare equal when sorting, so either may come first.
  std::vector<std::string> handed_first = playlist, handed_second = playlist;
  handed_first.insert(handed_first.begin() + listed, handed);
  handed_second.insert(handed_second.begin() + listed + 1, handed);
  EXPECT_TRUE(*saved == CrLfLines(handed_first) || *saved == CrLfLines(handed_second)) << *saved;
}

// Hand-off messages as three quick second starts would send them, plus a repeat, all before
// the first tick: one run appends them sorted without regard to case, the repeat once, and
// selects the first. An empty record and an end marker with nothing queued change nothing.
TEST_F(Handoff, MessagesBeforeOneTickJoinOneSortedRun) {
  const std::vector<std::string> playlist = {folder_.PathOf("m.swf")};
  ASSERT_NO_FATAL_FAILURE(StartPlayer(playlist));
  const HWND window = player_->main_window();

  ASSERT_TRUE(SendCopyData(window, kPathTag, "", 0));
  ASSERT_TRUE(SendCopyDataText(window, kEndMarkerTag, kEndMarker));
  Sleep(kNoChangeWatchMs);
  ListBoxState state;
  ASSERT_TRUE(player_->ReadPlaylist(state)) << "the player stopped answering";
  EXPECT_EQ(state.items, playlist);

  for (const char* path : {"c.swf", "B.swf", "a.swf", "B.swf"}) {
    ASSERT_TRUE(SendCopyDataText(window, kPathTag, path));
    ASSERT_TRUE(SendCopyDataText(window, kEndMarkerTag, kEndMarker));
  }
  state = WaitForPlaylistSize(playlist.size() + 3);
  EXPECT_EQ(state.items, (std::vector<std::string>{playlist[0], "a.swf", "B.swf", "c.swf"}));
  EXPECT_EQ(state.selection, 1);
}

TEST_F(Handoff, NotExactlyOneArgumentChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(StartPlayer({folder_.PathOf("b.swf"), folder_.PathOf("a.swf")}));
  ASSERT_NO_FATAL_FAILURE(Minimise());
  ListBoxState before;
  ASSERT_TRUE(player_->ReadPlaylist(before));

  const struct {
    const char* name;
    std::string tail;
  } cases[] = {
      {"no argument", ""},
      {"two arguments", "a.swf b.swf"},
      {"unquoted path with a blank", folder_.PathOf("x y.swf")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunSecondStart(c.tail), std::optional<DWORD>(0));
    Sleep(kNoChangeWatchMs);
    ListBoxState now;
    ASSERT_TRUE(player_->ReadPlaylist(now));
    EXPECT_EQ(now, before);
    EXPECT_TRUE(IsIconic(player_->main_window())) << "the running window was restored";
  }
  CloseAndExpectPlaylistFile({folder_.PathOf("a.swf"), folder_.PathOf("b.swf")});
}

}  // namespace
