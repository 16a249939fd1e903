#pragma once
// The ActionScript 1/2 interpreter: runs action blocks of SWF 3 to 8 for clips of the host's
// display list, keeps the script world's objects, and answers the player's event calls.
// Scripts are bounded: a budget of instructions and time per run, a call depth cap, caps on
// the number of objects, string sizes, array lengths and the memory the script world holds.
// A script that goes over one is abandoned; the player goes on. A movie whose scripts cannot
// be trusted any more (abandoned frame after frame, over the memory cap, out of memory, or an
// error inside the interpreter) has its scripts halted: none runs again, and halted() says so.
//
// How the player drives it, each frame: beginFrame(); runActions() for DoInitAction, then the
// frame's DoAction blocks and clip event actions (button actions run on the button's parent);
// callClipMethod() for onEnterFrame, onPress and the like; broadcast() for Key and Mouse
// listeners; runIntervals(); collectGarbage() between frames. clipCreated() for clips placed
// from exported symbols, clipRemoved() for every clip that leaves the display list.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "swf/avm1/host.h"
#include "swf/avm1/object.h"
#include "swf/avm1/text_units.h"
#include "swf/avm1/value.h"

namespace swf::avm1 {

struct Limits {
  // Each run (a frame's actions, one event handler) and, once the player marks frames with
  // beginFrame(), all runs of one frame together.
  std::uint64_t instructionsPerRun = 10'000'000;
  double millisecondsPerRun = 2000;
  std::uint64_t instructionsPerFrame = 30'000'000;
  double millisecondsPerFrame = 4000;
  int maxCallDepth = 200;
  std::size_t maxObjects = 400'000;
  std::size_t maxStringBytes = 4u << 20;
  std::size_t maxArrayLength = 1u << 20;
  std::size_t maxStackValues = 1u << 16;
  // What the objects, their properties and array elements may hold together, in bytes.
  std::size_t maxHeldBytes = 256u << 20;
  // Frames in a row with an abandoned script after which the movie's scripts halt (0: never).
  int haltAfterAbandonedFrames = 3;
};

// A script function's body and what it was defined with.
struct FunctionCode {
  std::shared_ptr<const std::vector<std::uint8_t>> bytes;
  std::size_t start = 0, end = 0;
  std::shared_ptr<const std::vector<std::string>> pool;
  int version = 5;
  bool v2 = false;                   // DefineFunction2: registers and preloading
  std::uint8_t registerCount = 0;
  std::uint16_t flags = 0;
  std::vector<std::pair<std::uint8_t, std::string>> params;  // register (0: a named local)
};

// Arguments of a call into native code; missing ones read as undefined.
struct Args {
  std::vector<Value> list;
  Object* superProto = nullptr;  // where `super` starts for the callee
  std::size_t size() const { return list.size(); }
  const Value& operator[](std::size_t i) const {
    static const Value undefined;
    return i < list.size() ? list[i] : undefined;
  }
};

// Thrown through native frames: a script's `throw`, and the abandoning of a script.
struct ScriptThrow {
  Value value;
};
struct ScriptAbandon {
  const char* reason;
  bool haltsScripts = false;  // the movie's scripts stop for good
};

class Vm {
 public:
  Vm(Host& host, int swfVersion, Limits limits = {});
  ~Vm();
  Vm(const Vm&) = delete;
  Vm& operator=(const Vm&) = delete;

