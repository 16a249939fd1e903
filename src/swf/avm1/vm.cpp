/*
 * Runs the script object model: an owned heap of objects, property lookup and assignment, calls,
 * type conversions and the budgets that bound a script. Every object comes from newObject and
 * lives in heap_ until collectGarbage finds it unreachable from the prototypes, the global object,
 * cached clip objects, registered classes, data receivers and intervals. Objects of kind Clip
 * forward named properties and child lookups to the Host, and a removed clip is found again by its
 * stored path. Instruction counts, time and charged memory are checked as the script runs; an
 * overrun throws ScriptAbandon. Each entry point wraps its work in topLevel, which catches every
 * failure, may halt all scripts and, for the outermost run, resets the run budget and may collect
 * garbage.
 */
#include "swf/avm1/vm.h"

#include <functional>

#include <chrono>
#include <cmath>
#include <new>
#include <unordered_set>

namespace swf::avm1 {

namespace {

// Longest prototype chain any lookup walks; holders beyond it are treated as absent.
constexpr int kMaxProtoChain = 256;

// Monotonic milliseconds; only differences between two readings are used, for the time budgets.
double steadyMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Folds only ASCII A-Z, so bytes of multibyte characters pass through unchanged.
std::string lowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// "0", "12" and so on: the names that address array elements.
bool arrayIndex(const std::string& name, std::size_t& index) {
  // Leading zeros make "01" a plain property name, and the nine-digit cap keeps the value at most
  // 999999999, so the sum below cannot overflow. "-1" and "1.5" are not indices.
  if (name.empty() || name.size() > 9 || (name.size() > 1 && name[0] == '0')) return false;
  std::size_t v = 0;
  for (char c : name) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<std::size_t>(c - '0');
  }
  index = v;
  return true;
}

// A name's position in this table is cast to ClipProperty, so the order must match that
// enumeration.
const char* const kClipPropertyNames[kClipPropertyCount] = {
    "_x", "_y", "_xscale", "_yscale", "_currentframe", "_totalframes", "_alpha", "_visible",
    "_width", "_height", "_rotation", "_target", "_framesloaded", "_name", "_droptarget", "_url",
    "_highquality", "_focusrect", "_soundbuftime", "_quality", "_xmouse", "_ymouse"};

// Expects an already lowercased name, because the comparison is exact; the '_' test rejects most
// names before the scan.
int clipPropertyIndex(const std::string& lowerName) {
  if (lowerName.empty() || lowerName[0] != '_') return -1;
  for (int i = 0; i < kClipPropertyCount; ++i)
    if (lowerName == kClipPropertyNames[i]) return i;
  return -1;
}

// What an object costs beside its properties and elements: the object, its tables' overhead.
constexpr std::size_t kObjectBytes = sizeof(Object) + 64;
constexpr std::size_t kPropertyBytes = sizeof(Property) + 32;

std::size_t stringBytes(const Value& v) { return v.isString() ? v.asString().size() : 0; }

// Estimated cost used by the memory budget: fixed overhead, one Value slot per element, and the
// bytes of the primitive string, property names and string values. Objects that are referred to
// are counted as their own heap entries, not here.
std::size_t objectBytes(const Object& o) {
  std::size_t n = kObjectBytes + stringBytes(o.primitive) + o.elements.size() * sizeof(Value);
  for (const Property& p : o.properties()) n += kPropertyBytes + p.name.size() + stringBytes(p.value);
  for (const Value& e : o.elements) n += stringBytes(e);
  return n;
}

// Assignments to these properties are converted with toString; every other clip property is
// converted with toNumber.
bool isTextProperty(ClipProperty p) {
  return p == ClipProperty::Name || p == ClipProperty::Quality || p == ClipProperty::Target ||
         p == ClipProperty::DropTarget || p == ClipProperty::Url;
}

}  // namespace

// Names are case sensitive from version 7 on. The first recount is set to happen only once charges
// pass maxHeldBytes. objectProto is made first because functionProto and the global object inherit
// from it.
Vm::Vm(Host& host, int swfVersion, Limits limits)
    : host_(host), limits_(limits), version_(swfVersion), caseSensitive_(swfVersion >= 7),
      recountAt_(limits.maxHeldBytes) {
  objectProto = newObject(nullptr);
  functionProto = newObject(objectProto);
  global_ = newObject(objectProto);
  InstallObjectBuiltins(*this);
  InstallArrayBuiltins(*this);
  InstallStringBuiltins(*this);
  InstallNumberBuiltins(*this);
  InstallMathBuiltins(*this);
  InstallDateBuiltins(*this);
  InstallClipBuiltins(*this);
  InstallMediaBuiltins(*this);
  InstallGlobalFunctions(*this);
  InstallXmlBuiltins(*this);
  InstallLoadVarsBuiltins(*this);
  InstallSharedObjectBuiltins(*this);
  InstallStageSystemBuiltins(*this);
  InstallSelectionBuiltins(*this);
  InstallTextFormatBuiltins(*this);
  InstallMovieClipLoaderBuiltins(*this);
  InstallNetStreamBuiltins(*this);
  // The builtins' objects and bytes become the starting point of both the collection count and the
  // charge.
  liveAfterCollect_ = heap_.size();
  chargedBytes_ = heldBytes();
}

Vm::~Vm() = default;

// Property table key. Below version 7 it is lowercased, so "Foo" and "foo" name one property; the
// original spelling is still passed along for enumeration.
std::string Vm::key(const std::string& name) const { return caseSensitive_ ? name : lowerAscii(name); }

// ---------------------------------------------------------------- objects

Object* Vm::newObject(Object* proto) {
  // The count limit and the byte charge are checked before allocating, so an overrun throws before
  // the object exists. The object is owned by heap_ and freed only by collectGarbage.
  if (heap_.size() >= limits_.maxObjects) abandon("too many objects");
  charge(kObjectBytes);
  heap_.push_back(std::make_unique<Object>());
  Object* o = heap_.back().get();
  o->proto = proto;
  return o;
}

