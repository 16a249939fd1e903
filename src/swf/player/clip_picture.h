// Clips kept as pictures: a clip asked to be cached as a bitmap, or one with filters, is drawn
// once into a picture of its own device size and shown from it for as long as nothing that
// changes its picture changed: its children, their places, colours and frames, the matrix it is
// drawn with (but for whole-pixel moves) and its colour transform.
#pragma once

#include <cstdint>

#include "swf/model/shape.h"
#include "swf/render/surface.h"

namespace swf {

class TimelineInstance;

// What the picture of `clip` depends on inside it, as one number: every child's character, depth,
// matrix, colours, morph ratio, mask depth, blend mode, filters, visibility and button state, and
// the same of the clips inside, as deep as they are drawn, and what scripts drew. `cacheable` is
// cleared where a picture can change unseen by this walk: text fields and videos (which change by
// themselves) and clips masked by or masking a script's clip elsewhere.
std::uint64_t pictureSignature(const TimelineInstance& clip, unsigned nesting, unsigned maxNesting,
                               bool& cacheable);

struct ClipPicture {
  render::Surface pixels;
  bool drawn = false;
  std::uint64_t signature = 0;
  // The matrix the clip was drawn with, its translation taken from the picture's corner.
  double a = 0, b = 0, c = 0, d = 0, fx = 0, fy = 0;
  render::ColorTransform color;
  std::uint64_t lastDraw = 0;  // the player's drawing that last showed it

  // Whether the clip drawn with `m` (whose picture corner would be at (x0, y0)) in colours `cx`
  // looks as the picture does, moved by whole pixels.
  bool shows(std::uint64_t sig, const render::Matrix& m, double x0, double y0, const render::ColorTransform& cx,
             int width, int height) const;
  void keep(std::uint64_t sig, const render::Matrix& m, double x0, double y0, const render::ColorTransform& cx);
};

}  // namespace swf
