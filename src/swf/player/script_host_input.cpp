// The script host: the pointer and the keys, buttons and clips that take presses.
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
#include "swf/player/text_editing.h"

namespace swf {

using namespace script_detail;

// --- input ---

bool ScriptHost::pressableHit(Dictionary& d, const DisplayObject& object, const render::Matrix& outer, double x,
                              double y, unsigned nesting) {
  // A clip whose hitArea names another clip is pressed where that clip is.
  if (object.sprite && vm_->hasClipObject(object.sprite->id())) {
    // A clip's hitArea counts only if it names a clip that still exists and is not this clip
    // itself. Otherwise the lookup falls through to the clip's own drawing.
    const avm1::Value area = vm_->get(vm_->clipObject(object.sprite->id()), "hitArea");
    if (avm1::Object* o = area.asObject()) {
      const avm1::ClipId c = vm_->clipOf(o);
      // The pointer is held in twips, so it is divided by kTwips before hitTestPoint. The hit then
      // depends wholly on the named clip, wherever it sits.
      if (c && find(c) && c != object.sprite->id()) return hitTestPoint(c, x / kTwips, y / kTwips, true);
    }
  }
  // With no usable hitArea, the hit is tested against this object's own shapes under the outer
  // matrix.
  return objectHit(d, object, outer, x, y, nesting);
}

// Only an "enabled" property set to a false value disables an object. If the property is
// undefined, or the id has no script object, the object stays enabled.
bool ScriptHost::disabledByScript(std::uint32_t id) {
  if (!vm_->hasClipObject(id)) return false;
  const avm1::Value v = vm_->get(vm_->clipObject(id), "enabled");
  return !v.isUndefined() && !vm_->toBoolean(v);
}

// The hand shows unless useHandCursor is set to a false value. A button target reads the property
// from its button object, not from the timeline that holds it.
bool ScriptHost::handCursor(const Target& target) {
  std::uint32_t id = target.timeline;
  if (target.isButton) {
    TimelineInstance* t = find(target.timeline);
    // The default iterator is never compared, since the next line tests !t first.
    auto it = t ? t->displayList().find(target.depth) : DisplayList::iterator{};
    // A button whose display entry or button object is gone keeps the hand.
    if (!t || it == t->displayList().end() || !it->second.button) return true;
    id = it->second.button->id();
  }
  if (!vm_->hasClipObject(id)) return true;
  const avm1::Value v = vm_->get(vm_->clipObject(id), "useHandCursor");
  return v.isUndefined() || vm_->toBoolean(v);
}

// A clip takes presses if it has a press, release or roll clip event, or if any of these method
// names holds a function. Either one is enough.
bool ScriptHost::hasHandlers(std::uint32_t clip) {
  auto ev = clipEvents_.find(clip);
  if (ev != clipEvents_.end())
    for (const ClipEvent& e : ev->second)
      if (e.flags & (kEvPress | kEvRelease | kEvReleaseOutside | kEvRollOver | kEvRollOut)) return true;
  avm1::Object* o = vm_->clipObject(clip);
  if (!o) return false;
  for (const char* name : {"onPress", "onRelease", "onRollOver", "onRollOut", "onReleaseOutside", "onDragOver",
                           "onDragOut"}) {
    avm1::Value v = vm_->get(o, name);
    if (v.asObject() && v.asObject()->kind == avm1::ObjectKind::Function) return true;
  }
  return false;
}

std::optional<ScriptHost::Target> ScriptHost::targetAt(TimelineInstance& t, const render::Matrix& outer,
                                                       double x, double y) {
  // This stops the descent once a timeline lies deeper than maxNesting.
  if (t.nesting() > context_.maxNesting) return std::nullopt;
  auto& list = t.displayList();
  // The walk runs from the last display-list entry back, and the first object hit wins.
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    const DisplayObject& object = it->second;
    // Invisible objects and masks (a nonzero clipDepth) are never targets, and nothing under them
    // is searched.
    if (!object.visible || object.clipDepth) continue;
    render::Matrix m = outer * object.matrix;
    if (object.sprite) {
      // A clip with handlers that is not disabled takes the press as a whole. Its children are not
      // searched, and a miss moves on to lower entries. A disabled clip falls through and is
      // searched like a plain one.
      if (hasHandlers(object.sprite->id()) && !disabledByScript(object.sprite->id())) {
        if (pressableHit(t.source().dictionary, object, outer, x, y, t.nesting() + 1))
          return Target{object.sprite->id(), 0, false};
        continue;
      }
      // A clip without handlers is transparent. Its children are searched with its matrix folded
      // into m.
      if (auto inner = targetAt(*object.sprite, m, x, y)) return inner;
      continue;
    }
    // A hit button is named by its timeline and depth, not by its own id.
    if (t.source().dictionary.kind(object.characterId) == CharacterKind::Button &&
        !(object.button && disabledByScript(object.button->id())) &&
        objectHit(t.source().dictionary, object, outer, x, y, t.nesting() + 1))
      return Target{t.id(), it->first, true};
  }
  return std::nullopt;
}