// Checks the length and charges slots and string contents up front, then builds the array on
// arrayProto.
Object* Vm::newArray(std::vector<Value> elements) {
  checkArrayLength(elements.size());
  chargeValues(elements);
  Object* a = newObject(arrayProto);
  a->kind = ObjectKind::Array;
  a->elements = std::move(elements);
  return a;
}

// `construct` is optional; construct() prefers it over `fn` when it is set.
Object* Vm::newNative(NativeFunction fn, NativeFunction construct) {
  Object* f = newObject(functionProto);
  f->kind = ObjectKind::Function;
  f->native = fn;
  f->nativeConstruct = construct;
  return f;
}

// Each script function gets its own fresh prototype object, whose hidden "constructor" points back
// at the function. That makes two allocations per function.
Object* Vm::newScriptFunction(std::shared_ptr<const FunctionCode> code, std::vector<Object*> scope,
                              Object* definingClip) {
  Object* f = newObject(functionProto);
  f->kind = ObjectKind::Function;
  f->code = std::move(code);
  f->scope = std::move(scope);
  f->definingClip = definingClip;
  Object* proto = newObject(objectProto);
  hidden(proto, "constructor", f);
  hidden(f, "prototype", proto);
  return f;
}

// Installs a non-enumerable native method and returns it, so a caller can attach more to it.
Object* Vm::method(Object* on, const char* name, NativeFunction fn) {
  Object* f = newNative(fn);
  hidden(on, name, f);
  return f;
}

// The OR leaves the stored property non-enumerable whatever flags it held before this put.
void Vm::hidden(Object* on, const std::string& name, Value v) {
  on->put(name, key(name), std::move(v), kDontEnum).flags |= kDontEnum;
}

// One object per live clip, cached in clips_; clip 0 means no clip and gives nullptr. The
// prototype follows the host's kind of clip and falls back to clipProto while the specific
// prototype is unset. The target path is stored so that clipOf can find the clip again after
// removal.
Object* Vm::clipObject(ClipId clip) {
  if (clip == 0) return nullptr;
  auto it = clips_.find(clip);
  if (it != clips_.end()) return it->second;
  Object* proto = clipProto;
  if (host_.isTextField(clip) && textFieldProto) proto = textFieldProto;
  else if (host_.isButton(clip) && buttonProto) proto = buttonProto;
  else if (host_.isVideo(clip) && videoProto) proto = videoProto;
  Object* o = newObject(proto);
  o->kind = ObjectKind::Clip;
  o->clip = clip;
  o->path = targetPath(clip);
  clips_.emplace(clip, o);
  return o;
}

// Gives the live ClipId. For a removed clip it looks up the stored path again, so the object can
// reach a newer clip that now has that path; it gives 0 if nothing matches.
ClipId Vm::clipOf(Object* o) {
  if (!o || o->kind != ObjectKind::Clip) return 0;
  if (o->clip && host_.alive(o->clip)) return o->clip;
  // A clip that was removed: its name may now belong to a newer clip.
  if (o->path.empty()) return 0;
  return resolveTarget(0, Value(o->path));
}

// Acts only for export names registered as classes, with the name folded like property keys. The
// prototype is switched before the constructor runs, so class methods are already visible inside
// it; any failure stays within this topLevel.
void Vm::clipCreated(ClipId clip, const std::string& exportName) {
  auto it = registeredClasses.find(key(exportName));
  if (it == registeredClasses.end()) return;
  Object* ctor = it->second;
  topLevel("class of a clip", [&] {
    Object* o = clipObject(clip);
    Value proto = get(ctor, "prototype");
    if (proto.isObject()) o->proto = proto.asObject();
    hidden(o, "__constructor__", ctor);
    call(ctor, o, {}, proto.asObject());  // its super() reaches the parent class
  });
}

// Zeroing the id sends later clipOf calls to the stored path. Erasing the cache entry makes the
// next clipObject for this id build a fresh object; the old one stays in the heap until nothing
// reaches it.
void Vm::clipRemoved(ClipId clip) {
  auto it = clips_.find(clip);
  if (it == clips_.end()) return;
  it->second->clip = 0;
  clips_.erase(it);
}

// ---------------------------------------------------------------- properties

Value Vm::getClipProperty(Object* o, const std::string& name, bool& found) {
  // Clip property names match case-insensitively in every version. `found` stays true unless no
  // case below applies.
  found = true;
  const std::string lower = lowerAscii(name);
  const ClipId clip = clipOf(o);
  const int index = clipPropertyIndex(lower);
  if (index >= 0) {
    // A table property of a removed clip with no replacement reads as undefined.
    if (!clip) return Value();
    const auto p = static_cast<ClipProperty>(index);
    // Slash form: "/menu/button", or "/" for a top-level clip.
    if (p == ClipProperty::Target) return Value(slashPath(clip));
    return host_.getProperty(clip, p);
  }
  if (lower == "_parent") {
    const ClipId parent = clip ? host_.parent(clip) : 0;
    return parent ? Value(clipObject(parent)) : Value();
  }
  if (lower == "_root") {
    // Walks parents up to the topmost clip.
    ClipId top = clip;
    while (top && host_.parent(top)) top = host_.parent(top);
    return top ? Value(clipObject(top)) : Value();
  }
  // "_level3" selects level 3. Bare "_level" is excluded by the size test, and "_levelx" parses to
  // -1 and falls through to the later cases.
  if (lower.rfind("_level", 0) == 0 && lower.size() > 6) {
    const double n = StringToNumber(lower.substr(6), -1);
    if (n >= 0 && n < 65536 && n == std::floor(n)) {
      const ClipId level = host_.level(static_cast<int>(n));
      return level ? Value(clipObject(level)) : Value();
    }
  }
  if (clip && host_.isTextField(clip)) {
    // An empty optional means the text field has no such field, so lookup continues with ordinary
    // properties.
    if (std::optional<Value> v = host_.textFieldGet(clip, lower)) return *v;
  }
  found = false;
  return Value();
}

