#pragma once
// A drag of files from a window of this process onto a point of the screen, as a person makes
// it with the mouse: real input presses the left button over a small source window of ours,
// whose button-down handler starts the system's drag loop (DoDragDrop) with a file list
// (CF_HDROP); the pointer is then moved in steps to the target and the button released there.
// The system's loop finds the drop target under the pointer in whichever process it lives.
#include <windows.h>

#include <string>
#include <vector>

namespace tldriver {

struct DragOutcome {
  bool started = false;     // the source window got its button press and began the drag
  HRESULT result = E_FAIL;  // what DoDragDrop answered: DRAGDROP_S_DROP, DRAGDROP_S_CANCEL...
  DWORD effect = DROPEFFECT_NONE;  // the effect the target chose
  // The drop target's feedback as the source heard it while the pointer moved: the effects
  // reported by GiveFeedback, in order, repeats folded.
  std::vector<DWORD> feedback;
};

// Drags `paths` (GBK) from a source window at `source` (screen point, away from other windows)
// to `target` (screen point) and drops them there, offering `allowed` effects.
DragOutcome DragFilesTo(const std::vector<std::string>& paths, POINT source, POINT target,
                        DWORD allowed = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);

}  // namespace tldriver
