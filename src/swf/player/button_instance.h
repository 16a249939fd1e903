// A button on a display list as scripts see it: an id of the same series as clips and text
// fields, so that a named button is an object with properties and handlers.
#pragma once

#include <cstdint>

namespace swf {

struct DisplayObject;
struct PlayerContext;
class TimelineInstance;

class ButtonInstance {
 public:
  ButtonInstance(PlayerContext& context, TimelineInstance& owner);
  ~ButtonInstance();
  ButtonInstance(const ButtonInstance&) = delete;
  ButtonInstance& operator=(const ButtonInstance&) = delete;

  std::uint32_t id() const { return id_; }
  TimelineInstance& owner() const { return owner_; }
  // The object of the owner's list that shows this button, and its depth; nullptr once it left.
  DisplayObject* holder(std::int32_t* depth = nullptr) const;

 private:
  PlayerContext& context_;
  TimelineInstance& owner_;
  std::uint32_t id_;
};

}  // namespace swf
