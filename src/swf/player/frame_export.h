// One picture of a movie as a viewer sees it: what the swfrender tool writes and the corpus
// tests compare. Picture N is the one shown N - 1 frame intervals after the movie was loaded,
// played as the player plays it (stops hold, gotos and loops jump, scripts run), drawn on the
// movie's own background colour (white when it sets none) with the whole stage in view.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "swf/format/result.h"
#include "swf/player/player.h"
#include "swf/render/surface.h"

namespace swf {

struct FrameRequest {
  std::uint32_t frame = 1;  // 1-based: the picture after frame - 1 intervals
  int width = 0, height = 0;  // pixels; 0 and 0: the stage size
};

inline constexpr int kMaxExportSide = 8192;
inline constexpr std::uint32_t kMaxExportSteps = 1u << 20;

// Plays a freshly loaded `player` for the requested number of intervals and draws the picture.
Result<render::Surface> exportFrame(Player& player, const FrameRequest& request);

// Straight (not premultiplied) RGBA bytes of a surface, rows top first.
std::vector<std::uint8_t> toRgba(const render::Surface& surface);

}  // namespace swf
