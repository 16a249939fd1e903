/*
 * Builds and edits a timeline's frame state from its display tags, reuses map nodes through
 * FrameStateNodes, and scans a movie's raw tag bytes for anything scripted. applyFrameTags passes
 * each place record to placeInto, each removal to FrameStateNodes::erase, and FreeCharacter and
 * bitmap definitions to the dictionary; new placements go through place and removals through erase
 * or clear, so their nodes come back to the spare list. movieHasScripts works on the file bytes
 * alone, looking into each sprite's tags one level down.
 */
#include "swf/player/frame_state.h"

#include "base/byte_reader.h"
#include "swf/player/bitmap_reader.h"
#include "swf/player/dictionary.h"

namespace swf {

namespace {

constexpr std::uint16_t kDefineButton = 7, kDefineButton2 = 34, kDoInitAction = 59;

// A move with no character changes only the given fields of what is there, a move with the same
// character keeps the object and its placedAt, and a plain place replaces whatever held the depth
// with a reset placement.
void placeInto(FrameState& state, FrameStateNodes& nodes, const PlaceRecord& r, std::uint32_t frame, const Tag& t,
               std::vector<std::int32_t>* touched) {
  auto existing = state.find(r.depth);
  Placement* p = nullptr;
  if (r.move) {
    if (existing == state.end()) return;  // nothing there to modify
    p = &existing->second;
    if (r.characterId && *r.characterId != p->characterId) {
      // Another character at the depth: a new object, which keeps what the tag leaves out.
      p->characterId = *r.characterId;
      p->placedFrame = frame;
      p->placedAt = t.offset;
      p->clipActions.clear();
    }
  } else {
    if (!r.characterId) return;
    p = &nodes.place(state, r.depth);
    p->characterId = *r.characterId;
    p->placedFrame = frame;
    p->placedAt = t.offset;
  }
  if (r.matrix) p->matrix = *r.matrix;
  if (r.colorTransform) p->colorTransform = *r.colorTransform;
  if (r.ratio) p->ratio = *r.ratio;
  if (r.name) p->name = *r.name;
  if (r.clipDepth) p->clipDepth = *r.clipDepth;
  if (r.blendMode) p->blendMode = *r.blendMode;
  // Each tag with a filter field gets its own new list, non-null even when it holds no filter we
  // draw.
  if (r.filters) p->filters = std::make_shared<const FilterList>(readFilterList(*r.filters));
  if (r.cacheAsBitmap) p->cacheAsBitmap = *r.cacheAsBitmap;
  if (r.visible) p->visible = r.visible;
  // Handlers are taken only from the tag that made the object, so a later move keeps them; their
  // offsets become file offsets by adding the payload's.
  if (!r.clipActions.empty() && p->placedAt == t.offset) {
    p->clipActions = r.clipActions;
    for (ClipActionRecord& a : p->clipActions) a.offset += t.payloadOffset();
  }
  if (touched) touched->push_back(r.depth);
}

}  // namespace

Placement& FrameStateNodes::place(FrameState& state, std::int32_t depth) {
  auto it = state.find(depth);
  if (it == state.end()) {
    if (spare_.empty()) {
      it = state.emplace(depth, Placement{}).first;
    } else {
      FrameState::node_type node = std::move(spare_.back());
      spare_.pop_back();
      // The depth is known to be free here, so inserting the relabelled node always succeeds
      // without allocating.
      node.key() = depth;
      it = state.insert(std::move(node)).position;
    }
  }
  // Reset field by field: the name and the handlers keep their room.
  Placement& p = it->second;
  p.characterId = 0;
  p.placedFrame = 0;
  p.placedAt = 0;
  p.matrix = {};
  p.colorTransform = {};
  p.ratio = 0;
  p.name.clear();
  p.clipDepth = 0;
  p.blendMode = 0;
  p.filters.reset();
  p.cacheAsBitmap = false;
  p.visible.reset();
  p.clipActions.clear();
  return p;
}

bool FrameStateNodes::erase(FrameState& state, std::int32_t depth) {
  auto it = state.find(depth);
  if (it == state.end()) return false;
  it->second.filters.reset();  // a spare node holds nothing shared
  spare_.push_back(state.extract(it));
  return true;
}

void FrameStateNodes::clear(FrameState& state) {
  while (!state.empty()) {
    state.begin()->second.filters.reset();
    spare_.push_back(state.extract(state.begin()));
  }
}

bool applyFrameTags(FrameState& state, FrameStateNodes& nodes, const Movie& movie, const TagTimeline& tags,
                    std::uint32_t frame, Dictionary& dictionary, std::vector<std::int32_t>* touched,
                    std::size_t& tagBudget) {
  // A frame past the timeline's end has nothing to apply and does not count as running out.
  if (frame >= tags.frames.size()) return true;
  for (const Tag& t : tags.frames[frame].displayTags) {
    // The budget is shared by reference across calls; a frame cut short keeps the tags applied
    // before the cut.
    if (tagBudget == 0) return false;
    --tagBudget;
    std::span<const std::uint8_t> payload = movie.payload(t);
    switch (t.code) {
      case tag::PlaceObject:
      case tag::PlaceObject2:
      case tag::PlaceObject3:
        if (auto record = readPlaceObject(t.code, payload, movie.header.version))
          placeInto(state, nodes, *record, frame, t, touched);
        break;
      case tag::RemoveObject:
      case tag::RemoveObject2:
        // Only a removal that found an object counts as touched.
        if (auto depth = readRemoveObject(t.code, payload); depth && nodes.erase(state, *depth) && touched)
          touched->push_back(*depth);
        break;
      case tag::FreeCharacter:
        // A payload too short to hold an id is skipped.
        if (payload.size() >= 2) dictionary.release(base::le16(payload.data()));
        break;
      default:
        // Definitions are found by the dictionary; a bitmap id may be defined again later on.
        if (isBitmapTag(t.code)) dictionary.bitmaps().define(t);
        break;
    }
  }
  return true;
}

namespace {

// Walks the tag headers of [begin, end) of the file image; `visit` answers true to stop.
template <class Visit>
bool walkTags(const std::vector<std::uint8_t>& data, std::size_t begin, std::size_t end, Visit visit) {
  std::size_t at = begin;
  // Each header is two little-endian bytes, low 6 bits the length and the rest the code; bytes
  // 0x43 0x02 give 0x0243, length 3 and code 9, and length 63 means a 32-bit length follows.
  while (at + 2 <= end) {
    const unsigned head = data[at] | (data[at + 1] << 8);
    std::size_t length = head & 0x3F;
    std::size_t payload = at + 2;
    if (length == 0x3F) {
      if (payload + 4 > end) return false;
      length = data[payload] | (data[payload + 1] << 8) | (data[payload + 2] << 16) |
               (std::size_t{data[payload + 3]} << 24);
      payload += 4;
    }
    const std::uint16_t code = static_cast<std::uint16_t>(head >> 6);
    // An End tag or a length running past `end` stops the walk as not found; payload never exceeds
    // end here, so the subtraction cannot wrap.
    if (code == tag::End || length > end - payload) return false;
    if (visit(code, payload, length)) return true;
    at = payload + length;
  }
  return false;
}

bool scripted(const std::vector<std::uint8_t>& data, std::uint16_t code, std::size_t payload, std::size_t length) {
  switch (code) {
    case tag::DoAction:
    case kDoInitAction:
    case kDefineButton:
      return true;
    case kDefineButton2:  // its first action condition's offset, zero without actions
      return length >= 5 && (data[payload + 3] | data[payload + 4]) != 0;
    case tag::PlaceObject2:
    case tag::PlaceObject3:
      // The first flag byte's top bit marks a record that carries clip actions.
      return length >= 1 && (data[payload] & 0x80) != 0;
  }
  return false;
}

}  // namespace

bool movieHasScripts(const Movie& movie) {
  const auto& data = movie.data;
  for (const Tag& t : movie.tags) {
    // A tag that runs past the file image is skipped rather than read.
    if (t.end() > data.size()) continue;
    if (scripted(data, t.code, t.payloadOffset(), t.length)) return true;
    // The sprite's id and frame count take the first four bytes; the walk looks at the sprite's
    // own tags and does not go into sprites nested deeper.
    if (t.code == tag::DefineSprite && t.length >= 4 &&
        walkTags(data, t.payloadOffset() + 4, t.end(), [&](std::uint16_t code, std::size_t p, std::size_t n) {
          return scripted(data, code, p, n);
        }))
      return true;
  }
  return false;
}

}  // namespace swf
