/*
 * Checks DecideHookAction. For a mouse message at a screen point, it decides from a HookState
 * whether the message is swallowed and which action follows. The states start from three layouts
 * built below: the designed size, folded and full screen. Lambdas passed to With vary single
 * fields. Each case's offset is added to the window's corner, so the regions are tested in window
 * terms.
 */
#include "app/message_hook_rules.h"

#include <gtest/gtest.h>

namespace {

using app::DecideHookAction;
using app::HookAction;
using app::HookDecision;
using app::HookState;

constexpr unsigned kDoubleClick = app::kMessageLeftDoubleClick;
constexpr unsigned kRightPress = app::kMessageRightPress;
// The rules act on neither of these messages, so both only ever pass.
constexpr unsigned kRightRelease = 0x0205;
constexpr unsigned kMouseMove = 0x0200;
// A non-zero corner makes any mix-up between screen and window coordinates show up as a failure.
constexpr app::Point kWindow{100, 50};

// The window at its designed size: the playlist column 158 wide and 386 high with the preview
// 4 pixels into its panel, the movie area from 71 down for 396 pixels, right of the side pane.
HookState Normal() {
  HookState s;
  s.window = kWindow;
  s.windowWidth = 789;
  s.downloadPane = {567, 33, 70, 25};
  s.playlistColumn = {0, 0, 158, 386};
  s.previewTop = 4;
  s.movieArea = {165, 71, 624, 396};
  return s;
}

// Folded: the window is as narrow as the column, the fold image hidden, the movie area below
// the top bar as high as the preview panel.
HookState Folded() {
  HookState s = Normal();
  s.windowWidth = 158;
  s.foldImageVisible = false;
  s.movieArea = {0, 71, 158, 98};
  return s;
}

// Full screen: only the movie area is left, filling the screen; the other controls keep their
// own bounds.
HookState FullScreen() {
  HookState s = Normal();
  s.window = {0, 0};
  s.windowWidth = 1280;
  s.movieArea = {0, 0, 1280, 800};
  return s;
}

struct Case {
  const char* what;
  HookState state;
  unsigned message;
  int x, y;  // relative to the window's top-left corner
  HookDecision expected;
};

// With takes the state by value, so the base layout stays as it was. Only captureless lambdas fit,
// since they convert to the function pointer.
HookState With(HookState s, void (*change)(HookState&)) {
  change(s);
  return s;
}

TEST(MessageHook, DecidesByRegionMessageAndMode) {
  // A default decision means the message is not swallowed and nothing runs.
  const HookDecision pass{};
  const HookDecision swallow{true, HookAction::None};
  const HookDecision movieMenu{true, HookAction::OpenMovieMenu};
  const HookDecision playlistMenu{true, HookAction::OpenPlaylistMenu};
  const HookDecision fullScreen{true, HookAction::ToggleFullScreen};
  // Normal() keeps double-clicks locked, as the "while locked passes" case shows, so unlocked
  // clears that flag.
  const HookState unlocked = With(Normal(), [](HookState& s) { s.doubleClickLocked = false; });
  const HookState searchPage = With(Normal(), [](HookState& s) { s.sidePage = 1; });
  const HookState editing = With(unlocked, [](HookState& s) { s.editorOpen = true; });

  // The movie band excludes both of its edges. With a top of 71 and a height of 396, only y 72 to
  // 466 count. x 162 lies left of the movie area's 165 yet opens the movie menu, so the band is
  // judged by height alone. The column excludes x 0 and 158, and its top edge at the preview
  // offset of 4. At y 400 the band takes over from the column.
  const Case cases[] = {
      {"right press on the movie opens the movie menu", Normal(), kRightPress, 400, 200, movieMenu},
      {"other mouse messages pass", Normal(), kRightRelease, 400, 200, pass},
      {"mouse moves pass", Normal(), kMouseMove, 400, 200, pass},
      {"double-click on the movie while locked passes", Normal(), kDoubleClick, 400, 200, pass},
      {"double-click on the movie while unlocked toggles", unlocked, kDoubleClick, 400, 200, fullScreen},
      {"the top bar is outside every region", unlocked, kRightPress, 400, 30, pass},
      {"the bottom bar is outside every region", unlocked, kDoubleClick, 400, 480, pass},
      {"the band's top edge is outside", Normal(), kRightPress, 400, 71, pass},
      {"one pixel into the band", Normal(), kRightPress, 400, 72, movieMenu},
      {"the band's bottom edge is outside", Normal(), kRightPress, 400, 467, pass},
      {"the band spans the side pane too", Normal(), kRightPress, 162, 440, movieMenu},

      {"playlist column on the list page opens the list menu", Normal(), kRightPress, 50, 200, playlistMenu},
      {"playlist column on the search page swallows", searchPage, kRightPress, 50, 200, swallow},
      {"double-click in the column is the list's own", unlocked, kDoubleClick, 50, 200, pass},
      {"the column's region is in window terms: the top bar's left", Normal(), kRightPress, 50, 30, playlistMenu},
      {"the column's first row", Normal(), kRightPress, 1, 5, playlistMenu},
      {"the column's left edge is outside", Normal(), kRightPress, 0, 200, movieMenu},
      {"the column's right edge is outside", Normal(), kRightPress, 158, 200, movieMenu},
      {"above the preview's top is outside", Normal(), kRightPress, 50, 4, pass},
      {"the lowest part of the list lies in the movie band", Normal(), kRightPress, 50, 400, movieMenu},
      {"and double-clicks there toggle when unlocked", unlocked, kDoubleClick, 50, 400, fullScreen},

      {"folded: a right press on the movie is swallowed", Folded(), kRightPress, 80, 120, swallow},
      {"folded: the column's region no longer applies", Folded(), kRightPress, 80, 100, swallow},
      {"folded: double-clicks still toggle when unlocked",
       With(Folded(), [](HookState& s) { s.doubleClickLocked = false; }), kDoubleClick, 80, 120, fullScreen},
      {"folded: the top bar passes", Folded(), kRightPress, 80, 30, pass},

      {"full screen: the movie menu anywhere on the movie", FullScreen(), kRightPress, 900, 700, movieMenu},
      {"full screen: the column's region still counts", FullScreen(), kRightPress, 50, 200, playlistMenu},
      {"full screen: over the hidden download pane passes", FullScreen(), kRightPress, 600, 40, pass},
      {"full screen: beside the download pane", FullScreen(), kRightPress, 567, 40, movieMenu},
      {"full screen: double-click leaves when unlocked",
       With(FullScreen(), [](HookState& s) { s.doubleClickLocked = false; }), kDoubleClick, 900, 700, fullScreen},

      {"editor open: right presses pass", editing, kRightPress, 400, 200, pass},
      {"editor open: double-clicks pass", editing, kDoubleClick, 400, 200, pass},
      {"editor open: the column passes", editing, kRightPress, 50, 200, pass},
  };
  for (const Case& c : cases) {
    // DecideHookAction receives screen coordinates, not the window-relative ones the cases list.
    const app::Point cursor{c.state.window.x + c.x, c.state.window.y + c.y};
    EXPECT_EQ(DecideHookAction(c.state, c.message, cursor), c.expected) << c.what;
  }
}

// The pane covers x 300 to 369 and y 100 to 124 inside its edges, and there both messages pass.
// Its left edge at 300 and its bottom edge at 125 fall back to the band's rules. This shows that
// the exclusion is tested before the message and the lock.
TEST(MessageHook, DownloadPaneExclusionComesBeforeTheMessageTest) {
  // A pane placed over the movie band: its whole inside passes, its edges do not.
  HookState s = Normal();
  s.doubleClickLocked = false;
  s.downloadPane = {300, 100, 70, 25};
  const app::Point w = s.window;
  EXPECT_EQ(DecideHookAction(s, kRightPress, {w.x + 301, w.y + 101}), HookDecision{});
  EXPECT_EQ(DecideHookAction(s, kDoubleClick, {w.x + 369, w.y + 124}), HookDecision{});
  EXPECT_EQ(DecideHookAction(s, kRightPress, {w.x + 300, w.y + 110}), (HookDecision{true, HookAction::OpenMovieMenu}));
  EXPECT_EQ(DecideHookAction(s, kDoubleClick, {w.x + 330, w.y + 125}),
            (HookDecision{true, HookAction::ToggleFullScreen}));
}

}  // namespace