  // Entry points for the player. Each returns false when the script was abandoned or threw
  // out; the reason is in lastProblem(). No exception leaves them, also when the host calls
  // them again from inside a run (Host::callFrame). Object values handed out stay valid
  // until the next collectGarbage().
  bool runActions(ClipId clip, std::span<const std::uint8_t> actions, int version);
  bool runActions(ClipId clip, std::shared_ptr<const std::vector<std::uint8_t>> actions,
                  std::size_t start, std::size_t end, int version);
  // Calls clip[name](args) when the clip (or its prototype) has such a function.
  bool callClipMethod(ClipId clip, const std::string& name, std::vector<Value> args = {});
  // Calls o[name](args) when o (or its prototype) has such a function.
  bool callMethod(Object* o, const std::string& name, std::vector<Value> args = {});
  // Calls `event` on every listener added to the global object `source` ("Key", "Mouse", "Stage").
  void broadcast(const std::string& source, const std::string& event);
  // Runs the interval callbacks whose time has come (by Host::timeMs).
  void runIntervals();
  // Starts the budget of a new frame: once called, every run of the frame shares it, and a
  // frame that spent it runs no more scripts until the next call.
  void beginFrame();
  // Frees objects nothing refers to any more.
  void collectGarbage();
  // Collects once as many objects were made since the last collection as it left alive (and at
  // least a few thousand): the player calls it between frames, so a frame that makes little
  // garbage does not pay for a walk of the whole heap.
  void collectGarbageIfDue() {
    if (collectionDue()) collectGarbage();
  }
  bool collectionDue() const { return heap_.size() > liveAfterCollect_ * 2 + 4096; }
  // A clip made by the timeline or a script from an exported symbol: binds the class that
  // Object.registerClass gave that symbol.
  void clipCreated(ClipId clip, const std::string& exportName);
  void clipRemoved(ClipId clip);
  // Variables of a clip, for loadVariables results and text fields bound to variables; the
  // name may be a path ("score", "/:score", "_root.game.score"), read from that clip.
  void setClipVariable(ClipId clip, const std::string& name, const Value& v);
  Value clipVariable(ClipId clip, const std::string& name);
  // A variable as text (its toString run under the usual limits); nothing when undefined.
  std::optional<std::string> clipVariableText(ClipId clip, const std::string& name);
  void setUrlEncodedVariables(ClipId clip, const std::string& query);
  // Text the host fetched for loadData(ticket) arrives (nothing: the load failed) and goes to
  // the waiting object's onData. False when no object waits for that ticket.
  bool dataArrived(std::uint32_t ticket, const std::optional<std::string>& text);
  // The keyboard's focus as Selection keeps it: the focused clip or text field (0: none); a
  // change tells the fields and Selection's listeners (run it guarded). The caret counts the
  // characters before it in the focused text field.
  ClipId focusedClip();
  void focusClip(ClipId clip);
  std::size_t caretIndex();
  void setCaretIndex(std::size_t index);
  // Runs native work that may call scripts (a getter, a toString) under the usual limits; false
  // when a script threw out or was abandoned.
  bool guarded(const char* what, const std::function<void()>& body) { return topLevel(what, body); }
  // Lists that runs of scripts use for their stack, registers and scope: handed back when a run
  // ends and handed out again, so that running a script allocates nothing once they have grown.
  std::vector<Value> takeValueList() { return takeSpare(spareValueLists_); }
  std::vector<Object*> takeObjectList() { return takeSpare(spareObjectLists_); }
  void giveBack(std::vector<Value>&& list) noexcept { keepSpare(spareValueLists_, std::move(list)); }
  void giveBack(std::vector<Object*>&& list) noexcept { keepSpare(spareObjectLists_, std::move(list)); }
  const std::string& lastProblem() const { return lastProblem_; }
  std::size_t objectCount() const { return heap_.size(); }
  // Once halted, no script of the movie runs again; the reason is kept.
  bool halted() const { return halted_; }
  const std::string& haltReason() const { return haltReason_; }
  void haltScripts(const std::string& reason);
  // What the script world holds: counted as charged, which may still include what was dropped
  // since the last count (never less than the truth), and counted now, object by object.
  std::size_t chargedBytes() const { return chargedBytes_; }
  std::size_t heldBytes() const;

  // --- for the built-ins and the interpreter ---
  Host& host() { return host_; }
  const Limits& limits() const { return limits_; }
  int version() const { return version_; }
  TextEncoding encoding() const { return version_ >= 6 ? TextEncoding::Utf8 : TextEncoding::Gbk; }
  bool caseSensitive() const { return caseSensitive_; }
  std::string key(const std::string& name) const;

  Object* global() { return global_; }
  Object* newObject(Object* proto);
  Object* newObject() { return newObject(objectProto); }
  Object* newArray(std::vector<Value> elements = {});
  Object* newNative(NativeFunction fn, NativeFunction construct = nullptr);
  Object* newScriptFunction(std::shared_ptr<const FunctionCode> code, std::vector<Object*> scope,
                            Object* definingClip);
  Object* clipObject(ClipId clip);
  // True when scripts have seen the clip, so that it may have handlers of their making.
  bool hasClipObject(ClipId clip) const { return clips_.count(clip) != 0; }
  ClipId clipOf(Object* o);  // the live clip an object stands for, or 0
  // Puts a native method on an object (hidden from enumeration).
  Object* method(Object* on, const char* name, NativeFunction fn);
  void hidden(Object* on, const std::string& name, Value v);

