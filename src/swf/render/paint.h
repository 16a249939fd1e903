// Paints: what colour a fill puts on each pixel. A fill style is prepared once per draw (its
// colour transformed and premultiplied, a gradient's 256-entry colour table built, its matrix
// inverted to map pixels back into gradient or bitmap space); spans are then painted from it.
#pragma once

#include <array>
#include <cstdint>

#include "swf/render/bitmap.h"
#include "swf/model/shape.h"

namespace swf::render {

struct Paint {
  enum class Kind : std::uint8_t { None, Solid, Linear, Radial, Focal, Bitmap };
  Kind kind = Kind::None;
  std::uint32_t color = 0;  // Solid: premultiplied 0xAARRGGBB
  // Gradients: pixel centre to the gradient's unit space (linear: x in 0..1 across the ramp;
  // radial: distance 1 at the rim; bitmaps: pixel units of the bitmap).
  double ua = 1, ub = 0, uc = 0, ud = 1, utx = 0, uty = 0;
  SpreadMode spread = SpreadMode::Pad;
  float focal = 0;
  const std::uint32_t* table = nullptr;  // gradients: 256 premultiplied colours by ratio
  const BitmapView* bitmap = nullptr;    // Bitmap: at least one pixel
  bool repeat = false, smooth = false;   // Bitmap
  bool transform = false;                // Bitmap: `cx` applied to each sampled pixel
  ColorTransform cx;
};

using GradientTable = std::array<std::uint32_t, 256>;

// Whether the style needs a gradient table to be prepared.
inline bool needsTable(const FillStyle& style) {
  return style.kind == FillKind::LinearGradient || style.kind == FillKind::RadialGradient ||
         style.kind == FillKind::FocalGradient;
}

// Straight colour through the colour transform, clamped to 0..255.
Rgba transformColor(const Rgba& c, const ColorTransform& cx);

// Fills `out` for `style` drawn with `shapeToPixels`; a gradient's colours go into `table`,
// which `out` then points to; a bitmap fill's pixels are looked up in `bitmaps`. Fills that
// cannot be drawn (no stops, a bitmap that is missing or empty, a collapsed bitmap matrix) give
// Kind::None, which paints nothing.
void preparePaint(const FillStyle& style, const Matrix& shapeToPixels, const ColorTransform& cx,
                  Paint& out, GradientTable& table, const BitmapSource* bitmaps = nullptr);

// Premultiplied colours (0xAARRGGBB) of pixels x..x+n-1 of row y.
void paintSpan(const Paint& paint, int x, int y, int n, std::uint32_t* out);

}  // namespace swf::render
