#pragma once
// Where things sit in the player's main window at its designed size, in the window's own
// coordinates (the window is frameless: its client area is the whole window). The bars are
// panels with a one-pixel border, so what lies inside them starts one pixel in.
#include <windows.h>

namespace e2e {

inline constexpr int kMainWidth = 789;
inline constexpr int kMainHeight = 502;

// The player's own windowed controls (panels, the movie view's hosts) share this class.
inline constexpr char kControlClass[] = "TLControl";
inline constexpr int kPanelBorder = 1;

// The top bar: a direct child window of the main window, told from the other panels by its
// place (the whole width, from the top, 71 high).
inline constexpr RECT kTopBarRect{0, 0, kMainWidth, 71};
// Inside it, in its client coordinates: the save button (596, 5; 21 x 24).
inline constexpr RECT kSaveButton{596, 5, 596 + 21, 5 + 24};
// ... and the volume bar (477, 35; 84 x 23).
inline constexpr RECT kVolumeBar{477, 35, 477 + 84, 35 + 23};
// The left and right panels of the bar (162 and 85 wide) and, between them, a row below every
// control of the bar where only the bar's own gradient shows.
inline constexpr int kTopBarLeftPanelWidth = 162;
inline constexpr int kTopBarRightPanelWidth = 85;
inline constexpr int kTopBarClearRowY = kPanelBorder + 64;

// The bottom bar, 35 high, and in it the colour grid (3, 2; 160 x 26, 8 columns by 2 rows)
// and a row below all of its controls.
inline constexpr RECT kBottomBarRect{0, kMainHeight - 35, kMainWidth, kMainHeight};
inline constexpr POINT kColorGridOrigin{kPanelBorder + 3, kBottomBarRect.top + kPanelBorder + 2};
inline constexpr int kColorGridCellWidth = 160 / 8;
inline constexpr int kColorGridCellHeight = 26 / 2;
inline constexpr int kBottomBarClearRowY = kBottomBarRect.top + kPanelBorder + 31;

// The movie area: right of the 165-wide side pane, between the bars, inside its border.
inline constexpr RECT kMovieArea{165 + kPanelBorder, kTopBarRect.bottom + kPanelBorder, kMainWidth - kPanelBorder,
                                 kBottomBarRect.top - kPanelBorder};

// The window green of the player, as the screen shows it.
inline constexpr COLORREF kWindowGreen = RGB(0xC0, 0xDC, 0xC0);

}  // namespace e2e
