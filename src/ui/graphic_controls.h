#pragma once
// Controls without a window of their own, painted by their windowed parent.
#include <functional>

#include "ui/control.h"

namespace ui {

// Text on the parent's face; a disabled label draws greyed.
class Label : public Control {
 public:
  explicit Label(Control* parent);
  void SetCaption(const std::string& text) override;
  void SetFont(const FontSpec& f) override;
  void Paint(HDC dc) override;
  bool transparent = true;
  // A label given no size takes the size of its text, and keeps doing so.
  bool autoSize = false;

 private:
  void FitText();
};

// Glyph kinds the buttons draw in place of bitmaps.
enum class Glyph {
  None, Play, Loop, Skip, Open, Cache, Save, Edit, Help, SidePane, Snapshot, FullScreen, Minimize, Maximize, Close
};

// A flat button; with a group index it is a toggle that stays down. Buttons of the same
// group on the same parent release each other; "all up" lets the down one be released.
class SpeedButton : public Control {
 public:
  explicit SpeedButton(Control* parent);
  int groupIndex = 0;
  bool allowAllUp = false;
  Glyph glyph = Glyph::None;
  bool Down() const { return down_; }
  // Sets the pressed state without a click (releases the others of its group).
  void SetDown(bool down);
  void Paint(HDC dc) override;
  void MouseDown(const MouseEvent& e) override;
  void MouseUp(const MouseEvent& e, bool inside) override;
  // What a user's click does: toggle (or press), then OnClick.
  void Click();

 private:
  bool down_ = false;
  bool pressed_ = false;  // mouse held on it
};

// A picture: a bitmap drawn at its size or stretched to the control.
class Image : public Control {
 public:
  explicit Image(Control* parent);
  bool stretch = false;
  // Takes ownership of the bitmap.
  void SetBitmap(HBITMAP bmp);
  HBITMAP GetBitmap() const { return bitmap_.get(); }
  SIZE BitmapSize() const;
  void Paint(HDC dc) override;
  // Draws in place of a bitmap when none is set.
  std::function<void(HDC, const RECT&)> OnPaintPlaceholder;

 private:
  Bitmap bitmap_;
};

// A surface painted by its owner.
class PaintBox : public Control {
 public:
  explicit PaintBox(Control* parent);
  void Paint(HDC dc) override;
  std::function<void(HDC, const RECT&)> OnPaint;
};

}  // namespace ui
