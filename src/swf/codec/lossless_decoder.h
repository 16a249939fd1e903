// The zlib-compressed bitmaps of DefineBitsLossless (opaque) and DefineBitsLossless2 (with alpha),
// from the tag's fields:
//   format 3: colour-mapped, 8-bit indices into a table of colorTableSize + 1 entries (RGB, or
//             RGBA with alpha), the table then the rows, each row padded to 32 bits;
//   format 4: 15-bit RGB (0RRRRRGG GGGBBBBB, big-endian), rows padded to 32 bits;
//   format 5: 32-bit XRGB, or ARGB with alpha. ARGB, and an RGBA colour table, are stored already
//             premultiplied; channels above alpha are clamped to it.
#pragma once

#include <cstdint>
#include <span>

#include "swf/codec/image.h"

namespace swf::codec {

ImageResult decodeLossless(std::uint8_t format, std::uint16_t width, std::uint16_t height,
                           std::uint8_t colorTableSize, std::span<const std::uint8_t> zlibData,
                           bool hasAlpha, const ImageLimits& limits = {});

}  // namespace swf::codec
