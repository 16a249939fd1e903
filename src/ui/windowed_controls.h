#pragma once
// Controls with a window of their own.
#include <functional>
#include <memory>
#include <vector>

#include "ui/control.h"
#include "ui/tooltips.h"

namespace ui {

enum class Bevel { None, Raised, Lowered };

// A panel: a face in its colour, optional single-line border and bevels; children inside.
class Panel : public Control {
 public:
  struct Options {
    bool singleBorder = false;
    Bevel bevelOuter = Bevel::Raised;
    int borderWidth = 0;  // gap between the bevel and the children
  };
  Panel(Control* parent, const Options& options);
  explicit Panel(Control* parent) : Panel(parent, Options{}) {}
  RECT ClientRect() const override;
  void SetSingleBorder(bool on);
  bool SingleBorder() const { return options_.singleBorder; }

 protected:
  void PaintBackground(HDC dc, const RECT& client) override;
  // The standard face: colour fill and bevels; derived panels paint over it.
  void PaintStandardFace(HDC dc, const RECT& client);
  Options options_;
};

// The single-line text box. Text the program writes comes back byte for byte until the user
// changes it, even bytes that have no character in the code page (they show as a stand-in).
class Edit : public Control {
 public:
  explicit Edit(Control* parent);
  std::string Text() const;
  void SetText(const std::string& text);
  // Key code and shift state (MK_ / key-state bits) of a key press; handled keys return true.
  std::function<bool(int key, int shift)> OnKeyDown;
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
  bool Reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

 private:
  std::string written_;  // the bytes last written by the program
  std::wstring shown_;   // what the box showed for them
};

// The progress bar with a thumb; position 0..max.
class TrackBar : public Control {
 public:
  explicit TrackBar(Control* parent);
  int Position() const;
  void SetPosition(int p);
  int Max() const;
  void SetMax(int m);
  int Frequency() const { return frequency_; }
  void SetFrequency(int f);
  std::function<void()> OnChange;
  bool Reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

 private:
  int frequency_ = 1;
};

// Pages stacked in one place, one shown at a time; the tabs are hidden, pages change in code.
class PageControl : public Control {
 public:
  explicit PageControl(Control* parent);
  // A new page (a panel filling the control); owned by the page control.
  Panel* AddPage();
  int ActivePageIndex() const { return active_; }
  void SetActivePageIndex(int index);
  Panel* Page(int index) const { return pages_.at(static_cast<size_t>(index)).get(); }

 private:
  std::vector<std::unique_ptr<Panel>> pages_;
  int active_ = -1;
};

// What closing a top-level window means: the main window's close ends the program, any other
// window's close ends its modal showing with the result Cancel.
enum class CloseAction { EndProgram, EndModal };

// Modal results.
inline constexpr int kModalOk = IDOK;
inline constexpr int kModalCancel = IDCANCEL;

// A top-level window registered under its own class name, with tooltips of its own: the
// frameless main window, or a dialog with a caption and a dialog border.
class Form : public Control {
 public:
  struct Options {
    bool dialogFrame = false;  // caption, close box and dialog border; otherwise frameless
    HWND owner = nullptr;
    CloseAction closeAction = CloseAction::EndModal;
  };
  Form(const wchar_t* className, const std::string& caption, const Options& options);
  Form(const wchar_t* className, const std::string& caption);  // frameless, no owner
  ~Form() override;
  // Client size; a frameless window is as large as its client area.
  void SetClientSize(int w, int h);
  SIZE ClientSize() const;
  void CenterOnScreen();
  void Show();
  void Close();  // the close request: OnClose, then the window's close action
  // Shows the window modally over its owner (disabled meanwhile) and returns the result it
  // closed with: kModalOk, kModalCancel or another result set by SetModalResult.
  int ShowModal();
  void SetModalResult(int result) { modalResult_ = result; }
  int ModalResult() const { return modalResult_; }
  bool InModalLoop() const { return inModalLoop_; }
  std::function<void()> OnShow;  // the first and later shows (the handler may clear itself)
  // The close request; returning false keeps the window open.
  std::function<bool()> OnClose;
  std::function<void()> OnResize;
  std::function<bool(UINT, WPARAM, LPARAM, LRESULT&)> OnMessage;  // messages the form handles itself
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  Options options_;
  std::unique_ptr<Tooltips> ownTooltips_;
  int modalResult_ = 0;
  bool inModalLoop_ = false;
};

}  // namespace ui
