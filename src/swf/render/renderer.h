// Draws shapes onto a surface with our own anti-aliased rasterizer. One Renderer is kept per
// view and reused from frame to frame: its edge and coverage buffers only grow, so drawing a
// frame allocates nothing once they are warm.
#pragma once

#include <cstdint>
#include <memory>

#include "swf/render/bitmap.h"
#include "swf/model/shape.h"
#include "swf/render/surface.h"

namespace swf::render {

class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Composites the shape over the surface (source-over, premultiplied). `toPixels` maps the
  // shape's twips to surface pixels; `color` is applied to every paint of the shape.
  // Fills are drawn first, then strokes in path order. Regions of one shape that share an edge
  // show no seam: coverage is accumulated per fill style and combined before compositing.
  // Bitmap fills take their pixels from `bitmaps`; without it, or for an id it does not know,
  // they draw nothing.
  void drawShape(Surface& target, const Shape& shape, const Matrix& toPixels,
                 const ColorTransform& color = {}, const BitmapSource* bitmaps = nullptr);
  // Shapes that reached the target so far (not those wholly outside it): how often work was done.
  std::uint64_t shapesDrawn() const { return shapesDrawn_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::uint64_t shapesDrawn_ = 0;
};

}  // namespace swf::render
