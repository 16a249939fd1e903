// A video picture as the renderer draws it: a rectangle of the video's size (in twips, from its
// top-left corner) filled with the picture scaled to that size, clipped, smoothed or not. One
// quad is reused for every video drawn, so showing a frame allocates nothing once it is warm.
#pragma once

#include "swf/codec/image.h"
#include "swf/render/bitmap.h"
#include "swf/model/shape.h"

namespace swf {

class VideoQuad : public render::BitmapSource {
 public:
  VideoQuad();
  // The shape for `picture` shown at width x height pixels; it draws with this quad as its
  // bitmaps until the next call.
  const render::Shape& show(const codec::Image& picture, int width, int height, bool smooth);
  const render::BitmapView* bitmap(std::uint16_t id) const override;

 private:
  render::Shape shape_;
  render::BitmapView view_;
};

}  // namespace swf
