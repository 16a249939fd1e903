// The player: display lists built by the placement tags, sprites running on their own, seeking,
// the clock, the view, and the pixels of one small movie per feature.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "player_movie_fixture.h"
#include "swf/player/player.h"
#include "swf_writer/swf_writer.h"

namespace {

using player_movie::defineRect;
using player_movie::draw;
using player_movie::kPx;
using player_movie::load;
using player_movie::rgb;
using player_movie::view100;

using swfwrite::Fill;
using swfwrite::Line;
using swfwrite::Matrix;
using swfwrite::Place;
using swfwrite::Rgba;
using swfwrite::ShapeBuilder;
using swfwrite::Styles;
using swfwrite::SwfBuilder;
using swfwrite::Tags;

// The fixture's stage, at 24 frames a second.
SwfBuilder stage(std::uint16_t frames = 1) {
  SwfBuilder b = player_movie::stage(frames);
  b.rateFixed = 24 << 8;
  return b;
}

Place placed(std::uint16_t depth, std::uint16_t id, Matrix m = {}) {
  Place p;
  p.depth = depth;
  p.character = id;
  p.matrix = m;
  return p;
}

Place moved(std::uint16_t depth, Matrix m) {
  Place p;
  p.depth = depth;
  p.move = true;
  p.matrix = m;
  return p;
}

TEST(Player, PlacementsMoveReplaceAndRemoveObjects) {
  SwfBuilder b = stage(4);
  defineRect(b, 1, Rgba{255, 0, 0}, 0, 0, 10, 10);
  defineRect(b, 2, Rgba{0, 0, 255}, 0, 0, 10, 10);
  b.placeObject2(placed(1, 1, Matrix::translate(20 * kPx, 20 * kPx))).showFrame();
  b.placeObject2(moved(1, Matrix::translate(60 * kPx, 20 * kPx))).showFrame();
  Place replace;
  replace.depth = 1;
  replace.move = true;
  replace.character = 2;  // keeps the matrix it does not give
  b.placeObject2(replace).showFrame();
  b.removeObject2(1).showFrame().end();
  auto p = load(b);
  ASSERT_TRUE(p);

  struct Expect {
    std::uint32_t at25, at65;
  } frames[] = {{0xFF0000, 0xFFFFFF}, {0xFFFFFF, 0xFF0000}, {0xFFFFFF, 0x0000FF}, {0xFFFFFF, 0xFFFFFF}};
  for (std::uint32_t f = 0; f < 4; ++f) {
    SCOPED_TRACE(f);
    EXPECT_EQ(p->currentFrame(), f);
    auto s = draw(*p);
    EXPECT_EQ(rgb(s, 25, 25), frames[f].at25);
    EXPECT_EQ(rgb(s, 65, 25), frames[f].at65);
    p->step();
  }
}

TEST(Player, FirstFormPlaceAndRemoveTags) {
  SwfBuilder b = stage(2);
  defineRect(b, 1, Rgba{255, 0, 0}, 0, 0, 10, 10, 1);
  // PlaceObject: id 1, depth 3, a translation to (40, 40) pixels, a CXFORM adding blue.
  swfwrite::BitWriter w;
  w.bytes({1, 0, 3, 0});
  swfwrite::matrix(w, Matrix::translate(40 * kPx, 40 * kPx));
  swfwrite::ColorTransform blue;
  blue.ab = 255;
  swfwrite::colorTransform(w, blue, false);
  b.tag(4, w.take()).showFrame();
  b.tag(5, {1, 0, 3, 0}).showFrame().end();  // RemoveObject: id 1 at depth 3
  auto p = load(b);
  ASSERT_TRUE(p);
  EXPECT_EQ(rgb(draw(*p), 45, 45), 0xFF00FFu);
  EXPECT_EQ(rgb(draw(*p), 35, 35), 0xFFFFFFu);
  p->step();
  EXPECT_TRUE(p->displayList().empty());
  EXPECT_EQ(rgb(draw(*p), 45, 45), 0xFFFFFFu);
}

TEST(Player, MatrixAndColourTransformWithAlpha) {
  SwfBuilder b = stage();
  defineRect(b, 1, Rgba{255, 0, 0}, 0, 0, 10, 10);
  Place p = placed(1, 1, Matrix{2, 0, 0, 3, 10 * kPx, 10 * kPx});  // 20 x 30 pixels at (10, 10)
  swfwrite::ColorTransform half;
  half.ma = 128;  // half transparent over white
  p.color = half;
  b.placeObject2(p).showFrame().end();
  auto player = load(b);
  ASSERT_TRUE(player);
  auto s = draw(*player);
  std::uint32_t inside = rgb(s, 29, 39);
  EXPECT_EQ(inside >> 16, 0xFFu);
  EXPECT_NEAR(static_cast<int>((inside >> 8) & 0xFF), 127, 2);
  EXPECT_EQ(rgb(s, 31, 25), 0xFFFFFFu);  // right of the scaled square
  EXPECT_EQ(rgb(s, 25, 41), 0xFFFFFFu);  // below it
}

TEST(Player, GradientAndStrokePixels) {
  SwfBuilder b = stage();
  // A linear gradient from black to white across 80 pixels.
  Fill g = Fill::gradient(Fill::Linear, Matrix{80.0 * kPx / 32768, 0, 0, 80.0 * kPx / 32768, 50 * kPx, 0},
                          {{0, Rgba{0, 0, 0}}, {255, Rgba{255, 255, 255}}});
  ShapeBuilder grad(3, Styles{{g}, {}});
  grad.select(1, 0, 0).rectangle(10 * kPx, 10 * kPx, 90 * kPx, 40 * kPx);
  b.defineShape(1, grad, 10 * kPx, 90 * kPx, 10 * kPx, 40 * kPx);
  Line l;
  l.width = 4 * kPx;
  l.color = Rgba{0, 128, 0};
  ShapeBuilder stroke(4, Styles{{}, {l}});
  stroke.select(0, 0, 1).moveTo(10 * kPx, 70 * kPx).lineTo(90 * kPx, 70 * kPx);
  b.defineShape(2, stroke, 8 * kPx, 92 * kPx, 68 * kPx, 72 * kPx);
  b.place(1, 1).place(2, 2).showFrame().end();
  auto p = load(b);
  ASSERT_TRUE(p);
  auto s = draw(*p);
  auto grey = [&](int x) { return static_cast<int>(rgb(s, x, 25) & 0xFF); };
  EXPECT_LT(grey(11), 16);
  EXPECT_NEAR(grey(50), 128, 8);
  EXPECT_GT(grey(88), 239);
  EXPECT_LT(grey(30), grey(70));
  EXPECT_EQ(rgb(s, 50, 70), 0x008000u);
  EXPECT_EQ(rgb(s, 50, 74), 0xFFFFFFu);
}

// A sprite of `frames` frames moving a red square 10 pixels right per frame.
Tags walkingSprite(int frames, bool stopAtEnd = false) {
  Tags t;
  for (int f = 0; f < frames; ++f) {
    if (f == 0) {
      t.placeObject2(placed(1, 1, Matrix::translate(0, 0)));
    } else {
      t.placeObject2(moved(1, Matrix::translate(f * 10 * kPx, 0)));
    }
    if (stopAtEnd && f == frames - 1) t.doAction({swfwrite::act::stop()});
    t.showFrame();
  }
  t.end();
  return t;
}

// Where the walking square is on row 5: its left edge in pixels, or -1.
int squareAt(const swf::render::Surface& s) {
  for (int x = 0; x < s.width(); ++x)
    if (rgb(s, x, 5) == 0xFF0000) return x;
  return -1;
}

TEST(Player, SpritesRunAndLoopOnTheirOwnTimelines) {
  SwfBuilder b = stage(1);  // a one-frame root: only the sprite moves
  defineRect(b, 1, Rgba{255, 0, 0}, 0, 0, 10, 10);
  b.defineSprite(5, 3, walkingSprite(3));
  b.place(5, 1).showFrame().end();
  auto p = load(b);
  ASSERT_TRUE(p);
  std::vector<int> seen;
  for (int i = 0; i < 5; ++i) {
    seen.push_back(squareAt(draw(*p)));
    p->step();
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 10, 20, 0, 10}));

  // The root stopped: sprites go on.
  EXPECT_EQ(squareAt(draw(*p)), 20);
  p->stop();
  p->step();
  EXPECT_EQ(squareAt(draw(*p)), 0);
}

