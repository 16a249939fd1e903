// One frame of a movie as a picture: what the swfrender tool writes and the corpus tests
// compare. The frame is reached by playing from the first frame, and drawn on the movie's own
// background colour (white when it sets none) with the whole stage in view.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "swf/format/result.h"
#include "swf/player/player.h"
#include "swf/render/surface.h"

namespace swf {

struct FrameRequest {
  std::uint32_t frame = 1;  // 1-based
  int width = 0, height = 0;  // pixels; 0 and 0: the stage size
};

inline constexpr int kMaxExportSide = 8192;

// Plays `player` from its first frame to the requested one and draws it. A stop on the way
// does not end the walk: the frame is reached as a viewer pressing play again would reach it.
Result<render::Surface> exportFrame(Player& player, const FrameRequest& request);

// Straight (not premultiplied) RGBA bytes of a surface, rows top first.
std::vector<std::uint8_t> toRgba(const render::Surface& surface);

}  // namespace swf