  Value get(Object* o, const std::string& name);
  void set(Object* o, const std::string& name, Value v);
  Value getMember(const Value& target, const std::string& name);
  void setMember(const Value& target, const std::string& name, Value v);
  bool hasProperty(Object* o, const std::string& name);
  bool remove(Object* o, const std::string& name);
  // Property names in enumeration order (own first, then inherited), hidden ones left out.
  std::vector<std::string> enumerate(Object* o);

  Value call(const Value& fn, Object* thisObj, std::vector<Value> args, Object* superProto = nullptr);
  Value construct(const Value& ctor, std::vector<Value> args);
  bool instanceOf(Object* o, Object* ctor);

  std::string toString(const Value& v);
  double toNumber(const Value& v);
  bool toBoolean(const Value& v);
  Value toPrimitive(const Value& v, bool hintString = false);
  Object* toObject(const Value& v);
  bool looseEquals(const Value& a, const Value& b);
  Value lessThan(const Value& a, const Value& b);  // true, false or undefined (NaN)
  Value add(const Value& a, const Value& b);
  std::string typeOf(const Value& v);
  std::string targetPath(ClipId clip);       // _level0.a.b
  std::string slashPath(ClipId clip);        // /a/b
  std::string checkedString(std::string s);  // abandons the script when over the cap
  void checkArrayLength(std::size_t n);
  void countInstructions(std::uint64_t n);
  [[noreturn]] void abandon(const char* reason);
  // Memory the script world takes on: new objects, stored properties and array elements.
  // Over Limits::maxHeldBytes the script is abandoned and the movie's scripts halt.
  void charge(std::size_t bytes);
  void chargeValue(const Value& v);
  void chargeValues(const std::vector<Value>& values);

  // Resolves a clip from a target: "/a/b", "../c", "_root.a", "_level1", a clip object.
  ClipId resolveTarget(ClipId base, const Value& target);
  // Variables by name or path from a scope chain (innermost last), as GetVariable sees them.
  // `thisObj` answers "this"; the first scope entry is the timeline the code belongs to.
  Value getVariable(const std::vector<Object*>& scope, Object* thisObj, ClipId target,
                    const std::string& path);
  void setVariable(const std::vector<Object*>& scope, Object* thisObj, ClipId target,
                   const std::string& path, Value v);

  // Prototypes of the built-in classes.
  Object* objectProto = nullptr;
  Object* functionProto = nullptr;
  Object* arrayProto = nullptr;
  Object* stringProto = nullptr;
  Object* numberProto = nullptr;
  Object* booleanProto = nullptr;
  Object* dateProto = nullptr;
  Object* clipProto = nullptr;
  Object* textFieldProto = nullptr;
  Object* buttonProto = nullptr;
  Object* videoProto = nullptr;
  Object* colorProto = nullptr;
  Object* soundProto = nullptr;
  Object* errorProto = nullptr;
  std::map<std::string, Object*> registeredClasses;  // export name -> constructor (by key)

  struct Interval {
    Value function;
    Object* thisObj = nullptr;
    std::string methodName;  // when set, thisObj[methodName] is called
    double periodMs = 0;
    double dueMs = 0;
    bool once = false;
    std::vector<Value> args;
  };
  std::map<int, Interval> intervals;
  static constexpr double kMinIntervalMs = 10;
  int nextIntervalId = 1;
  // Objects waiting for what the host fetches for them (XML, LoadVars, MovieClipLoader's
  // loads), by the host's ticket.
  std::map<std::uint32_t, Object*> dataReceivers;

  ClipId currentClip = 0;  // the timeline the running code acts on, for relative targets
  int callDepth = 0;
  std::uint64_t runInstructions = 0;
  double runStartMs = 0;
  std::uint64_t frameInstructions = 0;
  double frameStartMs = -1;  // below 0 until the player first calls beginFrame()

 private:
  friend class Interpreter;
  bool topLevel(const char* what, const std::function<void()>& body);
  Value getClipProperty(Object* clip, const std::string& key, bool& found);
  bool setClipProperty(Object* clip, const std::string& key, const Value& v);
  ClipId resolvePathSegments(ClipId start, const std::string& path, bool& ok);
  void mark(Object* o, std::vector<Object*>& work);
  void noteAbandoned();