// This shows the new state, plays the transition sounds, runs the button's matching actions and
// then the handlers that scripts gave it, in that order.
void ScriptHost::runButton(const Target& target, std::uint16_t condition, std::uint8_t newState) {
  TimelineInstance* t = find(target.timeline);
  if (!t) return;
  auto it = t->displayList().find(target.depth);
  if (it == t->displayList().end()) return;
  const std::uint16_t buttonId = it->second.characterId;
  // The display changes only when the state differs.
  if (it->second.buttonState != newState) t->showButtonState(target.depth, newState);
  // The sounds of the four changes a button may give a sound to.
  if (context_.sound) {
    // Each transition's index in this table is the number handed to buttonTransition.
    constexpr std::uint16_t kSounded[4] = {kOverUpToIdle, kIdleToOverUp, kOverUpToOverDown, kOverDownToOverUp};
    for (int i = 0; i < 4; ++i)
      if (condition & kSounded[i]) context_.sound->buttonTransition(t->source().movie, buttonId, i);
  }
  const std::uint32_t object = it->second.button ? it->second.button->id() : 0;
  if (const ButtonDefinition* b = t->source().dictionary.button(buttonId)) {
    // A copy of the actions is walked, so the loop does not iterate the definition itself while
    // actions run.
    std::vector<ButtonAction> actions = b->actions;
    for (const ButtonAction& a : actions) {
      if (!(a.conditions & condition)) continue;
      // If an earlier action removed the timeline, the remaining actions stop, and so do the
      // script handlers.
      if (!context_.clips.count(target.timeline)) return;
      runCode(target.timeline, a.start, a.end);  // a button's actions act on its timeline
    }
  }
  // Handlers that scripts gave the button object.
  if (!object || !vm_->hasClipObject(object) || !context_.buttons.count(object)) return;
  // A condition with no handler name calls nothing.
  if (const char* handler = buttonHandlerOf(condition)) vm_->callClipMethod(object, handler);
}

// This finds the target under the pointer, searching levels from the highest number down and then
// the root. When the target changes, it sends leave events to the old one, then enter events to
// the new one.
void ScriptHost::updateHover() {
  std::optional<Target> now;
  // The highest level lies on top.
  for (auto it = levels_.rbegin(); it != levels_.rend() && !now; ++it)
    now = targetAt(*it->second, render::Matrix{}, mouseX_, mouseY_);
  if (root_ && !now) now = targetAt(*root_, render::Matrix{}, mouseX_, mouseY_);
  // The cursor is refreshed on every call, even when the target stays the same.
  cursor_ = now && handCursor(*now) ? Cursor::Hand : Cursor::Arrow;
  if (now == hover_) return;
  std::optional<Target> was = hover_;
  hover_ = now;
  // A press counts only while the button is held and the press began on a target.
  bool pressing = mouseHeld_ && pressed_;
  if (was) {
    if (was->isButton) {
      // If the pointer leaves the pressed button while the mouse is still held, the button goes to
      // kButtonOver and not to up. Any other button that is left returns to up.
      if (pressing && *was == *pressed_) runButton(*was, kOverDownToOutDown, kButtonOver);
      else runButton(*was, kOverUpToIdle, kButtonUp);
    } else if (!pressing) {
      runClipEvents(was->timeline, kEvRollOut);
      vm_->callClipMethod(was->timeline, "onRollOut");
    } else if (*was == *pressed_) {
      runClipEvents(was->timeline, kEvDragOut);
      vm_->callClipMethod(was->timeline, "onDragOut");
    }
  }
  if (now) {
    if (now->isButton) {
      // While pressing, only the pressed button reacts on re-entry. Any other button stays silent
      // until the mouse is released.
      if (pressing && *now == *pressed_) runButton(*now, kOutDownToOverDown, kButtonDown);
      else if (!pressing) runButton(*now, kIdleToOverUp, kButtonOver);
    } else if (!pressing) {
      runClipEvents(now->timeline, kEvRollOver);
      vm_->callClipMethod(now->timeline, "onRollOver");
    } else if (*now == *pressed_) {
      runClipEvents(now->timeline, kEvDragOver);
      vm_->callClipMethod(now->timeline, "onDragOver");
    }
  }
}

// Calls go in ascending id order. Each id is checked again first, since an earlier handler can
// remove clips.
void ScriptHost::callOnEveryClip(const char* method) {
  std::vector<std::uint32_t> clips;
  for (auto& [id, t] : context_.clips)
    if (vm_->hasClipObject(id)) clips.push_back(id);
  std::sort(clips.begin(), clips.end());
  for (std::uint32_t id : clips)
    if (context_.clips.count(id)) vm_->callClipMethod(id, method);
}