// Returns true when the name was handled here, false to let set store it as an ordinary variable.
// Every table property counts as handled, even on a removed clip or for read-only _target, so none
// of them ever becomes a variable.
bool Vm::setClipProperty(Object* o, const std::string& name, const Value& v) {
  const int index = clipPropertyIndex(lowerAscii(name));
  const ClipId clip = clipOf(o);
  if (index < 0) return clip && host_.isTextField(clip) && host_.textFieldSet(clip, lowerAscii(name), v);
  const auto p = static_cast<ClipProperty>(index);
  if (clip && p != ClipProperty::Target)
    host_.setProperty(clip, p, isTextProperty(p) ? Value(toString(v)) : Value(toNumber(v)));
  return true;
}

// The order is fixed: __proto__, then the redirect of super objects, then array length and
// indices, string length and clip properties, then own and inherited properties. A clip's child
// clips are tried after its own properties but before its prototypes.
Value Vm::get(Object* o, const std::string& name) {
  if (!o) return Value();
  const std::string k = key(name);
  // The test runs on the key, so below version 7 "__PROTO__" matches too.
  if (k == "__proto__") return o->proto ? Value(o->proto) : Value();
  if (o->kind == ObjectKind::Super) {
    if (!o->superProto) return Value();
    o = o->superProto;
  }
  if (o->kind == ObjectKind::Array) {
    std::size_t i;
    if (k == "length") return Value(static_cast<double>(o->elements.size()));
    // An index past the end reads undefined without consulting the prototype; digits need no case
    // folding, so the raw name is used.
    if (arrayIndex(name, i)) return i < o->elements.size() ? o->elements[i] : Value();
  } else if (o->kind == ObjectKind::String && k == "length") {
    return Value(static_cast<double>(CharCount(o->primitive.asString(), encoding())));
  } else if (o->kind == ObjectKind::Clip) {
    bool found;
    Value v = getClipProperty(o, name, found);
    if (found) return v;
  }
  Object* holder = o;
  for (int depth = 0; holder && depth < kMaxProtoChain; ++depth, holder = holder->proto) {
    if (const Property* p = holder->find(k)) {
      // The getter runs with `o` as this, which for a super object is its superProto.
      if (p->getter) return call(p->getter, o, {});
      return p->value;
    }
    if (holder == o && o->kind == ObjectKind::Clip) {
      // Child clips by instance name come after the clip's own variables.
      if (const ClipId clip = clipOf(o)) {
        if (const ClipId c = host_.child(clip, name, caseSensitive_)) return Value(clipObject(c));
      }
    }
  }
  return Value();
}

// Follows get's order without calling getters, answering only whether a lookup would find
// something. Clip properties and child clips count as present.
bool Vm::hasProperty(Object* o, const std::string& name) {
  const std::string k = key(name);
  if (o->kind == ObjectKind::Array) {
    std::size_t i;
    if (k == "length") return true;
    if (arrayIndex(name, i)) return i < o->elements.size();
  }
  if (o->kind == ObjectKind::Clip) {
    bool found;
    getClipProperty(o, name, found);
    if (found) return true;
    const ClipId clip = clipOf(o);
    if (clip && host_.child(clip, name, caseSensitive_)) return true;
  }
  Object* holder = o;
  for (int depth = 0; holder && depth < kMaxProtoChain; ++depth, holder = holder->proto)
    if (holder->find(k)) return true;
  return false;
}

void Vm::set(Object* o, const std::string& name, Value v) {
  if (!o) return;
  const std::string k = key(name);
  if (k == "__proto__") {
    // Only an object or null is accepted as a prototype; any other value leaves it unchanged.
    if (v.isObject() || v.isNull()) {
      Object* p = v.asObject();
      // Walks the new chain looking for `o`, so `a.__proto__ = b` is refused when b already
      // inherits from a.
      for (Object* q = p; q; q = q->proto)
        if (q == o) return;  // no cycles
      o->proto = p;
    }
    return;
  }
  // Writes through a super object are dropped.
  if (o->kind == ObjectKind::Super) return;
  if (o->kind == ObjectKind::Array) {
    std::size_t i;
    if (k == "length") {
      const double n = toNumber(v);
      // Only non-negative whole lengths apply: a shorter length drops elements, a longer one pads
      // with undefined, and anything else is ignored.
      if (n >= 0 && n == std::floor(n)) {
        // Clamping makes the size_t cast defined even for huge values such as 1e20, which then
        // fail the length limit.
        checkArrayLength(static_cast<std::size_t>(std::min(n, 4294967295.0)));
        if (n > static_cast<double>(o->elements.size()))
          charge((static_cast<std::size_t>(n) - o->elements.size()) * sizeof(Value));
        o->elements.resize(static_cast<std::size_t>(n));
      }
      return;
    }
    // Writing past the end pads with undefined: a[5] on a two-element array makes its length 6.
    if (arrayIndex(name, i)) {
      if (i >= o->elements.size()) {
        checkArrayLength(i + 1);
        charge((i + 1 - o->elements.size()) * sizeof(Value));
        o->elements.resize(i + 1);
      }
      chargeValue(v);
      o->elements[i] = std::move(v);
      return;
    }
  } else if (o->kind == ObjectKind::Clip) {
    if (setClipProperty(o, name, v)) return;
  }
  // Charged before lookup, even when an existing property is overwritten or a setter takes the
  // value; the excess is corrected at the next recount.
  charge(kPropertyBytes + name.size() + stringBytes(v));
  // A setter (addProperty) anywhere on the chain takes the value.
  Object* holder = o;
  for (int depth = 0; holder && depth < kMaxProtoChain; ++depth, holder = holder->proto) {
    if (Property* p = holder->find(k)) {
      if (p->setter) {
        call(p->setter, o, {std::move(v)});
        return;
      }
      if (p->getter) return;  // a read-only addProperty
      if (holder == o) {
        if (!(p->flags & kReadOnly)) p->value = std::move(v);
        return;
      }
      // A plain property found only on a prototype is shadowed by a new own property on `o`.
      break;
    }
  }
  o->put(name, k, std::move(v));
}

