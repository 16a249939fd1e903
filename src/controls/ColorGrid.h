#pragma once
// The 16-colour grid, 8 columns by 2 rows; a left click picks the foreground colour.
#include <cstdint>

#include "ui/graphic_controls.h"

namespace controls {

class ColorGrid : public ui::Control {
 public:
  explicit ColorGrid(ui::Control* parent);
  // Windows colour 0x00BBGGRR of the picked cell.
  uint32_t ForegroundColor() const;
  int ForegroundIndex() const { return foreground_; }
  void SetForegroundIndex(int index);
  static uint32_t CellColor(int index);
  // Index of the cell under a point in the control, or -1.
  int CellAt(int x, int y) const;
  void Paint(HDC dc) override;
  void MouseDown(const ui::MouseEvent& e) override;
  // The pick happens on the press; the release adds nothing.
  void MouseUp(const ui::MouseEvent& e, bool) override {
    if (OnMouseUp) OnMouseUp(e);
  }

 private:
  RECT CellRect(int index) const;
  int foreground_ = 0;
};

}  // namespace controls
