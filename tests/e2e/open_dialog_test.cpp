// The open button of the real program: the system's open dialog shows with the player's title
// and filter, files are chosen in it by typing, and they join the end of the playlist, the
// first of them played.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "adding_steps.h"
#include "e2e_steps.h"
#include "file_dialog.h"
#include "keyboard.h"
#include "list_box.h"
#include "player.h"
#include "polling.h"
#include "program_folder.h"
#include "window_search.h"

namespace {

using namespace tldriver;
using namespace e2e;

constexpr char kOpenDialogTitle[] = "打开flash文件";
constexpr char kFilterName[] = "flash文件";
// The explorer dialog's file-type combo box (cmb1 of dlgs.h).
constexpr int kFileTypeCombo = 0x0470;
constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;
constexpr DWORD kAddTimeoutMs = 10000;

TEST(OpenDialog, ChosenFilesMoveToTheEndAndTheFirstPlays) {
  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  ASSERT_TRUE(folder.Write(kSettingsFile, kNotFirstRun));
  ASSERT_TRUE(folder.Write("a.swf", TwoColourMovie(kRed, kGreen)));
  ASSERT_TRUE(folder.Write("b.swf", TwoColourMovie(kRed, kBlue)));
  const std::string a = folder.PathOf("a.swf"), b = folder.PathOf("b.swf");
  // b.swf is listed in the middle already: choosing it again moves it to the end.
  ASSERT_TRUE(folder.Write(kPlaylistFile, CrLfLines({"http://keep.example/x.swf", b, "http://keep.example/y.swf"})));

  std::optional<Player> player = Player::Start(folder);
  ASSERT_TRUE(player);
  HWND main_window = player->WaitForMainWindow();
  ASSERT_TRUE(main_window);
  ASSERT_TRUE(WaitUntilIdle(main_window));

  ASSERT_TRUE(ClickTopBarButton(main_window, kOpenButton));
  HWND dialog = WaitForFileDialog(player->id(), kMessageBoxTimeoutMs);
  ASSERT_TRUE(dialog) << "no open dialog";
  EXPECT_EQ(WindowText(dialog), kOpenDialogTitle);
  HWND types = GetDlgItem(dialog, kFileTypeCombo);
  ASSERT_TRUE(types) << "no file-type box";
  EXPECT_EQ(WindowText(types), kFilterName);

  // It opens in the program's folder, where the filter leaves the two movies beside the program and its files.
  HWND files = FindDescendantWindow(dialog, "SysListView32");
  ASSERT_TRUE(files) << "no file list";
  LRESULT listed = 0;
  EXPECT_TRUE(PollUntil(kMessageBoxTimeoutMs, [&] { return (listed = SendMessageW(files, LVM_GETITEMCOUNT, 0, 0)) == 2; }))
      << listed << " files listed";
  // Two names typed at once choose both.
  SetForegroundWindow(dialog);
  ASSERT_TRUE(PollUntil(kMessageBoxTimeoutMs, [&] { return GetForegroundWindow() == dialog; }))
      << "the dialog never became the foreground window";
  ASSERT_TRUE(TypeText("\"b.swf\" \"a.swf\""));
  ASSERT_TRUE(PollUntil(kMessageBoxTimeoutMs, [&] { return WindowText(FileNameBox(dialog)) == "\"b.swf\" \"a.swf\""; }))
      << "the typing did not reach the file-name box: " << WindowText(FileNameBox(dialog));
  ASSERT_TRUE(PressKey(VK_RETURN));
  ASSERT_TRUE(WaitForWindowGone(dialog, kCloseTimeoutMs));

  ListBoxState state;
  ASSERT_TRUE(PollUntil(kAddTimeoutMs, [&] { return player->ReadPlaylist(state) && state.items.size() == 4; }))
      << state.items.size() << " entries";
  // The two at the end in the order the dialog reported them, the first of them played.
  ASSERT_EQ(std::vector<std::string>(state.items.begin(), state.items.begin() + 2),
            (std::vector<std::string>{"http://keep.example/x.swf", "http://keep.example/y.swf"}));
  const std::string first = state.items[2], second = state.items[3];
  EXPECT_TRUE((first == b && second == a) || (first == a && second == b)) << first << " then " << second;
  EXPECT_EQ(state.selection, 2);
  EXPECT_TRUE(WaitForMovieAreaColour(main_window, first == a ? kGreen : kBlue)) << first << " is not playing";
  EXPECT_EQ(player->CloseAndWait(), std::optional<DWORD>(0));
}

}  // namespace
