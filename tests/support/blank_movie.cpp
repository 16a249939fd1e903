/*
 * Writes a blank movie through swfwrite::SwfBuilder: header fields taken from the outline, an
 * optional background, one showFrame per frame and an end, then the builder's fws() bytes copied
 * into a string.
 */
#include "blank_movie.h"

#include "swf_writer/swf_writer.h"

namespace testsupport {

namespace {
constexpr int kTwipsPerPixel = 20;
constexpr int kSwfVersion = 6;
}  // namespace

std::string WriteSwf(const SwfOutline& movie) {
  swfwrite::SwfBuilder b;
  b.version = kSwfVersion;
  // Pixels to twips: a 550 by 400 stage gives xmax 11000 and ymax 8000.
  b.xmax = movie.stage_width_px * kTwipsPerPixel;
  b.ymax = movie.stage_height_px * kTwipsPerPixel;
  b.rateFixed = static_cast<std::uint16_t>(movie.frames_per_second * 256);
  b.frameCount = static_cast<std::uint16_t>(movie.frame_count);
  if (movie.background_rgb) {
    const std::uint32_t rgb = *movie.background_rgb;
    b.background(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                 static_cast<std::uint8_t>(rgb));
  }
  for (int i = 0; i < movie.frame_count; ++i) b.showFrame();
  b.end();
  const swfwrite::Bytes bytes = b.fws();
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace testsupport
