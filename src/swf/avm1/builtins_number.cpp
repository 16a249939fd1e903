// Number, Boolean and Math.
#include <cfloat>
#include <cmath>

#include "swf/avm1/vm.h"

namespace swf::avm1 {

namespace {

// For a Number wrapper this reads the stored primitive directly; any other object goes through
// vm.toNumber, and a null `this` gives NaN.
double numberOf(Vm& vm, Object* self) {
  if (self && self->kind == ObjectKind::Number) return self->primitive.asNumber();
  return self ? vm.toNumber(Value(self)) : NAN;
}

// Called as a plain function, Number returns a primitive rather than an object, and with no
// arguments it returns 0.
Value numberCall(Vm& vm, Object*, Args& a) { return Value(a.size() ? vm.toNumber(a[0]) : 0.0); }
// Under `new`, the object the VM already made is turned into a Number wrapper in place by setting
// its kind and storing the converted primitive, so numberOf can later read it back without
// conversion.
Value numberConstruct(Vm& vm, Object* self, Args& a) {
  self->kind = ObjectKind::Number;
  self->primitive = Value(a.size() ? vm.toNumber(a[0]) : 0.0);
  return Value(self);
}
Value numberToString(Vm& vm, Object* self, Args& a) {
  const double n = numberOf(vm, self);
  // An undefined radix means 10; anything else goes through ToInt32, so "16" gives 16 and 2.9
  // gives 2, and the result is passed to NumberToRadixString as it is.
  const int radix = a[0].isUndefined() ? 10 : ToInt32(vm.toNumber(a[0]));
  return Value(NumberToRadixString(n, radix));
}
Value numberValueOf(Vm& vm, Object* self, Args&) { return Value(numberOf(vm, self)); }

Value booleanCall(Vm& vm, Object*, Args& a) { return Value(vm.toBoolean(a[0])); }
Value booleanConstruct(Vm& vm, Object* self, Args& a) {
  self->kind = ObjectKind::Boolean;
  self->primitive = Value(vm.toBoolean(a[0]));
  return Value(self);
}
// Only a Boolean wrapper holding true prints "true"; every other `this`, including a Number or a
// plain object, prints "false".
Value booleanToString(Vm&, Object* self, Args&) {
  return Value(self && self->kind == ObjectKind::Boolean && self->primitive.asBoolean() ? "true" : "false");
}
Value booleanValueOf(Vm&, Object* self, Args&) {
  return Value(self && self->kind == ObjectKind::Boolean && self->primitive.asBoolean());
}

// Adapts any one-argument double function into a native method: the first argument is converted
// with toNumber and the result of F is returned as a Number.
template <double (*F)(double)>
Value unary(Vm& vm, Object*, Args& a) {
  return Value(F(vm.toNumber(a[0])));
}
// This rounds halves upward, not away from zero: 2.5 gives 3, -2.5 gives -2 and -2.6 gives -3.
double roundHalfUp(double x) { return std::floor(x + 0.5); }
Value atan2Fn(Vm& vm, Object*, Args& a) { return Value(std::atan2(vm.toNumber(a[0]), vm.toNumber(a[1]))); }
Value powFn(Vm& vm, Object*, Args& a) { return Value(std::pow(vm.toNumber(a[0]), vm.toNumber(a[1]))); }
// With no arguments the result is Infinity. Once a NaN is seen it sticks: for min(3, NaN, 1), m
// becomes NaN at the second argument, and the third keeps it because isnan(m) holds.
Value minFn(Vm& vm, Object*, Args& a) {
  if (a.size() == 0) return Value(INFINITY);
  double m = vm.toNumber(a[0]);
  for (std::size_t i = 1; i < a.size(); ++i) {
    const double x = vm.toNumber(a[i]);
    if (std::isnan(x) || x < m) m = std::isnan(m) ? m : x;
  }
  return Value(m);
}
// This mirrors minFn with the comparison reversed, and with no arguments it returns -Infinity.
Value maxFn(Vm& vm, Object*, Args& a) {
  if (a.size() == 0) return Value(-INFINITY);
  double m = vm.toNumber(a[0]);
  for (std::size_t i = 1; i < a.size(); ++i) {
    const double x = vm.toNumber(a[i]);
    if (std::isnan(x) || x > m) m = std::isnan(m) ? m : x;
  }
  return Value(m);
}
// Dividing by 2^32 maps any value from 0 to 4294967295 into [0, 1).
Value randomFn(Vm& vm, Object*, Args&) { return Value(vm.host().randomBits() / 4294967296.0); }

}  // namespace

// The prototype is saved in vm.numberProto and cross-linked with the constructor through hidden
// prototype and constructor slots. The constants are hidden properties of the constructor itself.
void InstallNumberBuiltins(Vm& vm) {
  Object* proto = vm.newObject();
  vm.numberProto = proto;
  Object* number = vm.newNative(numberCall, numberConstruct);
  vm.hidden(number, "prototype", proto);
  vm.hidden(proto, "constructor", number);
  vm.method(proto, "toString", numberToString);
  vm.method(proto, "valueOf", numberValueOf);
  vm.hidden(number, "MAX_VALUE", Value(DBL_MAX));
  // This is the smallest positive subnormal double, not DBL_MIN, which is the smallest normal one.
  vm.hidden(number, "MIN_VALUE", Value(4.9406564584124654e-324));
  vm.hidden(number, "NaN", Value(NAN));
  vm.hidden(number, "NEGATIVE_INFINITY", Value(-INFINITY));
  vm.hidden(number, "POSITIVE_INFINITY", Value(INFINITY));
  vm.hidden(vm.global(), "Number", number);

  Object* bproto = vm.newObject();
  vm.booleanProto = bproto;
  Object* boolean = vm.newNative(booleanCall, booleanConstruct);
  vm.hidden(boolean, "prototype", bproto);
  vm.hidden(bproto, "constructor", boolean);
  vm.method(bproto, "toString", booleanToString);
  vm.method(bproto, "valueOf", booleanValueOf);
  vm.hidden(vm.global(), "Boolean", boolean);
}

// Math is a plain object rather than a constructor. Every one-argument function is an instance of
// the unary template, and the constants are hidden.
void InstallMathBuiltins(Vm& vm) {
  Object* math = vm.newObject();
  vm.method(math, "abs", unary<std::fabs>);
  vm.method(math, "acos", unary<std::acos>);
  vm.method(math, "asin", unary<std::asin>);
  vm.method(math, "atan", unary<std::atan>);
  vm.method(math, "ceil", unary<std::ceil>);
  vm.method(math, "cos", unary<std::cos>);
  vm.method(math, "exp", unary<std::exp>);
  vm.method(math, "floor", unary<std::floor>);
  vm.method(math, "log", unary<std::log>);
  // Because round uses roundHalfUp and not std::round, Math.round(-2.5) gives -2 here.
  vm.method(math, "round", unary<roundHalfUp>);
  vm.method(math, "sin", unary<std::sin>);
  vm.method(math, "sqrt", unary<std::sqrt>);
  vm.method(math, "tan", unary<std::tan>);
  vm.method(math, "atan2", atan2Fn);
  vm.method(math, "pow", powFn);
  vm.method(math, "min", minFn);
  vm.method(math, "max", maxFn);
  vm.method(math, "random", randomFn);
  vm.hidden(math, "E", Value(2.718281828459045));
  vm.hidden(math, "LN10", Value(2.302585092994046));
  vm.hidden(math, "LN2", Value(0.6931471805599453));
  vm.hidden(math, "LOG10E", Value(0.4342944819032518));
  vm.hidden(math, "LOG2E", Value(1.4426950408889634));
  vm.hidden(math, "PI", Value(3.141592653589793));
  vm.hidden(math, "SQRT1_2", Value(0.7071067811865476));
  vm.hidden(math, "SQRT2", Value(1.4142135623730951));
  vm.hidden(vm.global(), "Math", math);
}

}  // namespace swf::avm1
