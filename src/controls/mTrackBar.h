#pragma once
// The progress track bar; it publishes mouse down and mouse up, which the form uses to seek.
#include "ui/windowed_controls.h"

namespace controls {

class TmTrackBar : public ui::TrackBar {
 public:
  using ui::TrackBar::TrackBar;
};

}  // namespace controls
