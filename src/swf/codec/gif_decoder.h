// A small GIF decoder for the GIF pictures that DefineBitsJPEG2/3/4 may hold: the first frame,
// placed on the logical screen (uncovered parts transparent), interlaced or not, with its
// transparent colour. Our own LZW decoder, with 12-bit codes at most.
#pragma once

#include <cstdint>
#include <span>

#include "swf/codec/image.h"

namespace swf::codec {

ImageResult decodeGif(std::span<const std::uint8_t> data, const ImageLimits& limits = {});

}  // namespace swf::codec
