#include "app/message_hook_rules.h"

namespace app {

namespace {

// Strictly between, as the window's own regions are tested: the edges belong to neither side.
bool Between(int low, int value, int high) { return low < value && value < high; }

}  // namespace

HookDecision DecideHookAction(const HookState& s, unsigned message, Point p) {
  if (s.editorOpen) return {};
  const Point w = s.window;
  // The download pane keeps its own mouse handling.
  const Bounds& d = s.downloadPane;
  if (Between(w.x + d.left, p.x, w.x + d.left + d.width) && Between(w.y + d.top, p.y, w.y + d.top + d.height))
    return {};
  if (message != kMessageLeftDoubleClick && message != kMessageRightPress) return {};
  const bool rightPress = message == kMessageRightPress;

  // The playlist column, below the thumbnail: only while not folded. Full screen hides the
  // column's page but not the fold image, so the region still counts there.
  if (s.foldImageVisible) {
    const Bounds& c = s.playlistColumn;
    if (Between(w.x, p.x, w.x + c.width) && Between(w.y + c.top + s.previewTop, p.y, w.y + c.top + c.height)) {
      if (!rightPress) return {};  // the list plays the entry itself
      return {true, s.sidePage == 0 ? HookAction::OpenPlaylistMenu : HookAction::None};
    }
  }

  // The movie band runs across the whole width, side pane included.
  const Bounds& m = s.movieArea;
  if (Between(w.y + m.top, p.y, w.y + m.top + m.height)) {
    if (rightPress) {
      // Folded, the window is as narrow as the playlist column: the press is swallowed.
      return {true, s.playlistColumn.width == s.windowWidth ? HookAction::None : HookAction::OpenMovieMenu};
    }
    if (s.doubleClickLocked) return {};
    return {true, HookAction::ToggleFullScreen};
  }
  return {};
}

}  // namespace app
