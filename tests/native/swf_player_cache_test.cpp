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

}  // namespace
