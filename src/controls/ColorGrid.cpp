/*
 * Maps the control's area onto 8 columns by 2 rows of the 16 colours, paints each cell with a
 * sunken edge and marks the foreground cell with "FG". A left press inside a cell sets the
 * foreground, repaints and fires OnClick. OnMouseDown then receives every press.
 */
#include "controls/ColorGrid.h"

namespace controls {

namespace {
// The sixteen standard colours in the grid's order, 0x00BBGGRR.
constexpr uint32_t kColors[16] = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
    0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
};
constexpr int kColumns = 8;
constexpr int kRows = 2;
}  // namespace

ColorGrid::ColorGrid(ui::Control* parent) : ui::Control(parent) {}

// Masking with 15 keeps any index inside the table, so 17 picks cell 1. SetForegroundIndex ignores
// values outside 0..15 instead.
uint32_t ColorGrid::CellColor(int index) { return kColors[index & 15]; }
uint32_t ColorGrid::ForegroundColor() const { return CellColor(foreground_); }

void ColorGrid::SetForegroundIndex(int index) {
  if (index < 0 || index > 15) return;
  foreground_ = index;
  Invalidate();
}

RECT ColorGrid::CellRect(int index) const {
  // Edges come from integer division of whole-size products, so neighbouring cells share an edge
  // with no gap; at width 100, column 0 spans 0..12 and column 1 spans 12..25.
  int col = index % kColumns, row = index / kColumns;
  return RECT{col * Width() / kColumns, row * Height() / kRows, (col + 1) * Width() / kColumns,
              (row + 1) * Height() / kRows};
}

int ColorGrid::CellAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) return -1;
  // Scaling back gives the cell; at height 40, y = 25 gives 25 * 2 / 40 = 1, the second row.
  return (y * kRows / Height()) * kColumns + x * kColumns / Width();
}

void ColorGrid::Paint(HDC dc) {
  for (int i = 0; i < 16; ++i) {
    RECT r = CellRect(i);
    ui::FillSolid(dc, r, kColors[i]);
    DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
  }
  // The picked colour is framed with "FG".
  RECT r = CellRect(foreground_);
  InflateRect(&r, -2, -2);
  SetBkMode(dc, TRANSPARENT);
  // Red plus green above 300 counts as light and gets black text, while blue is ignored. Yellow
  // (255 + 255) gets black text, and pure blue (0) gets white.
  SetTextColor(dc, (kColors[foreground_] & 0xFF) + ((kColors[foreground_] >> 8) & 0xFF) > 300 ? 0 : 0xFFFFFF);
  DrawTextW(dc, L"FG", 2, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void ColorGrid::MouseDown(const ui::MouseEvent& e) {
  if (e.button == ui::MouseButton::Left) {
    int cell = CellAt(e.x, e.y);
    if (cell >= 0) {
      SetForegroundIndex(cell);
      if (OnClick) OnClick();
    }
  }
  if (OnMouseDown) OnMouseDown(e);
}

}  // namespace controls
