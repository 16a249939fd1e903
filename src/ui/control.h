#pragma once
// The base of every visual control of the form. A control is either windowed (owns an HWND,
// a child window of its parent) or graphic (no HWND: its windowed parent paints it and routes
// the mouse to it). Controls keep their designer-style properties (bounds relative to the
// parent, alignment, visibility, hint, colour, font) whether or not they are on screen.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/gdi.h"

namespace ui {

class Tooltips;

enum class Align { None, Top, Bottom, Left, Right, Client };
enum class MouseButton { Left, Right, Middle };

struct MouseEvent {
  MouseButton button = MouseButton::Left;
  int x = 0;  // relative to the control
  int y = 0;
};

struct FontSpec {
  std::string face = "宋体";
  int pixelHeight = 12;
  COLORREF color = RGB(0, 0, 0);
  bool bold = false;
};

class Control {
 public:
  explicit Control(Control* parent);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  // The window handle of a windowed control; nullptr for a graphic one.
  HWND Handle() const { return hwnd_; }
  // The nearest window that shows this control (its own, or its windowed parent's).
  HWND HostWindow() const;
  bool IsWindowed() const { return hwnd_ != nullptr; }

  Control* Parent() const { return parent_; }
  const std::vector<Control*>& Children() const { return children_; }

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetBounds(int left, int top, int width, int height);
  void SetWidth(int w) { SetBounds(left_, top_, w, height_); }
  void SetHeight(int h) { SetBounds(left_, top_, width_, h); }
  RECT BoundsRect() const { return RECT{left_, top_, left_ + width_, top_ + height_}; }
  // The area children are laid out in, in this control's own coordinates.
  virtual RECT ClientRect() const;

  Align GetAlign() const { return align_; }
  void SetAlign(Align a);

  bool Visible() const { return visible_; }  // the control's own flag
  void SetVisible(bool v);
  bool Showing() const;  // visible itself and all of its parents
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool e);

  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& hint);

  COLORREF Color() const { return color_; }
  void SetColor(COLORREF c);
  const FontSpec& GetFont() const { return font_; }
  virtual void SetFont(const FontSpec& f);
  HFONT FontHandle();

  const std::string& Caption() const { return caption_; }
  virtual void SetCaption(const std::string& text);

  void Invalidate();
  // Lays the aligned children out inside ClientRect (top, bottom, left, right, then client).
  void Realign();

  // Screen position of the control's top-left corner.
  POINT ScreenOrigin() const;

  std::function<void(const MouseEvent&)> OnMouseDown;
  std::function<void(const MouseEvent&)> OnMouseUp;
  std::function<void()> OnClick;
  std::function<void()> OnDblClick;

  // Paints the control; for a graphic control the DC origin is the control's top-left.
  virtual void Paint(HDC dc);

  // Mouse input as routed by the host window (coordinates relative to this control).
  virtual void MouseDown(const MouseEvent& e);
  virtual void MouseUp(const MouseEvent& e, bool inside);
  virtual void DoubleClick(const MouseEvent& e);

  // Window procedure of a windowed control.
  virtual LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp);
  // A notification that the parent window received on behalf of this child
  // (WM_COMMAND, WM_DRAWITEM, WM_HSCROLL...). Return true when handled.
  virtual bool Reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);

  static Control* FromHandle(HWND hwnd);
  // The tooltips of the top-level window this control belongs to; nullptr while it has none.
  Tooltips* FormTooltips() const;

 protected:
  // Creates the window: our own registered class when className is nullptr (or a name to
  // register), or a system class (subclassed) when isSystemClass is true.
  void CreateWindowed(const wchar_t* className, DWORD style, DWORD exStyle, bool isSystemClass = false);
  LRESULT DefaultProc(UINT msg, WPARAM wp, LPARAM lp);
  // Called after the control's size changed.
  virtual void Resized();
  virtual void PaintBackground(HDC dc, const RECT& client);
  void PaintWindow();
  Control* GraphicChildAt(int x, int y);
  void UpdateWindowPosition();
  void AddChild(Control* c) { children_.push_back(c); }
  void RemoveChild(Control* c);
  RECT RectInHost() const;  // bounds in the host window's client coordinates

  static LRESULT CALLBACK StaticWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  static LRESULT CALLBACK SubclassWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT GuardedWndProc(UINT msg, WPARAM wp, LPARAM lp);

  Control* parent_;
  std::vector<Control*> children_;
  HWND hwnd_ = nullptr;
  WNDPROC systemProc_ = nullptr;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  Align align_ = Align::None;
  bool visible_ = true;
  bool enabled_ = true;
  std::string hint_;
  std::string caption_;
  COLORREF color_ = RGB(0xC0, 0xDC, 0xC0);
  FontSpec font_;
  Font fontHandle_;
  Control* mouseTarget_ = nullptr;  // graphic child that got the press
  bool realigning_ = false;
  Tooltips* tooltips_ = nullptr;  // a top-level window's own tooltips
  HWND owner_ = nullptr;          // the window that owns a top-level window
};

}  // namespace ui
