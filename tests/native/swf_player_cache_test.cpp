// Clips cached as bitmaps: drawn once into a picture of their own and shown from it while they
// are unchanged. The picture shown from the cache is the one drawn afresh, pixel for pixel, and
// the clip's shapes are not drawn again until something inside it, its turn or its scale changes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "player_movie_fixture.h"

namespace {

using namespace player_movie;
namespace sw = swfwrite;

// A clip of a square, a mask and a square under the mask; its third frame moves the first square
// and stops. The root places it between pixels, moves it by whole pixels, lets its child move,
// turns it, then shows it unchanged and stops.
sw::Bytes cachedClipMovie(bool cacheAsBitmap) {
  sw::SwfBuilder b = stage(5);
  defineRect(b, 1, sw::Rgba{200, 30, 30}, 0, 0, 30, 30);
  defineRect(b, 2, sw::Rgba{30, 30, 200, 160}, 10, 10, 40, 40);
  defineRect(b, 3, sw::Rgba{0, 0, 0}, 5, 5, 25, 25);
  sw::Tags clip;
  sw::Place square;
  square.depth = 1;
  square.character = 1;
  square.matrix = sw::Matrix::translate(0, 0);
  sw::Place mask;
  mask.depth = 2;
  mask.character = 3;
  mask.clipDepth = 3;
  clip.placeObject2(square).placeObject2(mask).place(2, 3).showFrame();
  clip.showFrame();
  sw::Place moved;
  moved.depth = 1;
  moved.move = true;
  moved.matrix = sw::Matrix::translate(5 * kPx, 5 * kPx);
  clip.placeObject2(moved).doAction({script("stop")}).showFrame().end();
  b.defineSprite(30, 3, clip);
  sw::Place placed;
  placed.depth = 1;
  placed.character = 30;
  placed.matrix = sw::Matrix::translate(207, 403);  // 10.35, 20.15 pixels
  placed.cacheAsBitmap = cacheAsBitmap;
  b.placeObject3(placed).showFrame();
  sw::Place shifted;
  shifted.depth = 1;
  shifted.move = true;
  shifted.matrix = sw::Matrix::translate(207 + 5 * kPx, 403 + 3 * kPx);
  b.placeObject2(shifted).showFrame();
  b.showFrame();
  shifted.matrix = sw::Matrix::transform(1, 1, 0.3, 207 + 5 * kPx, 403 + 3 * kPx);
  b.placeObject2(shifted).showFrame();
  b.doAction({script("stop")}).showFrame().end();
  return b.fws();
}

swf::render::Surface drawn(swf::Player& p) {
  swf::View v;
  v.width = v.height = 100;
  swf::render::Surface s;
  p.draw(s, v);
  return s;
}

int largestDifference(const swf::render::Surface& a, const swf::render::Surface& b) {
  int most = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      for (int shift = 0; shift < 32; shift += 8) {
        const int d = std::abs(static_cast<int>((a.pixel(x, y) >> shift) & 255) -
                               static_cast<int>((b.pixel(x, y) >> shift) & 255));
        most = std::max(most, d);
      }
    }
  }
  return most;
}

TEST(PlayerCacheAsBitmap, ShownFromTheCacheAsDrawnAfreshAndRedrawnOnlyWhenChanged) {
  struct Frame {
    const char* name;
    bool redrawn;
  } frames[] = {
      {"first shown, a mask inside", true},
      {"moved by whole pixels", false},
      {"a child moved", true},
      {"turned", true},
      {"unchanged", false},
  };
  const sw::Bytes cached = cachedClipMovie(true), plain = cachedClipMovie(false);
  auto played = swf::Player::load(cached);
  ASSERT_TRUE(played.ok());
  swf::Player& p = **played;
  for (std::size_t i = 0; i < std::size(frames); ++i) {
    if (i) p.step();
    const std::uint64_t before = p.shapesDrawn();
    const swf::render::Surface shown = drawn(p);
    const std::uint64_t shapes = p.shapesDrawn() - before;
    EXPECT_EQ(shapes > 0, frames[i].redrawn) << frames[i].name << ": " << shapes << " shapes drawn";
    // The same frame of the same movie, drawn by a player that never drew it before.
    auto fresh = swf::Player::load(cached);
    auto uncached = swf::Player::load(plain);
    ASSERT_TRUE(fresh.ok() && uncached.ok());
    for (std::size_t k = 0; k < i; ++k) {
      (*fresh)->step();
      (*uncached)->step();
    }
    EXPECT_EQ(largestDifference(shown, drawn(**fresh)), 0) << frames[i].name;
    // Drawn without the cache, only the rounding of the layer it is put together in differs.
    EXPECT_LE(largestDifference(shown, drawn(**uncached)), 2) << frames[i].name;
    EXPECT_GT(p.memoryUse().layers, 0u) << "the picture counts against the memory budget";
  }
}

