// Saving the movie that plays, with the real program: the save button of the top bar opens the
// system's save dialog, and the file chosen there receives the bytes served for the movie's
// web address. While the movie is still loading the button is refused with a note instead.
// The movie comes from a small HTTP server on 127.0.0.1 run by this test.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "e2e_steps.h"
#include "file_dialog.h"
#include "graphic_click.h"
#include "loopback_http_server.h"
#include "main_window_layout.h"
#include "message_box.h"
#include "player.h"
#include "polling.h"
#include "program_folder.h"
#include "blank_movie.h"
#include "window_search.h"

namespace {

using namespace tldriver;
using namespace e2e;
using testsupport::LoopbackHttpServer;

constexpr char kRefusal[] = "请等待当前flash装载完全后再保存，或者请鼠标右键点击下面的\"下载当前flash\"链接来下载。";
constexpr char kSaveDialogTitle[] = "保存flash文件";
constexpr char kMoviePath[] = "/movie.swf";

// The player fetches the movie on a worker thread; a few kilobytes over loopback take well
// under a second, the rest is Wine starting up.
constexpr DWORD kFetchStartTimeoutMs = 20000;
constexpr DWORD kLoadTimeoutMs = 30000;
constexpr DWORD kSavedFileTimeoutMs = 15000;
// How long the player is watched for a dialog that must not come.
constexpr DWORD kNoDialogWatchMs = 2000;
// The slow server holds the movie back longer than the refusal takes to show and answer.
constexpr DWORD kSlowAnswerDelayMs = 60000;

std::string MovieBytes() { return testsupport::WriteSwf({.frame_count = 24, .background_rgb = 0x3366CC}); }

::testing::AssertionResult ClickSaveButton(HWND main_window) {
  HWND top_bar = FindChildWindowAt(main_window, kControlClass, kTopBarRect);
  if (!top_bar) return ::testing::AssertionFailure() << "no top bar at its place in the main window";
  const POINT centre{(kSaveButton.left + kSaveButton.right) / 2, (kSaveButton.top + kSaveButton.bottom) / 2};
  if (!PostLeftClick(top_bar, centre)) return ::testing::AssertionFailure() << "the click could not be posted";
  return ::testing::AssertionSuccess();
}

// A message box proper, not another dialog of the same class: it has the box's text control.
bool IsMessageBox(HWND window) {
  constexpr int kMessageTextId = 0xFFFF;
  return window && GetDlgItem(window, kMessageTextId) != nullptr;
}

// Answers a refusal with OK and checks that it was one.
::testing::AssertionResult DismissRefusal(HWND box) {
  if (::testing::AssertionResult refusal = IsNotice(box, kRefusal, /*asks=*/false); !refusal) return refusal;
  if (!ClickButton(box, IDOK) || !WaitForWindowGone(box, kCloseTimeoutMs)) {
    return ::testing::AssertionFailure() << "the refusal did not take OK";
  }
  return ::testing::AssertionSuccess();
}

// Presses save until the dialog opens: the movie is loaded when the player stops refusing.
// Each refusal on the way must be the proper one.
HWND OpenSaveDialogOnceLoaded(DWORD process_id, HWND main_window) {
  const DWORD start = GetTickCount();
  while (ElapsedSince(start) < kLoadTimeoutMs) {
    if (!ClickSaveButton(main_window)) return nullptr;
    HWND dialog = nullptr;
    HWND box = PollUntil(kMessageBoxTimeoutMs, [&]() -> HWND {
      dialog = FindFileDialog(process_id);
      if (dialog) return dialog;
      HWND other = FindMessageBox(process_id);
      return IsMessageBox(other) ? other : nullptr;
    });
    if (dialog) return dialog;
    if (!box) return nullptr;
    EXPECT_TRUE(DismissRefusal(box));
  }
  return nullptr;
}

TEST(SaveMovie, WebMovieIsSavedByteForByteUnderTheChosenName) {
  const std::string movie = MovieBytes();
  LoopbackHttpServer server({.any_path = movie});
  ASSERT_TRUE(server.Listening());
  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  ASSERT_TRUE(folder.Write(kSettingsFile, kNotFirstRun));

  std::optional<Player> player = Player::Start(folder, {server.Url(kMoviePath)});
  ASSERT_TRUE(player);
  HWND main_window = player->WaitForMainWindow();
  ASSERT_TRUE(main_window);
  ASSERT_TRUE(PollUntil(kFetchStartTimeoutMs, [&] { return server.AnswersSent() >= 1; }))
      << "the player never fetched its argument";

  HWND dialog = OpenSaveDialogOnceLoaded(player->id(), main_window);
  ASSERT_TRUE(dialog) << "no save dialog";
  EXPECT_EQ(WindowText(dialog), kSaveDialogTitle);

  // Typed without an extension: the dialog adds the default one.
  ASSERT_TRUE(SetFileName(dialog, folder.PathOf("saved")));
  ASSERT_TRUE(ClickButton(dialog, IDOK));
  ASSERT_TRUE(WaitForWindowGone(dialog, kCloseTimeoutMs));

  const std::string saved_path = folder.PathOf("saved.swf");
  const std::optional<std::string> saved = PollUntil(kSavedFileTimeoutMs, [&]() -> std::optional<std::string> {
    std::optional<std::string> bytes = ReadFileBytes(saved_path);
    return bytes && bytes->size() >= movie.size() ? bytes : std::nullopt;
  });
  ASSERT_TRUE(saved) << "nothing complete at " << saved_path;
  EXPECT_TRUE(SameBytes(*saved, movie));
  EXPECT_FALSE(folder.Exists("saved"));

  EXPECT_EQ(FindMessageBox(player->id()), nullptr) << "the save reported something";
  EXPECT_EQ(player->CloseAndWait(), std::optional<DWORD>(0));
}

TEST(SaveMovie, RefusedWithNoteAndNoDialogWhileWebMovieLoads) {
  LoopbackHttpServer server({.any_path = MovieBytes(), .answer_delay_ms = kSlowAnswerDelayMs});
  ASSERT_TRUE(server.Listening());
  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  ASSERT_TRUE(folder.Write(kSettingsFile, kNotFirstRun));

  std::optional<Player> player = Player::Start(folder, {server.Url(kMoviePath)});
  ASSERT_TRUE(player);
  HWND main_window = player->WaitForMainWindow();
  ASSERT_TRUE(main_window);
  ASSERT_TRUE(PollUntil(kFetchStartTimeoutMs, [&] { return server.RequestsReceived() >= 1; }))
      << "the player never asked for its argument";

  ASSERT_TRUE(ClickSaveButton(main_window));
  HWND box = WaitForMessageBox(player->id(), kMessageBoxTimeoutMs);
  ASSERT_TRUE(box) << "no refusal";
  EXPECT_EQ(FindFileDialog(player->id()), nullptr);
  EXPECT_EQ(server.AnswersSent(), 0) << "the movie was no longer loading";
  EXPECT_TRUE(IsNotice(box, kRefusal, /*asks=*/false));
  ASSERT_TRUE(ClickButton(box, IDOK));
  ASSERT_TRUE(WaitForWindowGone(box, kCloseTimeoutMs));

  EXPECT_EQ(WaitForFileDialog(player->id(), kNoDialogWatchMs), nullptr) << "a save dialog after the refusal";
  EXPECT_EQ(player->CloseAndWait(), std::optional<DWORD>(0));
}

}  // namespace
