/*
 * A miniature display tree for interpreter tests, answering the Host interface from plain maps and
 * vectors that each test can set up and read back. Clips live in `clips`, keyed by ClipId: id 1 is
 * the nameless _level0 made by the constructor, and `add` hands out 2, 3, … with the new id as the
 * default depth. Removal only marks a clip, so lookups skip it while its entry stays. Timeline,
 * loading, drag, draw and sound commands each append one line to `log`, and traces go to `traces`.
 * When `vm` is set, `callFrame` runs stored frame scripts through it and `removeClip` tells it a
 * clip is gone.
 */
#pragma once
// A display tree in miniature for interpreter tests: clips with names, parents, frames and
// labels; every command the interpreter gives is written to `log` as one line.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "swf/avm1/host.h"
#include "swf/avm1/vm.h"

namespace avm1test {

using namespace swf::avm1;

// One clip's state as the fake reports it; the interpreter changes it only through the host calls.
struct FakeClip {
  std::string name;
  ClipId parent = 0;
  int depth = 0;
  // `frame` is 0-based; getProperty adds 1. Ten frames, all loaded, by default.
  std::uint32_t frame = 0, totalFrames = 10, framesLoaded = 10;
  bool playing = true;
  double x = 0, y = 0, xscale = 100, yscale = 100, alpha = 100, rotation = 0;
  bool visible = true;
  // Label to 0-based frame, read by gotoLabel and frameOfLabel.
  std::map<std::string, std::uint32_t> labels;
  // Action bytes keyed by 0-based frame, run by callFrame.
  std::map<std::uint32_t, std::vector<std::uint8_t>> frameScripts;
  ColorTransform color;
  // A removed clip keeps its map entry; lookups that scan clips skip it, and live treats it as
  // gone.
  bool removed = false;
};

class FakeHost : public Host {
 public:
  // The root keeps an empty name, which is why root commands log an empty field.
  FakeHost() { clips[1] = FakeClip{}; }  // _level0

  // Ids are never reused, and the default depth equals the id, so clips made here get distinct
  // depths.
  ClipId add(const std::string& name, ClipId parent = 1) {
    const ClipId id = next++;
    clips[id].name = name;
    clips[id].parent = parent;
    clips[id].depth = static_cast<int>(id);
    return id;
  }
  // Traces in order with `sep` between them; empty when nothing was traced.
  std::string joined(const std::string& sep = "|") const {
    std::string s;
    for (std::size_t i = 0; i < traces.size(); ++i) s += (i ? sep : "") + traces[i];
    return s;
  }
  // Log lines joined with "|", the form the command tests compare against.
  std::string logged() const {
    std::string s;
    for (std::size_t i = 0; i < log.size(); ++i) s += (i ? "|" : "") + log[i];
    return s;
  }

