// Decoded video pictures to the renderer's premultiplied 0xAARRGGBB pixels: planar YUV 4:2:0
// (BT.601, studio range, as the Flash codecs store it) with an optional alpha plane, and packed
// BGR rows. The output buffer keeps its capacity, so a stream of one size allocates once.
#pragma once

#include <cstdint>

#include "swf/codec/image.h"

namespace swf::codec {

struct YuvPlanes {
  const std::uint8_t* y = nullptr;
  const std::uint8_t* u = nullptr;
  const std::uint8_t* v = nullptr;
  const std::uint8_t* a = nullptr;  // nullptr: opaque
  int yStride = 0, uStride = 0, vStride = 0, aStride = 0;
};

void convertYuv420(const YuvPlanes& planes, int width, int height, Image& out);
// Rows of B, G, R bytes, `stride` bytes apart, top first.
void convertBgr24(const std::uint8_t* rows, int stride, int width, int height, Image& out);

}  // namespace swf::codec
