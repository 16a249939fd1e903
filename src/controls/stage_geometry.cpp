/*
 * Fits the movie's twips frame into a view: ShowAll uses the smaller axis ratio for both axes, and
 * ExactFit stretches each axis on its own. The zoom then scales the result around the view's
 * centre, and the zoom itself is kept as a relative factor.
 */
#include "controls/stage_geometry.h"

#include <algorithm>
#include <cmath>

double ZoomFactorAfter(double factor, int percent) {
  if (percent <= 0) return 1.0;
  // A factor of 2 with 50 gives 4, and with 200 gives 1.
  return factor * 100.0 / percent;
}

std::optional<StageLayout> ComputeStageLayout(const TwipsRect& frame, int viewWidth, int viewHeight,
                                              ScaleMode mode, double zoom) {
  // In doubles: a hostile header may hold extreme values whose difference overflows an int.
  const double stageWidth = static_cast<double>(frame.xMax) - frame.xMin;
  const double stageHeight = static_cast<double>(frame.yMax) - frame.yMin;
  if (stageWidth <= 0 || stageHeight <= 0 || viewWidth <= 0 || viewHeight <= 0) return std::nullopt;
  if (!(zoom > 0) || !std::isfinite(zoom)) return std::nullopt;

  double scaleX = viewWidth / stageWidth;
  double scaleY = viewHeight / stageHeight;
  // An 8000x6000 stage in a 200x100 view gives scales of 0.025 and 0.0167; ShowAll uses 0.0167 for
  // both, which makes a stage about 133x100 pixels.
  if (mode == ScaleMode::ShowAll) scaleX = scaleY = std::min(scaleX, scaleY);
  scaleX *= zoom;
  scaleY *= zoom;

  // The stage's centre stays on the view's centre at every zoom.
  const double width = stageWidth * scaleX;
  const double height = stageHeight * scaleY;
  StageLayout layout;
  layout.left = (viewWidth - width) / 2;
  layout.top = (viewHeight - height) / 2;
  layout.right = layout.left + width;
  layout.bottom = layout.top + height;
  layout.transform = {scaleX, scaleY, layout.left - frame.xMin * scaleX, layout.top - frame.yMin * scaleY};
  return layout;
}
