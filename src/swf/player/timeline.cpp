/*
 * Implements the playhead state machine: enter() sets the frame and marks its actions pending.
 * tick() first runs any pending actions, and a jump ends the tick on the target; otherwise it
 * advances, wraps or halts. Every frame number passes through clamp() into [0, count_-1].
 */
#include "swf/player/timeline.h"

#include <algorithm>

namespace swf {

Timeline::Timeline(std::uint32_t frameCount, std::vector<std::vector<FrameAction>> frameActions)
    : count_(std::max<std::uint32_t>(frameCount, 1)), actions_(std::move(frameActions)) {
  if (actions_.size() > count_) actions_.resize(count_);
}

std::uint32_t Timeline::clamp(std::int64_t frame) const {
  // With 10 frames, -1 becomes 0 and 12 becomes 9; the int64 argument lets current_ + 1 and target
  // - 1 be formed without unsigned wrap.
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(frame, 0, count_ - 1));
}

void Timeline::enter(std::uint32_t frame) {
  current_ = frame;
  actionsPending_ = true;
}

void Timeline::gotoFrame(std::uint32_t frame) { enter(clamp(frame)); }

void Timeline::forward() { enter(clamp(std::int64_t{current_} + 1)); }

Timeline::Move Timeline::tick() {
  if (actionsPending_) {
    actionsPending_ = false;
    bool jumped = false;
    std::uint32_t target = current_;
    if (current_ < actions_.size()) {
      for (const FrameAction& a : actions_[current_]) {
        switch (a.kind) {
          case ActionKind::Stop: playing_ = false; break;
          case ActionKind::Play: playing_ = true; break;
          case ActionKind::GotoFrame: target = clamp(a.frame); jumped = true; playing_ = false; break;
          case ActionKind::NextFrame: target = clamp(std::int64_t{target} + 1); jumped = true; playing_ = false; break;
          case ActionKind::PrevFrame: target = clamp(std::int64_t{target} - 1); jumped = true; playing_ = false; break;
        }
      }
    }
    if (jumped) {
      // A jump to exactly the next frame still counts as Next: NextFrame on frame 3 gives target
      // 4. A goto to the current frame is a Jump and re-enters it, so that frame's actions run
      // again at the next tick.
      Move move = target == current_ + 1 ? Move::Next : Move::Jump;
      enter(target);
      return move;
    }
  }
  if (!playing_) return Move::None;
  if (current_ + 1 < count_) {
    enter(current_ + 1);
    return Move::Next;
  }
  if (loop_) {
    // A one-frame timeline stays where it is: nothing to rebuild, no actions to run again.
    if (count_ == 1) return Move::None;
    enter(0);
    return Move::Jump;
  }
  playing_ = false;
  return Move::None;
}

Timeline timelineOf(const TagTimeline& tags, std::uint32_t frameCount) {
  std::vector<std::vector<FrameAction>> actions;
  // The action vector grows only up to the last frame that has actions.
  for (std::uint32_t i = 0; i < frameCount && i < tags.frames.size(); ++i) {
    if (tags.frames[i].actions.empty()) continue;
    actions.resize(i + 1);
    actions[i] = tags.frames[i].actions;
  }
  return Timeline(frameCount, std::move(actions));
}

}  // namespace swf
