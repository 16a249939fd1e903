// Object and Function, and the prototype methods every object shares.
#include "swf/avm1/vm.h"

namespace swf::avm1 {

namespace {

// Called without `new`, a null or undefined argument gives a fresh plain object; anything else
// goes through vm.toObject.
Value objectCall(Vm& vm, Object*, Args& a) {
  if (a[0].isNullish()) return Value(vm.newObject());
  return Value(vm.toObject(a[0]));
}
// Under `new`, a nullish argument keeps the object the VM just created. Otherwise the toObject
// result is returned in place of `self`.
Value objectConstruct(Vm& vm, Object* self, Args& a) {
  if (a[0].isNullish()) return Value(self);
  return Value(vm.toObject(a[0]));
}

// Function objects report "[type Function]" and every other `this` reports "[object Object]".
Value objectToString(Vm&, Object* self, Args&) {
  if (self && self->kind == ObjectKind::Function) return Value("[type Function]");
  return Value("[object Object]");
}
// Number, String and Boolean wrappers give back their stored primitive, and any other object
// returns itself.
Value objectValueOf(Vm&, Object* self, Args&) {
  if (self && (self->kind == ObjectKind::Number || self->kind == ObjectKind::String ||
               self->kind == ObjectKind::Boolean))
    return self->primitive;
  return Value(self);
}
// For an array, hasProperty can see a name that find does not, such as an element index. Detaching
// the prototype for a moment limits hasProperty to the array itself. The prototype must be
// restored before returning, or the array would lose its inherited members.
Value hasOwnProperty(Vm& vm, Object* self, Args& a) {
  if (!self) return Value(false);
  const std::string name = vm.toString(a[0]);
  if (self->kind == ObjectKind::Array && vm.hasProperty(self, name) && !self->find(vm.key(name))) {
    Object* proto = self->proto;
    self->proto = nullptr;
    const bool own = vm.hasProperty(self, name);
    self->proto = proto;
    return Value(own);
  }
  return Value(self->find(vm.key(name)) != nullptr);
}
Value isPropertyEnumerable(Vm& vm, Object* self, Args& a) {
  // Only a property in the object's own table counts, so an inherited or missing name gives false.
  const Property* p = self ? self->find(vm.key(vm.toString(a[0]))) : nullptr;
  return Value(p && !(p->flags & kDontEnum));
}
// The walk starts at the argument's prototype, so x.isPrototypeOf(x) is false unless the chain
// loops back. It also stops after 256 links, which ends a cyclic chain.
Value isPrototypeOf(Vm&, Object* self, Args& a) {
  Object* o = a[0].asObject();
  for (int d = 0; o && d < 256; ++d) {
    o = o->proto;
    if (o == self) return Value(true);
  }
  return Value(false);
}
// This needs a non-empty name and a function getter. A setter that is not a function is stored as
// null. The put replaces any existing value with undefined.
Value addProperty(Vm& vm, Object* self, Args& a) {
  Object* getter = a[1].asObject();
  Object* setter = a[2].asObject();
  const std::string name = vm.toString(a[0]);
  if (!self || name.empty() || !getter || getter->kind != ObjectKind::Function) return Value(false);
  Property& p = self->put(name, vm.key(name), Value());
  p.getter = getter;
  p.setter = setter && setter->kind == ObjectKind::Function ? setter : nullptr;
  return Value(true);
}
// A function constructor is stored under the name's key, and anything else removes that
// registration. Only an empty name is rejected.
Value registerClass(Vm& vm, Object*, Args& a) {
  const std::string name = vm.toString(a[0]);
  Object* ctor = a[1].asObject();
  if (name.empty()) return Value(false);
  if (ctor && ctor->kind == ObjectKind::Function) vm.registeredClasses[vm.key(name)] = ctor;
  else vm.registeredClasses.erase(vm.key(name));
  return Value(true);
}

// The first argument becomes `this` through toObject, and the rest become the arguments. With zero
// or one argument the list is empty.
Value functionCall(Vm& vm, Object* self, Args& a) {
  std::vector<Value> rest(a.list.size() > 1 ? a.list.begin() + 1 : a.list.end(), a.list.end());
  return vm.call(Value(self), vm.toObject(a[0]), std::move(rest));
}
// Only an Array's elements are used as arguments. Any other second argument, including a non-array
// object, calls the function with none.
Value functionApply(Vm& vm, Object* self, Args& a) {
  std::vector<Value> list;
  if (Object* arr = a[1].asObject()) {
    if (arr->kind == ObjectKind::Array) list = arr->elements;
  }
  return vm.call(Value(self), vm.toObject(a[0]), std::move(list));
}
// The Function constructor ignores its arguments and returns a new plain object.
Value functionCtor(Vm& vm, Object*, Args&) { return Value(vm.newObject()); }

// ASSetPropFlags(object, names, set, clear): names is null (all), an array or "a,b,c".
Value setPropFlags(Vm& vm, Object*, Args& a) {
  Object* o = a[0].asObject();
  if (!o) return Value();
  // Only the low three bits are kept: a set mask of 9 acts as 1, and 7 sets all three.
  const auto setBits = static_cast<std::uint8_t>(ToUint32(vm.toNumber(a[2])) & 7);
  const auto clearBits = static_cast<std::uint8_t>(ToUint32(vm.toNumber(a[3])) & 7);
  std::vector<std::string> names;
  if (Object* list = a[1].asObject(); list && list->kind == ObjectKind::Array) {
    for (const Value& v : list->elements) names.push_back(vm.key(vm.toString(v)));
  } else if (!a[1].isNull()) {
    const std::string s = vm.toString(a[1]);
    std::size_t pos = 0;
    // Using <= keeps empty pieces. "a,,b" gives "a", "", "b"; a trailing comma adds an empty name;
    // an empty string gives a single empty name.
    while (pos <= s.size()) {
      std::size_t comma = s.find(',', pos);
      if (comma == std::string::npos) comma = s.size();
      names.push_back(vm.key(s.substr(pos, comma - pos)));
      pos = comma + 1;
    }
  }
  for (Property& p : o->properties()) {
    // A null name list selects every own property. Otherwise names are compared through vm.key on
    // both sides, so they match however the key normalises them.
    bool chosen = a[1].isNull();
    for (const auto& n : names) chosen = chosen || vm.key(p.name) == n;
    // The clear mask is applied before the set mask, so a bit present in both ends up set.
    if (chosen) p.flags = static_cast<std::uint8_t>((p.flags & ~clearBits) | setBits);
  }
  return Value();
}

}  // namespace

// objectProto and functionProto already exist on the VM, so this step only fills them in and links
// them to their constructors.
void InstallObjectBuiltins(Vm& vm) {
  Object* g = vm.global();
  Object* proto = vm.objectProto;
  vm.method(proto, "toString", objectToString);
  vm.method(proto, "valueOf", objectValueOf);
  vm.method(proto, "hasOwnProperty", hasOwnProperty);
  vm.method(proto, "isPropertyEnumerable", isPropertyEnumerable);
  vm.method(proto, "isPrototypeOf", isPrototypeOf);
  vm.method(proto, "addProperty", addProperty);
  Object* object = vm.newNative(objectCall, objectConstruct);
  vm.hidden(object, "prototype", proto);
  vm.hidden(proto, "constructor", object);
  vm.method(object, "registerClass", registerClass);
  vm.hidden(g, "Object", object);

  Object* fproto = vm.functionProto;
  vm.method(fproto, "call", functionCall);
  vm.method(fproto, "apply", functionApply);
  Object* function = vm.newNative(functionCtor);
  vm.hidden(function, "prototype", fproto);
  vm.hidden(fproto, "constructor", function);
  vm.hidden(g, "Function", function);

  // ASSetPropFlags is installed as a global function, not as a member of Object.
  vm.method(g, "ASSetPropFlags", setPropFlags);
}

}  // namespace swf::avm1