// changes() is what tells a window to draw again: it must move when the picture does and stay
// put frame after frame while it does not, looping back to the first frame included.
TEST(Player, ChangesCountOnlyFramesThatChangeThePicture) {
  struct Case {
    const char* name;
    std::uint16_t frameCount;
    std::function<void(SwfBuilder&)> frames;
    bool changesWhilePlaying;
  };
  const Case cases[] = {
      {"one frame, looping", 1, [](SwfBuilder& b) { b.place(1, 1).showFrame(); }, false},
      {"three frames placed once, looping", 3,
       [](SwfBuilder& b) { b.place(1, 1).showFrame().showFrame().showFrame(); }, false},
      {"a square moved every frame", 2,
       [](SwfBuilder& b) {
         b.placeObject2(placed(1, 1)).showFrame();
         b.placeObject2(moved(1, Matrix::translate(30 * kPx, 0))).showFrame();
       },
       true},
      {"a one-frame root over a walking sprite", 1,
       [](SwfBuilder& b) {
         b.defineSprite(5, 3, walkingSprite(3));
         b.place(5, 1).showFrame();
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SwfBuilder b = stage(c.frameCount);
    defineRect(b, 1, Rgba{255, 0, 0}, 0, 0, 10, 10);
    c.frames(b);
    b.end();
    auto p = load(b);
    ASSERT_TRUE(p);
    draw(*p);
    const std::uint64_t first = p->changes();
    bool changed = false;
    for (int i = 0; i < 7; ++i) {
      const std::uint64_t before = p->changes();
      p->step();
      changed = changed || p->changes() != before;
      if (c.changesWhilePlaying) {
        EXPECT_NE(p->changes(), before) << "step " << i;
      }
    }
    EXPECT_EQ(changed, c.changesWhilePlaying);
    // The pointer over a movie without buttons or mouse listeners changes nothing either.
    if (!c.changesWhilePlaying) {
      p->mouseMove(50, 50);
      p->mouseMove(5, 5);
      EXPECT_EQ(p->changes(), first);
    }
  }
}

// A window lends the player the memory it shows (its DIB section): the picture drawn there is
// the one drawn into the surface's own pixels, whatever the memory held before.
TEST(Player, DrawsIntoLentPixelsAsIntoItsOwn) {
  SwfBuilder b = stage(1);
  defineRect(b, 1, Rgba{255, 0, 0}, 0, 0, 10, 10);
  b.place(1, 1).showFrame().end();
  auto p = load(b);
  ASSERT_TRUE(p);
  swf::View v = view100();
  v.width = 130;  // bars beside the stage
  v.outsideColor = 0x000000;
  const swf::render::Surface own = draw(*p, v);

  std::vector<std::uint32_t> memory(130 * 100, 0xDEADBEEF);
  swf::render::Surface lent;
  lent.lend(memory.data(), 130, 100);
  p->draw(lent, v);
  ASSERT_TRUE(lent.lent());
  EXPECT_EQ(lent.stride(), 130 * 4);
  EXPECT_EQ(std::vector<std::uint32_t>(own.row(0), own.row(0) + 130 * 100), memory);

  lent.resize(10, 10);  // back to pixels of its own
  EXPECT_FALSE(lent.lent());
  lent.fill(0xFF00FF00);
  EXPECT_EQ(memory[0], own.pixel(0, 0));
}

TEST(Player, ASpriteStopsItselfAndNotTheRoot) {
  SwfBuilder b = stage(5);
  defineRect(b, 1, Rgba{255, 0, 0}, 0, 0, 10, 10);
  b.defineSprite(5, 2, walkingSprite(2, true));
  b.place(5, 1);
  for (int i = 0; i < 5; ++i) b.showFrame();
  b.end();
  auto p = load(b);
  ASSERT_TRUE(p);
  for (int i = 0; i < 4; ++i) p->step();
  EXPECT_EQ(p->currentFrame(), 4u);
  EXPECT_TRUE(p->isPlaying());
  EXPECT_EQ(squareAt(draw(*p)), 10);  // stayed on its last frame
}

TEST(Player, PlaceObject3KeepsBlendFiltersAndCachingAndMasksClip) {
  SwfBuilder b = stage();
  b.version = 8;
  defineRect(b, 1, Rgba{255, 0, 0}, 0, 0, 100, 100);
  defineRect(b, 2, Rgba{0, 0, 255}, 0, 0, 50, 50);
  Place p3 = placed(2, 1);
  p3.blendMode = 3;
  p3.filters = swfwrite::Bytes{1, 1, 0, 0, 4, 0, 0, 0, 4, 0, 1};  // one blur filter
  p3.cacheAsBitmap = true;
  p3.name = "box";
  Place mask = placed(1, 2);
  mask.clipDepth = 2;
  b.placeObject3(mask).placeObject3(p3).showFrame().end();
  auto p = load(b);
  ASSERT_TRUE(p);
  const swf::DisplayList& list = p->displayList();
  ASSERT_EQ(list.size(), 2u);
  const swf::DisplayObject& o = list.at(2);
  EXPECT_EQ(o.blendMode, 3);
  ASSERT_TRUE(o.filters);
  ASSERT_EQ(o.filters->size(), 1u);
  const auto* blur = std::get_if<swf::render::BlurFilter>(&o.filters->front());
  ASSERT_TRUE(blur);
  EXPECT_EQ(blur->blurX, 4.0f);
  EXPECT_EQ(blur->blurY, 4.0f);
  EXPECT_TRUE(o.cacheAsBitmap);
  EXPECT_EQ(o.name, "box");
  EXPECT_EQ(list.at(1).clipDepth, 2);
  auto s = draw(*p);
  EXPECT_EQ(rgb(s, 25, 25), 0xFF0000u);  // the red square where the blue mask is
  EXPECT_EQ(rgb(s, 75, 75), 0xFFFFFFu);  // nothing outside it, and the mask shows no colour
}

Place mask(std::uint16_t depth, std::uint16_t id, std::uint16_t clipDepth, Matrix m = {}) {
  Place p = placed(depth, id, m);
  p.clipDepth = clipDepth;
  return p;
}

// Masks inside masks, on one timeline and across a sprite: red shows only where every mask
// over it covers. Shapes: 1 a red 100 x 100 square, 2 a mask over the left half, 3 a mask over
// the top half.
TEST(Player, NestedMasksShowOnlyWhereEveryMaskCovers) {
  struct Case {
    const char* name;
    std::function<void(SwfBuilder&)> build;
  };
  const Case cases[] = {
      {"a mask within the clip range of another",
       [](SwfBuilder& b) {
         b.placeObject2(mask(1, 2, 3)).placeObject2(mask(2, 3, 3)).place(1, 3);
       }},
      {"a masked sprite whose own timeline masks its content",
       [](SwfBuilder& b) {
         Tags body;
         body.placeObject2(mask(1, 3, 2)).place(1, 2).showFrame().end();
         b.defineSprite(10, 1, body);
         b.placeObject2(mask(1, 2, 2)).place(10, 2);
       }},
      {"a sprite used as the mask, itself masked inside",
       [](SwfBuilder& b) {
         // The mask sprite's shape is the left half, cut to the top half by its own mask:
         // only the top-left quarter is left to mask with.
         Tags body;
         body.placeObject2(mask(1, 3, 2)).place(2, 2).showFrame().end();
         b.defineSprite(10, 1, body);
         b.placeObject2(mask(1, 10, 2)).place(1, 2);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SwfBuilder b = stage();
    defineRect(b, 1, Rgba{255, 0, 0}, 0, 0, 100, 100);
    defineRect(b, 2, Rgba{0, 0, 255}, 0, 0, 50, 100);
    defineRect(b, 3, Rgba{0, 255, 0}, 0, 0, 100, 50);
    c.build(b);
    b.showFrame().end();
    auto p = load(b);
    ASSERT_TRUE(p);
    auto s = draw(*p);
    EXPECT_EQ(rgb(s, 25, 25), 0xFF0000u) << "inside both masks";
    EXPECT_EQ(rgb(s, 75, 25), 0xFFFFFFu) << "outside the left-half mask";
    EXPECT_EQ(rgb(s, 25, 75), 0xFFFFFFu) << "outside the top-half mask";
    EXPECT_EQ(rgb(s, 75, 75), 0xFFFFFFu);
  }
}

// A mask moved by the timeline takes what it shows along, whether the root moves it or the
// sprite it sits in; seeking back shows the first frame's window again.
TEST(Player, MovingMaskShowsWhatIsUnderItsNewPlace) {
  for (bool inSprite : {false, true}) {
    SCOPED_TRACE(inSprite ? "moved by its sprite" : "moved by the root");
    SwfBuilder b = stage(3);
    defineRect(b, 1, Rgba{255, 0, 0}, 0, 0, 100, 100);
    defineRect(b, 2, Rgba{0, 0, 255}, 0, 0, 25, 100);  // a strip a quarter wide
    auto frames = [](auto& tags) {
      tags.placeObject2(mask(1, 2, 2)).place(1, 2).showFrame();
      tags.placeObject2(moved(1, Matrix::translate(50 * kPx, 0))).showFrame();
      tags.placeObject2(moved(1, Matrix::translate(75 * kPx, 0))).showFrame().end();
    };
    if (inSprite) {
      Tags body;
      frames(body);
      b.defineSprite(10, 3, body);
      b.place(10, 1).showFrame().showFrame().showFrame().end();
    } else {
      frames(b);
    }
    auto p = load(b);
    ASSERT_TRUE(p);
    const int shownAt[] = {12, 62, 87};
    for (int frame = 0; frame < 3; ++frame) {
      SCOPED_TRACE(frame);
      auto s = draw(*p);
      for (int x : {12, 37, 62, 87}) EXPECT_EQ(rgb(s, x, 50), x == shownAt[frame] ? 0xFF0000u : 0xFFFFFFu) << x;
      p->step();
    }
    if (!inSprite) {
      p->gotoFrame(0);
      auto s = draw(*p);
      EXPECT_EQ(rgb(s, 12, 50), 0xFF0000u);
      EXPECT_EQ(rgb(s, 62, 50), 0xFFFFFFu);
    }
  }
}

// The frame counter reads current + 1 over the total: the current frame stays below the total
// whatever the header says, for a movie with no frame at all and for placeholders in the header.
TEST(Player, CurrentFrameStaysBelowTheTotalWhateverTheHeaderCounts) {
  struct Case {
    const char* name;
    std::uint16_t headerFrames;
    int showFrames;
    std::uint32_t total;
  };
  const Case cases[] = {
      {"no ShowFrame, header 0 (cut before its first frame)", 0, 0, 1},
      {"header 0, three ShowFrames (ffmpeg's MJPEG movies)", 0, 3, 3},
      {"header 6000, two ShowFrames", 6000, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SwfBuilder b = stage(c.headerFrames);
    defineRect(b, 1, Rgba{255, 0, 0}, 0, 0, 10, 10);
    b.place(1, 1);
    for (int i = 0; i < c.showFrames; ++i) b.showFrame();
    b.end();
    auto p = load(b);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->totalFrames(), c.total);
    for (int i = 0; i < 10; ++i) {
      EXPECT_LT(p->currentFrame(), p->totalFrames());
      p->step();
    }
    p->gotoFrame(100000);
    EXPECT_EQ(p->currentFrame(), c.total - 1);
  }
}

TEST(Player, SelfPlacingSpritesStayBounded) {
  for (int copies : {1, 2}) {
    SCOPED_TRACE(copies);
    SwfBuilder b = stage();
    defineRect(b, 1, Rgba{255, 0, 0}, 0, 0, 10, 10);
    Tags body;
    body.place(1, 1);
    for (int c = 0; c < copies; ++c) body.placeObject2(placed(static_cast<std::uint16_t>(2 + c), 7, Matrix::translate(kPx, kPx)));
    body.showFrame().end();
    b.defineSprite(7, 1, body);
    b.place(7, 1).showFrame().end();
    swf::PlayerOptions options;
    options.maxNesting = 12;
    options.maxInstances = 500;
    auto loaded = swf::Player::load(b.fws(), options);
    ASSERT_TRUE(loaded.ok());
    swf::Player& p = **loaded;
    for (int i = 0; i < 3; ++i) p.step();
    // Count the sprite levels that came to be.
    int depth = 0;
    const swf::DisplayObject* object = &p.displayList().at(1);
    while (object && object->sprite) {
      ++depth;
      const swf::DisplayList& inner = object->sprite->displayList();
      object = inner.count(2) ? &inner.at(2) : nullptr;
    }
    EXPECT_EQ(depth, 12);  // the nesting bound
    std::function<int(const swf::DisplayList&)> count = [&](const swf::DisplayList& l) {
      int n = 0;
      for (const auto& [d, o] : l)
        if (o.sprite) n += 1 + count(o.sprite->displayList());
      return n;
    };
    // One chain of 12, or copies of copies up to the instance budget (the root is one).
    EXPECT_EQ(count(p.displayList()), copies == 1 ? 12 : 499);
    EXPECT_EQ(rgb(draw(p), 5, 5), 0xFF0000u);
  }
}

TEST(Player, ClockRunsAtTheFrameRateFromElapsedTime) {
  SwfBuilder b = stage(2);
  b.showFrame().showFrame().end();
  auto p = load(b);  // 24 frames per second
  ASSERT_TRUE(p);
  // Timer beats of 15.6 ms (a coarse system timer) with jitter, for ten seconds.
  using std::chrono::nanoseconds;
  const nanoseconds total = std::chrono::seconds(10);
  nanoseconds t{0};
  unsigned frames = 0;
  std::uint32_t seed = 1;
  while (t < total) {
    seed = seed * 1103515245u + 12345u;
    nanoseconds beat{15'600'000 + static_cast<std::int64_t>(seed >> 16) % 4'000'000 - 2'000'000};
    if (t + beat > total) beat = total - t;
    t += beat;
    frames += p->advance(beat);
  }
  EXPECT_NEAR(frames, 240, 2.4);

  // A stall of a second catches up a bounded number of frames, then time runs on evenly.
  EXPECT_EQ(p->advance(std::chrono::seconds(1)), 4u);
  EXPECT_EQ(p->advance(std::chrono::milliseconds(42)), 1u);
  EXPECT_EQ(swf::FrameClock(0).framesPerSecond(), 1.0);  // a header's 0 fps
}

TEST(Player, ViewPlacesTheStageByScaleModeAndZoom) {
  SwfBuilder b = stage();  // 100 x 100 pixels
  defineRect(b, 1, Rgba{255, 0, 0}, 0, 0, 100, 100);
  b.place(1, 1).showFrame().end();
  auto p = load(b);
  ASSERT_TRUE(p);
  struct Case {
    swf::ScaleMode mode;
    double zoom;
    int x, y;
    std::uint32_t expect;
  } cases[] = {
      {swf::ScaleMode::ShowAll, 1, 10, 50, 0x000000},  // bars left and right of 200 x 100
      {swf::ScaleMode::ShowAll, 1, 60, 50, 0xFF0000},
      {swf::ScaleMode::ExactFit, 1, 10, 50, 0xFF0000},
      {swf::ScaleMode::NoBorder, 1, 10, 50, 0xFF0000},
      {swf::ScaleMode::NoScale, 1, 40, 50, 0x000000},  // 5 x 5 pixels in the middle
      {swf::ScaleMode::NoScale, 1, 100, 50, 0xFF0000},
      {swf::ScaleMode::ShowAll, 0.5, 70, 50, 0x000000},  // half as big around the centre
      {swf::ScaleMode::ShowAll, 0.5, 80, 50, 0xFF0000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode) * 10 + c.zoom);
    swf::View v;
    v.width = 200;
    v.height = 100;
    v.scaleMode = c.mode;
    v.zoom = c.zoom;
    v.outsideColor = 0x000000;
    v.stageColor = 0x00FF00;
    EXPECT_EQ(rgb(draw(*p, v), c.x, c.y), c.expect);
  }
}

}  // namespace
