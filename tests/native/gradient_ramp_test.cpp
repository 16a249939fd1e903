/*
 * Tests the pure parts of the gradient painter: BuildRamp's 100-entry colour ramp, the rounding
 * helper MulDivRound, and ComputeGradientBands, which cuts a face into bands and colours them from
 * the ramp. Except for bdFlat, each effect splits the face into 100 bands along rows or columns.
 * The In and Out patterns mirror the ramp around the middle. The tests check colours at the ends
 * and the middle, and that the bands tile the face with no gap or overlap even when it is narrower
 * than 100 pixels.
 */
#include "controls/gradient_ramp.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr GradientEffect kAllEffects[] = {bdFlat,   bdUp,      bdDown,  bdLeft,   bdRight,
                                          bdHorzIn, bdHorzOut, bdVertIn, bdVertOut};

TEST(BuildRamp, StepsEachChannelAndNeverReachesTheEnd) {
  // Each channel climbs in hundredths of the distance and truncates: 255 * 1 / 100 gives 02 and
  // 255 * 99 / 100 gives FC, so the end colour FF is never reached.
  const auto greys = BuildRamp(kBlack, kWhite);
  EXPECT_EQ(greys[0], 0x000000u);
  EXPECT_EQ(greys[1], 0x020202u);
  EXPECT_EQ(greys[99], 0xFCFCFCu);

  // Red falls while blue rises: channels are independent, and falling values truncate upward.
  const auto redToBlue = BuildRamp(0x0000FF, 0xFF0000);
  EXPECT_EQ(redToBlue[0], 0x0000FFu);
  EXPECT_EQ(redToBlue[99], 0xFC0002u);
}

struct MulDivCase {
  int a, b, c, expected;
};

