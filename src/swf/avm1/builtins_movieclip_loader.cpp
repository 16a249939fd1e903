// MovieClipLoader: loadMovie with events. Each load is a record (the loader and the target's
// path) that the interpreter holds until the movie arrived and ran its first frame.
#include <cmath>

#include "swf/avm1/vm.h"

namespace swf::avm1 {

namespace {

// A clip object, a level number or a target path; `level` is set for levels named by number.
ClipId targetOf(Vm& vm, const Value& v, int& level) {
  level = -1;
  if (v.isNumber()) {
    const double n = v.asNumber();
    if (!(n >= 0 && n < 65536 && n == std::floor(n))) return 0;
    level = static_cast<int>(n);
    return vm.host().level(level);
  }
  return vm.resolveTarget(vm.currentClip, v);
}

// Calls `event` on every listener of the loader with the target clip and `extra`.
void notify(Vm& vm, Object* record, const char* event, std::vector<Value> extra = {}) {
  Object* loader = vm.get(record, "loader").asObject();
  if (!loader) return;
  const ClipId clip = vm.resolveTarget(0, vm.get(record, "target"));
  std::vector<Value> args{clip ? Value(vm.clipObject(clip)) : Value()};
  args.insert(args.end(), extra.begin(), extra.end());
  Object* list = vm.get(loader, "_listeners").asObject();
  if (!list || list->kind != ObjectKind::Array) return;
  const std::vector<Value> listeners = list->elements;  // a listener may change the list
  for (const Value& l : listeners) {
    Object* o = l.asObject();
    const Value fn = o ? vm.get(o, event) : Value();
    if (fn.isObject()) vm.call(fn, o, args);
  }
}

Value construct(Vm& vm, Object* self, Args&) {
  // The loader hears its own events, as its listeners do.
  vm.hidden(self, "_listeners", vm.newArray({Value(self)}));
  return Value(self);
}

// loadClip(url, target): the target is a clip or a level, by path, object or number.
Value loadClip(Vm& vm, Object* self, Args& a) {
  int level;
  const ClipId target = targetOf(vm, a[1], level);
  const std::string url = vm.toString(a[0]);
  if (!self || url.empty() || (!target && level < 0)) return Value(false);
  const std::uint32_t ticket = vm.host().loadClip(level >= 0 ? 0 : target, level, url);
  if (!ticket) return Value(false);
  Object* record = vm.newObject();
  vm.hidden(record, "loader", self);
  vm.hidden(record, "target", Value(level >= 0 ? "_level" + std::to_string(level) : vm.targetPath(target)));
  vm.dataReceivers[ticket] = record;
  return Value(true);
}

Value unloadClip(Vm& vm, Object*, Args& a) {
  int level;
  const ClipId target = targetOf(vm, a[0], level);
  if (!target && level < 0) return Value(false);
  vm.host().unloadMovie(level >= 0 ? 0 : target, level);
  return Value(true);
}

Value getProgress(Vm& vm, Object*, Args& a) {
  int level;
  const ClipId target = targetOf(vm, a[0], level);
  Object* o = vm.newObject();
  vm.set(o, "bytesLoaded", Value(target ? static_cast<double>(vm.host().bytesLoaded(target)) : 0.0));
  vm.set(o, "bytesTotal", Value(target ? static_cast<double>(vm.host().bytesTotal(target)) : 0.0));
  return Value(o);
}

Object* recordOf(Vm& vm, std::uint32_t ticket) {
  auto it = vm.dataReceivers.find(ticket);
  return it == vm.dataReceivers.end() ? nullptr : it->second;
}

}  // namespace

void ClipLoadArrived(Vm& vm, std::uint32_t ticket, std::optional<std::uint32_t> bytes) {
  Object* record = recordOf(vm, ticket);
  if (!record) return;
  if (!bytes) vm.dataReceivers.erase(ticket);
  vm.guarded("MovieClipLoader", [&] {
    if (!bytes) {
      notify(vm, record, "onLoadError", {Value("URLNotFound")});
      return;
    }
    const Value size(static_cast<double>(*bytes));
    notify(vm, record, "onLoadStart");
    notify(vm, record, "onLoadProgress", {size, size});
    notify(vm, record, "onLoadComplete");
  });
}

void ClipLoadInitialized(Vm& vm, std::uint32_t ticket) {
  Object* record = recordOf(vm, ticket);
  if (!record) return;
  vm.dataReceivers.erase(ticket);
  vm.guarded("MovieClipLoader", [&] { notify(vm, record, "onLoadInit"); });
}

void InstallMovieClipLoaderBuiltins(Vm& vm) {
  Object* proto = vm.newObject();
  Object* ctor = vm.newNative([](Vm&, Object*, Args&) { return Value(); }, construct);
  vm.hidden(ctor, "prototype", proto);
  vm.hidden(proto, "constructor", ctor);
  // The same listener methods Key and Mouse have.
  Object* key = vm.get(vm.global(), "Key").asObject();
  for (const char* name : {"addListener", "removeListener"}) vm.hidden(proto, name, vm.get(key, name));
  vm.method(proto, "loadClip", loadClip);
  vm.method(proto, "unloadClip", unloadClip);
  vm.method(proto, "getProgress", getProgress);
  vm.hidden(vm.global(), "MovieClipLoader", ctor);
}

}  // namespace swf::avm1
