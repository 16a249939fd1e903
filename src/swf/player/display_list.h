// A timeline's display list: the objects placed on it, by depth, drawn from the lowest depth
// up. A placed sprite carries its own running timeline.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "swf/player/filter_list.h"
#include "swf/model/shape.h"

namespace swf {

class TimelineInstance;
class TextField;
class ButtonInstance;
class VideoInstance;

struct DisplayObject {
  std::uint16_t characterId = 0;
  render::Matrix matrix;
  render::ColorTransform colorTransform;
  std::uint16_t ratio = 0;
  std::string name;
  std::uint16_t clipDepth = 0;  // non-zero: a mask over the depths up to this one
  std::uint8_t blendMode = 0;
  std::shared_ptr<const FilterList> filters;  // null without a filter list
  bool cacheAsBitmap = false;  // its picture kept between frames (a sprite's; see clip_picture.h)
  bool cacheAsBitmapByScript = false;  // a script set cacheAsBitmap: the timeline's moves leave it be
  bool visible = true;
  std::shared_ptr<TimelineInstance> sprite;  // when the character is a sprite
  std::shared_ptr<TextField> text;           // when it is an edit text
  std::shared_ptr<ButtonInstance> button;    // when it is a button
  std::shared_ptr<VideoInstance> video;      // when it is a video
  std::uint8_t buttonState = 1;  // a button's state shown: 1 up, 2 over, 4 down
  // A button's records that are sprites, running while their state shows (or is the hit
  // area): the index of the record in the button's definition, and its timeline.
  std::vector<std::pair<std::size_t, std::shared_ptr<TimelineInstance>>> buttonSprites;
  // The timeline's tag that placed the object (its offset in the file); 0 for an object a
  // script made or moved to another depth, which the timeline never removes.
  std::size_t placedAt = 0;
  bool transformedByScript = false;  // the timeline's moves leave its matrix and colours be
  // What a script last set as _xscale and _yscale (percent) and _rotation (degrees), the skew
  // the matrix had (radians between the axes' turns), and the linear part of the matrix they
  // made: while the matrix is still that one, reads give back what was set, a zero scale
  // keeps its rotation and a mirror stays a mirror.
  struct ScriptedScale {
    double xScale = 100, yScale = 100, rotation = 0, skew = 0;
    double a = 1, b = 0, c = 0, d = 1;
  };
  std::optional<ScriptedScale> scriptedScale;
};

// Depths as scripts number them, offset so that the timeline's depths (1..16383) come first:
// script depth d is list depth d + kFirstScriptDepth.
using DisplayList = std::map<std::int32_t, DisplayObject>;

inline constexpr std::int32_t kFirstScriptDepth = 16384;
// The range of script depths a clip can be given: -16384 .. 2130690044.
inline constexpr std::int32_t kLowestScriptDepth = -16384;
inline constexpr std::int32_t kHighestScriptDepth = 2130690044;

}  // namespace swf