// Deletes only an own stored property; kDontDelete refuses. Array elements and clip properties are
// not removed through here.
bool Vm::remove(Object* o, const std::string& name) {
  if (!o) return false;
  const std::string k = key(name);
  Property* p = o->find(k);
  if (!p || (p->flags & kDontDelete)) return false;
  return o->erase(k);
}

// Primitives read from their prototype without being wrapped. A string's length counts characters
// in the movie's encoding, not bytes; undefined and null read undefined.
Value Vm::getMember(const Value& target, const std::string& name) {
  if (target.isString()) {
    if (key(name) == "length") return Value(static_cast<double>(CharCount(target.asString(), encoding())));
    return get(stringProto, name);
  }
  if (target.isNumber()) return get(numberProto, name);
  if (target.isBoolean()) return get(booleanProto, name);
  return get(target.asObject(), name);
}

// Writes to primitives, undefined and null are dropped.
void Vm::setMember(const Value& target, const std::string& name, Value v) {
  if (Object* o = target.asObject()) set(o, name, std::move(v));
}

// Array indices come first, then each holder's properties from `o` outward. The first spelling of
// a key wins, so a non-enumerable own property also hides an enumerable inherited one with the
// same name.
std::vector<std::string> Vm::enumerate(Object* o) {
  std::vector<std::string> names;
  if (!o) return names;
  // Every step is one instruction of the script's budget; names already seen are found by
  // hashing, so the work grows with the number of properties, not with its square.
  std::unordered_set<std::string> seen;
  auto offer = [&](const std::string& name, bool enumerable) {
    if (seen.insert(key(name)).second && enumerable) names.push_back(name);
  };
  if (o->kind == ObjectKind::Array) {
    countInstructions(o->elements.size() + 1);
    for (std::size_t i = 0; i < o->elements.size(); ++i) names.push_back(std::to_string(i));
  }
  Object* holder = o;
  for (int depth = 0; holder && depth < kMaxProtoChain; ++depth, holder = holder->proto) {
    countInstructions(holder->properties().size() + 1);
    for (const Property& p : holder->properties()) offer(p.name, !(p.flags & kDontEnum));
    if (holder == o && o->kind == ObjectKind::Clip) {
      // A clip's named children are listed with its variables.
      if (const ClipId clip = clipOf(o)) {
        const auto children = host_.children(clip);
        countInstructions(children.size() + 1);
        for (const auto& [name, id] : children)
          if (!name.empty()) offer(name, true);
      }
    }
    // Once the list grows past maxArrayLength, no further prototypes are walked.
    if (names.size() > limits_.maxArrayLength) break;
  }
  return names;
}

// ---------------------------------------------------------------- calls

Value Vm::call(const Value& fnValue, Object* thisObj, std::vector<Value> args, Object* superProto) {
  Object* fn = fnValue.asObject();
  // Calling a non-function yields undefined without an error.
  if (!fn || fn->kind != ObjectKind::Function) return Value();
  if (callDepth >= limits_.maxCallDepth) abandon("calls nested too deep");
  // The guard restores callDepth even when the callee throws.
  struct Depth {
    int& d;
    explicit Depth(int& x) : d(x) { ++d; }
    ~Depth() { --d; }
  } depth(callDepth);
  if (fn->native) {
    Args a{std::move(args), superProto};
    return fn->native(*this, thisObj, a);
  }
  return RunScriptFunction(*this, fn, thisObj, std::move(args), superProto);
}

// The new object inherits from the constructor's prototype, or from objectProto when that is not
// an object. Below version 6 it also gets a hidden "constructor".
Value Vm::construct(const Value& ctorValue, std::vector<Value> args) {
  Object* ctor = ctorValue.asObject();
  if (!ctor || ctor->kind != ObjectKind::Function) return Value();
  Value protoValue = get(ctor, "prototype");
  Object* obj = newObject(protoValue.isObject() ? protoValue.asObject() : objectProto);
  hidden(obj, "__constructor__", ctor);
  if (version_ <= 5) hidden(obj, "constructor", ctor);
  if (ctor->native) {
    // callDepth is raised and restored by hand, including on exceptions, in the same way call's
    // guard does it.
    if (callDepth >= limits_.maxCallDepth) abandon("calls nested too deep");
    ++callDepth;
    Args a{std::move(args), nullptr};
    Value r;
    try {
      r = (ctor->nativeConstruct ? ctor->nativeConstruct : ctor->native)(*this, obj, a);
    } catch (...) {
      --callDepth;
      throw;
    }
    --callDepth;
    // An object returned by a native constructor replaces the new one; a script constructor's
    // return value is ignored.
    return r.isObject() ? r : Value(obj);
  }
  call(ctor, obj, std::move(args), protoValue.isObject() ? protoValue.asObject() : nullptr);
  return Value(obj);
}

