// Key, Mouse and Stage (input and the stage, with listeners), Color and Sound (acting on a clip).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "swf/avm1/vm.h"

namespace swf::avm1 {

namespace {

// Returns the object's _listeners array. If it is missing or is not an array, a new empty array
// replaces it as a hidden property. With a null self it returns null and creates nothing.
Object* listeners(Vm& vm, Object* self) {
  Value list = self ? vm.get(self, "_listeners") : Value();
  if (Object* o = list.asObject(); o && o->kind == ObjectKind::Array) return o;
  if (!self) return nullptr;
  Object* made = vm.newArray();
  vm.hidden(self, "_listeners", made);
  return made;
}
Value removeListener(Vm& vm, Object* self, Args& a) {
  Object* list = listeners(vm, self);
  if (!list) return Value(false);
  // Matches by object identity and removes only the first match; a non-object argument never
  // matches, because a null asObject is rejected first.
  for (auto it = list->elements.begin(); it != list->elements.end(); ++it) {
    if (it->asObject() && it->asObject() == a[0].asObject()) {
      list->elements.erase(it);
      return Value(true);
    }
  }
  return Value(false);
}
Value addListener(Vm& vm, Object* self, Args& a) {
  Object* list = listeners(vm, self);
  if (!list || !a[0].isObject()) return Value(false);
  // Removing first keeps each listener in the list once, and adding it again moves it to the end.
  removeListener(vm, self, a);
  vm.checkArrayLength(list->elements.size() + 1);
  list->elements.push_back(a[0]);
  return Value(true);
}
void broadcaster(Vm& vm, Object* o) {
  vm.method(o, "addListener", addListener);
  vm.method(o, "removeListener", removeListener);
  // Creates the listener array up front, so it already exists before the first addListener call.
  listeners(vm, o);
}

// The key argument is cut to a 32-bit integer before the host is asked, so 37.9 checks key 37.
Value keyIsDown(Vm& vm, Object*, Args& a) { return Value(vm.host().keyDown(ToInt32(vm.toNumber(a[0])))); }
Value keyGetCode(Vm& vm, Object*, Args&) { return Value(static_cast<double>(vm.host().lastKeyCode())); }
Value keyGetAscii(Vm& vm, Object*, Args&) { return Value(static_cast<double>(vm.host().lastKeyAscii())); }
// show and hide always return 1.
Value mouseShow(Vm& vm, Object*, Args&) { vm.host().showMouse(true); return Value(1.0); }
Value mouseHide(Vm& vm, Object*, Args&) { vm.host().showMouse(false); return Value(1.0); }
Value stageWidth(Vm& vm, Object*, Args&) { return Value(vm.host().stageWidth()); }
Value stageHeight(Vm& vm, Object*, Args&) { return Value(vm.host().stageHeight()); }
Value stageScaleMode(Vm& vm, Object*, Args&) { return Value(vm.host().stageScaleMode()); }
Value setStageScaleMode(Vm& vm, Object*, Args& a) {
  vm.host().setStageScaleMode(vm.toString(a[0]));
  return Value();
}
Value stageAlign(Vm& vm, Object*, Args&) { return Value(vm.host().stageAlign()); }
Value setStageAlign(Vm& vm, Object*, Args& a) {
  vm.host().setStageAlign(vm.toString(a[0]));
  return Value();
}

// Color(target) and Sound(target): the clip they act on; Sound without one acts on the movie.
Value colorConstruct(Vm& vm, Object* self, Args& a) {
  // The clip is resolved once, here. If the target does not resolve, clip stays 0 and every Color
  // method then does nothing.
  self->kind = ObjectKind::Color;
  self->clip = vm.resolveTarget(0, a[0]);
  return Value(self);
}
ClipId colorClip(Vm& vm, Object* self) {
  // Gives 0 for anything that is not a Color, has no clip, or whose clip the host no longer has
  // alive; callers treat 0 as "do nothing".
  if (!self || self->kind != ObjectKind::Color || !self->clip || !vm.host().alive(self->clip)) return 0;
  return self->clip;
}
Value setRGB(Vm& vm, Object* self, Args& a) {
  const ClipId c = colorClip(vm, self);
  if (!c) return Value();
  // The number is split into offset bytes, e.g. 0xFF8000 gives rb 255, gb 128, bb 0. The colour
  // multipliers are set to 0, so the colour comes from the offsets alone; alpha is left as it was.
  const std::uint32_t rgb = ToUint32(vm.toNumber(a[0]));
  ColorTransform t = vm.host().colorTransform(c);
  t.ra = t.ga = t.ba = 0;
  t.rb = (rgb >> 16) & 0xFF;
  t.gb = (rgb >> 8) & 0xFF;
  t.bb = rgb & 0xFF;
  vm.host().setColorTransform(c, t);
  return Value();
}
Value getRGB(Vm& vm, Object* self, Args&) {
  const ClipId c = colorClip(vm, self);
  if (!c) return Value();
  const ColorTransform t = vm.host().colorTransform(c);
  // Each offset is clamped to 0..255 and truncated, e.g. rb -20 becomes 0 and 300.7 becomes 255,
  // so getRGB after setTransform may not give the transform back.
  auto byte = [](double v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0, 255.0)); };
  return Value(static_cast<double>((byte(t.rb) << 16) | (byte(t.gb) << 8) | byte(t.bb)));
}
Value setTransform(Vm& vm, Object* self, Args& a) {
  const ClipId c = colorClip(vm, self);
  Object* o = a[0].asObject();
  if (!c || !o) return Value();
  ColorTransform t = vm.host().colorTransform(c);
  struct Slot {
    const char* name;
    double* field;
  } slots[] = {{"ra", &t.ra}, {"rb", &t.rb}, {"ga", &t.ga}, {"gb", &t.gb},
               {"ba", &t.ba}, {"bb", &t.bb}, {"aa", &t.aa}, {"ab", &t.ab}};
  // Only properties the object has and that convert to a finite number are changed; all the others
  // keep the clip's current values.
  for (const Slot& s : slots) {
    if (!vm.hasProperty(o, s.name)) continue;
    const double v = vm.toNumber(vm.get(o, s.name));
    if (std::isfinite(v)) *s.field = v;
  }
  vm.host().setColorTransform(c, t);
  return Value();
}
Value getTransform(Vm& vm, Object* self, Args&) {
  const ClipId c = colorClip(vm, self);
  if (!c) return Value();
  const ColorTransform t = vm.host().colorTransform(c);
  Object* o = vm.newObject();
  const std::pair<const char*, double> fields[] = {{"ra", t.ra}, {"rb", t.rb}, {"ga", t.ga}, {"gb", t.gb},
                                                   {"ba", t.ba}, {"bb", t.bb}, {"aa", t.aa}, {"ab", t.ab}};
  for (const auto& [name, v] : fields) vm.set(o, name, Value(v));
  return Value(o);
}

