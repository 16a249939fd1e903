// A small PNG decoder for the PNG pictures that DefineBitsJPEG2/3/4 may hold: every colour type and
// bit depth, Adam7 interlacing, PLTE and tRNS. zlib inflates; chunk CRCs are not checked, and
// ancillary chunks (gamma, colour profiles, text) are ignored, as the movie's author saw them.
#pragma once

#include <cstdint>
#include <span>

#include "swf/codec/image.h"

namespace swf::codec {

ImageResult decodePng(std::span<const std::uint8_t> data, const ImageLimits& limits = {});

}  // namespace swf::codec
