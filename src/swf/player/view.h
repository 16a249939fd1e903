// Where the stage goes in a view of some size: the four scale modes, the stage's alignment
// inside the view, and a zoom.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "swf/format/movie.h"
#include "swf/model/shape.h"

namespace swf {

enum class ScaleMode : std::uint8_t {
  ShowAll,   // the whole stage, proportions kept, bars on two sides
  ExactFit,  // the stage stretched over the whole view
  NoBorder,  // the view covered, proportions kept, the stage cut on two sides
  NoScale,   // one twentieth of a pixel per twip, centred
};

// Which sides of the view the stage keeps to; centred on an axis where it keeps to neither.
struct StageAlign {
  bool left = false, right = false, top = false, bottom = false;
};

// The alignment a movie's script names with the letters T, B, L and R in any order and case;
// other characters are passed over. Left wins over right and top over bottom, as with "LR".
StageAlign parseStageAlign(const std::string& letters);
// The same in the spelling scripts read back: vertical side first ("TL", "B", "").
std::string stageAlignName(StageAlign align);

// Scale modes by the names scripts use, in any case; nothing for another name.
std::optional<ScaleMode> parseScaleMode(const std::string& name);
const char* scaleModeName(ScaleMode mode);

struct View {
  int width = 0, height = 0;  // pixels
  ScaleMode scaleMode = ScaleMode::ShowAll;
  StageAlign align;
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
