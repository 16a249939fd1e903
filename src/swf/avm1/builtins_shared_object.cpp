// SharedObject.getLocal: data a movie keeps on this machine between runs, stored by the host
// under the movie's own folder, one file per object, read back on the next getLocal.
#include "swf/avm1/shared_object_format.h"
#include "swf/avm1/vm.h"

namespace swf::avm1 {

namespace {

// Opened objects are cached by file name in the hidden __cache object on the SharedObject
// constructor.
Object* cacheOf(Vm& vm) {
  Object* ctor = vm.get(vm.global(), "SharedObject").asObject();
  return ctor ? vm.get(ctor, "__cache").asObject() : nullptr;
}

// An empty name marks an object that did not come from getLocal, and flush, clear and getSize then
// do nothing.
std::string fileOf(Vm& vm, Object* self) { return self ? vm.toString(vm.get(self, "__file")) : std::string(); }

// onStatus is called only if it is an object, with a new info object holding code and level.
void status(Vm& vm, Object* self, const char* code, const char* level) {
  const Value fn = vm.get(self, "onStatus");
  if (!fn.isObject()) return;
  Object* info = vm.newObject();
  vm.set(info, "code", Value(code));
  vm.set(info, "level", Value(level));
  vm.call(fn, self, {Value(info)});
}

// If a script replaced `data` with a non-object, a fresh empty object is put in its place so
// encoding always has something to read.
Object* dataOf(Vm& vm, Object* self) {
  Object* data = vm.get(self, "data").asObject();
  if (!data) {
    data = vm.newObject();
    vm.hidden(self, "data", data);
  }
  return data;
}

// getLocal(name[, localPath]): the same object for the same name during a run; null for a name
// that could not be a file of the movie's own.
Value getLocal(Vm& vm, Object*, Args& a) {
  const std::string path = a[1].isNullish() ? std::string() : vm.toString(a[1]);
  // A nullopt from SharedObjectFileName, or a missing cache, returns null. A cache hit returns the
  // same object, so two getLocal calls with the same name share one `data`.
  const std::optional<std::string> file = SharedObjectFileName(vm.toString(a[0]), path);
  Object* cache = cacheOf(vm);
  if (!file || !cache) return Value::null();
  if (Object* known = vm.get(cache, *file).asObject()) return Value(known);
  Object* ctor = vm.get(vm.global(), "SharedObject").asObject();
  Object* so = vm.newObject(vm.get(ctor, "prototype").asObject());
  vm.hidden(so, "__file", Value(*file));
  Object* data = vm.newObject();
  vm.hidden(so, "data", data);
  // Stored bytes are decoded into `data` and __stored is marked, so FlushSharedObjects rewrites
  // this file even if it is later emptied.
  if (std::optional<std::string> stored = vm.host().readSharedObject(*file)) {
    DecodeSharedData(vm, *stored, data);
    vm.hidden(so, "__stored", Value(true));
  }
  vm.hidden(cache, *file, so);
  return Value(so);
}

Value flush(Vm& vm, Object* self, Args&) {
  const std::string file = fileOf(vm, self);
  if (file.empty()) return Value(false);
  const std::string bytes = EncodeSharedData(vm, dataOf(vm, self));
  // Data over kMaxSharedObjectBytes, or a failed host write, sends onStatus
  // "SharedObject.Flush.Failed" and returns false, leaving __stored as it was.
  if (bytes.size() > kMaxSharedObjectBytes || !vm.host().writeSharedObject(file, bytes)) {
    status(vm, self, "SharedObject.Flush.Failed", "error");
    return Value(false);
  }
  vm.hidden(self, "__stored", Value(true));
  return Value(true);
}

// This replaces `data` with an empty object, marks the object as not stored, and removes the host
// file.
Value clear(Vm& vm, Object* self, Args&) {
  const std::string file = fileOf(vm, self);
  if (file.empty()) return Value();
  vm.hidden(self, "data", vm.newObject());
  vm.hidden(self, "__stored", Value(false));
  vm.host().removeSharedObject(file);
  return Value();
}

Value getSize(Vm& vm, Object* self, Args&) {
  if (fileOf(vm, self).empty()) return Value(0.0);
  // The size is the byte length of a fresh encoding each time, and it is 0 for an object with no
  // file name.
  return Value(static_cast<double>(EncodeSharedData(vm, dataOf(vm, self)).size()));
}

}  // namespace

// This runs inside vm.guarded. It gathers the cached objects first and then writes each one; an
// encoding over the limit is skipped silently, with no onStatus call.
void FlushSharedObjects(Vm& vm) {
  vm.guarded("shared objects", [&] {
    Object* cache = cacheOf(vm);
    if (!cache) return;
    std::vector<Object*> opened;
    for (const Property& p : cache->properties())
      if (Object* so = p.value.asObject()) opened.push_back(so);
    for (Object* so : opened) {
      const std::string file = fileOf(vm, so);
      // A name only looked at, never given data nor found stored, leaves no file behind.
      if (file.empty() || (!vm.toBoolean(vm.get(so, "__stored")) && vm.enumerate(dataOf(vm, so)).empty())) continue;
      const std::string bytes = EncodeSharedData(vm, dataOf(vm, so));
      if (bytes.size() <= kMaxSharedObjectBytes) vm.host().writeSharedObject(file, bytes);
    }
  });
}

void InstallSharedObjectBuiltins(Vm& vm) {
  Object* proto = vm.newObject();
  // The constructor returns `self` unchanged, so `new SharedObject()` gives an object with no
  // __file that flush and clear ignore.
  Object* ctor = vm.newNative([](Vm&, Object* self, Args&) { return Value(self); });
  vm.hidden(ctor, "prototype", proto);
  vm.hidden(proto, "constructor", ctor);
  vm.hidden(ctor, "__cache", vm.newObject());
  vm.method(ctor, "getLocal", getLocal);
  vm.method(proto, "flush", flush);
  vm.method(proto, "clear", clear);
  vm.method(proto, "getSize", getSize);
  vm.hidden(vm.global(), "SharedObject", ctor);
}

}  // namespace swf::avm1
