// Selection: which text field or clip has the keyboard's focus, and the selected range in it.
// The focus is kept here; the player asks it where typed text goes and moves it on clicks.
#include <algorithm>
#include <cmath>

#include "swf/avm1/vm.h"

namespace swf::avm1 {

namespace {

// The focus lives in the hidden __focus slot of the Selection object. An object that clipOf maps
// to no clip counts as no focus at all.
Object* focusObject(Vm& vm, Object* self) {
  Object* o = self ? vm.get(self, "__focus").asObject() : nullptr;
  return o && vm.clipOf(o) ? o : nullptr;
}

// This returns the focused clip's target path as a string, or null when nothing has focus.
Value getFocus(Vm& vm, Object* self, Args&) {
  Object* o = focusObject(vm, self);
  return o ? Value(vm.targetPath(vm.clipOf(o))) : Value::null();
}

// Tells the field that lost the focus, the one that got it, and the listeners.
void announce(Vm& vm, Object* self, Object* from, Object* to) {
  const Value fromValue = from ? Value(from) : Value::null();
  const Value toValue = to ? Value(to) : Value::null();
  // The order is fixed. First the field losing focus gets onKillFocus with the new target, then
  // the gaining one gets onSetFocus with the old, and last each listener gets onSetFocus(from,
  // to).
  if (from) {
    const Value fn = vm.get(from, "onKillFocus");
    if (fn.isObject()) vm.call(fn, from, {toValue});
  }
  if (to) {
    const Value fn = vm.get(to, "onSetFocus");
    if (fn.isObject()) vm.call(fn, to, {fromValue});
  }
  Object* list = vm.get(self, "_listeners").asObject();
  if (!list || list->kind != ObjectKind::Array) return;
  const std::vector<Value> listeners = list->elements;  // listeners may change the list
  for (const Value& l : listeners) {
    Object* o = l.asObject();
    const Value fn = o ? vm.get(o, "onSetFocus") : Value();
    if (fn.isObject()) vm.call(fn, o, {fromValue, toValue});
  }
}

// Setting focus to the current holder does nothing and announces nothing. Otherwise the caret
// becomes 0 for a text field and -1 for other clips, and the state is stored before announce runs
// so handlers read the new values.
void moveFocus(Vm& vm, Object* self, Object* to) {
  Object* from = focusObject(vm, self);
  if (from == to) return;
  vm.hidden(self, "__focus", to ? Value(to) : Value::null());
  const double caret = to && vm.host().isTextField(vm.clipOf(to)) ? 0 : -1;
  vm.hidden(self, "__begin", Value(caret));
  vm.hidden(self, "__end", Value(caret));
  announce(vm, self, from, to);
}

// setFocus(target): a text field or clip by path or object; null takes the focus away.
Value setFocus(Vm& vm, Object* self, Args& a) {
  if (!self) return Value(false);
  Object* to = nullptr;
  // The target is resolved relative to the current clip. A path that resolves to nothing returns
  // false and leaves the focus as it was.
  if (!a[0].isNullish()) {
    const ClipId clip = vm.resolveTarget(vm.currentClip, a[0]);
    if (!clip) return Value(false);
    to = vm.clipObject(clip);
  }
  moveFocus(vm, self, to);
  return Value(true);
}

// Indexes in the focused text field; -1 without one.
Value index(Vm& vm, Object* self, const char* name) {
  // Without a focused clip this gives -1. Otherwise it gives the stored slot, which is -1 when the
  // focus is on a clip that is not a text field.
  if (!focusObject(vm, self)) return Value(-1.0);
  return vm.get(self, name);
}
Value getBeginIndex(Vm& vm, Object* self, Args&) { return index(vm, self, "__begin"); }
Value getEndIndex(Vm& vm, Object* self, Args&) { return index(vm, self, "__end"); }
// The caret and the end index share the __end slot.
Value getCaretIndex(Vm& vm, Object* self, Args&) { return index(vm, self, "__end"); }

// This works only when a text field has focus. Both indices are clamped to 0..length, and
// non-finite values become 0. The end is then raised to the begin: with length 5, setSelection(3,
// 1) stores 3..3 and setSelection(-2, 99) stores 0..5.
Value setSelection(Vm& vm, Object* self, Args& a) {
  Object* o = focusObject(vm, self);
  const ClipId clip = o ? vm.clipOf(o) : 0;
  if (!clip || !vm.host().isTextField(clip)) return Value();
  const std::optional<Value> length = vm.host().textFieldGet(clip, "length");
  const double limit = length ? vm.toNumber(*length) : 0;
  auto clamp = [&](const Value& v) {
    const double n = ToInteger(vm.toNumber(v));
    return std::clamp(std::isfinite(n) ? n : 0.0, 0.0, std::isfinite(limit) ? limit : 0.0);
  };
  const double begin = clamp(a[0]);
  const double end = std::max(begin, clamp(a[1]));
  vm.hidden(self, "__begin", Value(begin));
  vm.hidden(self, "__end", Value(end));
  return Value();
}

}  // namespace

// The Selection global is looked up on every call, so if a script replaces or deletes it, the
// player sees no focus.
ClipId Vm::focusedClip() {
  Object* selection = get(global(), "Selection").asObject();
  Object* o = selection ? focusObject(*this, selection) : nullptr;
  return o ? clipOf(o) : 0;
}

void Vm::focusClip(ClipId clip) {
  if (Object* selection = get(global(), "Selection").asObject()) moveFocus(*this, selection, clip ? clipObject(clip) : nullptr);
}

// A missing Selection, or an __end that is -1, NaN or infinite, yields caret 0.
std::size_t Vm::caretIndex() {
  Object* selection = get(global(), "Selection").asObject();
  const double caret = selection ? toNumber(get(selection, "__end")) : 0;
  return caret > 0 && std::isfinite(caret) ? static_cast<std::size_t>(caret) : 0;
}

// This moves the caret without changing the focus and without calling any handler.
void Vm::setCaretIndex(std::size_t index) {
  Object* selection = get(global(), "Selection").asObject();
  if (!selection) return;
  hidden(selection, "__begin", Value(static_cast<double>(index)));
  hidden(selection, "__end", Value(static_cast<double>(index)));
}

void InstallSelectionBuiltins(Vm& vm) {
  Object* selection = vm.newObject();
  // The same listener methods Key and Mouse have.
  Object* key = vm.get(vm.global(), "Key").asObject();
  // This copies Key's listener functions onto Selection, so Key must be installed before this
  // function runs.
  for (const char* name : {"addListener", "removeListener"}) vm.hidden(selection, name, vm.get(key, name));
  vm.hidden(selection, "_listeners", vm.newArray());
  vm.method(selection, "getFocus", getFocus);
  vm.method(selection, "setFocus", setFocus);
  vm.method(selection, "getBeginIndex", getBeginIndex);
  vm.method(selection, "getEndIndex", getEndIndex);
  vm.method(selection, "getCaretIndex", getCaretIndex);
  vm.method(selection, "setSelection", setSelection);
  vm.hidden(vm.global(), "Selection", selection);
}

}  // namespace swf::avm1
