#pragma once
// A small valid uncompressed SWF made on the spot: a 550 x 400 stage, a background colour and
// a number of empty frames. The header's length field is the file's size.
#include <cstdint>
#include <string>

namespace tldriver {

// background_rgb is 0xRRGGBB, as the SetBackgroundColor tag stores it.
std::string TinySwf(std::uint32_t background_rgb, int frame_count, int frames_per_second = 12);

}  // namespace tldriver
