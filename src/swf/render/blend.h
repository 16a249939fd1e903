// Compositing one whole surface onto another: the blend modes a placed object may carry, masks,
// and a colour transform over a whole surface. The player draws an object that needs one of
// these into its own layer surface first, then calls these to combine it with what lies below.
#pragma once

#include <cstdint>

#include "swf/model/shape.h"
#include "swf/render/surface.h"

namespace swf::render {

enum class BlendMode : std::uint8_t {
  Normal,
  Layer,
  Multiply,
  Screen,
  Lighten,
  Darken,
  Difference,
  Add,
  Subtract,
  Invert,
  Alpha,
  Erase,
  Overlay,
  HardLight,
};

// One layer pixel (src) combined with the pixel below it (dst), both premultiplied.
std::uint32_t blendPixel(BlendMode mode, std::uint32_t src, std::uint32_t dst);

// `layer` composited onto `target` with `mode`, its pixel (0,0) on the target's (dx,dy); pixels
// outside either surface are left alone.
void compositeLayer(Surface& target, const Surface& layer, BlendMode mode, int dx = 0, int dy = 0);

}  // namespace swf::render
