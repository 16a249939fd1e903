// A movie that waits on its first frame for a click on its play button, played in the real
// player: the mouse messages of a click in the main view go through the window's message loop
// and hook to the movie, which then goes on to its next frame and shows it.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "action_assembler.h"
#include "e2e_steps.h"
#include "graphic_click.h"
#include "main_window_layout.h"
#include "player.h"
#include "polling.h"
#include "program_folder.h"
#include "screen_capture.h"
#include "swf_writer/swf_writer.h"

namespace {

using namespace tldriver;
using namespace e2e;

constexpr DWORD kPlayTimeoutMs = 10000;
constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0);

// Frame 1: a red play button over the whole stage, and a stop. Frame 2: green, and a stop.
std::string PreloaderMovie() {
  constexpr std::int32_t kPx = 20;
  swfwrite::SwfBuilder b;
  b.version = 6;
  b.xmax = 100 * kPx;
  b.ymax = 100 * kPx;
  b.frameCount = 2;
  b.background(255, 255, 255);
  auto square = [&](std::uint16_t id, swfwrite::Rgba color) {
    swfwrite::ShapeBuilder s(3, swfwrite::Styles{{swfwrite::Fill::solid(color)}, {}});
    s.select(1, 0, 0).rectangle(0, 0, 100 * kPx, 100 * kPx);
    b.defineShape(id, s, 0, 100 * kPx, 0, 100 * kPx);
  };
  square(1, {255, 0, 0, 255});
  square(2, {0, 255, 0, 255});
  // Released over the button (over-down to over-up): play.
  b.defineButton2(10, {swfwrite::ButtonPart{1 | 2 | 4 | 8, 1, 1, {}}},
                  {swfwrite::ButtonCondition{1u << 3, 0, testsupport::AssembleActions("play\nend")}});
  b.place(10, 1).doAction({testsupport::AssembleActions("stop\nend")}).showFrame();
  b.removeObject2(1).place(2, 1).doAction({testsupport::AssembleActions("stop\nend")}).showFrame().end();
  const swfwrite::Bytes bytes = b.fws();
  return std::string(bytes.begin(), bytes.end());
}

bool WaitUntilIdle(HWND window) {
  DWORD_PTR ignored = 0;
  return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kPlayTimeoutMs, &ignored) != 0;
}

// The middle of the movie area, on the screen.
POINT MovieMiddle(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return {r.left + (kMovieArea.left + kMovieArea.right) / 2, r.top + (kMovieArea.top + kMovieArea.bottom) / 2};
}

COLORREF MiddleColour(HWND window) {
  std::optional<ScreenCapture> shot = ScreenCapture::OfWindow(window);
  if (!shot) return CLR_INVALID;
  return shot->Pixel((kMovieArea.left + kMovieArea.right) / 2, (kMovieArea.top + kMovieArea.bottom) / 2);
}

struct ViewSearch {
  POINT point;
  HWND found = nullptr;
};

BOOL CALLBACK FindViewAt(HWND child, LPARAM lp) {
  auto* search = reinterpret_cast<ViewSearch*>(lp);
  char name[64] = {};
  GetClassNameA(child, name, sizeof name);
  RECT r{};
  GetWindowRect(child, &r);
  if (std::string(name) == "TLFlashWindow" && IsWindowVisible(child) && PtInRect(&r, search->point)) {
    search->found = child;
    return FALSE;
  }
  return TRUE;
}

// The movie control of the main view: the window of the control's class under the middle of
// the movie area.
HWND MovieView(HWND window) {
  ViewSearch search{MovieMiddle(window)};
  EnumChildWindows(window, FindViewAt, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

TEST(MovieClick, APreloaderWaitingForItsPlayButtonGoesOnAfterOneClickInTheMainView) {
  SetCursorPos(0, 0);
  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  ASSERT_TRUE(folder.Write(kSettingsFile, kNotFirstRun));
  ASSERT_TRUE(folder.Write("preloader.swf", PreloaderMovie()));
  std::optional<Player> player = Player::Start(folder, {folder.PathOf("preloader.swf")});
  ASSERT_TRUE(player);
  HWND window = player->WaitForMainWindow();
  ASSERT_TRUE(window);
  ASSERT_TRUE(WaitUntilIdle(window));

  EXPECT_TRUE(PollUntil(kPlayTimeoutMs, [&] { return MiddleColour(window) == kRed; })) << "the first frame";
  // It waits there: a while later it still shows the button.
  Sleep(500);
  EXPECT_EQ(MiddleColour(window), kRed);
  if (std::optional<ScreenCapture> before = ScreenCapture::OfWindow(window)) before->SaveBmp(folder.PathOf("before.bmp"));

  // The mouse messages a click gives, where the pointer is: it moves there, presses, releases.
  HWND view = MovieView(window);
  ASSERT_TRUE(view);
  POINT at = MovieMiddle(window);
  ScreenToClient(view, &at);
  const LPARAM where = MAKELPARAM(at.x, at.y);
  ASSERT_TRUE(PostMessageA(view, WM_MOUSEMOVE, 0, where));
  ASSERT_TRUE(PostLeftClick(view, at));
  EXPECT_TRUE(PollUntil(kPlayTimeoutMs, [&] { return MiddleColour(window) == kGreen; }))
      << "the movie did not go on after the click";
  if (std::optional<ScreenCapture> after = ScreenCapture::OfWindow(window)) after->SaveBmp(folder.PathOf("after.bmp"));
  EXPECT_EQ(player->CloseAndWait(), std::optional<DWORD>(0));
}

}  // namespace
