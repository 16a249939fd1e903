// The program as a user meets it on a machine with a sound device: a music video plays with
// its sound, and the volume bar sets how loud it is heard.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include "e2e_steps.h"
#include "graphic_click.h"
#include "heard_sound.h"
#include "main_window_layout.h"
#include "player.h"
#include "polling.h"
#include "program_folder.h"

namespace {

using namespace tldriver;
using sound_e2e::HeardSound;
using sound_e2e::kRate;

constexpr char kMusicVideo[] = "/ffmpeg/mjpeg_mp3_128x96_12fps_60s.swf";  // a minute of JPEG frames and MP3
constexpr double kSilence = 1.0;  // RMS below which nothing is heard

// A click on the volume bar at x pixels from its left edge.
::testing::AssertionResult ClickVolumeBar(HWND main_window, int x) {
  HWND top_bar = FindChildWindowAt(main_window, e2e::kControlClass, e2e::kTopBarRect);
  if (!top_bar) return ::testing::AssertionFailure() << "no top bar";
  if (!PostLeftClick(top_bar, POINT{e2e::kVolumeBar.left + x, e2e::kVolumeBar.top + 12}))
    return ::testing::AssertionFailure() << "the click could not be posted";
  return ::testing::AssertionSuccess();
}

// The level of the next `seconds` of the recording, after 0.4 s for a change to come through.
double LevelOfNext(const HeardSound& heard, double seconds) {
  const std::uint64_t from = heard.Frames() + static_cast<std::uint64_t>(0.4 * kRate);
  const auto frames = static_cast<std::uint64_t>((seconds + 0.4) * kRate);
  if (!heard.WaitFor(frames)) return -1;
  return heard.Level(from, from + static_cast<std::uint64_t>(seconds * kRate));
}

TEST(PlayerHeard, AMusicVideoIsHeardAtTheLevelOfTheVolumeBar) {
  const auto heard = HeardSound::FromEnvironment();
  if (!heard) GTEST_SKIP() << "no sound device of the test's own (run through with_pulseaudio.sh)";
  const std::string movie = std::string(TL_CORPUS_DIR) + kMusicVideo;
  if (GetFileAttributesA(movie.c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "corpus absent: " << movie;

  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  ASSERT_TRUE(folder.Write(e2e::kSettingsFile, e2e::kNotFirstRun));
  auto run = Player::Start(folder, {movie});
  ASSERT_TRUE(run);
  HWND main_window = run->WaitForMainWindow();
  ASSERT_TRUE(main_window);

  // The sound arrives.
  ASSERT_TRUE(ClickVolumeBar(main_window, 83));  // 98 %
  const bool sounding = PollUntil(15000, [&] {
    const std::uint64_t now = heard->Frames();
    return now > kRate / 2 && heard->Level(now - kRate / 2, now) > 100;
  });
  ASSERT_TRUE(sounding) << "the movie's sound never reached the device";

  const double loud = LevelOfNext(*heard, 2.0);
  ASSERT_TRUE(ClickVolumeBar(main_window, 21));  // 25 %
  const double quarter = LevelOfNext(*heard, 2.0);
  ASSERT_TRUE(ClickVolumeBar(main_window, 0));  // silence
  const double silent = LevelOfNext(*heard, 1.0);
  ASSERT_TRUE(ClickVolumeBar(main_window, 83));
  const double again = LevelOfNext(*heard, 2.0);
  std::printf("music video heard at 98 %%: %.0f, at 25 %%: %.0f (%.2f of it), at 0 %%: %.1f, at 98 %% again: %.0f\n",
              loud, quarter, quarter / loud, silent, again);

  EXPECT_GT(loud, 300.0);
  // Music is not a steady tone: a quarter of the volume lands near a quarter of the level.
  EXPECT_GT(quarter, 0.1 * loud);
  EXPECT_LT(quarter, 0.45 * loud);
  EXPECT_LT(silent, kSilence);
  EXPECT_GT(again, 0.5 * loud);

  EXPECT_TRUE(run->CloseAndWait().has_value());
}

}  // namespace
