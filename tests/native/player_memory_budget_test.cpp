// The memory budget of one movie: bitmaps, sounds, layers and script data counted together; a
// movie over it stops for good and lets go of what it holds, a movie under it plays on. Budgets
// of a few MB keep the sanitized test process small.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "codec_fixture.h"
#include "player_movie_fixture.h"

namespace {

using player_movie::kPx;
using player_movie::script;
using swfwrite::Bytes;
using swfwrite::Fill;
using swfwrite::Matrix;

constexpr int kBitmapSide = 1024;  // 4 MB decoded, a few KB in the file
constexpr std::size_t kMB = 1u << 20;

// DefineBitsLossless2 of a transparent 1024 x 1024 picture.
Bytes hugeBitmap(std::uint16_t id) {
  Bytes p;
  swfwrite::put16(p, id);
  p.push_back(5);  // 32-bit ARGB
  swfwrite::put16(p, kBitmapSide);
  swfwrite::put16(p, kBitmapSide);
  const Bytes z = codectest::zlibCompress(Bytes(std::size_t(kBitmapSide) * kBitmapSide * 4, 0));
  p.insert(p.end(), z.begin(), z.end());
  return p;
}

// Frame 1 shows `bitmaps` huge bitmaps, each filling a small square, and its script puts
// `strings` strings of 1,000 bytes into an array; frame 2 is empty, and the movie loops.
swfwrite::SwfBuilder movie(int bitmaps, int strings) {
  swfwrite::SwfBuilder b = player_movie::stage(2);
  for (int i = 0; i < bitmaps; ++i) {
    const auto bitmapId = static_cast<std::uint16_t>(100 + i), shapeId = static_cast<std::uint16_t>(200 + i);
    b.tag(36, hugeBitmap(bitmapId), true);
    Fill f;
    f.kind = Fill::BitmapClipped;
    f.bitmapId = bitmapId;
    f.matrix = Matrix::transform(0.01 * kPx, 0.01 * kPx, 0, 0, 0);
    swfwrite::ShapeBuilder s(3, swfwrite::Styles{{f}, {}});
    s.select(1, 0, 0).rectangle(0, 0, 10 * kPx, 10 * kPx);
    b.defineShape(shapeId, s, 0, 10 * kPx, 0, 10 * kPx);
    b.place(shapeId, static_cast<std::uint16_t>(1 + i));
  }
  b.doAction({script("push \"a\", 0\ninitArray\nsetVariable\npush \"i\", 0\nsetVariable\n"
                     "loop:\npush \"i\"\ngetVariable\npush " + std::to_string(strings) + "\nless2\nnot\nif done\n"
                     "push \"" + std::string(1000, 'x') + "\", 1, \"a\"\ngetVariable\npush \"push\"\ncallMethod\npop\n"
                     "push \"i\", \"i\"\ngetVariable\nincrement\nsetVariable\njump loop\ndone:")});
  b.showFrame().showFrame().end();
  return b;
}

std::unique_ptr<swf::Player> load(const swfwrite::SwfBuilder& b, std::size_t budget) {
  swf::PlayerOptions o;
  o.memoryBudget = budget;
  return player_movie::load(b, o);
}

struct BudgetCase {
  const char* name;
  int bitmaps;  // 4 MB each
  int strings;  // 1,000 bytes each, plus what the array and the interpreter add
  std::size_t budget;
  bool stops;
};

class PlayerMemoryBudget : public testing::TestWithParam<BudgetCase> {};

// The movie's first frame is drawn, then it plays a few frames and is drawn again.
TEST_P(PlayerMemoryBudget, StopsTheMovieOnlyWhenWhatItHoldsTogetherGoesOver) {
  const BudgetCase& c = GetParam();
  auto player = load(movie(c.bitmaps, c.strings), c.budget);
  ASSERT_TRUE(player);
  player_movie::pixel(*player, 50, 50);
  const swf::MemoryUse held = player->memoryUse();
  player->advance(std::chrono::seconds(1));
  const std::uint32_t frameAfter = player->currentFrame();
  player_movie::pixel(*player, 50, 50);

  EXPECT_EQ(player->overMemoryBudget(), c.stops);
  if (c.stops) {
    // Stopped for good, its scripts halted, and nothing decoded or drawn kept (what its scripts
    // made stays theirs).
    EXPECT_FALSE(player->isPlaying());
    EXPECT_TRUE(player->scriptsHalted());
    EXPECT_EQ(player->memoryUse().bitmaps + player->memoryUse().layers + player->memoryUse().sounds, 0u);
    EXPECT_EQ(player->advance(std::chrono::seconds(1)), 0u);
    player->gotoFrame(1);
    EXPECT_EQ(player->currentFrame(), frameAfter);
  } else {
    // Everything it holds is counted.
    EXPECT_LE(player->memoryUse().total(), c.budget);
    EXPECT_EQ(held.bitmaps, std::size_t(c.bitmaps) * kBitmapSide * kBitmapSide * 4);
    EXPECT_GE(held.scripts, std::size_t(c.strings) * 1000);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_FALSE(player->scriptsHalted());
  }
}

const BudgetCase kBudgets[] = {
    {"NormalMovieWithTheDefaultBudget", 2, 2000, swf::kDefaultMemoryBudget, false},
    {"UnderASmallBudget", 2, 1000, 12 * kMB, false},
    {"BitmapsOver", 8, 0, 12 * kMB, true},
    {"ScriptDataOver", 0, 20000, 12 * kMB, true},
    {"BitmapsAndScriptDataTogetherOver", 2, 6000, 12 * kMB, true},
};
INSTANTIATE_TEST_SUITE_P(Movies, PlayerMemoryBudget, testing::ValuesIn(kBudgets),
                         [](const auto& info) { return std::string(info.param.name); });

// A script that puts strings into an array without end, frame after frame: the movie stops
// at its budget instead of taking the process's memory.
TEST(PlayerMemoryBudgetScripts, EndlessGrowthStopsAtTheBudget) {
  swfwrite::SwfBuilder b = player_movie::stage(1);
  b.doAction({script("push \"a\", 0\ninitArray\nsetVariable\n"
                     "loop:\npush \"" + std::string(1000, 'y') + "\", 1, \"a\"\ngetVariable\n"
                     "push \"push\"\ncallMethod\npop\njump loop")});
  b.showFrame().end();
  // Only the budget may stop it: the interpreter's clock, which a busy machine runs out before
  // 8 MB were filled, is taken out of the way.
  swf::PlayerOptions o;
  o.memoryBudget = 8 * kMB;
  o.scripts.millisecondsPerRun = o.scripts.millisecondsPerFrame = 1e9;
  auto player = player_movie::load(b, o);
  ASSERT_TRUE(player);
  for (int i = 0; i < 5; ++i) player->step();
  EXPECT_TRUE(player->overMemoryBudget());
  EXPECT_TRUE(player->scriptsHalted());
  // The array the script filled is still the movie's. The interpreter counts its heap again
  // each time a quarter of its cap was charged, so it stops a little past the budget, not far.
  EXPECT_LE(player->memoryUse().total(), 12 * kMB);
}

}  // namespace
