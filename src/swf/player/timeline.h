// A timeline's playhead as a state machine, independent of time: tick() once per frame interval
// moves it on. The player's timelines use it as a bare playhead (frame, playing, loop) and run
// frame actions through their scripts, before the frame is drawn; the frame-action list below
// models the simple actions alone, for reading movies without running them.
#pragma once

#include <cstdint>
#include <vector>

#include "swf/format/frame_actions.h"
#include "swf/format/movie.h"

namespace swf {

// Semantics (the model of the Flash control this player follows):
// - A new timeline stands on frame 0, playing (movies start playing when loaded), loop on.
// - The actions of a frame run when its display interval ends, i.e. in the first tick() after
//   the frame was entered, before the timeline moves on. So a frame is always shown before its
//   own actions act: a frame with Stop halts the timeline after being shown; "GotoFrame n; Play"
//   on frame k shows k, then jumps to n and keeps playing.
// - Actions apply in order: Stop halts; Play resumes; GotoFrame/NextFrame/PrevFrame jump to the
//   (clamped) frame and halt, as AVM1's gotoAndStop does (a following Play resumes). After a jump
//   the tick ends on the target frame, whose own actions then run at the next tick.
// - When no jump happened and the timeline is playing, tick() moves one frame on; at the last
//   frame it wraps to frame 0 when loop is on and halts (stays on the last frame) otherwise.
// - play()/stop() only change the playing flag. gotoFrame() (clamped), forward() (one frame on,
//   clamped at the last) and rewind() (frame 0) enter the frame, so its actions run at the next
//   tick; they leave the playing flag alone.
class Timeline {
 public:
  // frameActions[i] are the actions of frame i; frames beyond the vector have none.
  // A frameCount of 0 is treated as 1 (a loaded movie always has a frame to stand on).
  explicit Timeline(std::uint32_t frameCount = 1,
                    std::vector<std::vector<FrameAction>> frameActions = {});

  void play() { playing_ = true; }
  void stop() { playing_ = false; }
  void forward();
  void rewind() { gotoFrame(0); }
  void gotoFrame(std::uint32_t frame);
  void setLoop(bool loop) { loop_ = loop; }
  // What one tick did to the playhead: nothing, one frame on, or any other move (a jump by
  // an action, or the wrap to frame 0).
  enum class Move : std::uint8_t { None, Next, Jump };
  Move tick();

  bool isPlaying() const { return playing_; }
  bool loop() const { return loop_; }
  std::uint32_t currentFrame() const { return current_; }
  std::uint32_t frameCount() const { return count_; }

 private:
  void enter(std::uint32_t frame);
  std::uint32_t clamp(std::int64_t frame) const;

  std::uint32_t count_;
  std::vector<std::vector<FrameAction>> actions_;
  std::uint32_t current_ = 0;
  bool playing_ = true;
  bool loop_ = true;
  bool actionsPending_ = true;  // the current frame's actions have not run yet
};

// A playhead over `frameCount` frames with the actions of each frame of `tags`; it stands on
// frame 0, playing, loop on.
Timeline timelineOf(const TagTimeline& tags, std::uint32_t frameCount);
inline Timeline timelineOf(const Movie& movie) { return timelineOf(movie, movie.totalFrames()); }

}  // namespace swf
