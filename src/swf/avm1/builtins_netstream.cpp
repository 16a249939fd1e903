// NetConnection, NetStream and Video as scripts use them for streamed video: a connection to
// nothing (connect(null)), a stream of an FLV file the host plays, a placed video that shows a
// stream, and MovieClip.attachAudio. The host numbers the streams and calls back onStatus,
// onMetaData and onCuePoint through NetStreamObject.
#include <cmath>
#include <string>

#include "swf/avm1/vm.h"

namespace swf::avm1 {

namespace {

// Streams the script holds, by number, so the host's events find their objects.
constexpr const char* kStreamRegistry = "__netStreams";
// Hidden property on a NetStream object that holds the host's stream number.
constexpr const char* kStreamNumber = "__netStream";

Object* streamRegistry(Vm& vm) {
  if (Object* r = vm.get(vm.global(), kStreamRegistry).asObject()) return r;
  Object* made = vm.newObject();
  vm.hidden(vm.global(), kStreamRegistry, made);
  return made;
}

// Gives the stream number, or 0 when the value is not an object or has no numeric stream property.
std::uint32_t streamOf(Vm& vm, const Value& v) {
  Object* o = v.asObject();
  if (!o) return 0;
  const Property* p = o->find(vm.key(kStreamNumber));
  return p && p->value.isNumber() ? static_cast<std::uint32_t>(p->value.asNumber()) : 0;
}

Object* statusInfo(Vm& vm, const char* code, const char* level) {
  Object* info = vm.newObject();
  vm.set(info, "code", Value(code));
  vm.set(info, "level", Value(level));
  return info;
}

Value connectionConnect(Vm& vm, Object* self, Args& a) {
  if (!self) return Value(false);
  // Only the local connection: the stream then plays files and web addresses itself.
  const bool local = a[0].isNullish();
  vm.set(self, "isConnected", Value(local));
  // onStatus is called before connect returns, with a success or failure info object.
  vm.callMethod(self, "onStatus",
                {Value(local ? statusInfo(vm, "NetConnection.Connect.Success", "status")
                             : statusInfo(vm, "NetConnection.Connect.Failed", "error"))});
  return Value(local);
}

Value streamConstruct(Vm& vm, Object* self, Args&) {
  if (!self) return Value();
  // The host returns 0 when it cannot make a stream. The object is then neither numbered nor
  // registered, and every command and getter on it does nothing.
  const std::uint32_t stream = vm.host().netStreamCreate();
  if (stream) {
    vm.hidden(self, kStreamNumber, Value(static_cast<double>(stream)));
    vm.hidden(streamRegistry(vm), std::to_string(stream), Value(self));
  }
  return Value(self);
}

void command(Vm& vm, Object* self, NetStreamCommand c) {
  // Commands on an object with no stream number are dropped without any sign to the script.
  if (const std::uint32_t stream = streamOf(vm, Value(self))) vm.host().netStreamCommand(stream, c);
}

Value streamPlay(Vm& vm, Object* self, Args& a) {
  command(vm, self, {NetStreamOp::Play, vm.toString(a[0]), 0});
  return Value();
}
Value streamPause(Vm& vm, Object* self, Args& a) {
  NetStreamOp op = NetStreamOp::TogglePause;
  // With no argument pause toggles; a truthy argument pauses and a falsy one resumes.
  if (!a[0].isUndefined()) op = vm.toBoolean(a[0]) ? NetStreamOp::Pause : NetStreamOp::Resume;
  command(vm, self, {op, {}, 0});
  return Value();
}
Value streamSeek(Vm& vm, Object* self, Args& a) {
  command(vm, self, {NetStreamOp::Seek, {}, vm.toNumber(a[0])});
  return Value();
}
Value streamClose(Vm& vm, Object* self, Args&) {
  command(vm, self, {NetStreamOp::Close, {}, 0});
  return Value();
}
Value streamSetBufferTime(Vm& vm, Object* self, Args& a) {
  command(vm, self, {NetStreamOp::SetBufferTime, {}, vm.toNumber(a[0])});
  return Value();
}

NetStreamState state(Vm& vm, Object* self) {
  const std::uint32_t stream = streamOf(vm, Value(self));
  // With no stream, every getter reads from a default-constructed state.
  return stream ? vm.host().netStreamState(stream) : NetStreamState{};
}
Value streamTime(Vm& vm, Object* self, Args&) { return Value(state(vm, self).time); }
Value streamBufferLength(Vm& vm, Object* self, Args&) { return Value(state(vm, self).bufferLength); }
Value streamBufferTime(Vm& vm, Object* self, Args&) { return Value(state(vm, self).bufferTime); }
Value streamBytesLoaded(Vm& vm, Object* self, Args&) { return Value(state(vm, self).bytesLoaded); }
Value streamBytesTotal(Vm& vm, Object* self, Args&) { return Value(state(vm, self).bytesTotal); }

ClipId videoOf(Vm& vm, Object* self) {
  const ClipId clip = vm.clipOf(self);
  // Only clips the host reports as video count; any other object gives 0.
  return clip && vm.host().isVideo(clip) ? clip : 0;
}
Value videoAttach(Vm& vm, Object* self, Args& a) {
  // An argument that is not a stream passes stream 0 to the host.
  if (const ClipId video = videoOf(vm, self)) vm.host().videoAttach(video, streamOf(vm, a[0]));
  return Value();
}
Value videoClear(Vm& vm, Object* self, Args&) {
  if (const ClipId video = videoOf(vm, self)) vm.host().videoClear(video);
  return Value();
}
Value videoProperty(Vm& vm, Object* self, const char* name) {
  const ClipId video = videoOf(vm, self);
  if (!video) return Value();
  // Properties the host does not report come back as undefined.
  return vm.host().videoGet(video, name).value_or(Value());
}
Value videoWidth(Vm& vm, Object* self, Args&) { return videoProperty(vm, self, "width"); }
Value videoHeight(Vm& vm, Object* self, Args&) { return videoProperty(vm, self, "height"); }
Value videoSmoothing(Vm& vm, Object* self, Args&) { return videoProperty(vm, self, "smoothing"); }
Value videoDeblocking(Vm& vm, Object* self, Args&) { return videoProperty(vm, self, "deblocking"); }
Value setVideoSmoothing(Vm& vm, Object* self, Args& a) {
  if (const ClipId video = videoOf(vm, self)) vm.host().videoSet(video, "smoothing", Value(vm.toBoolean(a[0])));
  return Value();
}
Value setVideoDeblocking(Vm& vm, Object* self, Args& a) {
  if (const ClipId video = videoOf(vm, self)) vm.host().videoSet(video, "deblocking", Value(vm.toNumber(a[0])));
  return Value();
}

Value clipAttachAudio(Vm& vm, Object* self, Args& a) {
  if (const ClipId clip = vm.clipOf(self)) vm.host().attachAudio(clip, streamOf(vm, a[0]));
  return Value();
}

// Defines a non-enumerable, non-deletable property with a native getter.
void accessor(Vm& vm, Object* on, const char* name, NativeFunction get, NativeFunction set = nullptr) {
  Property& p = on->put(name, vm.key(name), Value(), kDontEnum | kDontDelete);
  p.getter = vm.newNative(get);
  // A read-only property still needs a setter for the pair to count; it ignores what it is given.
  p.setter = vm.newNative(set ? set : [](Vm&, Object*, Args&) { return Value(); });
}

Object* makeClass(Vm& vm, const char* name, NativeFunction construct, Object*& proto) {
  proto = vm.newObject();
  // Called as a function the class returns undefined; construct runs for new. proto is passed back
  // through the reference.
  Object* cls = vm.newNative([](Vm&, Object*, Args&) { return Value(); }, construct);
  vm.hidden(cls, "prototype", proto);
  vm.hidden(proto, "constructor", cls);
  vm.hidden(vm.global(), name, cls);
  return cls;
}

}  // namespace

void InstallNetStreamBuiltins(Vm& vm) {
  Object* connectionProto = nullptr;
  makeClass(vm, "NetConnection", [](Vm&, Object* self, Args&) { return Value(self); }, connectionProto);
  vm.method(connectionProto, "connect", connectionConnect);

  Object* streamProto = nullptr;
  makeClass(vm, "NetStream", streamConstruct, streamProto);
  vm.method(streamProto, "play", streamPlay);
  vm.method(streamProto, "pause", streamPause);
  vm.method(streamProto, "seek", streamSeek);
  vm.method(streamProto, "close", streamClose);
  vm.method(streamProto, "setBufferTime", streamSetBufferTime);
  accessor(vm, streamProto, "time", streamTime);
  accessor(vm, streamProto, "bufferLength", streamBufferLength);
  accessor(vm, streamProto, "bufferTime", streamBufferTime);
  accessor(vm, streamProto, "bytesLoaded", streamBytesLoaded);
  accessor(vm, streamProto, "bytesTotal", streamBytesTotal);

  // The Video prototype is stored on vm.videoProto instead of a local variable.
  makeClass(vm, "Video", [](Vm&, Object* self, Args&) { return Value(self); }, vm.videoProto);
  vm.method(vm.videoProto, "attachVideo", videoAttach);
  vm.method(vm.videoProto, "clear", videoClear);
  accessor(vm, vm.videoProto, "width", videoWidth);
  accessor(vm, vm.videoProto, "height", videoHeight);
  accessor(vm, vm.videoProto, "smoothing", videoSmoothing, setVideoSmoothing);
  accessor(vm, vm.videoProto, "deblocking", videoDeblocking, setVideoDeblocking);

  // attachAudio is added only if the MovieClip prototype already exists when this runs.
  if (vm.clipProto) vm.method(vm.clipProto, "attachAudio", clipAttachAudio);
}

// Returns null when no stream was ever registered or the number is unknown.
Object* NetStreamObject(Vm& vm, std::uint32_t stream) {
  Object* registry = vm.get(vm.global(), kStreamRegistry).asObject();
  return registry ? vm.get(registry, std::to_string(stream)).asObject() : nullptr;
}

}  // namespace swf::avm1
