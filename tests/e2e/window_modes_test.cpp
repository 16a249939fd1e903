// The frameless window driven as a user drives it: dragged by its top bar with the real mouse,
// folded and unfolded, and the playlist editor opened, edited and confirmed.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "e2e_steps.h"
#include "graphic_click.h"
#include "main_window_layout.h"
#include "player.h"
#include "polling.h"
#include "program_folder.h"
#include "window_search.h"

namespace {

using namespace tldriver;
using namespace e2e;

constexpr DWORD kSettleTimeoutMs = 10000;
// The top bar's left panel (the caption, the page labels and the fold image), 162 wide, inside
// the bar's bevel, in the bar's client coordinates (its border is outside them).
constexpr int kBevel = 1;
constexpr RECT kTopBarLeftPanel{kBevel, kBevel, kBevel + 162, 71 - 2 * kPanelBorder - kBevel};
// The fold and unfold images share one place in it.
constexpr POINT kFoldImageCentre{108 + 24, 19 + 24};
// The editor's button in the top bar (619, 5; 21 x 24).
constexpr POINT kEditorButtonCentre{619 + 10, 5 + 12};

RECT WindowRect(HWND w) {
  RECT r{};
  GetWindowRect(w, &r);
  return r;
}

bool IsTopmost(HWND w) { return (GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

// A real mouse event at a screen point, as the hardware would deliver it.
void SendMouse(DWORD flags, POINT at) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = MulDiv(at.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
  input.mi.dy = MulDiv(at.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
  SendInput(1, &input, sizeof input);
}

struct Running {
  ProgramFolder folder;
  std::optional<Player> player;
  HWND main_window = nullptr;
};

::testing::AssertionResult StartPlayer(Running& run, const std::string& playlist = "") {
  if (!run.folder.ok() || !run.folder.Write(kSettingsFile, kNotFirstRun) ||
      !run.folder.Write(kPlaylistFile, playlist)) {
    return ::testing::AssertionFailure() << "the program folder could not be made";
  }
  run.player = Player::Start(run.folder);
  if (!run.player) return ::testing::AssertionFailure() << "the player did not start";
  run.main_window = run.player->WaitForMainWindow();
  if (!run.main_window) return ::testing::AssertionFailure() << "no main window";
  return ::testing::AssertionSuccess();
}

TEST(WindowModes, DraggingTheTopBarMovesTheWindow) {
  Running run;
  ASSERT_TRUE(StartPlayer(run));
  const RECT before = WindowRect(run.main_window);
  // A point of the bar where only its gradient shows.
  POINT at{before.left + kMainWidth / 2, before.top + kTopBarClearRowY};
  SendMouse(0, at);
  Sleep(300);
  SendMouse(MOUSEEVENTF_LEFTDOWN, at);
  Sleep(500);  // the system's move loop starts on the press
  constexpr int kDx = 90, kDy = 70;
  for (int step = 1; step <= 10; ++step) {
    SendMouse(0, POINT{at.x + kDx * step / 10, at.y + kDy * step / 10});
    Sleep(50);
  }
  SendMouse(MOUSEEVENTF_LEFTUP, POINT{at.x + kDx, at.y + kDy});
  const bool moved = PollUntil(kSettleTimeoutMs, [&] {
    const RECT now = WindowRect(run.main_window);
    return now.left == before.left + kDx && now.top == before.top + kDy;
  });
  const RECT after = WindowRect(run.main_window);
  EXPECT_TRUE(moved) << "from " << before.left << "," << before.top << " to " << after.left << "," << after.top;
  EXPECT_EQ(after.right - after.left, kMainWidth);
  EXPECT_EQ(after.bottom - after.top, kMainHeight);
  EXPECT_EQ(run.player->CloseAndWait(), std::optional<DWORD>(0));
}

bool ClientHeightIs(HWND w, int height) {
  RECT client{};
  GetClientRect(w, &client);
  return client.bottom == height;
}

// The keyword box's drop-down list, opened and closed before folding: the list is a topmost
// window of its own, and the folded window still has to reach the topmost band.
TEST(WindowModes, FoldGivesTheSmallTopmostWindowAndUnfoldBringsItBack) {
  Running run;
  ASSERT_TRUE(StartPlayer(run));
  const RECT normal = WindowRect(run.main_window);
  HWND top_bar = FindChildWindowAt(run.main_window, kControlClass, kTopBarRect);
  ASSERT_NE(top_bar, nullptr);
  HWND left_panel = FindChildWindowAt(top_bar, kControlClass, kTopBarLeftPanel);
  ASSERT_NE(left_panel, nullptr);

  HWND keyword_box = FindDescendantWindow(run.main_window, "ComboBox");
  ASSERT_NE(keyword_box, nullptr);
  SendMessageW(keyword_box, CB_SHOWDROPDOWN, TRUE, 0);
  HWND list = FindTopLevelWindow("ComboLBox", run.player->id(), [](HWND w) { return IsWindowVisible(w) != 0; });
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(WindowRect(list).left, WindowRect(keyword_box).left);  // hangs under the box
  EXPECT_GE(WindowRect(list).top, WindowRect(keyword_box).top + 10);
  SendMessageW(keyword_box, CB_SHOWDROPDOWN, FALSE, 0);
  EXPECT_FALSE(IsWindowVisible(list));

  // The fold handler sizes the window in two steps and then raises it into the topmost band:
  // the state is read once all of it has happened, not at the first step.
  ASSERT_TRUE(PostLeftClick(left_panel, kFoldImageCentre));
  PollUntil(kSettleTimeoutMs, [&] {
    return WindowRect(run.main_window).right - normal.left == 158 && ClientHeightIs(run.main_window, 169) &&
           IsTopmost(run.main_window);
  });
  EXPECT_EQ(WindowRect(run.main_window).right - normal.left, 158);
  EXPECT_TRUE(ClientHeightIs(run.main_window, 169));
  EXPECT_EQ(WindowRect(run.main_window).left, normal.left);
  EXPECT_EQ(WindowRect(run.main_window).top, normal.top);
  EXPECT_TRUE(IsTopmost(run.main_window));

  ASSERT_TRUE(PostLeftClick(left_panel, kFoldImageCentre));
  PollUntil(kSettleTimeoutMs, [&] {
    const RECT now = WindowRect(run.main_window);
    return EqualRect(&now, &normal) != 0 && !IsTopmost(run.main_window);
  });
  const RECT unfolded = WindowRect(run.main_window);
  EXPECT_TRUE(EqualRect(&unfolded, &normal));
  EXPECT_FALSE(IsTopmost(run.main_window));
  EXPECT_EQ(run.player->CloseAndWait(), std::optional<DWORD>(0));
}

HWND ChildButton(HWND dialog, const std::string& caption) {
  for (HWND child = FindWindowExW(dialog, nullptr, L"Button", nullptr); child;
       child = FindWindowExW(dialog, child, L"Button", nullptr)) {
    if (WindowText(child) == caption) return child;
  }
  return nullptr;
}

TEST(PlaylistEditor, EditedTextBecomesThePlaylistOnOk) {
  Running run;
  ASSERT_TRUE(StartPlayer(run, CrLfLines({"http://example.com/b.swf"})));
  HWND top_bar = FindChildWindowAt(run.main_window, kControlClass, kTopBarRect);
  ASSERT_NE(top_bar, nullptr);
  ASSERT_TRUE(PostLeftClick(top_bar, kEditorButtonCentre));
  HWND editor = WaitForVisibleTopLevelWindow("TForm1", run.player->id(), kWindowTimeoutMs);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(WindowText(editor), "编辑播放列表");
  RECT client{};
  GetClientRect(editor, &client);
  EXPECT_EQ(client.right, 555);
  EXPECT_EQ(client.bottom, 382);
  EXPECT_FALSE(IsWindowEnabled(run.main_window));  // modal over the main window

  HWND memo = FindDescendantWindow(editor, "Edit");
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(WindowText(memo), "http://example.com/b.swf");
  // Typed at the end: a new line and a second address.
  SendMessageW(memo, EM_SETSEL, 1000, 1000);
  for (wchar_t c : std::wstring(L"\rhttp://example.com/a.swf")) SendMessageW(memo, WM_CHAR, c, 0);
  HWND ok = ChildButton(editor, "确定");
  ASSERT_NE(ok, nullptr);
  PostMessageW(ok, BM_CLICK, 0, 0);
  ASSERT_TRUE(WaitForWindowGone(editor, kCloseTimeoutMs) || !IsWindowVisible(editor));
  EXPECT_TRUE(PollUntil(kSettleTimeoutMs, [&] { return IsWindowEnabled(run.main_window) != 0; }));

  ListBoxState list;
  ASSERT_TRUE(PollUntil(kSettleTimeoutMs, [&] { return run.player->ReadPlaylist(list) && list.items.size() == 2; }));
  EXPECT_TRUE(SameEntries(list.items, {"http://example.com/b.swf", "http://example.com/a.swf"}));
  // The program goes on after the editor closed, and saves the new list at its close.
  EXPECT_TRUE(IsWindow(run.main_window));
  EXPECT_EQ(run.player->CloseAndWait(), std::optional<DWORD>(0));
  EXPECT_EQ(run.folder.Read(kPlaylistFile),
            std::optional<std::string>(CrLfLines({"http://example.com/a.swf", "http://example.com/b.swf"})));
}

}  // namespace
