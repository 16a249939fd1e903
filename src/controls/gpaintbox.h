#pragma once
// The volume bar: a wedge of vertical strokes, blue up to the level and grey after it.
#include "ui/graphic_controls.h"

namespace controls {

class Tgpaintbox : public ui::PaintBox {
 public:
  explicit Tgpaintbox(ui::Control* parent);
  int percent() const { return percent_; }
  // Stored unchanged (no clamping), then repainted.
  void setPercent(int p);
  void Paint(HDC dc) override;

 private:
  int percent_ = 100;
};

}  // namespace controls
