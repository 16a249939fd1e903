/*
 * Implements controls that have no window and paint into a DC their parent supplies: Label
 * measures and draws its caption, SpeedButton tracks a held mouse press and a latched down state
 * shared within its group, Image draws a bitmap it owns, and PaintBox passes painting to its
 * owner. Each Paint draws in client coordinates from (0,0) to the control's width and height.
 * SpeedButton depends on MouseDown setting pressed_ before MouseUp, which turns a left press that
 * is released inside the control into Click.
 */
#include "ui/graphic_controls.h"

#include "ui/wide_text.h"

namespace ui {

Label::Label(Control* parent) : Control(parent) {}

void Label::SetCaption(const std::string& text) {
  // Only a label with zero width or height switches autoSize on, and nothing here turns it off, so
  // later captions and fonts keep resizing it.
  if (width_ == 0 || height_ == 0) autoSize = true;
  Control::SetCaption(text);
  FitText();
}

void Label::SetFont(const FontSpec& f) {
  Control::SetFont(f);
  FitText();
}

void Label::FitText() {
  if (autoSize) {
    // Measures on the screen DC with the label's own font selected, so the size follows the font
    // rather than any window.
    HDC dc = GetDC(nullptr);
    Selected sel(dc, FontHandle());
    std::wstring w = ToWide(caption_);
    SIZE s{};
    GetTextExtentPoint32W(dc, w.c_str(), static_cast<int>(w.size()), &s);
    ReleaseDC(nullptr, dc);
    // Keeps the position and takes the measured extent of one line, which matches the
    // DT_SINGLELINE drawing in Paint.
    SetBounds(left_, top_, s.cx, s.cy);
  }
}

void Label::Paint(HDC dc) {
  RECT r{0, 0, width_, height_};
  // A transparent label skips the fill, so whatever the parent painted underneath stays visible.
  if (!transparent) FillSolid(dc, r, color_);
  Selected sel(dc, FontHandle());
  SetBkMode(dc, TRANSPARENT);
  if (enabled_) {
    SetTextColor(dc, font_.color);
    DrawTextGbk(dc, caption_, r, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
  } else {
    // Disabled text: white emboss under grey, as the system draws it.
    RECT shadow = r;
    // The highlight copy goes one pixel right and down and is drawn first; the grey copy drawn
    // second covers it except along its lower-right edges.
    OffsetRect(&shadow, 1, 1);
    SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    DrawTextGbk(dc, caption_, shadow, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    SetTextColor(dc, GetSysColor(COLOR_BTNSHADOW));
    DrawTextGbk(dc, caption_, r, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
  }
}

SpeedButton::SpeedButton(Control* parent) : Control(parent) {}

void SpeedButton::SetDown(bool down) {
  // With no change there is no redraw, and a repeated SetDown(true) leaves the rest of the group
  // alone.
  if (down == down_) return;
  down_ = down;
  // Only going down releases others; group 0 is a plain button, and a control without a parent has
  // no siblings to scan.
  if (down_ && groupIndex != 0 && parent_) {
    for (Control* c : parent_->Children()) {
      auto* other = dynamic_cast<SpeedButton*>(c);
      // Siblings are cleared directly rather than through SetDown, so there is no recursion and
      // their OnClick does not run.
      if (other && other != this && other->groupIndex == groupIndex && other->down_) {
        other->down_ = false;
        other->Invalidate();
      }
    }
  }
  Invalidate();
}

void SpeedButton::Click() {
  if (groupIndex != 0) {
    // A grouped button goes down on a click; a down one comes back up only when allowAllUp is set.
    // An ungrouped button never changes down_.
    if (!down_) SetDown(true);
    else if (allowAllUp) SetDown(false);
  }
  if (OnClick) OnClick();
}

void SpeedButton::MouseDown(const MouseEvent& e) {
  if (e.button == MouseButton::Left) {
    pressed_ = true;
    Invalidate();
  }
  if (OnMouseDown) OnMouseDown(e);
}

void SpeedButton::MouseUp(const MouseEvent& e, bool inside) {
  // pressed_ is cleared on every release, whatever the button, so the sunken look ends even when
  // the release does not count as a click.
  bool wasPressed = pressed_;
  pressed_ = false;
  Invalidate();
  if (OnMouseUp) OnMouseUp(e);
  // A click needs a left press that began on this control and a release inside it.
  if (wasPressed && inside && e.button == MouseButton::Left) Click();
}

namespace {

void DrawGlyph(HDC dc, Glyph g, RECT r, COLORREF ink) {
  Pen pen(CreatePen(PS_SOLID, 1, ink));
  Brush brush(CreateSolidBrush(ink));
  Selected sp(dc, pen.get());
  Selected sb(dc, brush.get());
  // Glyph points are offsets from the rectangle's centre; e.g. a 24x22 rectangle gives cx 12 and
  // cy 11, so the Play triangle spans x 9 to 16.
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  auto box = [&](int l, int t, int rr, int b) { RECT x{cx + l, cy + t, cx + rr, cy + b}; FillRect(dc, &x, brush.get()); };
  // frame outlines a rectangle one pixel wide with the ink brush, while box fills it solid.
  auto frame = [&](int l, int t, int rr, int b) { RECT x{cx + l, cy + t, cx + rr, cy + b}; FrameRect(dc, &x, brush.get()); };
  switch (g) {
    case Glyph::Play: { POINT p[3] = {{cx - 3, cy - 5}, {cx + 4, cy}, {cx - 3, cy + 5}}; Polygon(dc, p, 3); break; }
    case Glyph::Loop: Arc(dc, cx - 5, cy - 5, cx + 6, cy + 6, cx + 5, cy - 2, cx + 5, cy + 2); box(3, -4, 6, -1); break;
    case Glyph::Skip: { POINT p[3] = {{cx - 5, cy - 4}, {cx + 1, cy}, {cx - 5, cy + 4}}; Polygon(dc, p, 3); box(2, -4, 4, 5); break; }
    case Glyph::Open: frame(-6, -3, 6, 5); box(-6, -5, -1, -3); break;
    case Glyph::Cache: Ellipse(dc, cx - 5, cy - 5, cx + 6, cy + 6); break;
    case Glyph::Save: frame(-5, -5, 6, 6); box(-3, -5, 4, -1); break;
    case Glyph::Edit: box(-5, -5, 5, -4); box(-5, -1, 5, 0); box(-5, 3, 3, 4); break;
    // Help is text in the DC's current font, centred in the whole rectangle rather than placed at
    // offsets.
    case Glyph::Help: { RECT t = r; SetBkMode(dc, TRANSPARENT); SetTextColor(dc, ink); DrawTextW(dc, L"?", 1, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE); break; }
    case Glyph::SidePane: frame(-6, -5, 6, 6); box(-6, -5, -2, 6); break;
    case Glyph::Snapshot: frame(-6, -3, 6, 5); Ellipse(dc, cx - 2, cy - 1, cx + 3, cy + 4); box(-2, -5, 2, -3); break;
    case Glyph::FullScreen: frame(-6, -5, 7, 6); frame(-3, -2, 4, 3); break;
    case Glyph::Minimize: box(-5, 3, 5, 5); break;
    case Glyph::Maximize: frame(-5, -5, 6, 6); box(-5, -5, 6, -3); break;
    case Glyph::Close: MoveToEx(dc, cx - 4, cy - 4, nullptr); LineTo(dc, cx + 5, cy + 5); MoveToEx(dc, cx + 4, cy - 4, nullptr); LineTo(dc, cx - 5, cy + 5); break;
    case Glyph::None: break;
  }
}

}  // namespace

void SpeedButton::Paint(HDC dc) {
  RECT r{0, 0, width_, height_};
  // A mouse still held on the button looks the same as a latched down state.
  bool sunken = down_ || pressed_;
  FillSolid(dc, r, sunken ? RGB(0xA8, 0xC8, 0xA8) : RGB(0xD8, 0xEA, 0xD8));
  DrawEdge(dc, &r, sunken ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  // Sunken content shifts one pixel right and down, glyph and caption alike.
  if (sunken) OffsetRect(&r, 1, 1);
  DrawGlyph(dc, glyph, r, enabled_ ? RGB(0x10, 0x50, 0x10) : RGB(0x90, 0x90, 0x90));
  if (glyph == Glyph::None && !caption_.empty()) {  // a button with a caption instead of a glyph
    Selected font(dc, FontHandle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, enabled_ ? font_.color : RGB(0x90, 0x90, 0x90));
    DrawTextGbk(dc, caption_, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
}

Image::Image(Control* parent) : Control(parent) {}

void Image::SetBitmap(HBITMAP bmp) {
  // reset deletes the bitmap held before, since Image owns what it is given.
  bitmap_.reset(bmp);
  Invalidate();
}

SIZE Image::BitmapSize() const {
  BITMAP bm{};
  // No bitmap, or a failed query, gives a size of 0x0.
  if (!bitmap_ || !GetObjectW(bitmap_.get(), sizeof bm, &bm)) return SIZE{0, 0};
  return SIZE{bm.bmWidth, bm.bmHeight};
}

void Image::Paint(HDC dc) {
  RECT r{0, 0, width_, height_};
  // Without a bitmap nothing is drawn unless OnPaintPlaceholder is set.
  if (!bitmap_) {
    if (OnPaintPlaceholder) OnPaintPlaceholder(dc, r);
    return;
  }
  // The memory DC is declared before the guard, so the guard puts the old object back before the
  // memory DC is deleted.
  MemoryDC mem(dc);
  Selected sel(mem.get(), bitmap_.get());
  SIZE s = BitmapSize();
  if (stretch) {
    // HALFTONE averages source pixels when scaling; e.g. a 200x100 bitmap in a 100x50 control is
    // halved each way.
    SetStretchBltMode(dc, HALFTONE);
    StretchBlt(dc, 0, 0, width_, height_, mem.get(), 0, 0, s.cx, s.cy, SRCCOPY);
  } else {
    // Without stretching the bitmap is copied at its own size from the top-left, whatever the
    // control's size.
    BitBlt(dc, 0, 0, s.cx, s.cy, mem.get(), 0, 0, SRCCOPY);
  }
}

PaintBox::PaintBox(Control* parent) : Control(parent) {}

void PaintBox::Paint(HDC dc) {
  // Without OnPaint the box draws nothing, not even a background.
  if (OnPaint) OnPaint(dc, RECT{0, 0, width_, height_});
}

}  // namespace ui
