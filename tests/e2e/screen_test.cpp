// The main window as it shows on screen, read back from a capture of the display: its size and
// place, the bars' colours (the top bar's gradient, the plain bottom bar), the colour grid, and
// the movie area, which shows the window green when nothing plays and black once a movie was
// played (the player writes a black background at start, which wins over the movie's own).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "e2e_steps.h"
#include "main_window_layout.h"
#include "player.h"
#include "polling.h"
#include "program_folder.h"
#include "screen_capture.h"
#include "blank_movie.h"

namespace {

using namespace tldriver;
using namespace e2e;

constexpr DWORD kSettleTimeoutMs = 10000;
constexpr UINT kIdleTimeoutMs = 10000;
constexpr COLORREF kBlack = RGB(0, 0, 0);
// Near white: the middle of the top bar's gradient stops just short of its end colour.
constexpr int kNearWhiteChannel = 0xF8;

int Red(COLORREF c) { return GetRValue(c); }
int Green(COLORREF c) { return GetGValue(c); }
int Blue(COLORREF c) { return GetBValue(c); }
int Brightness(COLORREF c) { return Red(c) + Green(c) + Blue(c); }

std::string Hex(COLORREF c) {
  char text[16];
  snprintf(text, sizeof text, "%02X %02X %02X", Red(c), Green(c), Blue(c));
  return text;
}

::testing::AssertionResult ColourAt(const ScreenCapture& shot, int x, int y, COLORREF expected, int tolerance = 0) {
  const COLORREF actual = shot.Pixel(x, y);
  if (std::abs(Red(actual) - Red(expected)) <= tolerance && std::abs(Green(actual) - Green(expected)) <= tolerance &&
      std::abs(Blue(actual) - Blue(expected)) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "at " << x << "," << y << ": " << Hex(actual) << ", expected "
                                       << Hex(expected);
}

// Points of the movie area: the middle and one near each corner.
void ExpectMovieArea(const ScreenCapture& shot, COLORREF expected) {
  const RECT& a = kMovieArea;
  constexpr int kInset = 3;
  const POINT points[] = {{(a.left + a.right) / 2, (a.top + a.bottom) / 2},
                          {a.left + kInset, a.top + kInset},
                          {a.right - 1 - kInset, a.top + kInset},
                          {a.left + kInset, a.bottom - 1 - kInset},
                          {a.right - 1 - kInset, a.bottom - 1 - kInset}};
  for (const POINT& p : points) EXPECT_TRUE(ColourAt(shot, p.x, p.y, expected)) << "movie area";
}

// Green at the ends, where the bar's side panels sit, and a gradient in between that rises to
// near white in the middle and falls again.
void ExpectTopBar(const ScreenCapture& shot) {
  const int y = kTopBarClearRowY;
  EXPECT_TRUE(ColourAt(shot, 20, y, kWindowGreen)) << "left end of the top bar";
  EXPECT_TRUE(ColourAt(shot, kMainWidth - 20, y, kWindowGreen, 8)) << "right end of the top bar";

  const int gradient_left = kPanelBorder + kTopBarLeftPanelWidth + 2;
  const int gradient_right = kMainWidth - kPanelBorder - kTopBarRightPanelWidth - 3;
  const int middle = kMainWidth / 2;
  const COLORREF centre = shot.Pixel(middle, y);
  EXPECT_GE(Red(centre), kNearWhiteChannel) << Hex(centre);
  EXPECT_GE(Green(centre), kNearWhiteChannel) << Hex(centre);
  EXPECT_GE(Blue(centre), kNearWhiteChannel) << Hex(centre);
  const int quarters[] = {gradient_left, (gradient_left + middle) / 2, middle, (middle + gradient_right) / 2,
                          gradient_right};
  for (int i = 0; i + 1 < 5; ++i) {
    const int a = Brightness(shot.Pixel(quarters[i], y)), b = Brightness(shot.Pixel(quarters[i + 1], y));
    if (quarters[i + 1] <= middle) {
      EXPECT_LT(a, b) << "the gradient does not rise from x " << quarters[i] << " to " << quarters[i + 1];
    } else {
      EXPECT_GT(a, b) << "the gradient does not fall from x " << quarters[i] << " to " << quarters[i + 1];
    }
  }
  // Its ends lie between the green and the white.
  for (int x : {gradient_left, gradient_right}) {
    const COLORREF c = shot.Pixel(x, y);
    EXPECT_GT(Brightness(c), Brightness(kWindowGreen)) << "x " << x << ": " << Hex(c);
    EXPECT_LT(Brightness(c), Brightness(centre)) << "x " << x << ": " << Hex(c);
  }
}

void ExpectBottomBar(const ScreenCapture& shot) {
  for (int x = 5; x < kMainWidth - 5; x += 97) {
    EXPECT_TRUE(ColourAt(shot, x, kBottomBarClearRowY, kWindowGreen)) << "bottom bar";
  }
}

// The sixteen standard colours, 8 columns by 2 rows. The first cell carries the mark of the
// picked colour and is left out.
void ExpectColorGrid(const ScreenCapture& shot) {
  struct Cell {
    int index;
    COLORREF colour;
    const char* name;
  };
  const Cell cells[] = {
      {1, RGB(0x80, 0, 0), "maroon"},      {2, RGB(0, 0x80, 0), "green"},        {3, RGB(0x80, 0x80, 0), "olive"},
      {4, RGB(0, 0, 0x80), "navy"},        {5, RGB(0x80, 0, 0x80), "purple"},    {6, RGB(0, 0x80, 0x80), "teal"},
      {7, RGB(0x80, 0x80, 0x80), "gray"},  {8, RGB(0xC0, 0xC0, 0xC0), "silver"}, {9, RGB(0xFF, 0, 0), "red"},
      {10, RGB(0, 0xFF, 0), "lime"},       {11, RGB(0xFF, 0xFF, 0), "yellow"},   {12, RGB(0, 0, 0xFF), "blue"},
      {13, RGB(0xFF, 0, 0xFF), "fuchsia"}, {14, RGB(0, 0xFF, 0xFF), "aqua"},     {15, RGB(0xFF, 0xFF, 0xFF), "white"},
  };
  for (const Cell& cell : cells) {
    const int x = kColorGridOrigin.x + (cell.index % 8) * kColorGridCellWidth + kColorGridCellWidth / 2;
    const int y = kColorGridOrigin.y + (cell.index / 8) * kColorGridCellHeight + kColorGridCellHeight / 2;
    EXPECT_TRUE(ColourAt(shot, x, y, cell.colour)) << cell.name << " cell";
  }
}

// The window's place and everything but the movie area.
void ExpectChrome(HWND window, const ScreenCapture& shot) {
  RECT r{};
  ASSERT_TRUE(GetWindowRect(window, &r));
  EXPECT_EQ(r.right - r.left, kMainWidth);
  EXPECT_EQ(r.bottom - r.top, kMainHeight);
  EXPECT_NEAR(r.left, (GetSystemMetrics(SM_CXSCREEN) - kMainWidth) / 2, 1);
  EXPECT_NEAR(r.top, (GetSystemMetrics(SM_CYSCREEN) - kMainHeight) / 2, 1);
  ExpectTopBar(shot);
  ExpectBottomBar(shot);
  ExpectColorGrid(shot);
}

// Boxes that stood over the window close and the movie starts after the window is first
// shown, so the capture is taken again until the middle of the movie area shows its colour.
std::optional<ScreenCapture> CaptureWhenSettled(HWND window, COLORREF movie_area) {
  const POINT middle{(kMovieArea.left + kMovieArea.right) / 2, (kMovieArea.top + kMovieArea.bottom) / 2};
  std::optional<ScreenCapture> shot;
  PollUntil(kSettleTimeoutMs, [&] {
    shot = ScreenCapture::OfWindow(window);
    return shot && shot->Pixel(middle.x, middle.y) == movie_area;
  });
  return shot;
}

// Waits until the player takes messages again, which it does only after its first-show work
// (playing the start movie) is done.
bool WaitUntilIdle(HWND window) {
  DWORD_PTR ignored = 0;
  return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kIdleTimeoutMs, &ignored) != 0;
}

// Keeps the pointer off the window, so no hint shows up in a capture.
void MovePointerAway() { SetCursorPos(0, 0); }

TEST(Screen, FirstRunShowsWindowGreenMovieArea) {
  MovePointerAway();
  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  std::optional<Player> player = Player::Start(folder);
  ASSERT_TRUE(player);
  HWND window = player->WaitForMainWindow();
  ASSERT_TRUE(window);
  ASSERT_TRUE(DeclineFirstRunQuestion(player->id()));
  ASSERT_TRUE(WaitUntilIdle(window));

  std::optional<ScreenCapture> shot = CaptureWhenSettled(window, kWindowGreen);
  ASSERT_TRUE(shot);
  ExpectChrome(window, *shot);
  ExpectMovieArea(*shot, kWindowGreen);
  EXPECT_EQ(player->CloseAndWait(), std::optional<DWORD>(0));
}

TEST(Screen, PlayedMovieShowsBlackMovieArea) {
  MovePointerAway();
  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  ASSERT_TRUE(folder.Write(kSettingsFile, kNotFirstRun));
  // A red movie whose stage covers the middle of the view: painting its own background there
  // instead of the black one the player wrote would show red.
  ASSERT_TRUE(folder.Write("red.swf", testsupport::WriteSwf({.frame_count = 12, .background_rgb = 0xFF0000})));
  std::optional<Player> player = Player::Start(folder, {folder.PathOf("red.swf")});
  ASSERT_TRUE(player);
  HWND window = player->WaitForMainWindow();
  ASSERT_TRUE(window);
  ASSERT_TRUE(WaitUntilIdle(window));

  std::optional<ScreenCapture> shot = CaptureWhenSettled(window, kBlack);
  ASSERT_TRUE(shot);
  ExpectChrome(window, *shot);
  ExpectMovieArea(*shot, kBlack);
  EXPECT_EQ(player->CloseAndWait(), std::optional<DWORD>(0));
}

}  // namespace
