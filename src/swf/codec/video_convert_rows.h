// The row pieces of the picture conversion, for the converter that redoes only what changed.
#pragma once

#include <cstdint>

#include "swf/codec/image.h"
#include "swf/codec/video_convert.h"

namespace swf::codec::detail {

// One picture row's samples: luma (and alpha) at the row, chroma at half the row.
struct YuvRow {
  const std::uint8_t* y;
  const std::uint8_t* u;
  const std::uint8_t* v;
  const std::uint8_t* a;  // nullptr: opaque
};

YuvRow yuvRow(const YuvPlanes& planes, int row);
// Pixels [from, to) of the row into dst[from, to).
void convertYuvRow(const YuvRow& row, int from, int to, std::uint32_t* dst, ConvertPath path);
// Pixels [from, to) of rows [top, bottom) of the picture into `out` (already of its size).
void convertYuvRect(const YuvPlanes& planes, int top, int bottom, int from, int to, Image& out,
                    ConvertPath path = ConvertPath::Fastest);
// Pixels [from, to) of a BGR row `width` pixels long into dst[from, to).
void convertBgrRow(const std::uint8_t* src, int from, int to, int width, std::uint32_t* dst);
void sizeFor(Image& out, int width, int height);

}  // namespace swf::codec::detail
