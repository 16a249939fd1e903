// The filters a placed object may carry, applied to the layer surface it was drawn into. Sizes
// are in that surface's pixels; the player leaves room around the object for a blur or shadow to
// spread into, since nothing is drawn outside the surface. Each filter repeats its blur `passes`
// times (the quality setting): one pass is a box, more come closer to a Gaussian.
#pragma once

#include <cstdint>
#include <vector>

#include "swf/model/shape.h"
#include "swf/render/surface.h"

namespace swf::render {

struct BlurFilter {
  float blurX = 4, blurY = 4;  // box width, pixels
  int passes = 1;
};

// Drop shadow; a glow is a shadow with no offset.
struct ShadowFilter {
  Rgba color{0, 0, 0, 255};
  float blurX = 4, blurY = 4;
  float angle = 0.7853982f;  // radians, clockwise from the x axis (y points down)
  float distance = 4;        // pixels
  float strength = 1;        // the shadow's alpha is multiplied by this, then clamped
  int passes = 1;
  bool inner = false;        // cast inside the object's outline instead of outside
  bool knockout = false;     // the object itself is cut out, leaving only the shadow
  bool hideObject = false;   // only the shadow is kept
};

struct GlowFilter {
  Rgba color{255, 0, 0, 255};
  float blurX = 6, blurY = 6;
  float strength = 2;
  int passes = 1;
  bool inner = false, knockout = false;
};

// Row-major 4x5 matrix on straight colour in 0..255: r' = m[0]r + m[1]g + m[2]b + m[3]a + m[4],
// then g', b', a' from the next rows.
struct ColorMatrixFilter {
  float m[20] = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
};

// Buffers the filters work in; kept from frame to frame so that filtering allocates nothing once
// they have grown to the largest layer.
struct FilterWorkspace {
  std::vector<std::uint16_t> line, plane;
  std::vector<std::uint8_t> alpha;
};

void applyBlur(Surface& surface, const BlurFilter& blur, FilterWorkspace& work);
void applyShadow(Surface& surface, const ShadowFilter& shadow, FilterWorkspace& work);
void applyGlow(Surface& surface, const GlowFilter& glow, FilterWorkspace& work);
void applyColorMatrix(Surface& surface, const ColorMatrixFilter& matrix);

// The number of passes a filter's quality asks for, bounded so that a hostile file cannot make
// a filter run for long.
inline int boundedPasses(int passes) { return passes < 1 ? 1 : passes > 15 ? 15 : passes; }

}  // namespace swf::render
