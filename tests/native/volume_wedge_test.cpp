/*
 * Checks the volume-bar helpers: turning a click position into a percent, a percent into a volume
 * word and a word back into a percent, and the wedge of strokes and outline drawn for a given size
 * and level.
 */
#include "controls/volume_wedge.h"

#include <gtest/gtest.h>

namespace {

TEST(VolumeBar, ClickSetsPercentAndBothChannels) {
  struct Case {
    int x, percent;
    uint32_t word;
  };
  // The 84-pixel bar on the main window.
  const Case cases[] = {
      {0, 0, 0x00000000},
      {42, 50, 0x7FFF7FFF},
      {83, 98, 0xFAE0FAE0},  // floor(98 * 65535 / 100) = 64224; 100 cannot be clicked
  };
  for (const Case& c : cases) {
    const int percent = PercentFromClick(c.x, 84);
    EXPECT_EQ(percent, c.percent) << "x " << c.x;
    // The word repeats the 16-bit level in both halves, so 50 percent gives 0x7FFF in each.
    EXPECT_EQ(VolumeWordFromPercent(percent), c.word) << "x " << c.x;
  }
  EXPECT_EQ(VolumeWordFromPercent(100), 0xFFFFFFFFu);
  // A zero-width bar is expected to give 0 for any click.
  EXPECT_EQ(PercentFromClick(5, 0), 0);
}

TEST(VolumeBar, StartLevelComesFromTheLeftChannel) {
  // The level rounds down: 0x8000 gives 50, but 32767, one less, gives 49.
  EXPECT_EQ(PercentFromVolumeWord(0xFFFF), 100);
  EXPECT_EQ(PercentFromVolumeWord(0x8000), 50);
  EXPECT_EQ(PercentFromVolumeWord(32767), 49);
  // Only the low 16 bits are read, so 0xFFFF0000 gives 0 and 0x0000FFFF gives 100.
  EXPECT_EQ(PercentFromVolumeWord(0xFFFF0000), 0);
  EXPECT_EQ(PercentFromVolumeWord(0x0000FFFF), 100);
}

int CountFilled(const WedgeGeometry& wedge) {
  int filled = 0;
  for (const WedgeStroke& stroke : wedge.strokes) filled += stroke.color == kWedgeFilledColor;
  return filled;
}

TEST(ComputeWedge, MainWindowBarAtHalfVolume) {
  const WedgeGeometry wedge = ComputeWedge(84, 23, 50);
  EXPECT_EQ(wedge.outline, (std::vector<WedgePoint>{{0, 22}, {83, 0}, {83, 22}, {0, 22}}));

  // At width 84 the strokes sit at x = 2i for i from 2 through 42, which makes 41 strokes.
  ASSERT_EQ(wedge.strokes.size(), 41u);
  for (size_t n = 0; n < wedge.strokes.size(); ++n) {
    const WedgeStroke& stroke = wedge.strokes[n];
    const int i = static_cast<int>(n) + 2;
    EXPECT_EQ(stroke.x, 2 * i);
    EXPECT_EQ(stroke.yBottom, 22);
    // At 50 percent, strokes up to i = 21, half of 42, are filled.
    EXPECT_EQ(stroke.color, i <= 21 ? kWedgeFilledColor : kWedgeEmptyColor) << "stroke " << i;
    if (n > 0) {
      EXPECT_LE(stroke.yTop, wedge.strokes[n - 1].yTop) << "strokes grow along the wedge";
    }
  }
  // 2 * 23/84 * 2 = 1.09 and 42 * 23/84 * 2 = 23.
  EXPECT_EQ(wedge.strokes.front().yTop, 21);
  EXPECT_EQ(wedge.strokes.back().yTop, -1);
}

TEST(ComputeWedge, LevelDecidesWhereTheStrokesTurnGrey) {
  struct Case {
    int w, percent, strokes, filled;
  };
  const Case cases[] = {
      {84, 0, 41, 0},     {84, 100, 41, 41}, {84, 150, 41, 41},
      {84, 49, 41, 19},   // 49 * 42 / 100 = 20.58
      {1000, 37, 99, 36}, // step 10, count 100
  };
  // Filled strokes run from i = 2 up to floor(percent * count / 100), capped at the count: 49
  // percent of 42 gives 20, so 19 strokes are filled; width 1000 has count 100, and 37 percent
  // fills 2 through 37, so 36.
  for (const Case& c : cases) {
    const WedgeGeometry wedge = ComputeWedge(c.w, 23, c.percent);
    EXPECT_EQ(static_cast<int>(wedge.strokes.size()), c.strokes) << "w " << c.w << " percent " << c.percent;
    EXPECT_EQ(CountFilled(wedge), c.filled) << "w " << c.w << " percent " << c.percent;
  }
  // With step 10, the first stroke (i = 2) sits at x = 20.
  EXPECT_EQ(ComputeWedge(1000, 23, 37).strokes[0].x, 20);
}

TEST(ComputeWedge, EmptyAreaDrawsNothing) {
  EXPECT_TRUE(ComputeWedge(0, 23, 50).strokes.empty());
  EXPECT_TRUE(ComputeWedge(84, 0, 50).outline.empty());
}

}  // namespace
