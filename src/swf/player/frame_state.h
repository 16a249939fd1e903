// What a timeline's placement tags put on its display list at a frame, without making any
// object: at each depth the character, its placement properties, and the tag that placed it.
// Playing on, looping and going to a frame all reach a state like this and compare it with
// the live list, so that an object placed once stays the same object for as long as the
// timeline keeps that placement.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "swf/format/movie.h"
#include "swf/format/place_object.h"
#include "swf/player/filter_list.h"
#include "swf/model/shape.h"

namespace swf {

class Dictionary;

struct Placement {
  std::uint16_t characterId = 0;
  std::uint32_t placedFrame = 0;  // the frame whose tag made the object
  std::size_t placedAt = 0;       // that tag's offset in the file: the placement's identity
  render::Matrix matrix;
  render::ColorTransform colorTransform;
  std::uint16_t ratio = 0;
  std::string name;
  std::uint16_t clipDepth = 0;
  std::uint8_t blendMode = 0;
  std::shared_ptr<const FilterList> filters;  // read once, when the tag is applied
  bool cacheAsBitmap = false;
  std::optional<bool> visible;  // only PlaceObject3 says
  // Clip event handlers, with offsets into the movie's file image.
  std::vector<ClipActionRecord> clipActions;
};

using FrameState = std::map<std::int32_t, Placement>;

// The nodes of a frame state kept for reuse: a placement removed gives its node back and the next
// one placed takes it, so a timeline that places and removes objects as it plays and loops
// allocates nothing for them once it has been round.
class FrameStateNodes {
 public:
  // A placement with nothing set at `depth`, replacing what was there.
  Placement& place(FrameState& state, std::int32_t depth);
  bool erase(FrameState& state, std::int32_t depth);
  // Every placement removed, to be placed again from the first frame.
  void clear(FrameState& state);

 private:
  std::vector<FrameState::node_type> spare_;
};

// Applies the display tags of `frame` of `tags` (a timeline of `movie`) to `state`: places,
// moves, replaces and removes; bitmap definitions and FreeCharacter go to `dictionary`. The
// depths changed are appended to `touched` when given. Answers false when `tagBudget` ran out
// on the way (the rest of the frame is left out).
bool applyFrameTags(FrameState& state, FrameStateNodes& nodes, const Movie& movie, const TagTimeline& tags,
                    std::uint32_t frame, Dictionary& dictionary, std::vector<std::int32_t>* touched,
                    std::size_t& tagBudget);

// True when the movie holds anything a script runs from: frame or init actions, clip event
// handlers, or button actions, at the top or inside any sprite.
bool movieHasScripts(const Movie& movie);

}  // namespace swf
