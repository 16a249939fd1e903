// The rest of Stage (its size follows the view under "noScale", showMenu), and System: what the
// player says it is (capabilities, $version), the code-page switch for loaded text, and the
// security and settings calls movies make, which change nothing here.
#include <cmath>

#include "swf/avm1/vm.h"

namespace swf::avm1 {

namespace {

// The same version string is reported by capabilities.version, $version and serverString.
constexpr const char* kVersion = "WIN 8,0,24,0";

// scaleMode is lowered in ASCII before the compare, so "NoScale" and "NOSCALE" both count.
bool noScale(Vm& vm, Object* stage) {
  std::string mode = vm.toString(vm.get(stage, "scaleMode"));
  for (char& c : mode) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return mode == "noscale";
}
Value stageWidth(Vm& vm, Object* self, Args&) {
  // Under noScale the width follows the host's view; otherwise it is the stage's own width,
  // rounded either way.
  return Value(std::round(noScale(vm, self) ? vm.host().viewWidth() : vm.host().stageWidth()));
}
Value stageHeight(Vm& vm, Object* self, Args&) {
  return Value(std::round(noScale(vm, self) ? vm.host().viewHeight() : vm.host().stageHeight()));
}

Value screenX(Vm& vm, Object*, Args&) { return Value(std::round(vm.host().screenWidth())); }
Value screenY(Vm& vm, Object*, Args&) { return Value(std::round(vm.host().screenHeight())); }

// What a player tells a server about itself, in one url-encoded line.
Value serverString(Vm& vm, Object*, Args&) {
  // The resolution is the rounded screen size joined by "x", for example 1024x768.
  const std::string resolution = NumberToString(std::round(vm.host().screenWidth())) + "x" +
                                 NumberToString(std::round(vm.host().screenHeight()));
  return Value("A=t&SA=t&SV=t&EV=t&MP3=t&AE=t&VE=t&ACC=f&PR=t&SP=f&SB=f&DEB=f&V=" + UrlEscape(kVersion) +
               "&M=" + UrlEscape("Macromedia Windows") + "&R=" + resolution +
               "&DP=72&COL=color&AR=1.0&OS=" + UrlEscape("Windows XP") + "&L=zh-CN&PT=StandAlone&AVD=f&LFD=f&WD=f");
}

// This shared no-op returns undefined and backs the security calls and showSettings.
Value nothing(Vm&, Object*, Args&) { return Value(); }

// This defines a non-deletable property whose value is undefined and attaches a native getter; no
// setter is set.
void getter(Vm& vm, Object* on, const char* name, NativeFunction fn) {
  Property& p = on->put(name, vm.key(name), Value(), kDontDelete);
  p.getter = vm.newNative(fn);
}

}  // namespace

void InstallStageSystemBuiltins(Vm& vm) {
  Object* g = vm.global();
  if (Object* stage = vm.get(g, "Stage").asObject()) {
    getter(vm, stage, "width", stageWidth);
    getter(vm, stage, "height", stageHeight);
    // The lookup succeeds because getter has just put both names; the put itself only passes
    // kDontDelete, so they are hidden from enumeration here.
    for (const char* name : {"width", "height"}) stage->find(vm.key(name))->flags |= kDontEnum;
    vm.hidden(stage, "showMenu", Value(true));
  }

  Object* caps = vm.newObject();
  const std::pair<const char*, Value> facts[] = {
      {"version", Value(kVersion)}, {"os", Value("Windows XP")}, {"playerType", Value("StandAlone")},
      {"language", Value("zh-CN")}, {"manufacturer", Value("Macromedia Windows")},
      {"hasAudio", Value(true)}, {"hasMP3", Value(true)}, {"hasAudioEncoder", Value(true)},
      {"hasVideoEncoder", Value(false)}, {"hasStreamingAudio", Value(true)},
      {"hasStreamingVideo", Value(true)}, {"hasEmbeddedVideo", Value(true)},
      {"hasPrinting", Value(true)}, {"hasScreenPlayback", Value(false)},
      {"hasScreenBroadcast", Value(false)}, {"hasAccessibility", Value(false)},
      {"isDebugger", Value(false)}, {"localFileReadDisable", Value(false)},
      {"avHardwareDisable", Value(false)}, {"windowlessDisable", Value(false)},
      {"screenColor", Value("color")}, {"screenDPI", Value(72.0)}, {"pixelAspectRatio", Value(1.0)},
      {"input", Value("point")}};
  // The facts are added with set, not hidden, so unlike the other members they appear when a
  // script enumerates capabilities.
  for (const auto& [name, v] : facts) vm.set(caps, name, v);
  getter(vm, caps, "screenResolutionX", screenX);
  getter(vm, caps, "screenResolutionY", screenY);
  getter(vm, caps, "serverString", serverString);

  Object* security = vm.newObject();
  for (const char* name : {"allowDomain", "allowInsecureDomain", "loadPolicyFile"}) vm.method(security, name, nothing);

  Object* system = vm.newObject();
  vm.hidden(system, "capabilities", caps);
  vm.hidden(system, "security", security);
  vm.method(system, "showSettings", nothing);
  vm.hidden(system, "useCodepage", Value(false));
  vm.hidden(g, "System", system);
  vm.hidden(g, "$version", Value(kVersion));
}

}  // namespace swf::avm1
