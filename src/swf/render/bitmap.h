// Bitmaps as the drawing layer sees them: pixels the player has decoded, looked up by character
// id while a shape with bitmap fills is drawn. The drawing layer never decodes or owns them.
#pragma once

#include <cstdint>

namespace swf::render {

// Premultiplied 0xAARRGGBB pixels, `width` per row, rows packed, top row first.
struct BitmapView {
  const std::uint32_t* pixels = nullptr;
  int width = 0, height = 0;
};

class BitmapSource {
 public:
  virtual ~BitmapSource() = default;
  // The bitmap with this character id, or nullptr when there is none (the fill then draws
  // nothing). The view must stay valid until the draw that asked for it returns.
  virtual const BitmapView* bitmap(std::uint16_t id) const = 0;
};

}  // namespace swf::render
