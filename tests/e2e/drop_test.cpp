// A file dragged from another program's window onto the movie area of the real player: the
// mouse is moved by real input, the system's drag loop in the other process finds the
// player's drop target, and the dropped movie joins the playlist and plays.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "adding_steps.h"
#include "drag_source.h"
#include "e2e_steps.h"
#include "list_box.h"
#include "player.h"
#include "polling.h"
#include "program_folder.h"

namespace {

using namespace tldriver;
using namespace e2e;

constexpr std::uint32_t kRed = 0xFF0000, kBlue = 0x0000FF;
constexpr DWORD kDropTimeoutMs = 10000;

TEST(DropOnMovie, FileDraggedFromAnotherWindowIsAddedAndPlays) {
  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  ASSERT_TRUE(folder.Write(kSettingsFile, kNotFirstRun));
  const std::vector<std::string> before{"http://keep.example/a.swf"};
  ASSERT_TRUE(folder.Write(kPlaylistFile, CrLfLines(before)));
  ASSERT_TRUE(folder.Write("dropped.swf", TwoColourMovie(kRed, kBlue)));
  const std::string dropped = folder.PathOf("dropped.swf");

  std::optional<Player> player = Player::Start(folder);
  ASSERT_TRUE(player);
  HWND main_window = player->WaitForMainWindow();
  ASSERT_TRUE(main_window);
  ASSERT_TRUE(WaitUntilIdle(main_window));
  RECT window{};
  ASSERT_TRUE(GetWindowRect(main_window, &window));
  // From a spot left of the player's window to the middle of its movie area.
  ASSERT_GE(window.left, 100) << "no room left of the window for the source";
  const POINT source{window.left / 2, window.top + kMovieArea.top + 40};
  const POINT target{window.left + (kMovieArea.left + kMovieArea.right) / 2,
                     window.top + (kMovieArea.top + kMovieArea.bottom) / 2};

  const DragOutcome outcome = DragFilesTo({dropped}, source, target);

  ASSERT_TRUE(outcome.started) << "the source window never got the button press";
  EXPECT_EQ(outcome.result, DRAGDROP_S_DROP);
  // Copy, the first of the player's effects that the source offers.
  EXPECT_EQ(outcome.effect, static_cast<DWORD>(DROPEFFECT_COPY));
  EXPECT_NE(std::find(outcome.feedback.begin(), outcome.feedback.end(), static_cast<DWORD>(DROPEFFECT_COPY)),
            outcome.feedback.end())
      << "the target never answered copy while the pointer was over it";

  ListBoxState state;
  ASSERT_TRUE(PollUntil(kDropTimeoutMs, [&] { return player->ReadPlaylist(state) && state.items.size() == 2; }));
  EXPECT_EQ(state.items, (std::vector<std::string>{before[0], dropped}));
  EXPECT_EQ(state.selection, 1);
  EXPECT_TRUE(WaitForMovieAreaColour(main_window, kBlue)) << "the dropped movie is not playing";
  EXPECT_EQ(player->CloseAndWait(), std::optional<DWORD>(0));
}

}  // namespace
