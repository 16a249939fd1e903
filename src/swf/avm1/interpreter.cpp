// The action loop: decodes each record of a block (lengths checked, jumps kept inside the
// block) and runs it against the frame's stack, registers and scope chain.
#include <cmath>

#include "swf/avm1/action_reader.h"
#include "swf/avm1/vm.h"

namespace swf::avm1 {

namespace {

// Compares only the first strlen(prefix) bytes, lowering ASCII A–Z in s but not in prefix, so the
// prefix must be written in lower case. For example, "FSCommand:quit" matches "fscommand:". An
// empty prefix always matches, and a shorter s never does.
bool startsWithNoCase(const std::string& s, const char* prefix) {
  const std::size_t n = std::strlen(prefix);
  if (s.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

// Runs the actions in bytes[start, end) for one timeline block or one function body. The stack,
// registers and scope are borrowed from vm's list pools at construction and handed back in the
// destructor. Copying is deleted so the one owner gives each list back once.
class Interpreter {
 public:
  Interpreter(Vm& vm, std::shared_ptr<const std::vector<std::uint8_t>> bytes, std::size_t start,
              std::size_t end, int version)
      : vm(vm), bytes(std::move(bytes)), start(start), end(end), version(version),
        stack(vm.takeValueList()), registers(vm.takeValueList()), scope(vm.takeObjectList()) {
    // A plain block gets four registers. RunScriptFunction resizes them to the function's
    // registerCount for v2 functions.
    registers.resize(4);
  }
  // Hands the borrowed lists back to vm so a later Interpreter can reuse them.
  ~Interpreter() {
    vm.giveBack(std::move(stack));
    vm.giveBack(std::move(registers));
    vm.giveBack(std::move(scope));
  }
  Interpreter(const Interpreter&) = delete;
  Interpreter& operator=(const Interpreter&) = delete;

  Value run();

  Vm& vm;
  std::shared_ptr<const std::vector<std::uint8_t>> bytes;
  std::size_t start, end;
  int version;
  // Constant pool read by push types 8 and 9. Action 0x88 replaces it, and defineFunction stores
  // the current one with each function so the body sees the pool that was live when it was
  // defined.
  std::shared_ptr<const std::vector<std::string>> pool;
  std::vector<Value> stack;
  std::vector<Value> registers;
  std::vector<Object*> scope;  // scope.front(): the timeline; then activations and with-objects
  // The function's local-variable object. It is null in a plain block, so defineLocal falls back
  // to the timeline and then to global.
  Object* activation = nullptr;
  Object* thisObj = nullptr;
  // Clip the block started on. SetTarget with an empty path returns to it, and new target paths
  // are resolved from it rather than from the current target.
  ClipId originalTarget = 0;
  // Clip that timeline actions, properties and variable lookups address. Actions 0x8B and 0x20
  // change it.
  ClipId target = 0;
  // Set only by RunScriptFunction. When true, SetTarget leaves scope.front() alone and named
  // function definitions become locals.
  bool inFunction = false;

 private:
  // Byte range [begin, end) of a with-body, and the scope size to cut back to once pc leaves that
  // range.
  struct With {
    std::size_t begin, end, scopeSize;
  };
  // Three consecutive parts: try [tryStart, catchStart), catch [catchStart, finallyStart) and
  // finally [finallyStart, blockEnd). state names the part now running. pending and pendingThrow
  // carry a throw through finally, and resume is where execution continues after finally ends
  // normally.
  struct TryBlock {
    enum State { InTry, InCatch, InFinally } state = InTry;
    std::size_t tryStart, catchStart, finallyStart, blockEnd;
    bool hasCatch, hasFinally, catchInRegister;
    std::uint8_t catchRegister;
    std::string catchName;
    bool pendingThrow = false;
    Value pending;
    std::size_t resume = 0;
  };

  // Popping an empty stack yields undefined instead of failing, so malformed code just sees
  // undefined operands.
  Value pop() {
    if (stack.empty()) return Value();
    Value v = std::move(stack.back());
    stack.pop_back();
    return v;
  }
  void push(Value v) {
    // The depth check runs before the push, so the stack never exceeds maxStackValues.
    if (stack.size() >= vm.limits().maxStackValues) vm.abandon("stack too deep");
    stack.push_back(std::move(v));
  }
  // Before version 5, comparison and logic results are the numbers 1 and 0, not booleans.
  void pushBool(bool b) { version < 5 ? push(Value(b ? 1.0 : 0.0)) : push(Value(b)); }
  double popNumber() { return vm.toNumber(pop()); }
  std::string popString() { return vm.toString(pop()); }
  // The count is on top, followed by the values, and the first value popped becomes args[0]. For
  // example, a stack of [x, y, 2] gives [y, x]. A NaN, zero or negative count gives no args, and
  // the count is clamped to the stack size.
  std::vector<Value> popArgs() {
    const double n = popNumber();
    std::vector<Value> args;
    if (!(n > 0)) return args;
    const std::size_t count = n > static_cast<double>(stack.size()) ? stack.size() : static_cast<std::size_t>(n);
    for (std::size_t i = 0; i < count; ++i) args.push_back(pop());
    return args;
  }
  Object* timeline() { return scope.empty() ? nullptr : scope.front(); }

  bool step(std::size_t& pc);
  void leaveScopes(std::size_t& pc);
  bool handleThrow(const Value& v, std::size_t& pc);
  void doAction(std::uint8_t code, ActionReader& r, std::size_t& pc, std::size_t next, std::size_t dataEnd);
  void doPush(ActionReader& r);
  void defineFunction(ActionReader& r, bool v2, std::size_t next, std::size_t& pc);
  void defineLocal(const std::string& name, Value v);
  void gotoFrameValue(const Value& frame, bool play, int bias);
  void getUrl(const std::string& url, const std::string& window, std::uint8_t flags);
  void callMethod(bool construct);
  ClipId resolve(const Value& t) { return vm.resolveTarget(target, t); }

  std::vector<With> withs;
  std::vector<TryBlock> tries;
  bool returned = false;
  Value returnValue;
};

// The version scope and vm.currentClip are set for the whole run, and the restore struct's
// destructor puts the previous clip back even when an exception leaves. Each loop pass counts one
// instruction, settles with/try regions for pc, then executes one record. A ScriptThrow goes to
// the innermost try; if no try takes it, it propagates to the caller.
Value Interpreter::run() {
  VersionScope versionScope(vm, version);
  struct CurrentClip {
    Vm& vm;
    ClipId saved;
    ~CurrentClip() { vm.currentClip = saved; }
  } restore{vm, vm.currentClip};
  vm.currentClip = target;
  std::size_t pc = start;
  while (pc < end && !returned) {
    vm.countInstructions(1);
    try {
      // Runs before each step because the previous record may have jumped or fallen out of a
      // with-body or try part. It sits inside the try so that a throw it re-raises from a finally
      // reaches outer try blocks.
      leaveScopes(pc);
      // leaveScopes may have moved pc to the block end or into a finally, so the loop condition is
      // checked again.
      if (pc >= end || returned) break;
      if (!step(pc)) break;
    } catch (const ScriptThrow& t) {
      if (!handleThrow(t.value, pc)) throw;
    }
  }
  return returnValue;
}

// First drops every with-body that pc has left, innermost first, cutting scope back to its saved
// size. Then it checks the innermost try part. Leaving try or catch runs a non-empty finally,
// remembering where to go afterwards. Leaving finally either re-raises the pending throw or
// continues at resume. For example, with try 10–20, catch 20–30 and finally 30–40, falling off the
// try at 20 sets resume to 40 and pc to 30. A jump from the try to 50 sets resume to 50 instead.
void Interpreter::leaveScopes(std::size_t& pc) {
  while (!withs.empty() && (pc < withs.back().begin || pc >= withs.back().end)) {
    scope.resize(withs.back().scopeSize);
    withs.pop_back();
  }
  while (!tries.empty()) {
    TryBlock& t = tries.back();
    const std::size_t from = t.state == TryBlock::InTry ? t.tryStart
                             : t.state == TryBlock::InCatch ? t.catchStart : t.finallyStart;
    const std::size_t to = t.state == TryBlock::InTry ? t.catchStart
                           : t.state == TryBlock::InCatch ? t.finallyStart : t.blockEnd;
    // pc is still inside the running part, so neither this block nor any outer one is being left.
    if (pc >= from && pc < to) return;
    const bool fellThrough = pc == to;
    if (t.state != TryBlock::InFinally) {
      if (t.hasFinally && t.finallyStart < t.blockEnd) {
        // Falling off the end of a part continues after the whole block. Leaving by a jump
        // continues at the jump's target once finally has run.
        t.resume = fellThrough ? t.blockEnd : pc;
        t.state = TryBlock::InFinally;
        pc = t.finallyStart;
        continue;
      }
      // Without a finally, falling off the end of the try skips the catch part by going straight
      // to blockEnd.
      if (fellThrough) pc = t.blockEnd;
      tries.pop_back();
      continue;
    }
    const bool rethrow = t.pendingThrow;
    Value pending = t.pending;
    // A finally that jumps away drops the remembered resume point and goes where it jumped.
    const std::size_t resume = fellThrough ? t.resume : pc;
    tries.pop_back();
    // The throw is raised from inside run's try, so handleThrow passes it on to the next outer try
    // block.
    if (rethrow) throw ScriptThrow{pending};
    pc = resume;
  }
}

// Walks try blocks from the innermost outward. A throw in a try with a catch stores the value and
// enters the catch. A throw in a try or catch with a finally runs the finally with the throw
// pending, and leaveScopes re-raises it there. Anything else discards that block and tries the
// next one out. Returning false makes run rethrow to its caller.
bool Interpreter::handleThrow(const Value& v, std::size_t& pc) {
  while (!tries.empty()) {
    TryBlock& t = tries.back();
    if (t.state == TryBlock::InTry && t.hasCatch) {
      t.state = TryBlock::InCatch;
      if (t.catchInRegister) {
        // A catch register beyond the register count drops the value, but the catch part still
        // runs.
        if (t.catchRegister < registers.size()) registers[t.catchRegister] = v;
      } else {
        defineLocal(t.catchName, v);
      }
      pc = t.catchStart;
      return true;
    }
    if (t.state != TryBlock::InFinally && t.hasFinally) {
      t.state = TryBlock::InFinally;
      t.pendingThrow = true;
      t.pending = v;
      pc = t.finallyStart;
      return true;
    }
    tries.pop_back();
  }
  return false;
}

// One record is a code byte. Codes 0x80 and above add a 16-bit little-endian length and that many
// data bytes. For example, 96 05 00 at pc gives data pc+3 to pc+8. pc moves to the next record
// before doAction so that jumps can overwrite it. Returning false ends the block.
bool Interpreter::step(std::size_t& pc) {
  const std::vector<std::uint8_t>& b = *bytes;
  const std::uint8_t code = b[pc];
  if (code == 0) return false;  // End
  std::size_t dataStart = pc + 1, dataEnd = pc + 1;
  if (code >= 0x80) {
    // A long-form header cut off by the block end also ends the block.
    if (pc + 3 > end) return false;
    const std::size_t length = b[pc + 1] | (b[pc + 2] << 8);
    dataStart = pc + 3;
    dataEnd = dataStart + length;
    if (dataEnd > end) return false;  // a record that runs past its block ends the block
  }
  ActionReader r(b.data() + dataStart, dataEnd - dataStart);
  std::size_t next = dataEnd;
  pc = next;
  doAction(code, r, pc, next, dataEnd);
  return true;
}

// Locals go to the function's activation, or to the timeline in a plain block, or to global if
// there is no timeline.
void Interpreter::defineLocal(const std::string& name, Value v) {
  Object* home = activation ? activation : timeline();
  if (!home) home = vm.global();
  home->put(name, vm.key(name), std::move(v));
}

// One push record holds any number of values, each led by a type byte. Decoding stops at the
// record's end, at an unknown type, or when the reader has overrun.
void Interpreter::doPush(ActionReader& r) {
  while (!r.atEnd()) {
    const std::uint8_t type = r.u8();
    switch (type) {
      case 0: push(Value(r.str())); break;
      case 1: push(Value(static_cast<double>(r.f32()))); break;
      case 2: push(Value::null()); break;
      case 3: push(Value()); break;
      case 4: {
        const std::uint8_t reg = r.u8();
        push(reg < registers.size() ? registers[reg] : Value());
        break;
      }
      case 5: push(Value(r.u8() != 0)); break;
      case 6: push(Value(r.f64())); break;
      // Type 7 reads 32 bits and treats them as a signed integer, so 0xFFFFFFFF pushes -1.
      case 7: push(Value(static_cast<double>(static_cast<std::int32_t>(r.u32())))); break;
      case 8:
      case 9: {
        const std::size_t i = type == 8 ? r.u8() : r.u16();
        // Pool index 8 is one byte and 9 is two bytes. A missing pool or an index past its end
        // pushes undefined.
        push(pool && i < pool->size() ? Value((*pool)[i]) : Value());
        break;
      }
      default: return;  // an unknown type ends the record
    }
    if (r.overrun()) return;
  }
}

// Numbers and booleans are 1-based frames plus bias, passed on 0-based: frame 3 with bias 0 goes
// to 2. Strings may be "path:frame", split at the last colon, so "/a:b:5" targets "/a:b" frame 5.
// A numeric frame part goes by number and anything else is a label. The range checks keep the
// uint32 cast valid.
void Interpreter::gotoFrameValue(const Value& frame, bool play, int bias) {
  ClipId clip = target;
  if (frame.isNumber() || frame.isBoolean()) {
    const double n = ToInteger(vm.toNumber(frame)) + bias - 1;
    if (clip && n >= 0 && n < 4294967295.0) vm.host().gotoFrame(clip, static_cast<std::uint32_t>(n), play);
    return;
  }
  std::string text = vm.toString(frame);
  const std::size_t colon = text.rfind(':');
  if (colon != std::string::npos) {
    clip = resolve(Value(text.substr(0, colon)));
    text = text.substr(colon + 1);
  }
  if (!clip) return;
  const double n = StringToNumber(text, NAN);
  if (!std::isnan(n)) {
    const double f = ToInteger(n) + bias - 1;
    if (f >= 0 && f < 4294967295.0) vm.host().gotoFrame(clip, static_cast<std::uint32_t>(f), play);
    return;
  }
  vm.host().gotoLabel(clip, text, play);
}

void Interpreter::getUrl(const std::string& url, const std::string& window, std::uint8_t flags) {
  Host& host = vm.host();
  // The low two bits pick the method, and the value 3 is treated as 0.
  const auto method = static_cast<UrlMethod>((flags & 3) == 3 ? 0 : flags & 3);
  const bool loadTarget = flags & 0x40;
  const bool loadVariables = flags & 0x80;
  // Variables of the target clip are encoded only when a method is set.
  const std::string vars = method == UrlMethod::None ? "" : EncodeClipVariables(vm, target);
  if (startsWithNoCase(url, "javascript:")) return;  // there is no page around the movie
  if (startsWithNoCase(url, "fscommand:")) {
    // Skips the ten characters of "fscommand:" and passes the rest and the window to the host.
    host.fsCommand(url.substr(10), window);
    return;
  }
  // level stays -1 unless the window is "_level" followed by a whole number from 0 to 65535, such
  // as "_level2".
  int level = -1;
  if (startsWithNoCase(window, "_level")) {
    const double n = StringToNumber(window.substr(6), NAN);
    if (n >= 0 && n < 65536 && n == std::floor(n)) level = static_cast<int>(n);
  }
  // The checks run in order: load variables, then load into a target path, then load into a level,
  // then a plain URL request. An empty URL unloads instead of loading.
  if (loadVariables) {
    const ClipId clip = loadTarget ? resolve(Value(window)) : (level >= 0 ? host.level(level) : 0);
    if (clip) host.loadVariables(clip, url, method, vars);
    return;
  }
  if (loadTarget) {
    const ClipId clip = resolve(Value(window));
    if (!clip) return;
    if (url.empty()) host.unloadMovie(clip, -1);
    else host.loadMovie(clip, -1, url, method, vars);
    return;
  }
  if (level >= 0) {
    if (url.empty()) host.unloadMovie(0, level);
    else host.loadMovie(0, level, url, method, vars);
    return;
  }
  host.getUrl(url, window, method, vars);
}

// Reads the name, parameter count, the v2 register count and flags, then (register, name) pairs,
// with register 0 in v1. The body is the size bytes right after this record, and pc jumps past
// them so the body is not run now. The function captures a copy of the current scope, the pool and
// the version.
void Interpreter::defineFunction(ActionReader& r, bool v2, std::size_t next, std::size_t& pc) {
  auto code = std::make_shared<FunctionCode>();
  const std::string name = r.str();
  const std::uint16_t paramCount = r.u16();
  code->v2 = v2;
  if (v2) {
    code->registerCount = r.u8();
    code->flags = r.u16();
  }
  for (std::uint16_t i = 0; i < paramCount && !r.overrun(); ++i) {
    std::uint8_t reg = v2 ? r.u8() : 0;
    code->params.emplace_back(reg, r.str());
  }
  const std::uint16_t size = r.u16();
  // A truncated record or a body past the block end stops the whole block.
  if (r.overrun() || next + size > end) {
    pc = end;  // a body that runs past its block: the block ends here
    return;
  }
  code->bytes = bytes;
  code->start = next;
  code->end = next + size;
  code->pool = pool;
  code->version = version;
  std::vector<Object*> captured = scope;
  Object* fn = vm.newScriptFunction(std::move(code), std::move(captured), timeline());
  pc = next + size;
  // An anonymous function is left on the stack. A named one becomes a local inside a function, or
  // a variable through the normal scope chain at timeline level.
  if (name.empty()) push(Value(fn));
  else if (inFunction) defineLocal(name, Value(fn));
  else vm.setVariable(scope, thisObj, target, name, Value(fn));
}

// Pops the method name, the object and then the arguments. An undefined or empty name calls or
// constructs the object value itself. When the object is a super object, calls go to the parent
// prototype with the original this. For ordinary calls, the proto chain is walked, up to 256
// links, to find the object that owns the method. That object is passed as the home, so super
// inside the method starts above it.
void Interpreter::callMethod(bool construct) {
  const Value nameValue = pop();
  const Value objValue = pop();
  std::vector<Value> args = popArgs();
  const std::string name = nameValue.isUndefined() ? "" : vm.toString(nameValue);
  Object* obj = objValue.asObject();
  if (construct) {
    push(vm.construct(name.empty() ? objValue : vm.getMember(objValue, name), std::move(args)));
    return;
  }
  if (obj && obj->kind == ObjectKind::Super) {
    Object* superThis = obj->superThis;
    if (name.empty()) {  // super(...): the parent class's constructor
      // The class the running constructor belongs to names its parent: `extends` leaves it
      // as __constructor__ on the class's own prototype. A prototype chained by hand
      // (`B.prototype.__proto__ = A.prototype`) has none; its parent prototype's constructor
      // stands in. Reading it from the parent prototype instead would skip a middle class.
      Value ctor;
      if (obj->superHome) {
        if (const Property* p = obj->superHome->find(vm.key("__constructor__"))) ctor = p->value;
      }
      if (!ctor.isObject() && obj->superProto) ctor = vm.get(obj->superProto, "constructor");
      push(vm.call(ctor, superThis, std::move(args), obj->superProto));
      return;
    }
    Object* holder = obj->superProto;
    const std::string k = vm.key(name);
    // Finds which prototype at or above the parent actually holds the method, so super inside it
    // resolves relative to that one.
    for (int d = 0; holder && !holder->find(k) && d < 256; ++d) holder = holder->proto;
    push(vm.call(vm.get(obj->superProto, name), superThis, std::move(args), holder));
    return;
  }
  if (name.empty()) {
    push(vm.call(objValue, nullptr, std::move(args)));
    return;
  }
  // Primitives are converted to objects so methods on their prototypes can be called. If there is
  // no object, undefined is pushed.
  Object* self = vm.toObject(objValue);
  if (!self) {
    push(Value());
    return;
  }
  const Value fn = vm.get(self, name);
  Object* holder = self;
  const std::string k = vm.key(name);
  for (int d = 0; holder && !holder->find(k) && d < 256; ++d) holder = holder->proto;
  push(vm.call(fn, self, std::move(args), holder));
}

// next is the offset of the following record, and pc already equals it. Cases that jump, skip or
// end the block overwrite pc. Record data is read through r, while stack operands are popped top
// first, so the second operand comes off before the first.
void Interpreter::doAction(std::uint8_t code, ActionReader& r, std::size_t& pc, std::size_t next,
                           std::size_t dataEnd) {
  Host& host = vm.host();
  switch (code) {
    // ---- SWF 3: the timeline
    case 0x04: if (target) host.nextFrame(target); break;
    case 0x05: if (target) host.prevFrame(target); break;
    case 0x06: if (target) host.play(target); break;
    case 0x07: if (target) host.stop(target); break;
    case 0x08: host.toggleQuality(); break;
    case 0x09: host.sound(SoundCommand{}); break;
    case 0x81: {
      const std::uint16_t frame = r.u16();
      // The record stores a 0-based frame, passed on unchanged.
      if (target) host.gotoFrame(target, frame, false);
      break;
    }
    case 0x83: {
      const std::string url = r.str();
      const std::string window = r.str();
      // Flags 0 means a plain request with no variables sent, unless the window names a _level.
      getUrl(url, window, 0);
      break;
    }
    // 0x8A takes a 0-based frame from the record, and 0x8D takes a 1-based frame or label from the
    // stack. An unknown label leaves the frame at -1, which counts as loaded. If the frame is not
    // yet loaded, the next skip records are stepped over by their lengths. For example, a stack
    // value of 5 becomes frame 4, and with 3 frames loaded the skip happens.
    case 0x8A:
    case 0x8D: {
      double frame = 0;
      if (code == 0x8A) frame = r.u16();
      const std::uint8_t skip = r.u8();
      if (code == 0x8D) {
        Value f = pop();
        frame = f.isString() ? -1 : ToInteger(vm.toNumber(f)) - 1;
        if (f.isString()) {
          if (auto labelled = target ? host.frameOfLabel(target, vm.toString(f)) : std::nullopt)
            frame = *labelled;
        }
      }
      const double loaded = target ? vm.toNumber(host.getProperty(target, ClipProperty::FramesLoaded)) : 0;
      if (frame < loaded) break;
      // Not loaded yet: skip the next `skip` actions.
      for (int i = 0; i < skip && pc < end; ++i) {
        const std::uint8_t c = (*bytes)[pc];
        std::size_t len = 1;
        // A long-form header cut off by the block end counts as the rest of the block.
        if (c >= 0x80) len = pc + 3 <= end ? 3 + ((*bytes)[pc + 1] | ((*bytes)[pc + 2] << 8)) : end - pc;
        pc = std::min(end, pc + len);
      }
      break;
    }
    case 0x8B: {
      const std::string path = r.str();
      // The path is resolved from originalTarget, so successive SetTargets do not chain. An empty
      // path goes back to it.
      target = path.empty() ? originalTarget : vm.resolveTarget(originalTarget, Value(path));
      vm.currentClip = target;
      // At timeline level, variable lookups follow the new target, and fall back to the original
      // clip's object when the path does not resolve. Inside a function, the front of scope
      // belongs to the captured chain and is left alone.
      if (!inFunction && !scope.empty()) {
        Object* clip = vm.clipObject(target ? target : originalTarget);
        scope.front() = clip;
      }
      break;
    }
    case 0x8C: {
      const std::string label = r.str();
      if (target) host.gotoLabel(target, label, false);
      break;
    }

    // ---- SWF 4: the stack machine
    case 0x96: doPush(r); break;
    case 0x17: pop(); break;
    // b is popped first, so pushing 7 then 2 and subtracting gives 5. Dividing by zero before
    // version 5 pushes the string "#ERROR#" instead of a number.
    case 0x0A: case 0x0B: case 0x0C: case 0x0D: {
      const double b = popNumber(), a = popNumber();
      if (code == 0x0A) push(Value(a + b));
      else if (code == 0x0B) push(Value(a - b));
      else if (code == 0x0C) push(Value(a * b));
      else if (b == 0 && version < 5) push(Value("#ERROR#"));
      else push(Value(a / b));
      break;
    }
    case 0x0E: { const double b = popNumber(), a = popNumber(); pushBool(a == b); break; }
    case 0x0F: { const double b = popNumber(), a = popNumber(); pushBool(a < b); break; }
    case 0x10: { const bool b = vm.toBoolean(pop()), a = vm.toBoolean(pop()); pushBool(a && b); break; }
    case 0x11: { const bool b = vm.toBoolean(pop()), a = vm.toBoolean(pop()); pushBool(a || b); break; }
    case 0x12: pushBool(!vm.toBoolean(pop())); break;
    // String comparisons compare the bytes of the converted strings.
    case 0x13: { const std::string b = popString(), a = popString(); pushBool(a == b); break; }
    case 0x29: { const std::string b = popString(), a = popString(); pushBool(a < b); break; }
    case 0x68: { const std::string b = popString(), a = popString(); pushBool(a > b); break; }
    case 0x14:
    case 0x31: {
      const std::string s = popString();
      // 0x14 counts bytes before version 6, while 0x31 and version 6 and later count characters in
      // the vm's encoding.
      const bool chars = code == 0x31 || version >= 6;
      push(Value(static_cast<double>(chars ? CharCount(s, vm.encoding()) : s.size())));
      break;
    }
    case 0x15:
    case 0x35: {
      const double count = popNumber(), index = popNumber();
      const std::string s = popString();
      const bool chars = code == 0x35 || version >= 6;
      // The index is 1-based. A NaN index or one below 1 starts at 0, and a NaN or negative count
      // takes the rest. Values are capped at 1e18 before the size_t casts. For example, "hello"
      // with index 2 and count 3 gives "ell".
      const double first = std::isnan(index) || index < 1 ? 0 : ToInteger(index) - 1;
      const double n = std::isnan(count) || count < 0 ? 1e18 : ToInteger(count);
      const auto f = static_cast<std::size_t>(std::min(first, 1e18));
      const auto c = static_cast<std::size_t>(std::min(n, 1e18));
      if (chars) push(Value(CharSubstring(s, f, c, vm.encoding())));
      else push(Value(f >= s.size() ? std::string() : s.substr(f, c)));
      break;
    }
    case 0x21: {
      const std::string b = popString(), a = popString();
      push(Value(vm.checkedString(a + b)));
      break;
    }
    case 0x18: push(Value(ToInteger(popNumber()))); break;
    case 0x32:
    case 0x36: {
      const std::string s = popString();
      const bool chars = code == 0x36 || version >= 6;
      push(Value(static_cast<double>(chars ? FirstCharCode(s, vm.encoding())
                                            : (s.empty() ? 0 : static_cast<unsigned char>(s[0])))));
      break;
    }
    case 0x33:
    case 0x37: {
      const std::uint32_t c = ToUint32(popNumber());
      const bool chars = code == 0x37 || version >= 6;
      // In byte mode the low 8 bits make one byte, and code 0 gives an empty string.
      push(Value(chars ? CharFromCode(c, vm.encoding()) : std::string(c & 0xFF ? 1 : 0, static_cast<char>(c & 0xFF))));
      break;
    }
    case 0x1C: push(vm.getVariable(scope, thisObj, target, popString())); break;
    case 0x1D: {
      Value v = pop();
      // The value is on top and is popped before the name.
      vm.setVariable(scope, thisObj, target, popString(), std::move(v));
      break;
    }
    // The offset is counted from the next record: next 100 with offset -10 gives 90. A target
    // outside [start, end] ends the block, and end itself finishes it normally.
    case 0x99: {
      const std::int16_t offset = r.s16();
      const std::ptrdiff_t to = static_cast<std::ptrdiff_t>(next) + offset;
      pc = (to < static_cast<std::ptrdiff_t>(start) || to > static_cast<std::ptrdiff_t>(end)) ? end
                                                                                              : static_cast<std::size_t>(to);
      break;
    }
    case 0x9D: {
      const std::int16_t offset = r.s16();
      // The condition is popped before the offset is applied, and the jump is taken only if it
      // converts to true.
      if (vm.toBoolean(pop())) {
        const std::ptrdiff_t to = static_cast<std::ptrdiff_t>(next) + offset;
        pc = (to < static_cast<std::ptrdiff_t>(start) || to > static_cast<std::ptrdiff_t>(end)) ? end
                                                                                                : static_cast<std::size_t>(to);
      }
      break;
    }
    // Runs another frame's actions on a clip. The string is "path:frame" or a frame alone; numbers
    // are 1-based, so "_root:3" runs frame index 2, and anything else is looked up as a label.
    case 0x9E: {
      std::string frame = popString();
      ClipId clip = target;
      const std::size_t colon = frame.rfind(':');
      if (colon != std::string::npos) {
        clip = resolve(Value(frame.substr(0, colon)));
        frame = frame.substr(colon + 1);
      }
      if (!clip) break;
      const double n = StringToNumber(frame, NAN);
      if (!std::isnan(n)) {
        if (n >= 1 && n < 4294967295.0) host.callFrame(clip, static_cast<std::uint32_t>(n) - 1);
      } else if (auto f = host.frameOfLabel(clip, frame)) {
        host.callFrame(clip, *f);
      }
      break;
    }
    case 0x9A: {
      const std::uint8_t flags = r.u8();
      // The window is above the URL on the stack.
      const std::string window = popString();
      const std::string url = popString();
      getUrl(url, window, flags);
      break;
    }
    case 0x9F: {
      const std::uint8_t flags = r.u8();
      // Flag bit 0 means play after going; bit 1 means a bias is added to numeric frames.
      const int bias = (flags & 2) ? r.u16() : 0;
      gotoFrameValue(pop(), flags & 1, bias);
      break;
    }
    case 0x20: {
      const Value t = pop();
      // Only an empty string means the original target. Any other value, strings included, is
      // resolved from originalTarget.
      const bool empty = t.isString() && t.asString().empty();
      target = empty ? originalTarget : vm.resolveTarget(originalTarget, t);
      vm.currentClip = target;
      if (!inFunction && !scope.empty()) scope.front() = vm.clipObject(target ? target : originalTarget);
      break;
    }
    case 0x22: {
      const double index = popNumber();
      const Value t = pop();
      // An empty-string target means the current target. The index is a property number that must
      // lie in [0, kClipPropertyCount), otherwise undefined is pushed.
      const ClipId clip = (t.isString() && t.asString().empty()) ? target : resolve(t);
      if (!clip || !(index >= 0 && index < kClipPropertyCount)) {
        push(Value());
        break;
      }
      const auto p = static_cast<ClipProperty>(static_cast<int>(index));
      // The Target property is answered from the vm's slash path, not from the host.
      push(p == ClipProperty::Target ? Value(vm.slashPath(clip)) : host.getProperty(clip, p));
      break;
    }
    case 0x23: {
      Value v = pop();
      const double index = popNumber();
      const Value t = pop();
      const ClipId clip = (t.isString() && t.asString().empty()) ? target : resolve(t);
      if (!clip || !(index >= 0 && index < kClipPropertyCount)) break;
      const auto p = static_cast<ClipProperty>(static_cast<int>(index));
      // Name and Quality are stored as strings, Target is never written, and everything else is
      // stored as a number.
      if (p == ClipProperty::Name || p == ClipProperty::Quality) host.setProperty(clip, p, Value(vm.toString(v)));
      else if (p != ClipProperty::Target) host.setProperty(clip, p, Value(vm.toNumber(v)));
      break;
    }
    case 0x24: {
      const double depth = popNumber();
      const std::string name = popString();
      const ClipId source = resolve(pop());
      // A NaN or infinite depth does nothing. Other depths are clamped to ±2e9 so the int cast
      // stays valid.
      if (source && std::isfinite(depth))
        host.duplicateClip(source, name, static_cast<int>(std::clamp(depth, -2e9, 2e9)));
      break;
    }
    case 0x25: {
      const ClipId clip = resolve(pop());
      if (clip) host.removeClip(clip);
      break;
    }
    case 0x26: {
      const Value v = pop();
      host.trace(v.isUndefined() ? std::string("undefined") : vm.toString(v));
      break;
    }
    case 0x27: {
      const ClipId clip = resolve(pop());
      const bool lockCenter = vm.toBoolean(pop());
      std::optional<Rect> limits;
      // The constrain flag sits under lockCenter, and when it is true the four limits below it pop
      // in the order yMax, xMax, yMin, xMin.
      if (vm.toBoolean(pop())) {
        Rect rc;
        rc.yMax = popNumber();
        rc.xMax = popNumber();
        rc.yMin = popNumber();
        rc.xMin = popNumber();
        limits = rc;
      }
      if (clip) host.startDrag(clip, lockCenter, limits);
      break;
    }
    case 0x28: host.stopDrag(); break;
    case 0x30: {
      const double max = ToInteger(popNumber());
      // Scales randomBits by 2^-32 to a fraction, then multiplies by max (capped at 2^32-1) and
      // floors. For example, 2^31 with max 10 gives 5. A max below 1 gives 0.
      push(Value(max >= 1 ? std::floor(static_cast<double>(host.randomBits()) / 4294967296.0 * std::min(max, 4294967295.0))
                          : 0.0));
      break;
    }
    case 0x34: push(Value(std::floor(host.timeMs()))); break;

    // ---- SWF 5: objects and functions
    case 0x88: {
      // Builds a fresh vector, so functions that captured the old pool keep it. Reading stops
      // early at the record's end.
      auto constants = std::make_shared<std::vector<std::string>>();
      const std::uint16_t count = r.u16();
      for (std::uint16_t i = 0; i < count && !r.atEnd(); ++i) constants->push_back(r.str());
      pool = std::move(constants);
      break;
    }
    case 0x9B: defineFunction(r, false, next, pc); break;
    case 0x8E: defineFunction(r, true, next, pc); break;
    case 0x3D: {
      const std::string name = popString();
      std::vector<Value> args = popArgs();
      // Looked up as a variable by name and called with a null this.
      const Value fn = vm.getVariable(scope, thisObj, target, name);
      push(vm.call(fn, nullptr, std::move(args)));
      break;
    }
    case 0x52: callMethod(false); break;
    case 0x53: callMethod(true); break;
    case 0x40: {
      const std::string name = popString();
      std::vector<Value> args = popArgs();
      push(vm.construct(vm.getVariable(scope, thisObj, target, name), std::move(args)));
      break;
    }
    // Stops run after this record. A return in a plain block is also allowed and just ends it.
    case 0x3E: returnValue = pop(); returned = true; break;
    case 0x3C: {
      // The value is above the name on the stack.
      Value v = pop();
      defineLocal(popString(), std::move(v));
      break;
    }
    case 0x41: {
      const std::string name = popString();
      Object* home = activation ? activation : timeline();
      // Declares a local as undefined only when the home object does not already hold it. An
      // existing value is kept, and there is nothing to do without a home.
      if (home && !home->find(vm.key(name))) defineLocal(name, Value());
      break;
    }
    case 0x3A: {
      const std::string name = popString();
      Object* o = pop().asObject();
      pushBool(vm.remove(o, name));
      break;
    }
    case 0x3B: {
      // Searches scope from the innermost object and deletes from the first one holding the name,
      // then tries global. The result says whether anything was removed.
      const std::string name = popString();
      bool removed = false;
      for (auto it = scope.rbegin(); it != scope.rend() && !removed; ++it)
        if (*it && (*it)->find(vm.key(name))) removed = vm.remove(*it, name), it = scope.rend() - 1;
      if (!removed && vm.global()->find(vm.key(name))) removed = vm.remove(vm.global(), name);
      pushBool(removed);
      break;
    }
    case 0x42: {
      // Uses the same count-then-values layout as arguments, so the value just under the count
      // becomes element 0.
      std::vector<Value> elements = popArgs();
      push(Value(vm.newArray(std::move(elements))));
      break;
    }
    case 0x43: {
      const double n = popNumber();
      Object* o = vm.newObject();
      // Each pair is a value above its name. The pair count is capped at half the stack so it
      // cannot pop past the bottom.
      const std::size_t pairs = n > 0 ? static_cast<std::size_t>(std::min(n, static_cast<double>(stack.size()) / 2)) : 0;
      for (std::size_t i = 0; i < pairs; ++i) {
        Value v = pop();
        vm.set(o, popString(), std::move(v));
      }
      push(Value(o));
      break;
    }
    case 0x44: push(Value(vm.typeOf(pop()))); break;
    case 0x45: {
      Object* o = pop().asObject();
      const ClipId clip = vm.clipOf(o);
      // Pushes the dot path of the clip behind the object, or undefined when it is not a clip.
      push(clip ? Value(vm.targetPath(clip)) : Value());
      break;
    }
    case 0x46:
    case 0x55: {
      Value v = pop();
      Object* o = code == 0x46 ? vm.getVariable(scope, thisObj, target, vm.toString(v)).asObject() : v.asObject();
      // A null marker goes below the names so the loop that consumes them knows where to stop. It
      // is pushed even when there is no object to enumerate.
      push(Value::null());
      if (!o) break;
      std::vector<std::string> names = vm.enumerate(o);
      for (auto& n : names) push(Value(std::move(n)));
      break;
    }
    case 0x47: { const Value b = pop(), a = pop(); push(vm.add(a, b)); break; }
    case 0x48: { const Value b = pop(), a = pop(); push(vm.lessThan(a, b)); break; }
    case 0x67: {
      const Value b = pop(), a = pop();
      // Computes a > b as b < a. An undefined result, as with NaN, counts as false.
      const Value lt = vm.lessThan(b, a);
      push(Value(lt.isBoolean() && lt.asBoolean()));
      break;
    }
    case 0x49: { const Value b = pop(), a = pop(); pushBool(vm.looseEquals(a, b)); break; }
    case 0x66: {
      const Value b = pop(), a = pop();
      // Values of different types are never equal. NaN is never equal to itself, and values of the
      // same type with none of the four listed kinds, such as two undefineds, count as equal. The
      // result is always a real boolean, whatever the version.
      bool same = a.type() == b.type();
      if (same) {
        if (a.isNumber()) same = a.asNumber() == b.asNumber();
        else if (a.isString()) same = a.asString() == b.asString();
        else if (a.isBoolean()) same = a.asBoolean() == b.asBoolean();
        else if (a.isObject()) same = a.asObject() == b.asObject();
      }
      push(Value(same));
      break;
    }
    case 0x3F: {
      const double b = popNumber(), a = popNumber();
      // std::fmod takes the sign of the dividend, so -7 % 3 gives -1.
      push(Value(std::fmod(a, b)));
      break;
    }
    case 0x4A: push(Value(popNumber())); break;
    case 0x4B: push(Value(popString())); break;
    // Copies the top value; an empty stack pushes undefined.
    case 0x4C: push(stack.empty() ? Value() : stack.back()); break;
    case 0x4D: {
      Value a = pop(), b = pop();
      push(std::move(a));
      push(std::move(b));
      break;
    }
    case 0x4E: {
      const std::string name = popString();
      push(vm.getMember(pop(), name));
      break;
    }
    case 0x4F: {
      // Pops the value, then the name, then the object.
      Value v = pop();
      const std::string name = popString();
      vm.setMember(pop(), name, std::move(v));
      break;
    }
    case 0x50: push(Value(popNumber() + 1)); break;
    case 0x51: push(Value(popNumber() - 1)); break;
    case 0x87: {
      const std::uint8_t reg = r.u8();
      // Copies the top of the stack into the register without popping it.
      if (!r.overrun() && reg < registers.size()) registers[reg] = stack.empty() ? Value() : stack.back();
      break;
    }
    // The with-body is the size bytes after this record. At most 16 withs nest. A value that does
    // not convert to an object skips the body. leaveScopes restores the scope when pc leaves the
    // range.
    case 0x94: {
      const std::uint16_t size = r.u16();
      Object* o = vm.toObject(pop());
      if (next + size > end) {
        pc = end;
        break;
      }
      if (withs.size() >= 16 || !o) {
        pc = next + size;  // nothing to look in: the block is skipped
        break;
      }
      withs.push_back(With{next, next + size, scope.size()});
      scope.push_back(o);
      break;
    }
    case 0x60: case 0x61: case 0x62: case 0x63: case 0x64: case 0x65: {
      const double b = popNumber(), a = popNumber();
      // Operands are converted to int32, and shift counts use only their low 5 bits. For example,
      // -1 shifted right unsigned by 28 gives 15.
      const std::int32_t x = ToInt32(a), y = ToInt32(b);
      const unsigned shift = static_cast<std::uint32_t>(y) & 31;
      double out = 0;
      if (code == 0x60) out = x & y;
      else if (code == 0x61) out = x | y;
      else if (code == 0x62) out = x ^ y;
      else if (code == 0x63) out = static_cast<std::int32_t>(static_cast<std::uint32_t>(x) << shift);
      else if (code == 0x64) out = x >> shift;
      else out = static_cast<std::uint32_t>(x) >> shift;
      push(Value(out));
      break;
    }

    // ---- SWF 6 and 7
    case 0x54: {
      // The constructor is above the object on the stack.
      Object* ctor = pop().asObject();
      Object* o = pop().asObject();
      push(Value(vm.instanceOf(o, ctor)));
      break;
    }
    // Gives the subclass a fresh prototype that inherits from the superclass's prototype, or from
    // Object.prototype. Members already on the subclass's old prototype are not carried over. The
    // hidden __constructor__ set here is what super(...) in callMethod reads.
    case 0x69: {
      Object* superclass = pop().asObject();
      Object* subclass = pop().asObject();
      if (!superclass || !subclass) break;
      const Value superProto = vm.get(superclass, "prototype");
      Object* proto = vm.newObject(superProto.isObject() ? superProto.asObject() : vm.objectProto);
      vm.hidden(proto, "__constructor__", superclass);
      vm.hidden(proto, "constructor", subclass);
      vm.hidden(subclass, "prototype", proto);
      break;
    }
    case 0x2B: {
      // The object is above the constructor, the reverse of instanceof's order. The object is
      // pushed back when it is an instance, otherwise null.
      Object* o = pop().asObject();
      Object* ctor = pop().asObject();
      push(vm.instanceOf(o, ctor) ? Value(o) : Value::null());
      break;
    }
    case 0x2C: {
      Object* ctor = pop().asObject();
      // The constructor is popped first, then a count and that many interfaces.
      std::vector<Value> interfaces = popArgs();
      if (!ctor) break;
      Object* proto = vm.get(ctor, "prototype").asObject();
      if (proto) vm.hidden(proto, "__implements__", vm.newArray(std::move(interfaces)));
      break;
    }
    // Unwinds to run's catch, which hands the value to handleThrow.
    case 0x2A: throw ScriptThrow{pop()};
    case 0x8F: {
      const std::uint8_t flags = r.u8();
      const std::uint16_t trySize = r.u16(), catchSize = r.u16(), finallySize = r.u16();
      TryBlock t;
      // Flag bit 0 means a catch, bit 1 a finally, and bit 2 a register catch variable.
      t.catchInRegister = flags & 4;
      t.hasFinally = flags & 2;
      t.hasCatch = flags & 1;
      if (t.catchInRegister) t.catchRegister = r.u8();
      else t.catchName = r.str();
      // The three parts follow the record back to back. For example, next 100 with sizes 10, 5 and
      // 8 gives try 100–110, catch 110–115 and finally 115–123.
      t.tryStart = next;
      t.catchStart = next + trySize;
      t.finallyStart = t.catchStart + catchSize;
      t.blockEnd = t.finallyStart + finallySize;
      // A truncated record, a block that runs past the end, or more than 64 nested tries ends the
      // whole block.
      if (r.overrun() || t.blockEnd > end || tries.size() >= 64) {
        pc = end;
        break;
      }
      tries.push_back(std::move(t));
      break;
    }
    default: break;  // unknown actions are skipped by their length
  }
  (void)dataEnd;
}

// ------------------------------------------------------------------ entry points

Value RunScriptFunction(Vm& vm, Object* fn, Object* thisObj, std::vector<Value> args, Object* homeProto) {
  // Runs a script function body with a fresh activation that has no prototype, appended after the
  // scope captured at definition. If nothing was captured, the defining timeline comes first. The
  // target is the defining clip, and this defaults to that timeline. v1 functions get arguments,
  // super and parameters as locals. v2 functions preload registers from 1 upward in a fixed order:
  // this, arguments, super, _root, _parent, _global. Flags 0x0002, 0x0008 and 0x0020 suppress
  // this, arguments and super.
  const FunctionCode& code = *fn->code;
  Interpreter it(vm, code.bytes, code.start, code.end, code.version);
  VersionScope versionScope(vm, code.version);
  it.pool = code.pool;
  it.inFunction = true;
  Object* timeline = fn->definingClip;
  it.originalTarget = it.target = vm.clipOf(timeline);
  it.thisObj = thisObj ? thisObj : timeline;
  Object* activation = vm.newObject(nullptr);
  it.activation = activation;
  it.scope = fn->scope;
  if (it.scope.empty()) it.scope.push_back(timeline);
  it.scope.push_back(activation);

  auto makeArguments = [&] {
    Object* a = vm.newArray(args);
    vm.hidden(a, "callee", fn);
    return a;
  };
  auto makeSuper = [&]() -> Value {
    if (!homeProto || !it.thisObj) return Value();
    Object* s = vm.newObject(nullptr);
    s->kind = ObjectKind::Super;
    s->superThis = it.thisObj;
    s->superProto = homeProto->proto;
    s->superHome = homeProto;
    return Value(s);
  };
  if (!code.v2) {
    activation->put("arguments", vm.key("arguments"), Value(makeArguments()), kDontEnum);
    if (homeProto) activation->put("super", vm.key("super"), makeSuper(), kDontEnum);
    for (std::size_t i = 0; i < code.params.size(); ++i)
      activation->put(code.params[i].second, vm.key(code.params[i].second), i < args.size() ? args[i] : Value());
  } else {
    // The registers are replaced by exactly registerCount slots, all undefined.
    it.registers.assign(code.registerCount, Value());
    const std::uint16_t f = code.flags;
    std::size_t reg = 1;
    // A preload beyond the register count is dropped but still uses up its number, so later
    // preloads keep their fixed slots.
    auto preload = [&](Value v) {
      if (reg < it.registers.size()) it.registers[reg] = std::move(v);
      ++reg;
    };
    // For example, flags 0x0005 put this in register 1 and arguments in register 2.
    if (f & 0x0001) preload(it.thisObj ? Value(it.thisObj) : Value());
    if (f & 0x0004) preload(Value(makeArguments()));
    else if (!(f & 0x0008)) activation->put("arguments", vm.key("arguments"), Value(makeArguments()), kDontEnum);
    if (f & 0x0010) preload(makeSuper());
    else if (!(f & 0x0020) && homeProto) activation->put("super", vm.key("super"), makeSuper(), kDontEnum);
    if (f & 0x0040) preload(vm.getVariable({}, nullptr, it.target, "_root"));
    if (f & 0x0080) preload(vm.getVariable({}, nullptr, it.target, "_parent"));
    if (f & 0x0100) preload(Value(vm.global()));
    // Runs after the preloads, so a preloaded this keeps its register even though thisObj is
    // cleared.
    if (f & 0x0002) it.thisObj = nullptr;
    for (std::size_t i = 0; i < code.params.size(); ++i) {
      Value v = i < args.size() ? args[i] : Value();
      const auto [r, name] = code.params[i];
      // A parameter with register 0 becomes a named local, and one with an out-of-range register
      // is dropped.
      if (r != 0 && r < it.registers.size()) it.registers[r] = std::move(v);
      else if (r == 0) activation->put(name, vm.key(name), std::move(v));
    }
  }
  return it.run();
}

// Runs one timeline block on a clip, with this and the single scope entry both set to the clip's
// object, and discards the result. The call depth is checked before it is raised, and the Depth
// guard lowers it again on any exit.
void RunBlock(Vm& vm, ClipId clip, std::shared_ptr<const std::vector<std::uint8_t>> bytes,
              std::size_t start, std::size_t end, int version) {
  if (vm.callDepth >= vm.limits().maxCallDepth) vm.abandon("calls nested too deep");
  struct Depth {
    int& d;
    explicit Depth(int& x) : d(x) { ++d; }
    ~Depth() { --d; }
  } depth(vm.callDepth);
  VersionScope versionScope(vm, version);
  Interpreter it(vm, std::move(bytes), start, end, version);
  Object* timeline = vm.clipObject(clip);
  it.originalTarget = it.target = clip;
  it.thisObj = timeline;
  it.scope.push_back(timeline);
  it.run();
}

}  // namespace swf::avm1
