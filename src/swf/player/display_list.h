// A timeline's display list: the objects placed on it, by depth, drawn from the lowest depth
// up. A placed sprite carries its own running timeline.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "swf/render/shape.h"

namespace swf {

class TimelineInstance;

struct DisplayObject {
  std::uint16_t characterId = 0;
  render::Matrix matrix;
  render::ColorTransform colorTransform;
  std::uint16_t ratio = 0;
  std::string name;
  std::uint16_t clipDepth = 0;  // non-zero: a mask over the depths up to this one
  std::uint8_t blendMode = 0;
  std::vector<std::uint8_t> filters;  // as stored; empty without a filter list
  bool cacheAsBitmap = false;
  bool visible = true;
  std::shared_ptr<TimelineInstance> sprite;  // when the character is a sprite
};

using DisplayList = std::map<std::uint16_t, DisplayObject>;

}  // namespace swf