  // Only level 0 exists; any other level answers 0, no clip.
  ClipId level(int n) override { return n == 0 ? 1 : 0; }
  int levelNumber(ClipId) override { return 0; }
  // Unknown and removed clips report parent 0.
  ClipId parent(ClipId c) override { return live(c) ? clips[c].parent : 0; }
  // Scans in id order and returns the first live child that matches; the case-blind form
  // lowercases both names byte by byte.
  ClipId child(ClipId c, const std::string& name, bool caseSensitive) override {
    for (auto& [id, clip] : clips) {
      if (clip.removed || clip.parent != c || id == c) continue;
      if (caseSensitive ? clip.name == name : lower(clip.name) == lower(name)) return id;
    }
    return 0;
  }
  // Live children in id order, as name and id pairs.
  std::vector<std::pair<std::string, ClipId>> children(ClipId c) override {
    std::vector<std::pair<std::string, ClipId>> out;
    for (auto& [id, clip] : clips)
      if (!clip.removed && clip.parent == c && id != c) out.emplace_back(clip.name, id);
    return out;
  }
  bool alive(ClipId c) override { return live(c); }
  // Reads through operator[], so asking about an unknown id adds a default clip to the map.
  // Properties without a case read as 0.
  Value getProperty(ClipId c, ClipProperty p) override {
    FakeClip& k = clips[c];
    switch (p) {
      case ClipProperty::X: return Value(k.x);
      case ClipProperty::Y: return Value(k.y);
      case ClipProperty::XScale: return Value(k.xscale);
      case ClipProperty::YScale: return Value(k.yscale);
      // The frame is stored 0-based and reported 1-based: frame 0 reads as 1.
      case ClipProperty::CurrentFrame: return Value(static_cast<double>(k.frame + 1));
      case ClipProperty::TotalFrames: return Value(static_cast<double>(k.totalFrames));
      case ClipProperty::FramesLoaded: return Value(static_cast<double>(k.framesLoaded));
      case ClipProperty::Alpha: return Value(k.alpha);
      case ClipProperty::Visible: return Value(k.visible);
      case ClipProperty::Rotation: return Value(k.rotation);
      case ClipProperty::Name: return Value(k.name);
      case ClipProperty::XMouse: return Value(mouseX);
      default: return Value(0.0);
    }
  }
  // Values that are not numbers store NaN in numeric properties. Properties without a case are not
  // stored; each is logged as "set" followed by its enum value.
  void setProperty(ClipId c, ClipProperty p, const Value& v) override {
    FakeClip& k = clips[c];
    const double n = v.isNumber() ? v.asNumber() : NAN;
    switch (p) {
      case ClipProperty::X: k.x = n; break;
      case ClipProperty::Y: k.y = n; break;
      case ClipProperty::XScale: k.xscale = n; break;
      case ClipProperty::Alpha: k.alpha = n; break;
      case ClipProperty::Visible: k.visible = n != 0; break;
      case ClipProperty::Rotation: k.rotation = n; break;
      case ClipProperty::Name: k.name = v.asString(); break;
      default: log.push_back("set " + std::to_string(static_cast<int>(p))); break;
    }
  }
  // Stores and logs `f` as given, with no range check against totalFrames.
  void gotoFrame(ClipId c, std::uint32_t f, bool play) override {
    clips[c].frame = f;
    clips[c].playing = play;
    log.push_back((play ? "gotoAndPlay " : "gotoAndStop ") + clips[c].name + " " + std::to_string(f));
  }
  // Logs before the lookup, so an unknown label still leaves a line; it then returns false, and
  // the frame is not changed.
  bool gotoLabel(ClipId c, const std::string& label, bool play) override {
    log.push_back((play ? "gotoLabelPlay " : "gotoLabelStop ") + clips[c].name + " " + label);
    auto it = clips[c].labels.find(label);
    if (it == clips[c].labels.end()) return false;
    clips[c].frame = it->second;
    return true;
  }
  // The frame for a label, or nullopt when the clip has none by that name.
  std::optional<std::uint32_t> frameOfLabel(ClipId c, const std::string& label) override {
    auto it = clips[c].labels.find(label);
    if (it == clips[c].labels.end()) return std::nullopt;
    return it->second;
  }
  void play(ClipId c) override { clips[c].playing = true; log.push_back("play " + clips[c].name); }
  void stop(ClipId c) override { clips[c].playing = false; log.push_back("stop " + clips[c].name); }
  void nextFrame(ClipId c) override { log.push_back("next " + clips[c].name); }
  void prevFrame(ClipId c) override { log.push_back("prev " + clips[c].name); }
  // Logs first, then runs the stored script for that frame on clip c, with the fake's `version`,
  // nested inside the caller's run; nothing runs without a script or a vm.
  void callFrame(ClipId c, std::uint32_t f) override {
    log.push_back("call " + clips[c].name + " " + std::to_string(f));
    auto it = clips[c].frameScripts.find(f);
    if (it != clips[c].frameScripts.end() && vm) vm->runActions(c, it->second, version);
  }
  // The copy becomes a sibling under the source's parent, and the depth it was given replaces the
  // one add chose.
  ClipId duplicateClip(ClipId source, const std::string& name, int depth) override {
    log.push_back("duplicate " + clips[source].name + " " + name + " " + std::to_string(depth));
    const ClipId id = add(name, clips[source].parent);
    clips[id].depth = depth;
    return id;
  }
  // Logs the export name, new name and depth, then makes a child of parentClip at that depth.
  ClipId attachClip(ClipId parentClip, const std::string& exportName, const std::string& name, int depth) override {
    log.push_back("attach " + exportName + " " + name + " " + std::to_string(depth));
    const ClipId id = add(name, parentClip);
    clips[id].depth = depth;
    return id;
  }
  // Makes a child without logging anything.
  ClipId createEmptyClip(ClipId parentClip, const std::string& name, int depth) override {
    const ClipId id = add(name, parentClip);
    clips[id].depth = depth;
    return id;
  }
  // Text fields are plain clips here; the rectangle is ignored.
  ClipId createTextField(ClipId parentClip, const std::string& name, int depth, const Rect&) override {
    return createEmptyClip(parentClip, name, depth);
  }
  // Marks the clip removed, keeping its entry, and tells the vm so it can let go of the clip.
  void removeClip(ClipId c) override {
    log.push_back("remove " + clips[c].name);
    clips[c].removed = true;
    if (vm) vm->clipRemoved(c);
  }
  int depth(ClipId c) override { return clips[c].depth; }
  void swapDepths(ClipId c, int d) override { log.push_back("swap " + clips[c].name + " " + std::to_string(d)); }
  // First live child at that depth in id order; 0 when there is none.
  ClipId clipAtDepth(ClipId parentClip, int d) override {
    for (auto& [id, clip] : clips)
      if (!clip.removed && clip.parent == parentClip && clip.depth == d) return id;
    return 0;
  }
  // Starts at -1 so an empty parent gives 0; children at depths 2 and 5 give 6.
  int nextHighestDepth(ClipId parentClip) override {
    int d = -1;
    for (auto& [id, clip] : clips)
      if (!clip.removed && clip.parent == parentClip) d = std::max(d, clip.depth);
    return d + 1;
  }
  // A 10 by 10 square at the clip's x and y, whatever coordinate space is asked for.
  Rect bounds(ClipId c, ClipId) override { return Rect{clips[c].x, clips[c].y, clips[c].x + 10, clips[c].y + 10}; }
  // The edges count as inside: with x at 0, both 0 and 10 hit.
  bool hitTestPoint(ClipId c, double x, double y, bool) override {
    const Rect r = bounds(c, 0);
    return x >= r.xMin && x <= r.xMax && y >= r.yMin && y <= r.yMax;
  }
  // Only adds or subtracts the clip's own x and y; scale, rotation and parents are ignored.
  void localToGlobal(ClipId c, double& x, double& y) override { x += clips[c].x, y += clips[c].y; }
  void globalToLocal(ClipId c, double& x, double& y) override { x -= clips[c].x, y -= clips[c].y; }
  // The rectangle, when given, is logged as xMin,yMin,xMax,yMax.
  void startDrag(ClipId c, bool lock, const std::optional<Rect>& r) override {
    log.push_back("drag " + clips[c].name + (lock ? " locked" : "") +
                  (r ? " " + num(r->xMin) + "," + num(r->yMin) + "," + num(r->xMax) + "," + num(r->yMax) : ""));
  }
  void stopDrag() override { log.push_back("stopDrag"); }
  void draw(ClipId c, const DrawCommand& d) override {
    log.push_back("draw " + clips[c].name + " " + std::to_string(static_cast<int>(d.op)) + " " + num(d.a) + " " + num(d.b));
  }
  ColorTransform colorTransform(ClipId c) override { return clips[c].color; }
  void setColorTransform(ClipId c, const ColorTransform& t) override { clips[c].color = t; }
  // Fixed at half loaded, 500 of 1000 bytes, for every clip.
  std::uint32_t bytesLoaded(ClipId) override { return 500; }
  std::uint32_t bytesTotal(ClipId) override { return 1000; }
  // The method is logged as its enum value, followed by the encoded variables.
  void getUrl(const std::string& url, const std::string& window, UrlMethod m, const std::string& vars) override {
    log.push_back("getUrl " + url + " " + window + " " + std::to_string(static_cast<int>(m)) + " " + vars);
  }
  void fsCommand(const std::string& cmd, const std::string& args) override { log.push_back("fscommand " + cmd + " " + args); }
  // A clip target is logged by its name, and a level by "_level" and its number.
  void loadMovie(ClipId target, int lvl, const std::string& url, UrlMethod, const std::string&) override {
    log.push_back("loadMovie " + (target ? clips[target].name : "_level" + std::to_string(lvl)) + " " + url);
  }
  void unloadMovie(ClipId target, int lvl) override {
    log.push_back("unloadMovie " + (target ? clips[target].name : "_level" + std::to_string(lvl)));
  }
  void loadVariables(ClipId target, const std::string& url, UrlMethod, const std::string&) override {
    log.push_back("loadVariables " + clips[target].name + " " + url);
  }
  void toggleQuality() override { log.push_back("toggleQuality"); }
  // Sounds as a movie of exported sounds would answer: the transforms set per owner, the
  // lengths in soundLengths, and the position the test sets for a Sound object.
  void sound(const SoundCommand& c) override {
    // Logs the operation as its enum value, the linkage name and the number.
    log.push_back("sound " + std::to_string(static_cast<int>(c.op)) + " " + c.linkage + " " + num(c.number));
    // Only these three operations change the transform that is stored for the owner.
    if (c.op == SoundOp::SetVolume || c.op == SoundOp::SetPan || c.op == SoundOp::SetTransform)
      soundTransforms[c.owner] = c.transform;
    // Records which Sound objects were started, in order.
    if (c.op == SoundOp::Start) soundObjectsStarted.push_back(c.object);
  }
  // An owner that was never set gets a default-constructed transform, added to the map.
  SoundTransform soundTransform(ClipId owner) override { return soundTransforms[owner]; }
  // Length for a linkage name, or nullopt when the test did not set one in soundLengths.
  std::optional<double> soundDuration(ClipId, const std::string& linkage) override {
    auto it = soundLengths.find(linkage);
    return it == soundLengths.end() ? std::nullopt : std::optional<double>(it->second);
  }
  // Position only for objects the test placed in soundPositions.
  std::optional<double> soundPosition(std::uint32_t object) override {
    auto it = soundPositions.find(object);
    return it == soundPositions.end() ? std::nullopt : std::optional<double>(it->second);
  }
  // Only heldKey counts as down; the default of -1 means no key is held.
  bool keyDown(int code) override { return code == heldKey; }
  int lastKeyCode() override { return heldKey; }
  int lastKeyAscii() override { return 0; }
  void showMouse(bool v) override { log.push_back(v ? "showMouse" : "hideMouse"); }
  double stageWidth() override { return 550; }
  double stageHeight() override { return 400; }
  double timeMs() override { return now; }
  // A linear congruential generator; uint32 arithmetic wraps mod 2^32, and the fixed seed makes
  // every run give the same sequence.
  std::uint32_t randomBits() override { return random = random * 1664525u + 1013904223u; }
  double dateNowMs() override { return 1.0e12; }
  // The offset the interpreter adds to UTC for local fields, in milliseconds.
  double localOffsetMs(double utcMs) override { return zone ? zone(utcMs) : zoneMs; }
  // onTrace runs before the text is stored, so if it throws, the text is not recorded.
  void trace(const std::string& text) override {
    if (onTrace) onTrace(text);
    traces.push_back(text);
  }