// Starts at o's prototype, not at o itself, and succeeds on the constructor's prototype or on an
// "__implements__" array on any prototype that lists the constructor.
bool Vm::instanceOf(Object* o, Object* ctor) {
  if (!o || !ctor) return false;
  Value protoValue = get(ctor, "prototype");
  Object* target = protoValue.asObject();
  int depth = 0;
  for (Object* p = o->proto; p && depth < kMaxProtoChain; p = p->proto, ++depth) {
    if (p == target) return true;
    if (const Property* impl = p->find(key("__implements__"))) {
      if (Object* list = impl->value.asObject())
        for (const Value& i : list->elements)
          if (i.asObject() == ctor) return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------- conversions

std::string Vm::toString(const Value& v) {
  switch (v.type()) {
    // Undefined prints as an empty string before version 7.
    case ValueType::Undefined: return version_ >= 7 ? "undefined" : "";
    case ValueType::Null: return "null";
    case ValueType::Boolean: return v.asBoolean() ? "true" : "false";
    case ValueType::Number: return NumberToString(v.asNumber());
    case ValueType::String: return v.asString();
    case ValueType::Object: break;
  }
  Object* o = v.asObject();
  // A clip prints as its dotted path, such as "_level0.menu"; a removed clip with no replacement
  // prints "".
  if (o->kind == ObjectKind::Clip) return targetPath(clipOf(o));
  Value p = toPrimitive(v, true);
  if (p.isObject()) return o->kind == ObjectKind::Function ? "[type Function]" : "[type Object]";
  return toString(p);
}

// Date objects and a string hint try toString before valueOf; other objects try valueOf first. The
// first result that is not an object wins, so `{valueOf: 5}` plus 1 gives 6.
Value Vm::toPrimitive(const Value& v, bool hintString) {
  Object* o = v.asObject();
  if (!o) return v;
  if (o->kind == ObjectKind::Clip) return Value(targetPath(clipOf(o)));
  const char* first = hintString || o->kind == ObjectKind::Date ? "toString" : "valueOf";
  const char* second = hintString || o->kind == ObjectKind::Date ? "valueOf" : "toString";
  for (const char* name : {first, second}) {
    Value fn = get(o, name);
    if (fn.isObject() && fn.asObject()->kind == ObjectKind::Function) {
      Value r = call(fn, o, {});
      if (!r.isObject()) return r;
    }
  }
  return o->kind == ObjectKind::Function ? Value("[type Function]") : Value("[type Object]");
}

double Vm::toNumber(const Value& v) {
  switch (v.type()) {
    case ValueType::Undefined:
    // Undefined and null are 0 before version 7 and NaN from then on.
    case ValueType::Null: return version_ >= 7 ? NAN : 0;
    case ValueType::Boolean: return v.asBoolean() ? 1 : 0;
    case ValueType::Number: return v.asNumber();
    // Text that is not a number gives NaN from version 5 on and 0 before.
    case ValueType::String: return StringToNumber(v.asString(), version_ >= 5 ? NAN : 0);
    case ValueType::Object: break;
  }
  if (v.asObject()->kind == ObjectKind::Clip) return NAN;
  Value p = toPrimitive(v);
  return p.isObject() ? NAN : toNumber(p);
}

bool Vm::toBoolean(const Value& v) {
  switch (v.type()) {
    case ValueType::Undefined:
    case ValueType::Null: return false;
    case ValueType::Boolean: return v.asBoolean();
    case ValueType::Number: return v.asNumber() != 0 && !std::isnan(v.asNumber());
    case ValueType::String:
      // From version 7 any non-empty string is true. Earlier versions parse the string as a
      // number, so "abc" and "0" are false and "1" is true.
      if (version_ >= 7) return !v.asString().empty();
      {
        const double n = StringToNumber(v.asString(), NAN);
        return n != 0 && !std::isnan(n);
      }
    case ValueType::Object: return true;
  }
  return false;
}

Object* Vm::toObject(const Value& v) {
  switch (v.type()) {
    case ValueType::Object: return v.asObject();
    case ValueType::Boolean:
    case ValueType::Number:
    case ValueType::String: {
      // Each call wraps the primitive in a new object; undefined and null give nullptr.
      Object* o = newObject(v.isString() ? stringProto : v.isNumber() ? numberProto : booleanProto);
      o->kind = v.isString() ? ObjectKind::String : v.isNumber() ? ObjectKind::Number : ObjectKind::Boolean;
      o->primitive = v;
      return o;
    }
    default: return nullptr;
  }
}

// Values of one type compare directly, so NaN differs from NaN. Otherwise undefined equals null, a
// number and a string compare as numbers (1 == "1.0"), booleans become 1 or 0 and are compared
// again (true == "1" holds), and an object is compared through its primitive.
bool Vm::looseEquals(const Value& a, const Value& b) {
  if (a.type() == b.type()) {
    switch (a.type()) {
      case ValueType::Undefined:
      case ValueType::Null: return true;
      case ValueType::Boolean: return a.asBoolean() == b.asBoolean();
      case ValueType::Number: return a.asNumber() == b.asNumber();
      case ValueType::String: return a.asString() == b.asString();
      case ValueType::Object: return a.asObject() == b.asObject();
    }
  }
  if (a.isNullish() && b.isNullish()) return true;
  if (a.isNullish() || b.isNullish()) return false;
  if (a.isNumber() && b.isString()) return a.asNumber() == toNumber(b);
  if (a.isString() && b.isNumber()) return toNumber(a) == b.asNumber();
  if (a.isBoolean()) return looseEquals(Value(a.asBoolean() ? 1.0 : 0.0), b);
  if (b.isBoolean()) return looseEquals(a, Value(b.asBoolean() ? 1.0 : 0.0));
  if (a.isObject() && !b.isObject()) {
    Value p = toPrimitive(a);
    return !p.isObject() && looseEquals(p, b);
  }
  if (b.isObject() && !a.isObject()) {
    Value p = toPrimitive(b);
    return !p.isObject() && looseEquals(a, p);
  }
  return false;
}

// Two strings compare byte by byte, anything else as numbers; a NaN operand gives undefined rather
// than false.
Value Vm::lessThan(const Value& a, const Value& b) {
  Value pa = toPrimitive(a), pb = toPrimitive(b);
  if (pa.isString() && pb.isString()) return Value(pa.asString() < pb.asString());
  const double x = toNumber(pa), y = toNumber(pb);
  if (std::isnan(x) || std::isnan(y)) return Value();
  return Value(x < y);
}

Value Vm::add(const Value& a, const Value& b) {
  Value pa = toPrimitive(a), pb = toPrimitive(b);
  // Either operand being a string makes it a concatenation with a length check: 1 + "2" gives
  // "12".
  if (pa.isString() || pb.isString()) return Value(checkedString(toString(pa) + toString(pb)));
  return Value(toNumber(pa) + toNumber(pb));
}

std::string Vm::typeOf(const Value& v) {
  switch (v.type()) {
    case ValueType::Undefined: return "undefined";
    case ValueType::Null: return "null";
    case ValueType::Boolean: return "boolean";
    case ValueType::Number: return "number";
    case ValueType::String: return "string";
    case ValueType::Object: break;
  }
  switch (v.asObject()->kind) {
    case ObjectKind::Function: return "function";
    case ObjectKind::Clip: {
      const ClipId clip = clipOf(v.asObject());
      // Text fields, buttons and videos report "object"; other clips, including a removed one with
      // no replacement, report "movieclip".
      return clip && (host_.isTextField(clip) || host_.isButton(clip) || host_.isVideo(clip)) ? "object" : "movieclip";
    }
    default: return "object";
  }
}

// Names are collected from the clip up to its parentless top clip and then prefixed with that
// clip's level, as in "_level0.menu.button". The guard bounds the walk at 1000 steps.
std::string Vm::targetPath(ClipId clip) {
  if (!clip) return "";
  std::vector<std::string> names;
  ClipId c = clip;
  for (int guard = 0; guard < 1000; ++guard) {
    const ClipId parent = host_.parent(c);
    if (!parent) break;
    names.push_back(toString(host_.getProperty(c, ClipProperty::Name)));
    c = parent;
  }
  std::string path = "_level" + std::to_string(host_.levelNumber(c));
  for (auto it = names.rbegin(); it != names.rend(); ++it) path += "." + *it;
  return path;
}

// The same walk joined with "/" and without a level: "/menu/button". Clip 0 or a top clip gives
// "/".
std::string Vm::slashPath(ClipId clip) {
  std::vector<std::string> names;
  ClipId c = clip;
  for (int guard = 0; c && guard < 1000; ++guard) {
    const ClipId parent = host_.parent(c);
    if (!parent) break;
    names.push_back(toString(host_.getProperty(c, ClipProperty::Name)));
    c = parent;
  }
  if (names.empty()) return "/";
  std::string path;
  for (auto it = names.rbegin(); it != names.rend(); ++it) path += "/" + *it;
  return path;
}

std::string Vm::checkedString(std::string s) {
  if (s.size() > limits_.maxStringBytes) abandon("string too long");
  return s;
}

void Vm::checkArrayLength(std::size_t n) {
  if (n > limits_.maxArrayLength) abandon("array too long");
}

// A cheap running total. Only past recountAt_ is the whole heap measured. The next recount is then
// placed at least a quarter of maxHeldBytes above the measured size: with a 100 MB limit and 90 MB
// held, it comes at 115 MB.
void Vm::charge(std::size_t bytes) {
  chargedBytes_ += bytes;
  if (chargedBytes_ <= recountAt_) return;
  // What was charged includes what has been dropped since; the heap as it stands now decides.
  chargedBytes_ = heldBytes();
  recountAt_ = std::max(limits_.maxHeldBytes, chargedBytes_ + limits_.maxHeldBytes / 4);
  // Only the measured size, not the running total, can throw the script out here.
  if (chargedBytes_ > limits_.maxHeldBytes) throw ScriptAbandon{"scripts hold too much memory", true};
}

// Only the string contents; callers count the slot itself.
void Vm::chargeValue(const Value& v) {
  if (v.isString()) charge(v.asString().size());
}

void Vm::chargeValues(const std::vector<Value>& values) {
  std::size_t n = values.size() * sizeof(Value);
  for (const Value& v : values) n += stringBytes(v);
  charge(n);
}

// Walks every object and property, so it costs time in proportion to the heap.
std::size_t Vm::heldBytes() const {
  std::size_t n = 0;
  for (const auto& o : heap_) n += objectBytes(*o);
  return n;
}

void Vm::countInstructions(std::uint64_t n) {
  // A failure in a nested run stops the outer script at its next counted step.
  if (abandonPending_) abandon("a script it ran was abandoned");
  runInstructions += n;
  frameInstructions += n;
  if (runInstructions > limits_.instructionsPerRun) abandon("script ran too long");
  // Frame limits apply only once beginFrame has set a start time.
  const bool framed = frameStartMs >= 0;
  if (framed && frameInstructions > limits_.instructionsPerFrame) abandon("the frame's scripts ran too long");
  // The clock is read only when the count crosses a multiple of 1024: going from 1020 to 1030 (n =
  // 10) leaves 6, which is less than 10.
  if ((runInstructions & 0x3FF) < n) {
    const double now = steadyMs();
    if (now - runStartMs > limits_.millisecondsPerRun) abandon("script ran too long");
    if (framed && now - frameStartMs > limits_.millisecondsPerFrame) abandon("the frame's scripts ran too long");
  }
}

void Vm::beginFrame() {
  // The streak of abandoned frames is reset only when the frame that just ended had no
  // abandonment.
  if (!abandonedThisFrame_) abandonedFrames_ = 0;
  abandonedThisFrame_ = false;
  frameInstructions = 0;
  frameStartMs = steadyMs();
}

void Vm::noteAbandoned() {
  // A frame adds to the streak at most once. A haltAfterAbandonedFrames of zero or less never
  // halts.
  if (frameStartMs < 0 || abandonedThisFrame_) return;  // frames counted only once marked
  abandonedThisFrame_ = true;
  if (limits_.haltAfterAbandonedFrames > 0 && ++abandonedFrames_ >= limits_.haltAfterAbandonedFrames)
    haltScripts("scripts were abandoned in " + std::to_string(abandonedFrames_) + " frames in a row");
}

void Vm::haltScripts(const std::string& reason) {
  // The first reason is kept and later halts change nothing.
  if (halted_) return;
  halted_ = true;
  try {
    haltReason_ = reason;
  } catch (...) {
    // Out of memory even for the reason: halted without one.
  }
}

// Unwinds to the nearest topLevel.
void Vm::abandon(const char* reason) { throw ScriptAbandon{reason}; }

// ---------------------------------------------------------------- entry points

bool Vm::topLevel(const char* what, const std::function<void()>& body) {
  // Text for lastProblem(); memory may have run out, so a failure to say it is let go.
  auto problem = [&](const std::string& reason) {
    // Building the text can itself run out of memory, and then the message is left empty.
    try {
      lastProblem_ = std::string(what) + ": " + reason;
    } catch (...) {
      lastProblem_.clear();
    }
  };
  // Once halted, nothing runs and every entry point reports failure.
  if (halted_) {
    problem("the movie's scripts are halted");
    return false;
  }
  // Outermost means no call is active and this run has counted nothing yet; only then does the
  // run's clock start.
  const bool outermost = callDepth == 0 && runInstructions == 0;
  if (outermost) runStartMs = steadyMs();
  bool ok = true;
  bool failed = false;  // abandoned or halted, as opposed to thrown out by the script itself
  // bad_alloc is caught before std::exception, from which it derives, so memory exhaustion always
  // gets its own message. A script's own uncaught throw fails the run without counting as
  // abandoned.
  try {
    body();
  } catch (const ScriptThrow&) {
    problem("uncaught exception");
    ok = false;
  } catch (const ScriptAbandon& a) {
    problem(a.reason);
    failed = true;
    if (a.haltsScripts) haltScripts(a.reason);
    else noteAbandoned();
  } catch (const std::bad_alloc&) {
    // The script world ran the machine out of memory: nothing it holds can be trusted.
    problem("out of memory");
    failed = true;
    haltScripts("out of memory");
  } catch (const std::exception& e) {
    problem(e.what());
    failed = true;
    haltScripts(std::string("error in a script: ") + e.what());
  } catch (...) {
    problem("error in a script");
    failed = true;
    haltScripts("error in a script");
  }
  if (failed) {
    ok = false;
    // A nested run (the host ran a frame for a Call action): the outer script is abandoned
    // too, at its next instruction, so no exception passes through the host's code.
    if (!outermost) abandonPending_ = true;
  }
  // A nested body that succeeded still reports failure when an earlier nested run left the outer
  // script marked for abandonment.
  if (abandonPending_) ok = false;
  // Only the outermost run clears the pending abandonment and the run count, and only there may
  // garbage be collected.
  if (outermost) {
    abandonPending_ = false;
    runInstructions = 0;
    try {
      collectGarbageIfDue();
    } catch (const std::bad_alloc&) {
      haltScripts("out of memory");
    }
  }
  return ok;
}

bool Vm::runActions(ClipId clip, std::span<const std::uint8_t> actions, int version) {
  // Copies the bytes so the shared buffer outlives the caller's span.
  auto bytes = std::make_shared<const std::vector<std::uint8_t>>(actions.begin(), actions.end());
  return runActions(clip, bytes, 0, bytes->size(), version);
}

bool Vm::runActions(ClipId clip, std::shared_ptr<const std::vector<std::uint8_t>> actions,
                    std::size_t start, std::size_t end, int version) {
  // A range outside the buffer runs nothing and reports failure.
  if (!actions || end > actions->size() || start > end) return false;
  // Wrapped by reference, the call allocates nothing for the body.
  auto body = [&] { RunBlock(*this, clip, actions, start, end, version); };
  return topLevel("frame actions", std::ref(body));
}

bool Vm::callClipMethod(ClipId clip, const std::string& name, std::vector<Value> args) {
  auto body = [&] {
    Object* o = clipObject(clip);
    Value fn = get(o, name);
    // A missing or non-object method does nothing and the run still succeeds.
    if (fn.isObject()) call(fn, o, std::move(args));
  };
  return topLevel(name.c_str(), std::ref(body));
}

// Like callClipMethod, but on any object.
bool Vm::callMethod(Object* o, const std::string& name, std::vector<Value> args) {
  return topLevel(name.c_str(), [&] {
    Value fn = get(o, name);
    if (fn.isObject()) call(fn, o, std::move(args));
  });
}

void Vm::broadcast(const std::string& source, const std::string& event) {
  // The listeners are looked up as a property of a global object and called in one topLevel, so a
  // failure in one skips those after it. A listener without the handler is passed over.
  topLevel(event.c_str(), [&] {
    Value src = get(global_, source);
    Object* list = get(src.asObject(), "_listeners").asObject();
    if (!list || list->kind != ObjectKind::Array) return;
    const std::vector<Value> listeners = list->elements;  // listeners may change it
    for (const Value& l : listeners) {
      Object* o = l.asObject();
      if (!o) continue;
      Value fn = get(o, event);
      if (fn.isObject()) call(fn, o, {});
    }
  });
}

// Each round picks the earliest interval already due, which costs a scan of every interval per
// run. Repeating intervals are rescheduled from their previous due time, not from now, so they
// keep their cadence.
void Vm::runIntervals() {
  // Each interval runs as often as its period has passed since it last ran, several times in a
  // frame when it is shorter than the frame, in the order they fall due. Periods count from at
  // least kMinIntervalMs; one that falls far behind (a stalled machine) catches up only so far.
  constexpr int kMostRunsPerCall = 64;
  const double now = host_.timeMs();
  for (int runs = 0; runs < kMostRunsPerCall; ++runs) {
    auto next = intervals.end();
    for (auto it = intervals.begin(); it != intervals.end(); ++it)
      if (it->second.dueMs <= now && (next == intervals.end() || it->second.dueMs < next->second.dueMs)) next = it;
    if (next == intervals.end()) return;
    // A copy, because the callback may clear intervals and invalidate `next`; one-shot intervals
    // are removed before they run.
    Interval iv = next->second;
    if (iv.once) intervals.erase(next);
    else next->second.dueMs = iv.dueMs + std::max(iv.periodMs, kMinIntervalMs);
    topLevel("interval", [&] {
      // A method interval looks its method up at each run, so reassigning the method takes effect;
      // a function interval runs with no this.
      if (!iv.methodName.empty()) call(get(iv.thisObj, iv.methodName), iv.thisObj, iv.args);
      else call(iv.function, nullptr, iv.args);
    });
  }
  // After 64 runs the backlog is dropped: anything still overdue is moved to one period from now.
  for (auto& [id, interval] : intervals)
    if (interval.dueMs <= now) interval.dueMs = now + std::max(interval.periodMs, kMinIntervalMs);
}

void Vm::setClipVariable(ClipId clip, const std::string& name, const Value& v) {
  topLevel("variable", [&] {
    Object* o = clipObject(clip);
    // The clip object is both the whole scope chain and the target, and each call has its own
    // topLevel.
    setVariable({o}, o, clip, name, v);
  });
}

Value Vm::clipVariable(ClipId clip, const std::string& name) {
  Value out;
  topLevel("variable", [&] {
    Object* o = clipObject(clip);
    // Stays undefined when the lookup fails.
    out = getVariable({o}, o, clip, name);
  });
  return out;
}

std::optional<std::string> Vm::clipVariableText(ClipId clip, const std::string& name) {
  std::optional<std::string> out;
  topLevel("variable", [&] {
    Object* o = clipObject(clip);
    const Value v = getVariable({o}, o, clip, name);
    // Empty when the variable is undefined or the lookup fails.
    if (!v.isUndefined()) out = toString(v);
  });
  return out;
}

void Vm::setUrlEncodedVariables(ClipId clip, const std::string& query) {
  // '+' becomes a space and %XX a byte, so "x%20y" gives "x y"; a '%' without two hex digits is
  // kept as it is.
  auto decode = [](const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '+') out += ' ';
      else if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
               std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
        out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else out += s[i];
    }
    return out;
  };
  std::size_t pos = 0;
  // `pos` passes the end after the last pair, which ends the loop. Empty pairs such as the middle
  // of "a=1&&b=2" are skipped.
  while (pos <= query.size()) {
    std::size_t amp = query.find('&', pos);
    if (amp == std::string::npos) amp = query.size();
    const std::string pair = query.substr(pos, amp - pos);
    const std::size_t eq = pair.find('=');
    if (!pair.empty())
      setClipVariable(clip, decode(pair.substr(0, eq)), Value(eq == std::string::npos ? "" : decode(pair.substr(eq + 1))));
    pos = amp + 1;
  }
}

// ---------------------------------------------------------------- garbage

void Vm::mark(Object* o, std::vector<Object*>& work) {
  // The flag stops revisits, so cycles end, and queues each object once.
  if (o && !o->marked) {
    o->marked = true;
    work.push_back(o);
  }
}

void Vm::collectGarbage() {
  // Objects held only by a running call's locals are not roots, so collecting during a call could
  // free them.
  if (callDepth != 0) return;
  std::vector<Object*> work;
  for (Object* p : {objectProto, functionProto, arrayProto, stringProto, numberProto, booleanProto,
                    dateProto, clipProto, colorProto, soundProto, errorProto, global_})
    mark(p, work);
  for (auto& [id, o] : clips_) mark(o, work);
  for (auto& [id, c] : registeredClasses) mark(c, work);
  for (auto& [ticket, o] : dataReceivers) mark(o, work);
  for (auto& [id, iv] : intervals) {
    mark(iv.function.asObject(), work);
    mark(iv.thisObj, work);
    for (const Value& a : iv.args) mark(a.asObject(), work);
  }
  // Follows every reference an object holds: prototype, property values, getters, setters,
  // elements, scope, defining clip and super links.
  while (!work.empty()) {
    Object* o = work.back();
    work.pop_back();
    mark(o->proto, work);
    for (const Property& p : o->properties()) {
      mark(p.value.asObject(), work);
      mark(p.getter, work);
      mark(p.setter, work);
    }
    for (const Value& e : o->elements) mark(e.asObject(), work);
    for (Object* s : o->scope) mark(s, work);
    mark(o->definingClip, work);
    mark(o->superThis, work);
    mark(o->superProto, work);
    mark(o->superHome, work);
  }
  std::size_t kept = 0;
  std::size_t held = 0;
  // Compacts heap_ in place, keeping order, and clears the marks for the next collection. An
  // unmarked object is destroyed when a kept one moves into its slot, or by the resize.
  for (auto& o : heap_) {
    if (o->marked) {
      o->marked = false;
      held += objectBytes(*o);
      heap_[kept++] = std::move(o);
    }
  }
  heap_.resize(kept);
  liveAfterCollect_ = kept;
  // The charge restarts from the exact size of what was kept, with the next recount a quarter of
  // maxHeldBytes above it, and never below maxHeldBytes.
  chargedBytes_ = held;
  recountAt_ = std::max(limits_.maxHeldBytes, held + limits_.maxHeldBytes / 4);
}

}  // namespace swf::avm1
