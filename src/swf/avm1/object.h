#pragma once
// Objects of the script world: a property table in insertion order, a prototype link, and the
// data of the few kinds that carry more (functions, arrays, boxed primitives, dates, clips).
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "swf/avm1/value.h"

namespace swf::avm1 {

class Vm;
struct FunctionCode;

enum PropertyFlags : std::uint8_t {
  kDontEnum = 1,
  kDontDelete = 2,
  kReadOnly = 4,
};

struct Property {
  std::string name;  // as first written, for enumeration
  Value value;
  Object* getter = nullptr;  // addProperty: both set, or neither
  Object* setter = nullptr;
  std::uint8_t flags = 0;
};

enum class ObjectKind : std::uint8_t {
  Plain,
  Function,
  Array,
  Boolean,
  Number,
  String,
  Date,
  Clip,
  Super,
  Color,
  Sound,
  XmlNode,
};

struct Args;
using NativeFunction = Value (*)(Vm& vm, Object* self, Args& args);

// Identifies a clip of the host's display list; 0 is no clip.
using ClipId = std::uint32_t;

struct Object {
  ObjectKind kind = ObjectKind::Plain;
  Object* proto = nullptr;  // __proto__
  bool marked = false;

  // Functions: native code or script code (never both).
  NativeFunction native = nullptr;
  NativeFunction nativeConstruct = nullptr;  // `new` on a native class, when it differs
  std::shared_ptr<const FunctionCode> code;
  std::vector<Object*> scope;  // the scope chain the script function was defined in
  Object* definingClip = nullptr;

  std::vector<Value> elements;  // Array
  Value primitive;              // Boolean, Number, String wrappers; Date keeps its time here
  ClipId clip = 0;              // Clip, Color, Sound: the clip they act on
  Object* superThis = nullptr;  // Super: the `this` of the method that asked for it
  Object* superProto = nullptr; // Super: where the lookup of super's members starts
  Object* superHome = nullptr;  // Super: the prototype the running method was found on
  std::string path;             // Clip: the target path the object was made for

  const Property* find(const std::string& key) const;
  Property* find(const std::string& key);
  // Adds or replaces an own property; `flags` apply only to a new one.
  Property& put(const std::string& name, const std::string& key, Value value, std::uint8_t flags = 0);
  bool erase(const std::string& key);
  const std::vector<Property>& properties() const { return props_; }
  std::vector<Property>& properties() { return props_; }

 private:
  std::vector<Property> props_;
  std::unordered_map<std::string, std::uint32_t> index_;
};

}  // namespace swf::avm1
