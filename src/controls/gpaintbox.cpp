/*
 * Paints the volume bar. It fills the client area with color_, draws ComputeWedge's outline as one
 * connected line in the outline colour, then draws each stroke as a vertical line with a pen in
 * its own colour.
 */
#include "controls/gpaintbox.h"

#include "controls/volume_wedge.h"

namespace controls {

Tgpaintbox::Tgpaintbox(ui::Control* parent) : ui::PaintBox(parent) {}

void Tgpaintbox::setPercent(int p) {
  percent_ = p;
  Invalidate();
}

void Tgpaintbox::Paint(HDC dc) {
  RECT client{0, 0, Width(), Height()};
  ui::FillSolid(dc, client, color_);
  WedgeGeometry g = ComputeWedge(Width(), Height(), percent_);
  {
    ui::Pen black(CreatePen(PS_SOLID, 1, kWedgeOutlineColor));
    ui::Selected sel(dc, black.get());
    for (size_t i = 0; i < g.outline.size(); ++i) {
      // The first point only moves the pen, and each later point draws a segment from the one
      // before it.
      if (i == 0) MoveToEx(dc, g.outline[i].x, g.outline[i].y, nullptr);
      else LineTo(dc, g.outline[i].x, g.outline[i].y);
    }
  }
  for (const WedgeStroke& s : g.strokes) {
    ui::Pen pen(CreatePen(PS_SOLID, 1, s.color));
    ui::Selected sel(dc, pen.get());
    MoveToEx(dc, s.x, s.yTop, nullptr);
    LineTo(dc, s.x, s.yBottom);
  }
}

}  // namespace controls
