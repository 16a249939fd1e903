#pragma once
// A small valid uncompressed movie made on the spot: a stage, a frame rate, an optional
// background colour and a number of empty frames. The header's length field is the file's size.
#include <cstdint>
#include <optional>
#include <string>

namespace testsupport {

struct SwfOutline {
  int stage_width_px = 550;
  int stage_height_px = 400;
  double frames_per_second = 12;  // stored as 8.8 fixed point
  int frame_count = 1;
  // 0xRRGGBB, as the SetBackgroundColor tag stores it; no tag without one.
  std::optional<std::uint32_t> background_rgb = {};
};

std::string WriteSwf(const SwfOutline& movie);

}  // namespace testsupport