// Sound objects are numbered so the host can tell whose sound ended. While the host plays a
// Sound's sound the object is kept in a registry on the global object, so its onSoundComplete
// is there to call even when no script holds the object any more.
constexpr const char* kSoundRegistry = "__sounds";

// Made on first use. Its "next" counter starts at 1, so an id of 0 can mean "no id".
Object* soundRegistry(Vm& vm) {
  if (Object* r = vm.get(vm.global(), kSoundRegistry).asObject()) return r;
  Object* made = vm.newObject(nullptr);
  vm.hidden(vm.global(), kSoundRegistry, made);
  vm.hidden(made, "next", Value(1.0));
  return made;
}
std::uint32_t soundObjectId(Vm& vm, Object* self) {
  const double id = vm.toNumber(vm.get(self, "__id"));
  // Missing, non-finite or non-positive ids become 0.
  return std::isfinite(id) && id > 0 ? static_cast<std::uint32_t>(id) : 0;
}

Value soundConstruct(Vm& vm, Object* self, Args& a) {
  self->kind = ObjectKind::Sound;
  // With no argument the owner is 0, which stands for the whole movie.
  self->clip = a[0].isUndefined() ? 0 : vm.resolveTarget(0, a[0]);
  Object* registry = soundRegistry(vm);
  // Ids are handed out in order from the registry's counter, so objects made one after another get
  // 1, 2, 3 and so on.
  const double id = vm.toNumber(vm.get(registry, "next"));
  vm.hidden(registry, "next", Value(id + 1));
  vm.hidden(self, "__id", Value(id));
  return Value(self);
}
bool isSound(Object* self) { return self && self->kind == ObjectKind::Sound; }
// A Sound bound to a clip that is gone acts on nothing; a global one on the whole movie.
bool soundOwnerGone(Vm& vm, Object* self) { return self->clip && !vm.host().alive(self->clip); }
SoundCommand soundCommand(Vm& vm, Object* self, SoundOp op) {
  SoundCommand c;
  c.op = op;
  c.owner = self->clip;
  c.object = soundObjectId(vm, self);
  c.linkage = vm.toString(vm.get(self, "__linkage"));
  return c;
}
Value attachSound(Vm& vm, Object* self, Args& a) {
  if (!isSound(self)) return Value();
  // The linkage is stored even when the owner is gone, but the host is only told while the owner
  // is alive.
  vm.hidden(self, "__linkage", Value(vm.toString(a[0])));
  if (!soundOwnerGone(vm, self)) vm.host().sound(soundCommand(vm, self, SoundOp::Attach));
  return Value();
}
Value soundStart(Vm& vm, Object* self, Args& a) {
  if (!isSound(self) || soundOwnerGone(vm, self)) return Value();
  SoundCommand c = soundCommand(vm, self, SoundOp::Start);
  const double offset = vm.toNumber(a[0]), loops = vm.toNumber(a[1]);
  // Non-finite or non-positive offsets become 0. Loops default to 1 and are truncated and capped
  // at 65535, e.g. 3.7 gives 3 and 1e9 gives 65535.
  c.number = std::isfinite(offset) && offset > 0 ? offset : 0;
  c.loops = std::isfinite(loops) && loops > 1 ? static_cast<int>(std::min(loops, 65535.0)) : 1;
  // Held until the host says the sound is over (SoundsFinished).
  const std::uint32_t id = soundObjectId(vm, self);
  // Registered under its decimal id, so SoundsFinished can find it by the number the host reports.
  if (id) vm.hidden(soundRegistry(vm), std::to_string(id), Value(self));
  vm.host().sound(c);
  return Value();
}
Value soundStop(Vm& vm, Object* self, Args& a) {
  if (!isSound(self) || soundOwnerGone(vm, self)) return Value();
  SoundCommand c = soundCommand(vm, self, SoundOp::Stop);
  // Unlike the other commands, stop replaces the stored linkage: the given name, or the empty
  // string when none is passed.
  c.linkage = a[0].isUndefined() ? std::string() : vm.toString(a[0]);
  vm.host().sound(c);
  return Value();
}
// Volume, pan and transform are the owner's, shared by every Sound object of that owner.
Value soundSetVolume(Vm& vm, Object* self, Args& a) {
  if (!isSound(self) || soundOwnerGone(vm, self)) return Value();
  const double v = vm.toNumber(a[0]);
  if (!std::isfinite(v)) return Value();
  SoundCommand c = soundCommand(vm, self, SoundOp::SetVolume);
  // The command carries the owner's whole current transform, so pan and channel mixing survive a
  // volume change.
  c.transform = vm.host().soundTransform(self->clip);
  // Negative volumes become 0; there is no upper limit.
  c.number = c.transform.volume = std::max(0.0, v);
  vm.host().sound(c);
  return Value();
}
Value soundSetPan(Vm& vm, Object* self, Args& a) {
  if (!isSound(self) || soundOwnerGone(vm, self)) return Value();
  const double v = vm.toNumber(a[0]);
  if (!std::isfinite(v)) return Value();
  SoundCommand c = soundCommand(vm, self, SoundOp::SetPan);
  c.transform = vm.host().soundTransform(self->clip);
  c.number = std::clamp(v, -100.0, 100.0);
  // Panning keeps each input on its own side and turns the other side down.
  c.transform.ll = c.number > 0 ? 100 - c.number : 100;
  c.transform.rr = c.number < 0 ? 100 + c.number : 100;
  c.transform.lr = c.transform.rl = 0;
  vm.host().sound(c);
  return Value();
}
Value soundSetTransform(Vm& vm, Object* self, Args& a) {
  Object* o = a[0].asObject();
  if (!isSound(self) || !o || soundOwnerGone(vm, self)) return Value();
  SoundCommand c = soundCommand(vm, self, SoundOp::SetTransform);
  // Starts from the current transform; only ll, lr, rl and rr can change here, and volume stays as
  // it was.
  c.transform = vm.host().soundTransform(self->clip);
  const std::pair<const char*, double*> slots[] = {
      {"ll", &c.transform.ll}, {"lr", &c.transform.lr}, {"rl", &c.transform.rl}, {"rr", &c.transform.rr}};
  for (const auto& [name, field] : slots) {
    if (!vm.hasProperty(o, name)) continue;
    const double v = vm.toNumber(vm.get(o, name));
    if (std::isfinite(v)) *field = v;
  }
  vm.host().sound(c);
  return Value();
}
Value getVolume(Vm& vm, Object* self, Args&) {
  if (!isSound(self) || soundOwnerGone(vm, self)) return Value();
  return Value(vm.host().soundTransform(self->clip).volume);
}
Value getPan(Vm& vm, Object* self, Args&) {
  if (!isSound(self) || soundOwnerGone(vm, self)) return Value();
  const SoundTransform t = vm.host().soundTransform(self->clip);
  // Reverses setPan: pan 40 gives 100 - 60 = 40, and pan -30 gives 70 - 100 = -30.
  return Value(t.rr - t.ll);
}
Value soundGetTransform(Vm& vm, Object* self, Args&) {
  if (!isSound(self) || soundOwnerGone(vm, self)) return Value();
  const SoundTransform t = vm.host().soundTransform(self->clip);
  Object* o = vm.newObject();
  const std::pair<const char*, double> fields[] = {{"ll", t.ll}, {"lr", t.lr}, {"rl", t.rl}, {"rr", t.rr}};
  for (const auto& [name, v] : fields) vm.set(o, name, Value(v));
  return Value(o);
}
Value soundDuration(Vm& vm, Object* self, Args&) {
  if (!isSound(self)) return Value();
  // Asked by owner and stored linkage; the result is rounded to whole milliseconds, or undefined
  // when the host has none.
  auto ms = vm.host().soundDuration(self->clip, vm.toString(vm.get(self, "__linkage")));
  return ms ? Value(std::round(*ms)) : Value();
}
Value soundPosition(Vm& vm, Object* self, Args&) {
  if (!isSound(self)) return Value();
  auto ms = vm.host().soundPosition(soundObjectId(vm, self));
  // Asked by object id, not by owner; the result is 0 when the host reports no position.
  return Value(ms ? std::round(*ms) : 0.0);
}

}  // namespace

