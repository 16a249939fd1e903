// tools/make_demo_swf.cpp: the demo movie it writes is valid, passes CheckSwfHeader and is the
// same on every run.
#include <gtest/gtest.h>

#include <map>

#include "swf/format/check_swf_header.h"
#include "swf/format/movie.h"
#include "swf/player/timeline.h"
#include "seek_check.h"

#define MAKE_DEMO_SWF_NO_MAIN
#include "../../tools/make_demo_swf.cpp"

namespace {

TEST(SwfDemo, DemoMovieIsValidAndDeterministic) {
  const swfwrite::Bytes file = demo::makeDemoSwf();
  // Building the movie twice and comparing the bytes checks that the writer output is
  // deterministic.
  EXPECT_EQ(file, demo::makeDemoSwf());
  EXPECT_TRUE(swf::CheckSwfHeaderBytes(file));

  auto m = swf::loadMovie(file);
  ASSERT_TRUE(m.ok()) << m.error().message;
  EXPECT_EQ(m->header.compression, swf::Compression::None);
  EXPECT_EQ(m->header.fileLength, file.size());
  // Rect bounds are in twips, 20 per pixel, so 400 × 20 = 8000 by 300 × 20 = 6000 is a 400 by 300
  // pixel stage.
  EXPECT_EQ(m->header.frameRect, (swf::Rect{0, 400 * 20, 0, 300 * 20}));
  EXPECT_EQ(m->header.frameRate, 12.0);
  EXPECT_EQ(m->headerFrameCount(), 48u);
  EXPECT_EQ(m->showFrameCount, 48u);
  ASSERT_TRUE(m->background.has_value());
  EXPECT_EQ(m->background->rrggbb(), 0x203048u);
  EXPECT_EQ(m->frames[0].labels, std::vector<std::string>{"start"});

  std::map<std::uint16_t, int> defined;
  for (const swf::Tag& t : m->frames[0].displayTags) ++defined[t.code];
  EXPECT_EQ(defined[swf::tag::DefineShape] + defined[32] + defined[83], 5);  // shapes 1, 3 and 4
  EXPECT_EQ(defined[swf::tag::DefineSprite], 1);
  // Every frame, not only the first, must place at least three objects and decode no frame-control
  // actions.
  for (const swf::Frame& f : m->frames) {
    std::size_t places = 0;
    for (const swf::Tag& t : f.displayTags) places += t.code == swf::tag::PlaceObject2;
    EXPECT_GE(places, 3u);
    EXPECT_TRUE(f.actions.empty());
  }
  swf::Timeline t = swf::timelineOf(*m);
  // Starting at frame 0, 48 ticks pass all 48 frames and wrap back to 0, since no action stops
  // playback.
  for (int i = 0; i < 48; ++i) t.tick();
  EXPECT_EQ(t.currentFrame(), 0u);  // loops
}

TEST(SwfDemo, DemoMovieSeeksToWhatPlayingShows) {
  // The helper's result must equal the movie's 48 frames.
  EXPECT_EQ(swftest::expectSeekEqualsPlay(demo::makeDemoSwf(), "demo"), 48);
}

}  // namespace
