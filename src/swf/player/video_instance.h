// A placed video character as scripts see it: an id of the same series as clips, so a named
// Video is an object (attachVideo, clear, smoothing), and what it shows when a NetStream is
// attached instead of the frames its placement's ratio names.
#pragma once

#include <cstdint>
#include <optional>

namespace swf {

struct PlayerContext;
class TimelineInstance;

class VideoInstance {
 public:
  VideoInstance(PlayerContext& context, TimelineInstance& owner);
  ~VideoInstance();
  VideoInstance(const VideoInstance&) = delete;
  VideoInstance& operator=(const VideoInstance&) = delete;

  std::uint32_t id() const { return id_; }
  TimelineInstance& owner() const { return owner_; }

  std::uint32_t stream = 0;                 // the attached NetStream; 0: none
  std::optional<bool> smoothing;            // set by a script; unset: the definition's flag
  double deblocking = 0;                    // as a script set it; filters the attached NetStream
  std::optional<std::uint64_t> clearedAt;   // clear(): the stream's picture version then hidden

 private:
  PlayerContext& context_;
  TimelineInstance& owner_;
  std::uint32_t id_;
};

}  // namespace swf