  // Clips by id; id 1 is the root.
  std::map<ClipId, FakeClip> clips;
  // Next id that add will hand out.
  ClipId next = 2;
  std::map<ClipId, SoundTransform> soundTransforms;
  std::map<std::string, double> soundLengths;
  std::map<std::uint32_t, double> soundPositions;
  std::vector<std::uint32_t> soundObjectsStarted;
  std::vector<std::string> traces;
  std::vector<std::string> log;
  // Milliseconds returned by timeMs.
  double now = 1234.5;
  // Value returned for the XMouse property.
  double mouseX = 0;
  // Fixed local offset in milliseconds, used while `zone` is empty.
  double zoneMs = 0;
  std::function<double(double)> zone;  // when set, answers in place of zoneMs
  std::function<void(const std::string&)> onTrace;  // runs first on each trace (and may throw)
  int heldKey = -1;
  // Generator state; each randomBits call replaces it.
  std::uint32_t random = 12345;
  // Must be set for callFrame to run frame scripts and for removeClip to notify the interpreter.
  Vm* vm = nullptr;
  // Version passed to frame scripts run by callFrame.
  int version = 6;

 private:
  // True only for ids that are in the map and not marked removed.
  bool live(ClipId c) const {
    auto it = clips.find(c);
    return it != clips.end() && !it->second.removed;
  }
  // The byte goes through unsigned char before tolower, so bytes above 127 are passed as valid
  // values.
  static std::string lower(std::string s) {
    for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
  }
  // Numbers in log lines use the interpreter's own number-to-text conversion, so they match what
  // scripts would print.
  static std::string num(double d) { return NumberToString(d); }
};

}  // namespace avm1test
