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
class TextField;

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
  std::shared_ptr<TextField> text;           // when it is an edit text
  std::uint8_t buttonState = 1;  // a button's state shown: 1 up, 2 over, 4 down
  // A button's records that are sprites, running while their state shows (or is the hit
  // area): the index of the record in the button's definition, and its timeline.
  std::vector<std::pair<std::size_t, std::shared_ptr<TimelineInstance>>> buttonSprites;
  bool scripted = false;         // placed or moved by a script: the timeline's moves leave it be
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

using DisplayList = std::map<std::uint16_t, DisplayObject>;

// Depths from here up belong to clips that scripts make (script depth 0 is this list depth).
inline constexpr std::uint16_t kFirstScriptDepth = 16384;

}  // namespace swf
