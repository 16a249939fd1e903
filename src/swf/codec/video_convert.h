// Decoded video pictures to the renderer's premultiplied 0xAARRGGBB pixels: planar YUV 4:2:0
// (BT.601, studio range, as the Flash codecs store it) with an optional alpha plane, and packed
// BGR rows. The output buffer keeps its capacity, so a stream of one size allocates once.
//
// The YUV arithmetic is 16-bit fixed point with six fractional bits, the same in the plain
// loop and in the SSE2 one, so both give the same pixels; the plain loop is the reference the
// tests hold the vector path to, and it finishes the rows' last pixels.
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

// Fastest: the SSE2 rows where the machine has them (every target we build for); Plain: the
// reference loop alone.
enum class ConvertPath : std::uint8_t { Fastest, Plain };

void convertYuv420(const YuvPlanes& planes, int width, int height, Image& out,
                   ConvertPath path = ConvertPath::Fastest);
// Rows of B, G, R bytes, `stride` bytes apart, top first.
void convertBgr24(const std::uint8_t* rows, int stride, int width, int height, Image& out);

}  // namespace swf::codec
