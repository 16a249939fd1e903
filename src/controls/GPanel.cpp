#include "controls/GPanel.h"

namespace controls {

TGPanel::TGPanel(ui::Control* parent, const ui::Panel::Options& options) : ui::Panel(parent, options) {
  SetCaption("");
}

void TGPanel::SetBackGroundEffect(GradientEffect e) {
  effect_ = e;
  RepaintNow();
}

void TGPanel::SetColorStart(uint32_t c) {
  colorStart_ = c;
  RepaintNow();
}

void TGPanel::SetColorEnd(uint32_t c) {
  colorEnd_ = c;
  RepaintNow();
}

void TGPanel::RepaintNow() {
  if (!hwnd_) return;
  InvalidateRect(hwnd_, nullptr, FALSE);
  UpdateWindow(hwnd_);
}

void TGPanel::PaintBackground(HDC dc, const RECT& client) {
  PaintStandardFace(dc, client);
  // The bands are laid out over the control's outer size; the single-line border lies outside
  // the face and stays visible.
  RECT window;
  GetWindowRect(hwnd_, &window);
  int w = window.right - window.left, h = window.bottom - window.top;
  for (const Band& band : ComputeGradientBands(effect_, w, h, colorStart_, colorEnd_)) {
    RECT r{band.left, band.top, band.right, band.bottom};
    if (r.right > r.left && r.bottom > r.top) ui::FillSolid(dc, r, band.color);
  }
}

}  // namespace controls
