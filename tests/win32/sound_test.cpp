// The movie's sound on the real form with real movie controls and a fake sound device: what the
// device is given stays with the picture over a whole movie; stop, seeking and a new movie act
// on the sound at once; the volume bar sets what is heard; the preview plays no sound.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "form_fixture.h"
#include "playback/flash_window.h"
#include "swf_writer/swf_writer.h"

using namespace testing_support;

namespace {

constexpr int kFps = 10;
constexpr int kPerFrame = 44100 / kFps;  // samples of one frame's sound block
constexpr int kFrames = 40;
constexpr std::size_t kPull = 441;       // the device asks for 10 ms at a time

// The level of frame f's sound: each frame of the movie's stream is a steady level of its own,
// so a sample heard names the frame it belongs to.
int LevelOf(int frame) { return 100 * (frame + 1); }

// A movie of kFrames empty frames at 10 a second with a streaming sound (16-bit PCM, 44.1 kHz,
// mono), one block per frame at that frame's level.
std::string StreamMovie() {
  swfwrite::SwfBuilder b;
  b.rateFixed = kFps << 8;
  b.frameCount = kFrames;
  const std::uint8_t format = (3 << 4) | (3 << 2) | 2;  // PCM little-endian, 44 kHz, 16-bit, mono
  swfwrite::Bytes head = {format, format};
  swfwrite::put16(head, kPerFrame);
  b.tag(18, head);
  for (int f = 0; f < kFrames; ++f) {
    swfwrite::Bytes block;
    for (int i = 0; i < kPerFrame; ++i) swfwrite::put16(block, static_cast<std::uint16_t>(LevelOf(f)));
    b.tag(19, block, true).showFrame();
  }
  const swfwrite::Bytes bytes = b.end().fws();
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

class Sound : public FormTest {
 protected:
  void SetUp() override {
    services.flashFactory = [](ui::Control* p) { return std::make_unique<playback::FlashWindow>(p); };
    folder.Write("stream.swf", StreamMovie());
    folder.Write("quiet.swf", MakeMovieBytes(20));
    services.sound.present = true;
    CreateForm();
    Main().SetClock([this] { return now_; });
  }

  playback::FlashWindow& Main() { return dynamic_cast<playback::FlashWindow&>(*form->Flash1); }

  // The play command on a movie of the test folder.
  void PlayMain(const std::string& name) {
    form->Edit1->SetText(folder.File(name));
    form->sp1->SetDown(true);
    form->sp1Click();
    ASSERT_EQ(form->Flash1->ReadyState(), 4);
  }

  // 10 ms pass: the device takes its next buffer and the control's clock beats.
  void Tick() {
    if (services.sound.open) services.sound.open->Pull(kPull);
    now_ += std::chrono::milliseconds(10);
    Main().ClockBeat();
  }

  // The left sample the speaker plays now: the last one given to the device, less what the
  // device says it still holds. 0 before anything was heard.
  int HeardNow() const {
    const auto& heard = services.sound.heard;
    const std::size_t frames = heard.size() / 2;
    const std::size_t pending = services.sound.pendingFrames;
    return frames > pending ? heard[2 * (frames - pending - 1)] : 0;
  }

  // Every left sample of the last `frames` frames given to the device is `level`.
  ::testing::AssertionResult LastPulledAre(std::size_t frames, int level) const {
    const auto& heard = services.sound.heard;
    if (heard.size() < 2 * frames) return ::testing::AssertionFailure() << "only " << heard.size() / 2 << " frames";
    for (std::size_t i = heard.size() - 2 * frames; i < heard.size(); i += 2)
      if (heard[i] != level) return ::testing::AssertionFailure() << "sample " << heard[i] << ", expected " << level;
    return ::testing::AssertionSuccess();
  }

  std::chrono::nanoseconds now_{0};
};

TEST_F(Sound, WhatIsHeardStaysWithinAFrameOfThePictureOverTheWholeMovie) {
  // With the device holding nothing back, and holding three frames' worth (the picture must
  // then wait for the sound to come out, not for it to be taken).
  for (std::size_t pending : {std::size_t{0}, std::size_t{3 * kPerFrame}}) {
    SCOPED_TRACE(testing::Message() << "device holds " << pending << " frames");
    services.sound.pendingFrames = pending;
    services.sound.heard.clear();
    PlayMain("stream.swf");
    int lastFrame = 0, worst = 0, checks = 0;
    for (int step = 0; step < 600 && lastFrame < kFrames - 1; ++step) {
      Tick();
      const int heard = HeardNow();
      if (heard == 0) continue;  // the device's first buffers are not out yet
      ASSERT_EQ(heard % 100, 0) << "a level of the movie's";
      const int soundFrame = heard / 100 - 1;
      const int picture = form->Flash1->CurrentFrame();
      ASSERT_GE(picture, lastFrame) << "the picture never goes back on a first pass";
      lastFrame = picture;
      worst = std::max(worst, std::abs(picture - soundFrame));
      ++checks;
    }
    EXPECT_EQ(lastFrame, kFrames - 1) << "the picture reached the last frame";
    EXPECT_GT(checks, 300);
    EXPECT_LE(worst, 1) << "picture and sound apart by more than a frame";
  }
}

TEST_F(Sound, StopIsSilentAtOnceGotoAndRewindRestartTheSoundAtTheirFrame) {
  PlayMain("stream.swf");
  for (int i = 0; i < 25; ++i) Tick();
  EXPECT_EQ(HeardNow(), LevelOf(form->Flash1->CurrentFrame()));

  // Paused from the menu: the control stops, and the device drops what it holds.
  const int flushes = services.sound.flushes;
  form->N1Click();
  ASSERT_FALSE(form->Flash1->IsPlaying());
  EXPECT_GT(services.sound.flushes, flushes);
  Tick();
  EXPECT_TRUE(LastPulledAre(kPull, 0)) << "a stopped movie is silent";

  // Seeking with the bar to frame 30 while paused: still silent.
  form->sp1->SetDown(false);
  form->tb1->SetPosition(30);
  form->tb1MouseDown();
  form->tb1mouseup();
  EXPECT_EQ(form->Flash1->CurrentFrame(), 30);
  for (int i = 0; i < 15; ++i) Tick();
  EXPECT_TRUE(LastPulledAre(15 * kPull, 0));

  // Resumed: the sound comes back with the next frame, that frame's sound.
  form->N1Click();
  for (int i = 0; i < 15; ++i) Tick();
  EXPECT_GT(form->Flash1->CurrentFrame(), 30);
  EXPECT_TRUE(LastPulledAre(kPull, LevelOf(form->Flash1->CurrentFrame())));

  // Seeking while playing: the device drops the old sound and the new frame's follows.
  form->sp1->SetDown(true);
  const int before = services.sound.flushes;
  form->tb1->SetPosition(12);
  form->tb1MouseDown();
  form->tb1mouseup();
  EXPECT_GT(services.sound.flushes, before);
  for (int i = 0; i < 15; ++i) Tick();
  EXPECT_GT(form->Flash1->CurrentFrame(), 12);
  EXPECT_LT(form->Flash1->CurrentFrame(), 20);
  EXPECT_TRUE(LastPulledAre(kPull, LevelOf(form->Flash1->CurrentFrame())));
  form->Flash1->Rewind();
  Tick();
  EXPECT_TRUE(LastPulledAre(kPull, LevelOf(0))) << "rewound while playing, the sound starts over";
}

TEST_F(Sound, ANewMovieClosesTheOldSoundAndWithoutADeviceTheMoviePlaysByTheClock) {
  PlayMain("stream.swf");
  for (int i = 0; i < 5; ++i) Tick();
  EXPECT_EQ(services.sound.opened, 1);
  EXPECT_TRUE(LastPulledAre(kPull, LevelOf(0)));

  PlayMain("quiet.swf");
  EXPECT_EQ(services.sound.closed, 1) << "the old movie's output is gone";
  EXPECT_EQ(services.sound.opened, 2);
  Tick();
  EXPECT_TRUE(LastPulledAre(kPull, 0)) << "nothing of the old movie is heard";

  // No device: the stream movie plays silently at its own rate.
  services.sound.present = false;
  PlayMain("stream.swf");
  EXPECT_EQ(services.sound.open, nullptr);
  for (int i = 0; i < 100; ++i) Tick();
  EXPECT_EQ(form->Flash1->CurrentFrame(), 10) << "a second at 10 frames a second";
}

TEST_F(Sound, TheVolumeBarSetsTheLevelHeard) {
  PlayMain("stream.swf");
  Tick();
  EXPECT_TRUE(LastPulledAre(kPull, LevelOf(0)));
  struct Case {
    int x;
    int heard;  // LevelOf(0) = 100 at the volume the click sets
  };
  const Case cases[] = {{42, 49}, {0, 0}, {83, 97}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    form->gpaintbox1MouseDown(c.x);
    Main().GotoFrame(0);
    Tick();
    EXPECT_TRUE(LastPulledAre(kPull, c.heard));
  }
}

TEST_F(Sound, ThePreviewPlaysNoSound) {
  SetPlaylist({folder.File("stream.swf")});
  form->playlist.Select(0);
  form->ListBox1Click();  // the preview loads the movie
  form->flash2->Play();
  EXPECT_EQ(form->flash2->ReadyState(), 4);
  EXPECT_EQ(services.sound.opened, 0) << "the preview opened a device";
  PlayMain("stream.swf");
  for (int i = 0; i < 25; ++i) Tick();
  EXPECT_EQ(services.sound.opened, 1);
  EXPECT_TRUE(LastPulledAre(kPull, LevelOf(form->Flash1->CurrentFrame()))) << "one copy of the sound, not two";
}