void InstallMediaBuiltins(Vm& vm) {
  Object* g = vm.global();
  Object* key = vm.newObject();
  broadcaster(vm, key);
  vm.method(key, "isDown", keyIsDown);
  vm.method(key, "getCode", keyGetCode);
  vm.method(key, "getAscii", keyGetAscii);
  const std::pair<const char*, double> codes[] = {
      {"BACKSPACE", 8}, {"CAPSLOCK", 20}, {"CONTROL", 17}, {"DELETEKEY", 46}, {"DOWN", 40},
      {"END", 35}, {"ENTER", 13}, {"ESCAPE", 27}, {"HOME", 36}, {"INSERT", 45}, {"LEFT", 37},
      {"PGDN", 34}, {"PGUP", 33}, {"RIGHT", 39}, {"SHIFT", 16}, {"SPACE", 32}, {"TAB", 9}, {"UP", 38}};
  // The key codes are hidden properties, so they are left out of enumeration.
  for (const auto& [name, code] : codes) vm.hidden(key, name, Value(code));
  vm.hidden(g, "Key", key);

  Object* mouse = vm.newObject();
  broadcaster(vm, mouse);
  vm.method(mouse, "show", mouseShow);
  vm.method(mouse, "hide", mouseHide);
  vm.hidden(g, "Mouse", mouse);

  Object* stage = vm.newObject();
  broadcaster(vm, stage);
  // Getter only, with no setter, so scripts can read the stage size but not change it through this
  // property.
  Property& width = stage->put("width", vm.key("width"), Value(), kDontEnum | kDontDelete);
  width.getter = vm.newNative(stageWidth);
  Property& height = stage->put("height", vm.key("height"), Value(), kDontEnum | kDontDelete);
  height.getter = vm.newNative(stageHeight);
  // The stage's layout is the player's: these two read and write it.
  Property& scaleMode = stage->put("scaleMode", vm.key("scaleMode"), Value(), kDontEnum | kDontDelete);
  scaleMode.getter = vm.newNative(stageScaleMode);
  scaleMode.setter = vm.newNative(setStageScaleMode);
  Property& align = stage->put("align", vm.key("align"), Value(), kDontEnum | kDontDelete);
  align.getter = vm.newNative(stageAlign);
  align.setter = vm.newNative(setStageAlign);
  vm.hidden(g, "Stage", stage);

  vm.colorProto = vm.newObject();
  // Called as a plain function it returns undefined; the construct hook is what binds a new object
  // to a clip.
  Object* color = vm.newNative([](Vm&, Object*, Args&) { return Value(); }, colorConstruct);
  vm.hidden(color, "prototype", vm.colorProto);
  vm.hidden(vm.colorProto, "constructor", color);
  vm.method(vm.colorProto, "setRGB", setRGB);
  vm.method(vm.colorProto, "getRGB", getRGB);
  vm.method(vm.colorProto, "setTransform", setTransform);
  vm.method(vm.colorProto, "getTransform", getTransform);
  vm.hidden(g, "Color", color);

  vm.soundProto = vm.newObject();
  Object* sound = vm.newNative([](Vm&, Object*, Args&) { return Value(); }, soundConstruct);
  vm.hidden(sound, "prototype", vm.soundProto);
  vm.hidden(vm.soundProto, "constructor", sound);
  vm.method(vm.soundProto, "attachSound", attachSound);
  vm.method(vm.soundProto, "start", soundStart);
  vm.method(vm.soundProto, "stop", soundStop);
  vm.method(vm.soundProto, "setVolume", soundSetVolume);
  vm.method(vm.soundProto, "setPan", soundSetPan);
  vm.method(vm.soundProto, "setTransform", soundSetTransform);
  vm.method(vm.soundProto, "getVolume", getVolume);
  vm.method(vm.soundProto, "getPan", getPan);
  vm.method(vm.soundProto, "getTransform", soundGetTransform);
  const std::pair<const char*, NativeFunction> readOnly[] = {{"duration", soundDuration}, {"position", soundPosition}};
  for (const auto& [name, getter] : readOnly) {
    // duration and position get a getter only.
    Property& p = vm.soundProto->put(name, vm.key(name), Value(), kDontEnum | kDontDelete);
    p.getter = vm.newNative(getter);
  }
  vm.hidden(g, "Sound", sound);
}

