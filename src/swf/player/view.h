// Where the stage goes in a view of some size: the four scale modes and a zoom around the
// view's centre.
#pragma once

#include <cstdint>

#include "swf/format/movie.h"
#include "swf/render/shape.h"

namespace swf {

enum class ScaleMode : std::uint8_t {
  ShowAll,   // the whole stage, proportions kept, bars on two sides
  ExactFit,  // the stage stretched over the whole view
  NoBorder,  // the view covered, proportions kept, the stage cut on two sides
  NoScale,   // one twentieth of a pixel per twip, centred
};

struct View {
  int width = 0, height = 0;  // pixels
  ScaleMode scaleMode = ScaleMode::ShowAll;
  double zoom = 1;            // > 1 shows the stage bigger
  std::uint32_t outsideColor = 0x000000;  // 0xRRGGBB around the stage
  std::uint32_t stageColor = 0xFFFFFF;    // 0xRRGGBB under the stage
};

// The matrix from stage twips to view pixels; the identity scaled to nothing when the stage or
// the view is empty.
render::Matrix stageToView(const Rect& stage, const View& view);

// A point of the view (pixels) in stage pixels, as the movie's scripts and buttons see it;
// false when the view shows no stage.
bool viewToStage(const Rect& stage, const View& view, double viewX, double viewY, double& stageX,
                 double& stageY);

}  // namespace swf
