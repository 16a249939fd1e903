// Bitmaps as the drawing layer sees them: pixels the player has decoded, looked up by character
// id while a shape with bitmap fills is drawn. The drawing layer never decodes or owns them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace swf::render {

// Premultiplied 0xAARRGGBB pixels, `width` per row, rows packed, top row first.
struct BitmapView {
  const std::uint32_t* pixels = nullptr;
  int width = 0, height = 0;
  // Every pixel has alpha 255: a fill of it covers what lies below, so a covered run is painted
  // straight onto the target.
  bool opaque = false;
};

// Whether every pixel of the view is opaque; the owner of the pixels asks once, when it decodes.
inline bool allOpaque(const std::uint32_t* pixels, std::size_t count) {
  std::uint32_t all = 0xFF000000u;
  for (std::size_t i = 0; i < count; ++i) all &= pixels[i];
  return all >> 24 == 0xFF;
}

class BitmapSource {
 public:
  virtual ~BitmapSource() = default;
  // The bitmap with this character id, or nullptr when there is none (the fill then draws
  // nothing). The view must stay valid until the draw that asked for it returns.
  virtual const BitmapView* bitmap(std::uint16_t id) const = 0;
};

}  // namespace swf::render
