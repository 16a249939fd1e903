// A PNG file from 8-bit RGBA pixels: one IDAT of zlib-deflated rows with no filter. Enough for
// frame exports and test output; nothing in it reads PNG.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace base {

// `rgba` holds width * height * 4 bytes, rows top first. Empty on a size that does not fit.
std::vector<std::uint8_t> EncodePng(int width, int height, std::span<const std::uint8_t> rgba);

}  // namespace base
