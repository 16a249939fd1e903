#pragma once

#include <optional>

// Where the movie's stage lands inside the player's view, and how the movie's
// twips map to view pixels (20 twips to a pixel at scale 1).

// The player's scale mode values.
enum class ScaleMode { ShowAll = 0, ExactFit = 2 };

// The movie's frame rectangle in twips, as the movie's header gives it.
struct TwipsRect {
  int xMin = 0;
  int xMax = 0;
  int yMin = 0;
  int yMax = 0;
};

// view = twips * scale + offset, per axis.
struct TwipsToView {
  double scaleX = 0;
  double scaleY = 0;
  double offsetX = 0;
  double offsetY = 0;
};

struct StageLayout {
  // The stage in view pixels; right and bottom are exclusive. It may reach
  // beyond the view when zoomed in.
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
  TwipsToView transform;
};

// The zoom factor after a Zoom(percent) call: 50 doubles the scale, 200 halves
// it; 0 or less goes back to the unzoomed view (factor 1).
double ZoomFactorAfter(double factor, int percent);

// The stage laid out in a viewWidth x viewHeight view: ShowAll keeps its
// proportions, centred with bars on two sides; ExactFit stretches it over the
// view. The result is then scaled by `zoom` around the view's centre. Nothing
// when the stage or the view is empty or the zoom is not a positive number.
std::optional<StageLayout> ComputeStageLayout(const TwipsRect& frame, int viewWidth, int viewHeight,
                                              ScaleMode mode, double zoom);
