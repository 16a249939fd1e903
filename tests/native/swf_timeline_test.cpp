// The timeline state machine: playing, looping, halting, and the frame actions it obeys.
#include <gtest/gtest.h>

#include "swf/format/movie.h"
#include "swf/player/timeline.h"
#include "swf_fixture.h"

namespace {

using swf::ActionKind;
using swf::FrameAction;
using swf::Timeline;

std::vector<std::uint32_t> run(Timeline& t, int ticks) {
  std::vector<std::uint32_t> seen;
  for (int i = 0; i < ticks; ++i) {
    t.tick();
    seen.push_back(t.currentFrame());
  }
  return seen;
}

TEST(SwfTimeline, StartsOnFrameZeroPlaying) {
  Timeline t(4);
  EXPECT_EQ(t.currentFrame(), 0u);
  EXPECT_TRUE(t.isPlaying());
  EXPECT_TRUE(t.loop());
  EXPECT_EQ(t.frameCount(), 4u);
  EXPECT_EQ(Timeline(0).frameCount(), 1u);
}

TEST(SwfTimeline, LoopWrapsAndNoLoopHaltsOnLastFrame) {
  Timeline looping(3);
  EXPECT_EQ(run(looping, 5), (std::vector<std::uint32_t>{1, 2, 0, 1, 2}));
  EXPECT_TRUE(looping.isPlaying());

  Timeline once(3);
  once.setLoop(false);
  EXPECT_EQ(run(once, 4), (std::vector<std::uint32_t>{1, 2, 2, 2}));
  EXPECT_FALSE(once.isPlaying());

  Timeline single(1);  // a one-frame movie stays on its frame either way
  EXPECT_EQ(run(single, 2), (std::vector<std::uint32_t>{0, 0}));
}

TEST(SwfTimeline, StopActionHaltsAfterItsFrameIsShown) {
  Timeline t(5, {{}, {}, {{ActionKind::Stop}}});
  EXPECT_EQ(run(t, 2), (std::vector<std::uint32_t>{1, 2}));
  EXPECT_TRUE(t.isPlaying());  // frame 2 is on screen; its actions run at the next tick
  EXPECT_EQ(run(t, 3), (std::vector<std::uint32_t>{2, 2, 2}));
  EXPECT_FALSE(t.isPlaying());
  t.play();  // the user resumes: the actions ran already, so the movie moves on
  EXPECT_EQ(run(t, 3), (std::vector<std::uint32_t>{3, 4, 0}));
}

TEST(SwfTimeline, StopOnFirstFrameHoldsAPlayingMovie) {
  Timeline t(3, {{{ActionKind::Stop}}});
  t.play();  // the window starts every movie it loads
  EXPECT_EQ(run(t, 2), (std::vector<std::uint32_t>{0, 0}));
  EXPECT_FALSE(t.isPlaying());
}

TEST(SwfTimeline, GotoActions) {
  struct Case {
    const char* name;
    std::vector<FrameAction> frame2;
    std::vector<std::uint32_t> frames;  // after each of 4 ticks
    bool playingAfter;
  };
  const std::vector<Case> cases{
      {"gotoAndPlay", {{ActionKind::GotoFrame, 1}, {ActionKind::Play}}, {1, 2, 1, 2}, true},
      {"gotoAndStop", {{ActionKind::GotoFrame, 0}}, {1, 2, 0, 0}, false},
      {"goto beyond the end is clamped", {{ActionKind::GotoFrame, 99}, {ActionKind::Play}}, {1, 2, 5, 0}, true},
      {"nextFrame", {{ActionKind::NextFrame}}, {1, 2, 3, 3}, false},
      {"prevFrame twice", {{ActionKind::PrevFrame}, {ActionKind::PrevFrame}}, {1, 2, 0, 0}, false},
      {"play then stop", {{ActionKind::Play}, {ActionKind::Stop}}, {1, 2, 2, 2}, false},
  };
  for (const Case& c : cases) {
    Timeline t(6, {{}, {}, c.frame2});
    EXPECT_EQ(run(t, 4), c.frames) << c.name;
    EXPECT_EQ(t.isPlaying(), c.playingAfter) << c.name;
  }
}

TEST(SwfTimeline, HostCommands) {
  Timeline t(4, {{}, {}, {{ActionKind::Stop}}});
  t.stop();
  EXPECT_EQ(run(t, 2), (std::vector<std::uint32_t>{0, 0}));
  t.forward();
  EXPECT_EQ(t.currentFrame(), 1u);
  EXPECT_FALSE(t.isPlaying());
  t.gotoFrame(100);
  EXPECT_EQ(t.currentFrame(), 3u);
  t.forward();
  EXPECT_EQ(t.currentFrame(), 3u);
  t.rewind();
  EXPECT_EQ(t.currentFrame(), 0u);
  // A frame entered by the host runs its actions at the next tick, as if played into.
  t.gotoFrame(2);
  t.play();
  EXPECT_EQ(run(t, 2), (std::vector<std::uint32_t>{2, 2}));
  EXPECT_FALSE(t.isPlaying());
}

TEST(SwfTimeline, MovieGivesItsFramesAndActions) {
  swftest::SwfBuilder b;
  b.frameCount = 3;
  b.showFrame().label("here").doAction({swftest::act::stop()}).showFrame().showFrame().end();
  auto m = swf::loadMovie(b.fws());
  ASSERT_TRUE(m.ok()) << m.error().message;
  Timeline t = swf::timelineOf(*m);
  EXPECT_EQ(t.frameCount(), 3u);
  EXPECT_EQ(run(t, 3), (std::vector<std::uint32_t>{1, 1, 1}));
  EXPECT_FALSE(t.isPlaying());
}

}  // namespace