TEST(MulDivRound, RoundsHalvesAwayFromZero) {
  // Products round half away from zero: 50 * 1 / 100 gives 1, its negative gives -1, and 3 / 2
  // gives 2. A zero divisor or a result outside int gives -1. INT_MAX * 2 / 2 returning INT_MAX
  // shows the product is held wider than int.
  const MulDivCase cases[] = {
      {0, 23, 100, 0},     {2, 23, 100, 0},  {3, 23, 100, 1},    {50, 1, 100, 1},
      {-50, 1, 100, -1},   {50, -1, 100, -1}, {5, 1, -10, -1},    {-5, 1, -10, 1},
      {3, 1, 2, 2},        {-3, 1, 2, -2},    {7, 1, 0, -1},      {INT_MAX, 2, 1, -1},
      {INT_MAX, 2, 2, INT_MAX}, {100, 789, 100, 789},
  };
  for (const MulDivCase& c : cases) {
    EXPECT_EQ(MulDivRound(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
  }
}

TEST(ComputeGradientBands, EqualColoursPaintAPlainFace) {
  constexpr uint32_t kGreen = 0xC0DCC0;
  for (GradientEffect effect : kAllEffects) {
    // Every effect but bdFlat still yields 100 bands, all one colour when both ends are equal.
    const auto bands = ComputeGradientBands(effect, 789, 30, kGreen, kGreen);
    ASSERT_EQ(bands.size(), effect == bdFlat ? 1u : 100u) << "effect " << effect;
    for (const Band& band : bands) EXPECT_EQ(band.color, kGreen) << "effect " << effect;
  }
  // bdFlat paints one band in the start colour whatever the end colour is.
  EXPECT_EQ(ComputeGradientBands(bdFlat, 789, 30, kGreen, kWhite), (std::vector<Band>{{0, 0, 789, 30, kGreen}}));
}

TEST(ComputeGradientBands, RowsRunFromStartOrEndColour) {
  // 200 rows over 100 bands gives 2 rows a band, so the last band spans rows 198 to 200 in entry
  // 99's colour.
  const auto up = ComputeGradientBands(bdUp, 50, 200, kBlack, kWhite);
  EXPECT_EQ(up.front(), (Band{0, 0, 50, 2, 0x000000}));
  EXPECT_EQ(up.back(), (Band{0, 198, 50, 200, 0xFCFCFC}));

  const auto down = ComputeGradientBands(bdDown, 50, 200, kBlack, kWhite);
  // bdDown runs from the end colour, so its first band is pure white and its last stops one step
  // short of black.
  EXPECT_EQ(down.front().color, 0xFFFFFFu);
  EXPECT_EQ(down.back().color, 0x020202u);
}

// Bands must tile the face along their axis: each starts where the previous ends.
void ExpectTiling(const std::vector<Band>& bands, bool rows, int width, int height) {
  ASSERT_EQ(bands.size(), 100u);
  // edge carries the far side of the previous band; finishing equal to the face's size shows there
  // is no gap and no overrun.
  int edge = 0;
  for (const Band& band : bands) {
    if (rows) {
      EXPECT_EQ(band.top, edge);
      EXPECT_GE(band.bottom, band.top);
      EXPECT_EQ(band.left, 0);
      EXPECT_EQ(band.right, width);
      edge = band.bottom;
    } else {
      EXPECT_EQ(band.left, edge);
      EXPECT_GE(band.right, band.left);
      EXPECT_EQ(band.top, 0);
      EXPECT_EQ(band.bottom, height);
      edge = band.right;
    }
  }
  EXPECT_EQ(edge, rows ? height : width);
}

TEST(ComputeGradientBands, SmallFacesStillTileWithoutGaps) {
  const auto rows = ComputeGradientBands(bdUp, 789, 23, kBlack, kWhite);
  ExpectTiling(rows, true, 789, 23);
  int emptyRows = 0;
  for (const Band& band : rows) emptyRows += band.top == band.bottom;
  // With 23 rows across 100 bands only 23 bands can hold a row, so 77 are empty yet still placed
  // in sequence.
  EXPECT_EQ(emptyRows, 77);

  ExpectTiling(ComputeGradientBands(bdHorzOut, 789, 7, kBlack, kWhite), true, 789, 7);
  ExpectTiling(ComputeGradientBands(bdVertIn, 157, 23, kBlack, kWhite), false, 157, 23);
  // A face of zero width gives 100 empty columns that still tile.
  ExpectTiling(ComputeGradientBands(bdRight, 0, 23, kBlack, kWhite), false, 0, 23);
}

TEST(ComputeGradientBands, MirroredPatternsPeakInTheMiddle) {
  struct Expected {
    GradientEffect effect;
    bool rows;
    uint32_t outer, middleLeft, middleRight, farEdge;
  };
  // Black to white: entry 1 is 02, entry 99 FC, entry 98 F9, entry 0 00; reversed for the Out patterns.
  const Expected cases[] = {
      {bdHorzIn, true, 0x020202, 0xFCFCFC, 0xF9F9F9, 0x000000},
      {bdVertIn, false, 0x020202, 0xFCFCFC, 0xF9F9F9, 0x000000},
      {bdHorzOut, true, 0xFCFCFC, 0x020202, 0x050505, 0xFFFFFF},
      {bdVertOut, false, 0xFCFCFC, 0x020202, 0x050505, 0xFFFFFF},
  };
  for (const Expected& c : cases) {
    const auto bands = ComputeGradientBands(c.effect, 400, 300, kBlack, kWhite);
    ASSERT_EQ(bands.size(), 100u);
    EXPECT_EQ(bands[0].color, c.outer) << "effect " << c.effect;
    EXPECT_EQ(bands[49].color, c.middleLeft) << "effect " << c.effect;
    EXPECT_EQ(bands[50].color, c.middleRight) << "effect " << c.effect;
    EXPECT_EQ(bands[99].color, c.farEdge) << "effect " << c.effect;
    // Band 1 of a face 400 wide is a full-width row for the horizontal patterns, or a column 400 /
    // 100 = 4 pixels wide for the vertical ones.
    EXPECT_EQ(bands[1].right - bands[1].left, c.rows ? 400 : 4) << "effect " << c.effect;
  }
}

}  // namespace