// A clip named "c" of an opaque and a translucent square on whole pixels, placed with or without
// the cacheAsBitmap flag; the second frame moves it by whole pixels, and each frame's script may
// set c.cacheAsBitmap ("true", "false" or nothing) and then traces what it reads.
sw::Bytes scriptedCacheMovie(bool placedCached, const std::string& firstSets, const std::string& secondSets) {
  sw::SwfBuilder b = stage(3);
  defineRect(b, 1, sw::Rgba{200, 30, 30}, 0, 0, 30, 30);
  defineRect(b, 2, sw::Rgba{30, 30, 200, 160}, 10, 10, 40, 40);
  sw::Tags clip;
  clip.place(1, 1).place(2, 2).showFrame().end();
  b.defineSprite(30, 1, clip);
  auto frameScript = [](const std::string& sets, const std::string& tail) {
    std::string s;
    if (!sets.empty()) s += "push \"c\"\ngetVariable\npush \"cacheAsBitmap\", " + sets + "\nsetMember\n";
    return script(s + "push \"c\"\ngetVariable\npush \"cacheAsBitmap\"\ngetMember\ntrace\n" + tail);
  };
  sw::Place placed;
  placed.depth = 1;
  placed.character = 30;
  placed.name = "c";
  placed.matrix = sw::Matrix::translate(20 * kPx, 20 * kPx);
  if (placedCached) placed.cacheAsBitmap = true;
  b.placeObject3(placed).doAction({frameScript(firstSets, "")}).showFrame();
  sw::Place moved;
  moved.depth = 1;
  moved.move = true;
  moved.matrix = sw::Matrix::translate(25 * kPx, 23 * kPx);
  b.placeObject2(moved).doAction({frameScript(secondSets, "stop")}).showFrame();
  b.showFrame().end();
  return b.fws();
}

TEST(PlayerCacheAsBitmap, ScriptPropertyReadsTheStateAndKeepsOrDropsThePicture) {
  struct Case {
    const char* name;
    bool placedCached;
    const char* firstSets;
    const char* secondSets;
    const char* reads;         // the traces of both frames
    bool cachedFirst, cachedSecond;  // a picture kept after each frame's drawing
  } cases[] = {
      {"placed with the flag", true, "", "", "true|true|", true, true},
      {"placed without it", false, "", "", "false|false|", false, false},
      {"set by script, kept over the timeline's move", false, "true", "", "true|true|", true, true},
      {"a placement's flag cleared by script", true, "", "false", "true|false|", true, false},
      {"set, then cleared by script", false, "1", "false", "true|false|", true, false},
      {"cleared before the first drawing", true, "false", "", "false|false|", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto loaded = swf::Player::load(scriptedCacheMovie(c.placedCached, c.firstSets, c.secondSets));
    auto reference = swf::Player::load(scriptedCacheMovie(false, "", ""));
    ASSERT_TRUE(loaded.ok() && reference.ok());
    swf::Player& p = **loaded;
    std::string log;
    p.scriptHooks().trace = [&](const std::string& s) { log += s + "|"; };
    bool keptBefore = false;
    const bool cachedByFrame[] = {c.cachedFirst, c.cachedSecond};
    for (int frame = 0; frame < 2; ++frame) {
      const bool cached = cachedByFrame[frame];
      if (frame) {
        p.step();
        (*reference)->step();
      }
      const std::uint64_t before = p.shapesDrawn();
      const swf::render::Surface shown = drawn(p);
      const std::uint64_t shapes = p.shapesDrawn() - before;
      EXPECT_EQ(largestDifference(shown, drawn(**reference)), 0) << "the picture is the clip's, pixel for pixel";
      EXPECT_EQ(p.memoryUse().layers > 0, cached) << "a picture is kept only while cached";
      // Moved by whole pixels, a picture kept from the frame before is shown again as it is.
      EXPECT_EQ(shapes == 0, keptBefore && cached) << shapes << " shapes drawn";
      if (cached) {
        const std::uint64_t drawnSoFar = p.shapesDrawn();
        EXPECT_EQ(largestDifference(drawn(p), shown), 0);
        EXPECT_EQ(p.shapesDrawn(), drawnSoFar) << "drawn unchanged, it comes from the kept picture";
      }
      keptBefore = cached;
    }
    EXPECT_EQ(log, c.reads);
  }
}

}  // namespace
