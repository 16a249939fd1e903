/*
 * Checks the stage-placement math against hand-worked numbers. ComputeStageLayout takes the
 * movie's frame in twips, a view size in pixels, a scale mode and a zoom, and returns an optional
 * layout. That layout holds the stage's edges in view pixels and a twips-to-view transform, and
 * the transform must carry the frame's corners onto those edges. Degenerate frames, views or zooms
 * give no layout. ZoomFactorAfter is checked separately for the menu codes 50, 200 and 0.
 */
#include "controls/stage_geometry.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// StageOfPixels multiplies by this, so a 550 by 400 pixel stage becomes a frame of 11000 by 8000
// twips.
constexpr int kTwipsPerPixel = 20;

TwipsRect StageOfPixels(int width, int height) {
  return {0, width * kTwipsPerPixel, 0, height * kTwipsPerPixel};
}

struct LayoutCase {
  const char* what;
  TwipsRect frame;
  int viewWidth, viewHeight;
  ScaleMode mode;
  double zoom;
  double left, top, right, bottom;
};

TEST(ComputeStageLayout, PlacesTheStageForEachModeAndZoom) {
  // Worked cases: a 400 by 400 stage in an 800 by 400 view under ShowAll scales by min(2, 1) = 1
  // and is centred, so left = (800 - 400) / 2 = 200. A 400 by 100 stage in a 200 by 200 view
  // scales by 0.5 to 200 by 50, so top = (200 - 50) / 2 = 75. Zoom 2 doubles the 400 by 400 fit
  // about the centre (400, 200), giving 0..800 by -200..600. The fields read xMin, xMax, yMin,
  // yMax, so the offset frame is also 400 by 400 pixels.
  const LayoutCase cases[] = {
      {"show all: square stage in a wide view has bars left and right", StageOfPixels(400, 400), 800, 400,
       ScaleMode::ShowAll, 1.0, 200, 0, 600, 400},
      {"show all: wide stage in a square view has bars above and below", StageOfPixels(400, 100), 200, 200,
       ScaleMode::ShowAll, 1.0, 0, 75, 200, 125},
      {"exact fit stretches over the view", StageOfPixels(400, 400), 800, 400, ScaleMode::ExactFit, 1.0, 0, 0,
       800, 400},
      {"zoomed in twice around the view's centre", StageOfPixels(400, 400), 800, 400, ScaleMode::ShowAll, 2.0, 0,
       -200, 800, 600},
      {"zoomed out", StageOfPixels(400, 400), 800, 400, ScaleMode::ExactFit, 0.5, 200, 100, 600, 300},
      {"frame not at the origin", {-2000, 6000, 1000, 9000}, 800, 400, ScaleMode::ShowAll, 1.0, 200, 0, 600, 400},
  };
  for (const LayoutCase& c : cases) {
    const auto layout = ComputeStageLayout(c.frame, c.viewWidth, c.viewHeight, c.mode, c.zoom);
    ASSERT_TRUE(layout) << c.what;
    EXPECT_DOUBLE_EQ(layout->left, c.left) << c.what;
    EXPECT_DOUBLE_EQ(layout->top, c.top) << c.what;
    EXPECT_DOUBLE_EQ(layout->right, c.right) << c.what;
    EXPECT_DOUBLE_EQ(layout->bottom, c.bottom) << c.what;

    // The transform carries the frame's corners onto the stage's corners.
    const TwipsToView& t = layout->transform;
    EXPECT_DOUBLE_EQ(c.frame.xMin * t.scaleX + t.offsetX, c.left) << c.what;
    EXPECT_DOUBLE_EQ(c.frame.yMin * t.scaleY + t.offsetY, c.top) << c.what;
    EXPECT_DOUBLE_EQ(c.frame.xMax * t.scaleX + t.offsetX, c.right) << c.what;
    EXPECT_DOUBLE_EQ(c.frame.yMax * t.scaleY + t.offsetY, c.bottom) << c.what;
  }
}

TEST(ComputeStageLayout, ShowAllKeepsOnePixelPerPixelAtNaturalSize) {
  // The view is exactly the stage's natural size, so the scale must be 1/20 pixel per twip with no
  // rounding drift.
  const auto layout = ComputeStageLayout(StageOfPixels(550, 400), 550, 400, ScaleMode::ShowAll, 1.0);
  ASSERT_TRUE(layout);
  EXPECT_DOUBLE_EQ(layout->transform.scaleX, 1.0 / kTwipsPerPixel);
  EXPECT_DOUBLE_EQ(layout->transform.scaleY, 1.0 / kTwipsPerPixel);
}

// A zero or negative frame width, a zero or negative view size, a zoom of zero and a NaN zoom each
// give an empty optional. In the last case, INT_MIN minus INT_MAX would wrap to 1 in 32-bit
// arithmetic.
TEST(ComputeStageLayout, EmptyStageViewOrZoomGivesNoLayout) {
  const TwipsRect stage = StageOfPixels(550, 400);
  EXPECT_FALSE(ComputeStageLayout({0, 0, 0, 8000}, 800, 600, ScaleMode::ShowAll, 1.0));
  EXPECT_FALSE(ComputeStageLayout({100, 50, 0, 8000}, 800, 600, ScaleMode::ExactFit, 1.0));
  EXPECT_FALSE(ComputeStageLayout(stage, 0, 600, ScaleMode::ShowAll, 1.0));
  EXPECT_FALSE(ComputeStageLayout(stage, 800, -1, ScaleMode::ShowAll, 1.0));
  EXPECT_FALSE(ComputeStageLayout(stage, 800, 600, ScaleMode::ShowAll, 0.0));
  EXPECT_FALSE(ComputeStageLayout(stage, 800, 600, ScaleMode::ShowAll, std::numeric_limits<double>::quiet_NaN()));
  // Extreme header values must not overflow into a bogus positive size.
  EXPECT_FALSE(ComputeStageLayout({std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 0, 1}, 800,
                                  600, ScaleMode::ShowAll, 1.0));
}

// A code of 50 doubles the current factor, 200 halves it, and 0 returns to 1 whatever the current
// factor is.
TEST(ZoomFactorAfter, FiftyDoublesTwoHundredHalvesZeroResets) {
  EXPECT_DOUBLE_EQ(ZoomFactorAfter(1.0, 50), 2.0);
  EXPECT_DOUBLE_EQ(ZoomFactorAfter(2.0, 50), 4.0);
  EXPECT_DOUBLE_EQ(ZoomFactorAfter(2.0, 200), 1.0);
  EXPECT_DOUBLE_EQ(ZoomFactorAfter(1.0, 200), 0.5);
  EXPECT_DOUBLE_EQ(ZoomFactorAfter(4.0, 0), 1.0);
}

}  // namespace
