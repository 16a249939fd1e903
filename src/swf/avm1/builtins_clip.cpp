// MovieClip: the methods scripts call on clips, each handed to the host for the clip it is
// called on. Display properties (_x, _currentframe, ...) are read and written in Vm::get/set.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "swf/avm1/vm.h"

namespace swf::avm1 {

namespace {

ClipId clipOf(Vm& vm, Object* self) { return vm.clipOf(self); }

// Reads a script value as a depth. NaN and infinities become 0, and finite values are clamped to
// plus or minus 2e9 so the cast to int cannot overflow: 3e9 gives 2000000000.
int depthOf(Vm& vm, const Value& v) {
  const double d = vm.toNumber(v);
  return std::isfinite(d) ? static_cast<int>(std::clamp(d, -2e9, 2e9)) : 0;
}

// Scripts number frames from 1 and the host from 0, so frame 3 is sent as index 2. A string that
// does not read as a number is taken as a frame label instead. A numeric string skips ToInteger,
// so the cast truncates it: "2.5" goes to index 1. Numbers below 1 or at or above 4294967295 are
// dropped without a call.
void gotoFrame(Vm& vm, ClipId clip, const Value& frame, bool play) {
  if (!clip) return;
  if (frame.isString()) {
    const double n = StringToNumber(frame.asString(), NAN);
    if (std::isnan(n)) {
      vm.host().gotoLabel(clip, frame.asString(), play);
      return;
    }
    if (n >= 1 && n < 4294967295.0) vm.host().gotoFrame(clip, static_cast<std::uint32_t>(n) - 1, play);
    return;
  }
  const double n = ToInteger(vm.toNumber(frame));
  if (n >= 1 && n < 4294967295.0) vm.host().gotoFrame(clip, static_cast<std::uint32_t>(n) - 1, play);
}

Value gotoAndPlay(Vm& vm, Object* self, Args& a) { gotoFrame(vm, clipOf(vm, self), a[0], true); return Value(); }
Value gotoAndStop(Vm& vm, Object* self, Args& a) { gotoFrame(vm, clipOf(vm, self), a[0], false); return Value(); }
Value play(Vm& vm, Object* self, Args&) { if (ClipId c = clipOf(vm, self)) vm.host().play(c); return Value(); }
Value stop(Vm& vm, Object* self, Args&) { if (ClipId c = clipOf(vm, self)) vm.host().stop(c); return Value(); }
Value nextFrame(Vm& vm, Object* self, Args&) { if (ClipId c = clipOf(vm, self)) vm.host().nextFrame(c); return Value(); }
Value prevFrame(Vm& vm, Object* self, Args&) { if (ClipId c = clipOf(vm, self)) vm.host().prevFrame(c); return Value(); }

// A new clip: the initialisation object's properties first, then its registered class.
Value newClip(Vm& vm, ClipId made, const Value& init, const std::string& exportName) {
  if (!made) return Value();
  Object* o = vm.clipObject(made);
  if (Object* props = init.asObject())
    for (const std::string& name : vm.enumerate(props)) vm.set(o, name, vm.get(props, name));
  if (!exportName.empty()) {
    auto it = vm.registeredClasses.find(vm.key(exportName));
    if (it != vm.registeredClasses.end()) {
      const Value proto = vm.get(it->second, "prototype");
      if (proto.isObject()) o->proto = proto.asObject();
      vm.hidden(o, "__constructor__", it->second);
      vm.call(it->second, o, {}, proto.asObject());  // its super() reaches the parent class
    }
  }
  return Value(o);
}

// Arguments are export name, new instance name, depth and an optional initialisation object. The
// export name is passed on so newClip can look up a registered class.
Value attachMovie(Vm& vm, Object* self, Args& a) {
  const ClipId c = clipOf(vm, self);
  if (!c) return Value();
  const std::string exportName = vm.toString(a[0]);
  return newClip(vm, vm.host().attachClip(c, exportName, vm.toString(a[1]), depthOf(vm, a[2])), a[3], exportName);
}
// The empty export name means no registered class is applied to the copy. Only the initialisation
// object in a[2] is copied onto it.
Value duplicateMovieClip(Vm& vm, Object* self, Args& a) {
  const ClipId c = clipOf(vm, self);
  if (!c) return Value();
  return newClip(vm, vm.host().duplicateClip(c, vm.toString(a[0]), depthOf(vm, a[1])), a[2], "");
}
Value createEmptyMovieClip(Vm& vm, Object* self, Args& a) {
  const ClipId c = clipOf(vm, self);
  if (!c) return Value();
  return newClip(vm, vm.host().createEmptyClip(c, vm.toString(a[0]), depthOf(vm, a[1])), Value(), "");
}
Value createTextField(Vm& vm, Object* self, Args& a) {
  const ClipId c = clipOf(vm, self);
  if (!c) return Value();
  // a[2] and a[3] give the minimum corner. The extents a[4] and a[5] are added to xMin and yMin to
  // give xMax and yMax, so x 10 with width 100 gives xMax 110.
  Rect r{vm.toNumber(a[2]), vm.toNumber(a[3]), 0, 0};
  r.xMax = r.xMin + vm.toNumber(a[4]);
  r.yMax = r.yMin + vm.toNumber(a[5]);
  return newClip(vm, vm.host().createTextField(c, vm.toString(a[0]), depthOf(vm, a[1]), r), Value(), "");
}
Value removeMovieClip(Vm& vm, Object* self, Args&) {
  if (ClipId c = clipOf(vm, self)) vm.host().removeClip(c);
  return Value();
}
Value swapDepths(Vm& vm, Object* self, Args& a) {
  const ClipId c = clipOf(vm, self);
  if (!c) return Value();
  // An object argument stands for another clip, and this clip moves to that clip's depth. An
  // object that is not a clip changes nothing. Any other value is read as a depth number.
  if (a[0].isObject()) {
    if (const ClipId other = vm.clipOf(a[0].asObject())) vm.host().swapDepths(c, vm.host().depth(other));
  } else {
    vm.host().swapDepths(c, depthOf(vm, a[0]));
  }
  return Value();
}
Value setMask(Vm& vm, Object* self, Args& a) {
  const ClipId c = clipOf(vm, self);
  if (!c) return Value();
  Object* mask = a[0].asObject();
  // A non-object argument, or an object that is no clip, hands the host id 0.
  vm.host().setMask(c, mask ? vm.clipOf(mask) : 0);
  return Value();
}
Value getDepth(Vm& vm, Object* self, Args&) {
  const ClipId c = clipOf(vm, self);
  return c ? Value(static_cast<double>(vm.host().depth(c))) : Value();
}
Value getNextHighestDepth(Vm& vm, Object* self, Args&) {
  const ClipId c = clipOf(vm, self);
  return c ? Value(static_cast<double>(vm.host().nextHighestDepth(c))) : Value();
}
Value getInstanceAtDepth(Vm& vm, Object* self, Args& a) {
  const ClipId c = clipOf(vm, self);
  // Undefined comes back when this object is no clip or the host finds nothing at that depth.
  const ClipId at = c ? vm.host().clipAtDepth(c, depthOf(vm, a[0])) : 0;
  return at ? Value(vm.clipObject(at)) : Value();
}
Value hitTest(Vm& vm, Object* self, Args& a) {
  const ClipId c = clipOf(vm, self);
  if (!c) return Value(false);
  // Two or more arguments select the point form (x, y, shape flag). Otherwise a[0] names a target
  // clip.
  if (a.size() >= 2) return Value(vm.host().hitTestPoint(c, vm.toNumber(a[0]), vm.toNumber(a[1]), vm.toBoolean(a[2])));
  const ClipId other = vm.resolveTarget(c, a[0]);
  if (!other) return Value(false);
  // Both boxes are taken in space 0 so they are compared in one coordinate space. The comparisons
  // are inclusive, so boxes that only touch count as a hit, for example xMax 10 against xMin 10.
  const Rect x = vm.host().bounds(c, 0), y = vm.host().bounds(other, 0);
  return Value(x.xMin <= y.xMax && y.xMin <= x.xMax && x.yMin <= y.yMax && y.yMin <= x.yMax);
}
Value getBounds(Vm& vm, Object* self, Args& a) {
  const ClipId c = clipOf(vm, self);
  if (!c) return Value();
  // With no argument the bounds are in the clip's own space. A target that does not resolve gives
  // space 0.
  const ClipId space = a[0].isUndefined() ? c : vm.resolveTarget(c, a[0]);
  const Rect r = vm.host().bounds(c, space);
  Object* o = vm.newObject();
  vm.set(o, "xMin", Value(r.xMin));
  vm.set(o, "xMax", Value(r.xMax));
  vm.set(o, "yMin", Value(r.yMin));
  vm.set(o, "yMax", Value(r.yMax));
  return Value(o);
}
// One template serves both localToGlobal and globalToLocal. The point object is rewritten in place
// and the call returns undefined. Nothing happens without a clip or an object argument.
template <bool ToGlobal>
Value convertPoint(Vm& vm, Object* self, Args& a) {
  const ClipId c = clipOf(vm, self);
  Object* pt = a[0].asObject();
  if (!c || !pt) return Value();
  double x = vm.toNumber(vm.get(pt, "x")), y = vm.toNumber(vm.get(pt, "y"));
  if (ToGlobal) vm.host().localToGlobal(c, x, y);
  else vm.host().globalToLocal(c, x, y);
  vm.set(pt, "x", Value(x));
  vm.set(pt, "y", Value(y));
  return Value();
}
Value bytesLoaded(Vm& vm, Object* self, Args&) {
  const ClipId c = clipOf(vm, self);
  return c ? Value(static_cast<double>(vm.host().bytesLoaded(c))) : Value();
}
Value bytesTotal(Vm& vm, Object* self, Args&) {
  const ClipId c = clipOf(vm, self);
  return c ? Value(static_cast<double>(vm.host().bytesTotal(c))) : Value();
}
Value startDrag(Vm& vm, Object* self, Args& a) {
  const ClipId c = clipOf(vm, self);
  if (!c) return Value();
  std::optional<Rect> limits;
  // Constraint limits are used only when all four numbers after the lock flag are given. With
  // fewer, the drag is unconstrained.
  if (a.size() >= 5) limits = Rect{vm.toNumber(a[1]), vm.toNumber(a[2]), vm.toNumber(a[3]), vm.toNumber(a[4])};
  vm.host().startDrag(c, vm.toBoolean(a[0]), limits);
  return Value();
}
Value stopDrag(Vm& vm, Object*, Args&) { vm.host().stopDrag(); return Value(); }

// The method name is matched case-insensitively, so "POST" and "post" both give Post. Any other
// value gives None, and the callers then send no clip variables.
UrlMethod methodOf(Vm& vm, const Value& v) {
  std::string m = vm.toString(v);
  for (char& ch : m) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return m == "get" ? UrlMethod::Get : m == "post" ? UrlMethod::Post : UrlMethod::None;
}
Value loadMovie(Vm& vm, Object* self, Args& a) {
  const ClipId c = clipOf(vm, self);
  const UrlMethod m = methodOf(vm, a[1]);
  // The clip's variables are encoded only when a GET or POST method was asked for.
  if (c) vm.host().loadMovie(c, -1, vm.toString(a[0]), m, m == UrlMethod::None ? "" : EncodeClipVariables(vm, c));
  return Value();
}
Value unloadMovie(Vm& vm, Object* self, Args&) {
  if (ClipId c = clipOf(vm, self)) vm.host().unloadMovie(c, -1);
  return Value();
}
Value loadVariables(Vm& vm, Object* self, Args& a) {
  const ClipId c = clipOf(vm, self);
  const UrlMethod m = methodOf(vm, a[1]);
  if (c) vm.host().loadVariables(c, vm.toString(a[0]), m, m == UrlMethod::None ? "" : EncodeClipVariables(vm, c));
  return Value();
}
Value getUrl(Vm& vm, Object* self, Args& a) {
  const ClipId c = clipOf(vm, self);
  const UrlMethod m = methodOf(vm, a[2]);
  const std::string url = vm.toString(a[0]);
  // Only the first 11 characters are lowercased, so "JavaScript:" is caught whatever its case.
  std::string scheme = url.substr(0, 11);
  for (char& ch : scheme) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (scheme == "javascript:") return Value();  // there is no page around the movie
  // Only the two spellings shown are recognised as FSCommand prefixes. The text after the
  // 10-character prefix is the command, and a[1] is its argument.
  if (url.size() >= 10 && (url.compare(0, 10, "FSCommand:") == 0 || url.compare(0, 10, "fscommand:") == 0)) {
    vm.host().fsCommand(url.substr(10), vm.toString(a[1]));
    return Value();
  }
  // Here a[1] is the target window. Variables go along only with a method and a clip to read them
  // from.
  vm.host().getUrl(url, vm.toString(a[1]), m, m == UrlMethod::None || !c ? "" : EncodeClipVariables(vm, c));
  return Value();
}

// The first Count arguments fill a, b, c and d in order: lineStyle(thickness, rgb, alpha) uses
// three slots and curveTo(cx, cy, x, y) uses four. clear and endFill carry no numbers.
template <DrawOp Op, int Count>
Value draw(Vm& vm, Object* self, Args& a) {
  const ClipId c = clipOf(vm, self);
  if (!c) return Value();
  DrawCommand cmd;
  cmd.op = Op;
  double* slots[] = {&cmd.a, &cmd.b, &cmd.c, &cmd.d};
  for (int i = 0; i < Count; ++i) *slots[i] = vm.toNumber(a[static_cast<std::size_t>(i)]);
  // Missing alpha means opaque.
  if ((Op == DrawOp::LineStyle && a[2].isUndefined()) || (Op == DrawOp::BeginFill && a[1].isUndefined()))
    *slots[Op == DrawOp::LineStyle ? 2 : 1] = 100;
  vm.host().draw(c, cmd);
  return Value();
}

// beginGradientFill(type, colors, alphas, ratios, matrix): the matrix either as a box
// {matrixType: "box", x, y, w, h, r} or as the 3x3 form {a, b, d, e, g, h}.
Value beginGradientFill(Vm& vm, Object* self, Args& a) {
  const ClipId c = clipOf(vm, self);
  if (!c) return Value();
  DrawCommand cmd;
  cmd.op = DrawOp::BeginGradientFill;
  const std::string type = vm.toString(a[0]);
  cmd.radial = type == "radial";
  Object* colors = a[1].asObject();
  Object* alphas = a[2].asObject();
  Object* ratios = a[3].asObject();
  Object* m = a[4].asObject();
  // Nothing is drawn unless the type is "linear" or "radial", the first three data arguments are
  // arrays, and a matrix object is given.
  if ((type != "linear" && !cmd.radial) || !colors || !alphas || !ratios || !m ||
      colors->kind != ObjectKind::Array || alphas->kind != ObjectKind::Array || ratios->kind != ObjectKind::Array)
    return Value();
  // Stops are paired by index, so the shortest of the three arrays decides the count, capped at
  // 15.
  const std::size_t n = std::min({colors->elements.size(), alphas->elements.size(), ratios->elements.size(), std::size_t{15}});
  for (std::size_t i = 0; i < n; ++i) {
    const double rgb = vm.toNumber(colors->elements[i]);
    GradientEntry e;
    // Colours are truncated to an integer and masked to 24 bits, so 0x1FF0000 becomes 0xFF0000.
    // Non-finite colours become 0.
    e.rgb = std::isfinite(rgb) ? static_cast<std::uint32_t>(static_cast<std::int64_t>(rgb)) & 0xFFFFFF : 0;
    e.alpha = vm.toNumber(alphas->elements[i]);
    e.ratio = vm.toNumber(ratios->elements[i]);
    cmd.stops.push_back(e);
  }
  // A gradient with no stops, for example from empty arrays, is dropped without a draw call.
  if (cmd.stops.empty()) return Value();
  auto num = [&](const char* name) { return vm.toNumber(vm.get(m, name)); };
  if (vm.toString(vm.get(m, "matrixType")) == "box") {
    const double x = num("x"), y = num("y"), w = num("w"), h = num("h"), r = num("r");
    const double cs = std::cos(r), sn = std::sin(r);
    // The box is scaled by w and h, rotated by r radians and moved to the box centre. x 0, y 0, w
    // 100, h 50, r 0 gives {100, 0, 0, 50, 50, 25}.
    const double mm[6] = {w * cs, w * sn, -h * sn, h * cs, x + w / 2, y + h / 2};
    std::copy(std::begin(mm), std::end(mm), cmd.matrix);
  } else {
    const double mm[6] = {num("a"), num("b"), num("d"), num("e"), num("g"), num("h")};
    std::copy(std::begin(mm), std::end(mm), cmd.matrix);
  }
  vm.host().draw(c, cmd);
  return Value();
}

Value cacheAsBitmap(Vm& vm, Object* self, Args&) {
  const ClipId c = clipOf(vm, self);
  return c ? Value(vm.host().cacheAsBitmap(c)) : Value();
}
Value setCacheAsBitmap(Vm& vm, Object* self, Args& a) {
  if (const ClipId c = clipOf(vm, self)) vm.host().setCacheAsBitmap(c, vm.toBoolean(a[0]));
  return Value();
}

// cacheAsBitmap read and written through the host, on a prototype shared by clips or buttons.
void addCacheAsBitmap(Vm& vm, Object* proto) {
  // The property is an accessor, so its stored value is never read. Reads and writes reach the
  // host through the getter and setter natives below.
  Property& p = proto->put("cacheAsBitmap", vm.key("cacheAsBitmap"), Value(), kDontEnum | kDontDelete);
  p.getter = vm.newNative(cacheAsBitmap);
  p.setter = vm.newNative(setCacheAsBitmap);
}

}  // namespace

void InstallClipBuiltins(Vm& vm) {
  Object* proto = vm.newObject();
  vm.clipProto = proto;
  struct Entry {
    const char* name;
    NativeFunction fn;
  };
  const Entry methods[] = {
      {"gotoAndPlay", gotoAndPlay}, {"gotoAndStop", gotoAndStop}, {"play", play}, {"stop", stop},
      {"nextFrame", nextFrame}, {"prevFrame", prevFrame}, {"attachMovie", attachMovie},
      {"duplicateMovieClip", duplicateMovieClip}, {"createEmptyMovieClip", createEmptyMovieClip},
      {"createTextField", createTextField}, {"removeMovieClip", removeMovieClip},
      {"swapDepths", swapDepths}, {"getDepth", getDepth}, {"setMask", setMask}, {"getInstanceAtDepth", getInstanceAtDepth},
      {"getNextHighestDepth", getNextHighestDepth},
      {"hitTest", hitTest}, {"getBounds", getBounds}, {"localToGlobal", convertPoint<true>},
      {"globalToLocal", convertPoint<false>}, {"getBytesLoaded", bytesLoaded},
      {"getBytesTotal", bytesTotal}, {"startDrag", startDrag}, {"stopDrag", stopDrag},
      {"loadMovie", loadMovie}, {"unloadMovie", unloadMovie}, {"loadVariables", loadVariables},
      {"getURL", getUrl}, {"clear", draw<DrawOp::Clear, 0>}, {"lineStyle", draw<DrawOp::LineStyle, 3>},
      {"beginFill", draw<DrawOp::BeginFill, 2>}, {"beginGradientFill", beginGradientFill},
      {"endFill", draw<DrawOp::EndFill, 0>},
      {"moveTo", draw<DrawOp::MoveTo, 2>}, {"lineTo", draw<DrawOp::LineTo, 2>},
      {"curveTo", draw<DrawOp::CurveTo, 4>},
  };
  // Every entry becomes a method on the shared prototype stored in vm.clipProto.
  for (const Entry& e : methods) vm.method(proto, e.name, e.fn);
  addCacheAsBitmap(vm, proto);
  // The constructor only returns the object it is given, so instances get their methods through
  // the prototype.
  Object* clipClass = vm.newNative([](Vm&, Object* self, Args&) { return Value(self); });
  vm.hidden(clipClass, "prototype", proto);
  vm.hidden(proto, "constructor", clipClass);
  vm.hidden(vm.global(), "MovieClip", clipClass);

  // TextField: text fields are clips to the host; their text properties are the host's.
  Object* textProto = vm.newObject();
  vm.textFieldProto = textProto;
  // Text fields reuse the clip natives, which act through the host on whatever clip id the text
  // field object maps to.
  vm.method(textProto, "removeTextField", removeMovieClip);
  vm.method(textProto, "getDepth", getDepth);
  vm.method(textProto, "swapDepths", swapDepths);
  Object* textClass = vm.newNative([](Vm&, Object* self, Args&) { return Value(self); });
  vm.hidden(textClass, "prototype", textProto);
  vm.hidden(textProto, "constructor", textClass);
  vm.hidden(vm.global(), "TextField", textClass);

  // Button: named buttons answer the display properties through the host; enabled and
  // useHandCursor are plain properties the player reads.
  Object* buttonProto = vm.newObject();
  vm.buttonProto = buttonProto;
  vm.method(buttonProto, "getDepth", getDepth);
  // These two are set with vm.set rather than hidden, unlike the constructor links. Their true
  // defaults are inherited by every button.
  vm.set(buttonProto, "enabled", Value(true));
  vm.set(buttonProto, "useHandCursor", Value(true));
  addCacheAsBitmap(vm, buttonProto);
  Object* buttonClass = vm.newNative([](Vm&, Object* self, Args&) { return Value(self); });
  vm.hidden(buttonClass, "prototype", buttonProto);
  vm.hidden(buttonProto, "constructor", buttonClass);
  vm.hidden(vm.global(), "Button", buttonClass);
}

}  // namespace swf::avm1