void ScriptHost::mouseMove(double x, double y) {
  // Non-finite coordinates are ignored, so the stored pointer keeps its last value.
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  mouseX_ = x * kTwips;
  mouseY_ = y * kTwips;
  // The dragged clip follows first, so the move handlers see it in its new place.
  if (dragClip_) updateDrag();
  // The ids are copied first, because running clip events can change clipEvents_.
  std::vector<std::uint32_t> clips;
  for (auto& [id, events] : clipEvents_) clips.push_back(id);
  for (std::uint32_t id : clips) runClipEvents(id, kEvMouseMove);
  callOnEveryClip("onMouseMove");
  vm_->broadcast("Mouse", "onMouseMove");
  // Hover is updated last, after the handlers may have moved or removed clips.
  updateHover();
}

void ScriptHost::mouseDown() {
  mouseHeld_ = true;
  // The press goes to whatever the last hover update found. If nothing was there, nothing is
  // pressed.
  pressed_ = hover_;
  std::vector<std::uint32_t> clips;
  for (auto& [id, events] : clipEvents_) clips.push_back(id);
  for (std::uint32_t id : clips) runClipEvents(id, kEvMouseDown);
  callOnEveryClip("onMouseDown");
  vm_->broadcast("Mouse", "onMouseDown");
  if (pressed_) {
    if (pressed_->isButton) {
      runButton(*pressed_, kOverUpToOverDown, kButtonDown);
    } else {
      runClipEvents(pressed_->timeline, kEvPress);
      vm_->callClipMethod(pressed_->timeline, "onPress");
    }
  }
  focusOnPress();
}

void ScriptHost::mouseUp() {
  mouseHeld_ = false;
  std::optional<Target> released = pressed_;
  // The press is cleared before any handler runs, so the final updateHover sees the mouse as
  // released.
  pressed_.reset();
  std::vector<std::uint32_t> clips;
  for (auto& [id, events] : clipEvents_) clips.push_back(id);
  for (std::uint32_t id : clips) runClipEvents(id, kEvMouseUp);
  callOnEveryClip("onMouseUp");
  vm_->broadcast("Mouse", "onMouseUp");
  if (released) {
    // A release counts as inside only when the pointer is still over the very target that was
    // pressed.
    bool inside = hover_ && *hover_ == *released;
    if (released->isButton) {
      if (inside) runButton(*released, kOverDownToOverUp, kButtonOver);
      else runButton(*released, kOutDownToIdle, kButtonUp);
    } else {
      runClipEvents(released->timeline, inside ? kEvRelease : kEvReleaseOutside);
      vm_->callClipMethod(released->timeline, inside ? "onRelease" : "onReleaseOutside");
    }
  }
  updateHover();
}

void ScriptHost::keyDown(int code, int ascii) {
  keysDown_.insert(code);
  lastKey_ = code;
  lastAscii_ = ascii;
  // The focused input field edits first, so that listeners read the changed text.
  if (EditKey key; editKeyOf(code, key)) editFocused([key](TextEditing& e) { return e.apply(key); });
  std::vector<std::uint32_t> clips;
  for (auto& [id, events] : clipEvents_) clips.push_back(id);
  // A zero here means the key sends no keyPress clip events and runs no button key actions.
  std::uint8_t buttonKey = buttonKeyOf(code, ascii);
  for (std::uint32_t id : clips) {
    runClipEvents(id, kEvKeyDown);
    if (buttonKey) runClipEvents(id, kEvKeyPress, buttonKey);
  }
  vm_->broadcast("Key", "onKeyDown");
  if (!buttonKey) return;
  // Buttons that answer this key, wherever they are.
  std::vector<Target> buttons;
  for (auto& [id, t] : context_.clips)
    for (auto& [d, object] : t->displayList())
      if (t->source().dictionary.kind(object.characterId) == CharacterKind::Button) buttons.push_back({id, d, true});
  for (const Target& target : buttons) {
    TimelineInstance* t = find(target.timeline);
    if (!t) continue;
    auto it = t->displayList().find(target.depth);
    if (it == t->displayList().end()) continue;
    const ButtonDefinition* b = t->source().dictionary.button(it->second.characterId);
    if (!b) continue;
    std::vector<ButtonAction> actions = b->actions;
    for (const ButtonAction& a : actions)
      if (a.keyCode == buttonKey && context_.clips.count(target.timeline)) runCode(target.timeline, a.start, a.end);
  }
}

// A key release does not edit text and leaves lastAscii_ unchanged.
void ScriptHost::keyUp(int code) {
  keysDown_.erase(code);
  lastKey_ = code;
  std::vector<std::uint32_t> clips;
  for (auto& [id, events] : clipEvents_) clips.push_back(id);
  for (std::uint32_t id : clips) runClipEvents(id, kEvKeyUp);
  vm_->broadcast("Key", "onKeyUp");
}

}  // namespace swf
