#pragma once
// What the application-wide message hook does with a queued message: which region of the
// frameless main window the cursor is over, and whether that region opens a context menu,
// toggles full screen or leaves the message to its window. Pure geometry and flags, so the
// rules are tested without a window.

namespace app {

// The two messages the hook acts on, by their Windows numbers.
inline constexpr unsigned kMessageLeftDoubleClick = 0x0203;  // WM_LBUTTONDBLCLK
inline constexpr unsigned kMessageRightPress = 0x0204;       // WM_RBUTTONDOWN

struct Point {
  int x = 0;
  int y = 0;
};

// A control's own bounds, relative to its parent control.
struct Bounds {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// The layout and state the rules read, as they stand when the message arrives.
struct HookState {
  bool editorOpen = false;
  Point window;          // the main window's screen position (it has no border)
  int windowWidth = 0;
  Bounds downloadPane;   // downwb, within the top bar
  Bounds playlistColumn; // Panel5, within the playlist page
  int previewTop = 0;    // flash2's top, within its panel
  Bounds movieArea;      // Panel2, within the window
  bool foldImageVisible = true;  // Image00's own flag: false while folded
  int sidePage = 0;      // the page the side pane shows: 0 playlist, 1 search
  bool doubleClickLocked = true;  // N11 checked: double-clicks do not toggle full screen
};

enum class HookAction {
  None,
  OpenPlaylistMenu,  // PopupMenu2 at the cursor
  OpenMovieMenu,     // PopupMenu1 at the cursor
  ToggleFullScreen,  // N19Click
};

struct HookDecision {
  bool handled = false;  // the message is not dispatched to its window
  HookAction action = HookAction::None;
  bool operator==(const HookDecision&) const = default;
};

// The decision for one queued message, with the cursor where it is when the hook runs.
HookDecision DecideHookAction(const HookState& state, unsigned message, Point cursor);

}  // namespace app
