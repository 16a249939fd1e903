// Source-over compositing of premultiplied colour onto the surface's 0xAARRGGBB pixels.
#pragma once

#include <cstdint>

namespace swf::render {

// One colour (premultiplied, 0..1) through per-pixel coverage.
void compositeSolid(std::uint32_t* dst, const float* cover, int n, const float* rgba);
// Per-pixel colours (premultiplied, 0..1, 4 floats each), scaled by per-pixel coverage.
void compositeCovered(std::uint32_t* dst, const float* cover, int n, const float* rgba);
// Per-pixel colours (premultiplied, 0..1), already weighted by their coverage.
void compositeColors(std::uint32_t* dst, int n, const float* rgba);

}  // namespace swf::render
