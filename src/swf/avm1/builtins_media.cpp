// Key, Mouse and Stage (input and the stage, with listeners), Color and Sound (acting on a clip).
#include <cmath>

#include "swf/avm1/vm.h"

namespace swf::avm1 {

namespace {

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
  removeListener(vm, self, a);
  vm.checkArrayLength(list->elements.size() + 1);
  list->elements.push_back(a[0]);
  return Value(true);
}
void broadcaster(Vm& vm, Object* o) {
  vm.method(o, "addListener", addListener);
  vm.method(o, "removeListener", removeListener);
  listeners(vm, o);
}

Value keyIsDown(Vm& vm, Object*, Args& a) { return Value(vm.host().keyDown(ToInt32(vm.toNumber(a[0])))); }
Value keyGetCode(Vm& vm, Object*, Args&) { return Value(static_cast<double>(vm.host().lastKeyCode())); }
Value keyGetAscii(Vm& vm, Object*, Args&) { return Value(static_cast<double>(vm.host().lastKeyAscii())); }
Value mouseShow(Vm& vm, Object*, Args&) { vm.host().showMouse(true); return Value(1.0); }
Value mouseHide(Vm& vm, Object*, Args&) { vm.host().showMouse(false); return Value(1.0); }
Value stageWidth(Vm& vm, Object*, Args&) { return Value(vm.host().stageWidth()); }
Value stageHeight(Vm& vm, Object*, Args&) { return Value(vm.host().stageHeight()); }

// Color(target) and Sound(target): the clip they act on; Sound without one acts on the movie.
Value colorConstruct(Vm& vm, Object* self, Args& a) {
  self->kind = ObjectKind::Color;
  self->clip = vm.resolveTarget(0, a[0]);
  return Value(self);
}
ClipId colorClip(Vm& vm, Object* self) {
  if (!self || self->kind != ObjectKind::Color || !self->clip || !vm.host().alive(self->clip)) return 0;
  return self->clip;
}
Value setRGB(Vm& vm, Object* self, Args& a) {
  const ClipId c = colorClip(vm, self);
  if (!c) return Value();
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

Value soundConstruct(Vm& vm, Object* self, Args& a) {
  self->kind = ObjectKind::Sound;
  self->clip = a[0].isUndefined() ? 0 : vm.resolveTarget(0, a[0]);
  vm.hidden(self, "__volume", Value(100.0));
  vm.hidden(self, "__pan", Value(0.0));
  return Value(self);
}
SoundCommand soundCommand(Vm& vm, Object* self, SoundOp op) {
  SoundCommand c;
  c.op = op;
  if (self && self->kind == ObjectKind::Sound) {
    c.owner = self->clip;
    c.linkage = vm.toString(vm.get(self, "__linkage"));
  }
  return c;
}
Value attachSound(Vm& vm, Object* self, Args& a) {
  if (!self || self->kind != ObjectKind::Sound) return Value();
  vm.hidden(self, "__linkage", Value(vm.toString(a[0])));
  vm.host().sound(soundCommand(vm, self, SoundOp::Attach));
  return Value();
}
Value soundStart(Vm& vm, Object* self, Args& a) {
  SoundCommand c = soundCommand(vm, self, SoundOp::Start);
  const double offset = vm.toNumber(a[0]), loops = vm.toNumber(a[1]);
  c.number = std::isfinite(offset) && offset > 0 ? offset : 0;
  c.loops = std::isfinite(loops) && loops > 1 ? static_cast<int>(std::min(loops, 65535.0)) : 1;
  vm.host().sound(c);
  return Value();
}
Value soundStop(Vm& vm, Object* self, Args& a) {
  SoundCommand c = soundCommand(vm, self, SoundOp::Stop);
  if (!a[0].isUndefined()) c.linkage = vm.toString(a[0]);
  vm.host().sound(c);
  return Value();
}
template <SoundOp Op>
Value soundSet(Vm& vm, Object* self, Args& a) {
  if (!self || self->kind != ObjectKind::Sound) return Value();
  const double v = vm.toNumber(a[0]);
  if (!std::isfinite(v)) return Value();
  SoundCommand c = soundCommand(vm, self, Op);
  c.number = Op == SoundOp::SetPan ? std::clamp(v, -100.0, 100.0) : std::max(0.0, v);
  vm.hidden(self, Op == SoundOp::SetPan ? "__pan" : "__volume", Value(c.number));
  vm.host().sound(c);
  return Value();
}
Value getVolume(Vm& vm, Object* self, Args&) { return vm.get(self, "__volume"); }
Value getPan(Vm& vm, Object* self, Args&) { return vm.get(self, "__pan"); }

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
  for (const auto& [name, code] : codes) vm.hidden(key, name, Value(code));
  vm.hidden(g, "Key", key);

  Object* mouse = vm.newObject();
  broadcaster(vm, mouse);
  vm.method(mouse, "show", mouseShow);
  vm.method(mouse, "hide", mouseHide);
  vm.hidden(g, "Mouse", mouse);

  Object* stage = vm.newObject();
  broadcaster(vm, stage);
  Property& width = stage->put("width", vm.key("width"), Value(), kDontEnum | kDontDelete);
  width.getter = vm.newNative(stageWidth);
  Property& height = stage->put("height", vm.key("height"), Value(), kDontEnum | kDontDelete);
  height.getter = vm.newNative(stageHeight);
  vm.hidden(stage, "scaleMode", Value("showAll"));
  vm.hidden(stage, "align", Value(""));
  vm.hidden(g, "Stage", stage);

  vm.colorProto = vm.newObject();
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
  vm.method(vm.soundProto, "setVolume", soundSet<SoundOp::SetVolume>);
  vm.method(vm.soundProto, "setPan", soundSet<SoundOp::SetPan>);
  vm.method(vm.soundProto, "getVolume", getVolume);
  vm.method(vm.soundProto, "getPan", getPan);
  vm.hidden(g, "Sound", sound);
}

}  // namespace swf::avm1