  Host& host_;
  Limits limits_;
  int version_;
  bool caseSensitive_;
  Object* global_ = nullptr;
  std::vector<std::unique_ptr<Object>> heap_;
  std::unordered_map<ClipId, Object*> clips_;
  std::size_t liveAfterCollect_ = 0;
  std::vector<std::vector<Value>> spareValueLists_;
  std::vector<std::vector<Object*>> spareObjectLists_;
  template <class T>
  static std::vector<T> takeSpare(std::vector<std::vector<T>>& spares) {
    if (spares.empty()) return {};
    std::vector<T> list = std::move(spares.back());
    spares.pop_back();
    return list;
  }
  template <class T>
  static void keepSpare(std::vector<std::vector<T>>& spares, std::vector<T>&& list) noexcept {
    list.clear();
    if (list.capacity() == 0 || spares.size() >= 64) return;
    try {
      spares.push_back(std::move(list));
    } catch (...) {
      // No room to keep it: it is freed instead.
    }
  }
  std::string lastProblem_;
  bool abandonPending_ = false;
  std::size_t chargedBytes_ = 0;  // held at the last count plus what was charged since
  std::size_t recountAt_ = 0;     // charged bytes at which the heap is counted again
  bool halted_ = false;
  std::string haltReason_;
  bool abandonedThisFrame_ = false;
  int abandonedFrames_ = 0;  // frames in a row with an abandoned script
  friend struct VersionScope;
};

// Sets the version conversions follow while a block or function of that version runs.
struct VersionScope {
  VersionScope(Vm& vm, int v) : vm_(vm), saved_(vm.version_) { vm.version_ = v; }
  ~VersionScope() { vm_.version_ = saved_; }
  Vm& vm_;
  int saved_;
};

// Installs the built-in classes and functions on the global object.
void InstallObjectBuiltins(Vm& vm);
void InstallArrayBuiltins(Vm& vm);
void InstallStringBuiltins(Vm& vm);
void InstallNumberBuiltins(Vm& vm);
void InstallMathBuiltins(Vm& vm);
void InstallDateBuiltins(Vm& vm);
void InstallClipBuiltins(Vm& vm);
void InstallMediaBuiltins(Vm& vm);
// The host's word on Sound objects, by the numbers it was given in SoundCommand::object:
// each one in `completed` played a sound to its end (its onSoundComplete runs, once per
// entry); those not in `playing` have no sound playing any more.
void SoundsFinished(Vm& vm, const std::vector<std::uint32_t>& completed, const std::vector<std::uint32_t>& playing);
void InstallGlobalFunctions(Vm& vm);
void InstallXmlBuiltins(Vm& vm);
void InstallLoadVarsBuiltins(Vm& vm);
void InstallSharedObjectBuiltins(Vm& vm);
void InstallStageSystemBuiltins(Vm& vm);
void InstallSelectionBuiltins(Vm& vm);
void InstallTextFormatBuiltins(Vm& vm);
void InstallMovieClipLoaderBuiltins(Vm& vm);
void InstallNetStreamBuiltins(Vm& vm);
// The NetStream object the host numbered `stream`, while the script holds one; nullptr otherwise.
Object* NetStreamObject(Vm& vm, std::uint32_t stream);

// A MovieClipLoader's movie arrived (its size) or failed (nothing): onLoadStart, onLoadProgress
// and onLoadComplete, or onLoadError. Then, once the movie's first frame ran, onLoadInit.
void ClipLoadArrived(Vm& vm, std::uint32_t ticket, std::optional<std::uint32_t> bytes);
void ClipLoadInitialized(Vm& vm, std::uint32_t ticket);

// Shared objects: a flush may store this much of one object's data at most; at the movie's end
// the player writes every object a script opened (those within the size).
inline constexpr std::size_t kMaxSharedObjectBytes = 100 * 1024;
void FlushSharedObjects(Vm& vm);

// Url-encoding as escape() and unescape() do it, and the form of a clip's variables sent with
// getURL and loadVariables.
std::string UrlEscape(const std::string& s);
std::string UrlUnescape(const std::string& s);
std::string EncodeClipVariables(Vm& vm, ClipId clip);

// Runs a block of actions for a clip or a function call (interpreter.cpp).
Value RunScriptFunction(Vm& vm, Object* fn, Object* thisObj, std::vector<Value> args, Object* superProto);
void RunBlock(Vm& vm, ClipId clip, std::shared_ptr<const std::vector<std::uint8_t>> bytes,
              std::size_t start, std::size_t end, int version);

}  // namespace swf::avm1
