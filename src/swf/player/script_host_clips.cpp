// The script host: clips that scripts make, remove and move between depths.
#include "swf/player/script_host.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <climits>
#include <iterator>
#include <numbers>

#include "swf/avm1/data_loads.h"
#include "swf/format/bit_reader.h"
#include "swf/format/records.h"
#include "swf/player/button_instance.h"
#include "swf/player/movie_sound.h"
#include "swf/player/script_sound.h"
#include "swf/player/script_clock.h"
#include "swf/player/text_field.h"
#include "swf/render/renderer.h"
#include "swf/player/script_host_detail.h"

namespace swf {

using namespace script_detail;

// --- clips made by scripts ---

namespace {

// Objects that scripts make belong to them: the timeline never moves or removes them.
DisplayObject* putClip(TimelineInstance& parent, std::int32_t depth, DisplayObject object) {
  // Zeroing placedAt and setting transformedByScript are what mark the object as the script's;
  // swapDepths zeroes placedAt the same way for both objects it moves.
  object.placedAt = 0;
  object.transformedByScript = true;
  return &parent.putObject(depth, std::move(object));
}

}  // namespace

// Returns 0 when the clip is unknown, is a root (no parent), has no holder, or its character
// cannot be instantiated. The copy keeps the holder's placement and other fields, but it gets a
// fresh sprite from the same character, and the source's button sprites and text object are
// dropped.
avm1::ClipId ScriptHost::duplicateClip(avm1::ClipId source, const std::string& name, int depth) {
  TimelineInstance* t = find(source);
  if (!t || !t->parent()) return 0;
  DisplayObject* h = t->holder();
  if (!h) return 0;
  TimelineInstance& parent = *t->parent();
  DisplayObject copy = *h;
  copy.name = name;
  copy.buttonSprites.clear();
  copy.text.reset();
  copy.sprite = parent.instantiate(h->characterId);
  if (!copy.sprite) return 0;
  std::uint32_t id = copy.sprite->id();
  // The source's clip events are copied into a local first, and they are stored under the new id
  // only if there are any, so a source without handlers leaves no empty entry.
  auto events = clipEvents_.find(source);
  std::vector<ClipEvent> copiedEvents;
  if (events != clipEvents_.end()) copiedEvents = events->second;
  putClip(parent, listDepth(depth), std::move(copy));
  if (!copiedEvents.empty()) clipEvents_[id] = std::move(copiedEvents);
  // A Load job is queued for the new id here and in attachClip; createEmptyClip and
  // createTextField queue none.
  queue_.push_back({Job::Kind::Load, id, 0});
  return id;
}

// The export name is looked up lowercased in the exports of the parent's own movie, so the match
// ignores case. Returns 0 if the name is not exported or the character cannot be instantiated.
avm1::ClipId ScriptHost::attachClip(avm1::ClipId parentId, const std::string& exportName,
                                    const std::string& name, int depth) {
  TimelineInstance* parent = find(parentId);
  if (!parent) return 0;
  const auto& exports = exportsOf(parent->source());
  auto e = exports.find(lower(exportName));
  if (e == exports.end()) return 0;
  DisplayObject object;
  object.characterId = e->second;
  object.name = name;
  object.sprite = parent->instantiate(e->second);
  if (!object.sprite) return 0;
  std::uint32_t id = object.sprite->id();
  putClip(*parent, listDepth(depth), std::move(object));
  // Its class, if one is registered, is given by attachMovie once the init object is applied.
  queue_.push_back({Job::Kind::Load, id, 0});
  return id;
}

// The instance is built directly rather than through instantiate, so both limits are checked here.
// For example, a parent at nesting maxNesting would give a child at maxNesting + 1, which is
// refused with 0.
avm1::ClipId ScriptHost::createEmptyClip(avm1::ClipId parentId, const std::string& name, int depth) {
  TimelineInstance* parent = find(parentId);
  if (!parent || parent->nesting() + 1 > context_.maxNesting ||
      context_.liveInstances >= context_.maxInstances)
    return 0;
  DisplayObject object;
  object.name = name;
  object.sprite = std::make_shared<TimelineInstance>(context_, empty_, 1, parent->nesting() + 1, parent);
  std::uint32_t id = object.sprite->id();
  putClip(*parent, listDepth(depth), std::move(object));
  return id;
}

avm1::ClipId ScriptHost::createTextField(avm1::ClipId parentId, const std::string& name, int depth,
                                         const avm1::Rect& r) {
  TimelineInstance* parent = find(parentId);
  // The count of live text fields is capped by the same maxInstances limit as clips.
  if (!parent || context_.texts.size() >= context_.maxInstances) return 0;
  // Pixels become twips, clamped to ±1e7; NaN or infinite input becomes 0 rather than reaching the
  // renderer.
  auto twips = [](double px) {
    return std::isfinite(px) ? static_cast<float>(std::clamp(px * kTwips, -1e7, 1e7)) : 0.0f;
  };
  EditText record;
  record.readOnly = true;  // "dynamic" until a script makes it "input"
  // The rectangle's size becomes the field's box from the origin, and its corner becomes the
  // placement. For example, xMin 10 and xMax 110 give a width of 2000 twips and tx 200. A reversed
  // rectangle gets width 0.
  record.bounds = {0, 0, std::max(0.0f, twips(r.xMax - r.xMin)), std::max(0.0f, twips(r.yMax - r.yMin))};
  DisplayObject object;
  object.name = name;
  object.matrix.tx = twips(r.xMin);
  object.matrix.ty = twips(r.yMin);
  object.text = std::make_shared<TextField>(context_, *parent, std::move(record));
  const std::uint32_t id = object.text->id();
  putClip(*parent, listDepth(depth), std::move(object));
  return id;
}

namespace {

// Where a text field stands on its owner's list.
std::optional<std::int32_t> depthOfText(const TextField& f) {
  // This is a linear search of the owner's list by identity, because a text field does not store
  // its own depth.
  for (auto& [depth, object] : f.owner().displayList())
    if (object.text.get() == &f) return depth;
  return std::nullopt;
}

}  // namespace

// A text field is removed at once. A clip goes into keepAlive_ first. An unknown clip, a root, or
// a clip without a holder is left alone.
void ScriptHost::removeClip(avm1::ClipId clip) {
  if (TextField* f = findText(clip)) {
    if (auto d = depthOfText(*f)) f->owner().removeObject(*d);
    return;
  }
  TimelineInstance* t = find(clip);
  if (!t || !t->parent() || !t->holder()) return;
  // Kept until the frame ends: the running script may belong to it.
  keepAlive_[clip] = t->holder()->sprite;
  t->parent()->removeObject(t->slot());
}

int ScriptHost::depth(avm1::ClipId clip) {
  if (ButtonInstance* b = findButton(clip)) {
    std::int32_t d = 0;
    // Depths are reported relative to kFirstScriptDepth, the reverse of listDepth; unknown ids
    // give 0.
    return b->holder(&d) ? d - kFirstScriptDepth : 0;
  }
  if (TextField* f = findText(clip)) {
    auto d = depthOfText(*f);
    return d ? *d - kFirstScriptDepth : 0;
  }
  TimelineInstance* t = find(clip);
  if (!t || !t->holder()) return 0;
  return t->slot() - kFirstScriptDepth;
}

void ScriptHost::swapDepths(avm1::ClipId clip, int newDepth) {
  TimelineInstance* t = find(clip);
  if (!t || !t->holder()) return;
  const std::int32_t to = listDepth(newDepth), from = t->slot();
  // When the clip is already at that depth, nothing is marked as the script's.
  if (from == to) return;
  // Both objects now belong to scripts: the timeline no longer moves or removes them.
  auto& list = t->parent()->displayList();
  t->holder()->placedAt = 0;
  if (auto there = list.find(to); there != list.end()) there->second.placedAt = 0;
  t->parent()->moveObject(from, to);
}

avm1::ClipId ScriptHost::clipAtDepth(avm1::ClipId parentId, int d) {
  TimelineInstance* t = find(parentId);
  if (!t) return 0;
  auto it = t->displayList().find(listDepth(d));
  if (it == t->displayList().end()) return 0;
  // A sprite's id is preferred over a text field's; objects that hold neither, such as shapes,
  // give 0.
  if (it->second.sprite) return it->second.sprite->id();
  return it->second.text ? it->second.text->id() : 0;
}

int ScriptHost::nextHighestDepth(avm1::ClipId parentId) {
  TimelineInstance* t = find(parentId);
  if (!t || t->displayList().empty()) return 0;
  // The list is ordered by depth, so rbegin is the highest. The sum is taken in 64 bits so a
  // highest depth near INT32_MAX cannot overflow, then clamped: a list holding only timeline
  // depths below kFirstScriptDepth gives a negative value and so 0.
  const std::int64_t next = std::int64_t{t->displayList().rbegin()->first} - kFirstScriptDepth + 1;
  return static_cast<int>(std::clamp<std::int64_t>(next, 0, kHighestScriptDepth));
}

}  // namespace swf
