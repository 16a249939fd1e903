/*
 * Plays a loaded player forward to one picture and draws it, and unpremultiplies a surface into
 * RGBA bytes. exportFrame checks the frame number and size, settles the player, steps it frame - 1
 * times and draws with the whole stage in view on the background colour; toRgba only reads the
 * surface it is given.
 */
#include "swf/player/frame_export.h"

#include <cmath>

namespace swf {

Result<render::Surface> exportFrame(Player& player, const FrameRequest& request) {
  // Checked before any stepping, since each picture past the first costs a full player step.
  if (request.frame < 1 || request.frame > kMaxExportSteps)
    return Error{ErrorCode::TooLarge, "frame " + std::to_string(request.frame) + " is not between 1 and " +
                                          std::to_string(kMaxExportSteps)};
  int width = request.width, height = request.height;
  if (width == 0 && height == 0) {
    const Rect& r = player.movie().header.frameRect;
    // The frame rect is in twentieths of a pixel: a width of 11000 gives 550 pixels.
    width = static_cast<int>(std::lround(static_cast<double>(r.width()) / 20));
    height = static_cast<int>(std::lround(static_cast<double>(r.height()) / 20));
  }
  // Checked after the stage default is taken, so an empty or oversized stage is refused as well.
  if (width < 1 || height < 1 || width > kMaxExportSide || height > kMaxExportSide)
    return Error{ErrorCode::TooLarge, "picture size " + std::to_string(width) + "x" +
                                          std::to_string(height) + " is not between 1x1 and " +
                                          std::to_string(kMaxExportSide) + "x" +
                                          std::to_string(kMaxExportSide)};

  // The first picture is the one shown on loading; each further one a frame interval later.
  player.settle();
  for (std::uint32_t i = 1; i < request.frame; ++i) player.step();

  View view;
  view.width = width;
  view.height = height;
  view.scaleMode = ScaleMode::ShowAll;
  const std::uint32_t background =
      player.movie().background ? player.movie().background->rrggbb() : 0xFFFFFFu;
  view.outsideColor = view.stageColor = background;
  render::Surface surface;
  player.draw(surface, view);
  return surface;
}

std::vector<std::uint8_t> toRgba(const render::Surface& s) {
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(s.width()) * s.height() * 4);
  for (int y = 0; y < s.height(); ++y) {
    const std::uint32_t* row = s.row(y);
    for (int x = 0; x < s.width(); ++x) {
      std::uint32_t p = row[x];
      unsigned a = p >> 24;
      auto straight = [a](unsigned c) {
        // Rounds to nearest: c 64 at a 128 gives (16320 + 64) / 128 = 128; min keeps the result
        // within a byte, and a fully transparent pixel comes out black.
        return static_cast<std::uint8_t>(a == 0 ? 0 : std::min(255u, (c * 255 + a / 2) / a));
      };
      out.push_back(straight((p >> 16) & 0xFF));
      out.push_back(straight((p >> 8) & 0xFF));
      out.push_back(straight(p & 0xFF));
      out.push_back(static_cast<std::uint8_t>(a));
    }
  }
  return out;
}

}  // namespace swf
