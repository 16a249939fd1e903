// The bitmap definition tags read into pictures: the JPEG family (DefineBits with the movie's
// JPEGTables, DefineBitsJPEG2/3/4) and the zlib-compressed DefineBitsLossless/Lossless2.
#pragma once

#include <cstdint>
#include <span>

#include "swf/codec/image.h"

namespace swf {

namespace tag {
inline constexpr std::uint16_t DefineBits = 6, JPEGTables = 8, DefineBitsLossless = 20,
    DefineBitsJPEG2 = 21, DefineBitsJPEG3 = 35, DefineBitsLossless2 = 36, DefineBitsJPEG4 = 90;
}

bool isBitmapTag(std::uint16_t code);

// Decodes the bitmap of a definition tag (`payload` includes the character id). `jpegTables` is
// the movie's JPEGTables payload, used by DefineBits only.
codec::ImageResult readBitmap(std::uint16_t code, std::span<const std::uint8_t> payload,
                              std::span<const std::uint8_t> jpegTables,
                              const codec::ImageLimits& limits = {});

}  // namespace swf