void SoundsFinished(Vm& vm, const std::vector<std::uint32_t>& completed, const std::vector<std::uint32_t>& playing) {
  Object* registry = vm.get(vm.global(), kSoundRegistry).asObject();
  if (!registry) return;
  std::vector<Object*> toCall;
  // Handlers are collected before the registry is pruned, so objects that are about to be removed
  // are still reached.
  for (std::uint32_t id : completed)
    if (Object* o = vm.get(registry, std::to_string(id)).asObject()) toCall.push_back(o);
  // Objects whose sounds all ended or were stopped are no longer held for the host; a
  // handler that starts its sound again holds its object anew.
  std::vector<std::string> gone;
  for (const Property& p : registry->properties()) {
    // Skips the "next" counter, which is a number, not an object.
    if (!p.value.asObject()) continue;  // the counter
    // Property names are the decimal ids written by soundStart.
    const auto id = static_cast<std::uint32_t>(std::strtoul(p.name.c_str(), nullptr, 10));
    if (std::find(playing.begin(), playing.end(), id) == playing.end()) gone.push_back(p.name);
  }
  // Removed after the loop, so the property list is not changed while it is being walked.
  for (const std::string& name : gone) vm.remove(registry, name);
  // Collection runs between frames only, so the objects taken out stay valid for the calls.
  for (Object* o : toCall) vm.callMethod(o, "onSoundComplete");
}

}  // namespace swf::avm1
