// String: the methods work on characters of the movie's text encoding.
#include <cmath>

#include "swf/avm1/vm.h"

namespace swf::avm1 {

namespace {

// The text a String method works on: the wrapper's value, or `this` turned into text.
std::string text(Vm& vm, Object* self) {
  if (self && self->kind == ObjectKind::String) return self->primitive.asString();
  return self ? vm.toString(Value(self)) : std::string();
}

// The offsets hold the start byte of each character plus a final end offset, so the character
// count is offsets.size() - 1 and character k spans offsets[k]..offsets[k+1]. For example, "aXb"
// with X two bytes long gives offsets {0,1,3,4} and size 3.
struct Chars {
  Chars(Vm& vm, std::string s) : str(std::move(s)), offsets(CharOffsets(str, vm.encoding())) {}
  std::size_t size() const { return offsets.size() - 1; }
  std::string sub(std::size_t from, std::size_t to) const {
    if (from >= to) return {};
    return str.substr(offsets[from], offsets[to] - offsets[from]);
  }
  // Character index of a byte offset that starts a character.
  std::size_t indexOfByte(std::size_t byte) const {
    // lower_bound returns the first offset at or after the given byte. A byte in the middle of a
    // character therefore maps to the next character, and callers check offsets[k] == byte.
    return static_cast<std::size_t>(std::lower_bound(offsets.begin(), offsets.end(), byte) - offsets.begin());
  }
  std::string str;
  std::vector<std::size_t> offsets;
};

// NaN and negative indexes become 0, and indexes past n become n.
std::size_t clampIndex(double i, std::size_t n) {
  if (std::isnan(i) || i < 0) return 0;
  return i > static_cast<double>(n) ? n : static_cast<std::size_t>(i);
}

Value stringCall(Vm& vm, Object*, Args& a) { return Value(a.size() ? vm.toString(a[0]) : std::string()); }
Value stringConstruct(Vm& vm, Object* self, Args& a) {
  self->kind = ObjectKind::String;
  self->primitive = Value(a.size() ? vm.toString(a[0]) : std::string());
  return Value(self);
}
Value toStringFn(Vm& vm, Object* self, Args&) { return Value(text(vm, self)); }
Value charAt(Vm& vm, Object* self, Args& a) {
  Chars c(vm, text(vm, self));
  const double i = ToInteger(vm.toNumber(a[0]));
  // An index out of range gives "" here, while charCodeAt gives NaN for the same case.
  if (i < 0 || i >= static_cast<double>(c.size())) return Value("");
  return Value(c.sub(static_cast<std::size_t>(i), static_cast<std::size_t>(i) + 1));
}
Value charCodeAt(Vm& vm, Object* self, Args& a) {
  Chars c(vm, text(vm, self));
  const double i = ToInteger(vm.toNumber(a[0]));
  if (i < 0 || i >= static_cast<double>(c.size())) return Value(NAN);
  const auto k = static_cast<std::size_t>(i);
  return Value(static_cast<double>(CharCodeAt(c.str, c.offsets[k], c.offsets[k + 1], vm.encoding())));
}
Value concat(Vm& vm, Object* self, Args& a) {
  std::string s = text(vm, self);
  // checkedString is applied after each step, so the length check runs as the string grows.
  for (const Value& v : a.list) s = vm.checkedString(s + vm.toString(v));
  return Value(s);
}
Value indexOf(Vm& vm, Object* self, Args& a) {
  Chars c(vm, text(vm, self));
  const std::string needle = vm.toString(a[0]);
  // The start index is clamped and turned into a byte offset. A byte match that begins inside a
  // multibyte character is skipped. An empty needle returns the start index.
  std::size_t from = c.offsets[clampIndex(ToInteger(vm.toNumber(a[1])), c.size())];
  for (std::size_t pos = c.str.find(needle, from); pos != std::string::npos; pos = c.str.find(needle, pos + 1)) {
    const std::size_t k = c.indexOfByte(pos);
    if (k < c.offsets.size() && c.offsets[k] == pos) return Value(static_cast<double>(k));
  }
  return Value(-1.0);
}
Value lastIndexOf(Vm& vm, Object* self, Args& a) {
  Chars c(vm, text(vm, self));
  const std::string needle = vm.toString(a[0]);
  std::size_t limit = c.size();
  // A NaN fromIndex searches from the end. Index size() is included because offsets[size()] equals
  // the byte length, so an empty needle matches at the last position.
  if (a.size() > 1 && !std::isnan(vm.toNumber(a[1]))) limit = clampIndex(ToInteger(vm.toNumber(a[1])), c.size());
  for (std::size_t k = limit + 1; k-- > 0;) {
    if (c.offsets[k] + needle.size() <= c.str.size() && c.str.compare(c.offsets[k], needle.size(), needle) == 0)
      return Value(static_cast<double>(k));
  }
  return Value(-1.0);
}
Value slice(Vm& vm, Object* self, Args& a) {
  Chars c(vm, text(vm, self));
  const double n = static_cast<double>(c.size());
  // A negative index counts from the end, so "hello".slice(-3) starts at 2 and gives "llo". A `to`
  // below `from` gives "".
  auto rel = [&](const Value& v, double fallback) {
    if (v.isUndefined()) return fallback;
    double i = ToInteger(vm.toNumber(v));
    if (i < 0) i = std::max(0.0, n + i);
    return std::min(i, n);
  };
  const double from = rel(a[0], 0), to = rel(a[1], n);
  return Value(c.sub(static_cast<std::size_t>(from), static_cast<std::size_t>(std::max(from, to))));
}
Value substring(Vm& vm, Object* self, Args& a) {
  Chars c(vm, text(vm, self));
  std::size_t from = clampIndex(ToInteger(vm.toNumber(a[0])), c.size());
  std::size_t to = a[1].isUndefined() ? c.size() : clampIndex(ToInteger(vm.toNumber(a[1])), c.size());
  // Swapped bounds are accepted, so substring(4, 1) equals substring(1, 4).
  if (from > to) std::swap(from, to);
  return Value(c.sub(from, to));
}
Value substr(Vm& vm, Object* self, Args& a) {
  Chars c(vm, text(vm, self));
  const double n = static_cast<double>(c.size());
  double from = ToInteger(vm.toNumber(a[0]));
  if (from < 0) from = std::max(0.0, n + from);
  from = std::min(from, n);
  // The count is clamped to what remains: "hello".substr(-2, 5) starts at 3, clamps the count to 2
  // and gives "lo".
  double count = a[1].isUndefined() ? n - from : ToInteger(vm.toNumber(a[1]));
  count = std::clamp(count, 0.0, n - from);
  return Value(c.sub(static_cast<std::size_t>(from), static_cast<std::size_t>(from + count)));
}
Value split(Vm& vm, Object* self, Args& a) {
  const std::string s = text(vm, self);
  std::vector<Value> parts;
  // An undefined separator gives a one-element array holding the whole string.
  if (a[0].isUndefined()) {
    parts.push_back(Value(s));
    return Value(vm.newArray(std::move(parts)));
  }
  const std::string sep = vm.toString(a[0]);
  // With no limit given, the limit is 4294967295; a limit of 0 or below gives an empty array.
  const double limit = a[1].isUndefined() ? 4294967295.0 : ToInteger(vm.toNumber(a[1]));
  // An empty separator splits into single characters of the movie's encoding, not single bytes.
  if (sep.empty()) {
    Chars c(vm, s);
    for (std::size_t i = 0; i < c.size() && static_cast<double>(parts.size()) < limit; ++i) {
      vm.checkArrayLength(parts.size() + 1);
      parts.push_back(Value(c.sub(i, i + 1)));
    }
  } else {
    // Separators are matched byte by byte. A trailing separator adds an empty last piece:
    // "a,b,".split(",") gives "a", "b", "".
    std::size_t pos = 0;
    while (static_cast<double>(parts.size()) < limit) {
      vm.checkArrayLength(parts.size() + 1);
      const std::size_t hit = s.find(sep, pos);
      parts.push_back(Value(s.substr(pos, hit == std::string::npos ? std::string::npos : hit - pos)));
      if (hit == std::string::npos) break;
      pos = hit + sep.size();
    }
  }
  return Value(vm.newArray(std::move(parts)));
}
std::string changeCase(Vm& vm, const std::string& s, bool upper) {
  // ASCII letters only; the bytes of multibyte characters stay as they are.
  Chars c(vm, s);
  std::string out = s;
  for (std::size_t k = 0; k < c.size(); ++k) {
    // Only one-byte characters are changed, so a byte inside a multibyte character that looks like
    // an ASCII letter stays as it is.
    if (c.offsets[k + 1] - c.offsets[k] != 1) continue;
    char& ch = out[c.offsets[k]];
    if (upper && ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    if (!upper && ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return out;
}
Value toUpperCase(Vm& vm, Object* self, Args&) { return Value(changeCase(vm, text(vm, self), true)); }
Value toLowerCase(Vm& vm, Object* self, Args&) { return Value(changeCase(vm, text(vm, self), false)); }
Value fromCharCode(Vm& vm, Object*, Args& a) {
  std::string s;
  // Each code is cut to 16 bits, so 65601 acts as 65, and the result is encoded in the movie's
  // text encoding.
  for (const Value& v : a.list) s += CharFromCode(ToUint32(vm.toNumber(v)) & 0xFFFF, vm.encoding());
  return Value(vm.checkedString(s));
}

}  // namespace

void InstallStringBuiltins(Vm& vm) {
  Object* proto = vm.newObject();
  vm.stringProto = proto;
  Object* string = vm.newNative(stringCall, stringConstruct);
  vm.hidden(string, "prototype", proto);
  vm.hidden(proto, "constructor", string);
  vm.method(proto, "toString", toStringFn);
  // valueOf shares toString's native, so both return the same text.
  vm.method(proto, "valueOf", toStringFn);
  vm.method(proto, "charAt", charAt);
  vm.method(proto, "charCodeAt", charCodeAt);
  vm.method(proto, "concat", concat);
  vm.method(proto, "indexOf", indexOf);
  vm.method(proto, "lastIndexOf", lastIndexOf);
  vm.method(proto, "slice", slice);
  vm.method(proto, "substring", substring);
  vm.method(proto, "substr", substr);
  vm.method(proto, "split", split);
  vm.method(proto, "toUpperCase", toUpperCase);
  vm.method(proto, "toLowerCase", toLowerCase);
  vm.method(string, "fromCharCode", fromCharCode);
  vm.hidden(vm.global(), "String", string);
}

}  // namespace swf::avm1
