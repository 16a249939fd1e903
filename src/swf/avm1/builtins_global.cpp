// Global functions: parsing numbers, url escaping, time, chance, intervals, and Error.
#include <cmath>

#include "swf/avm1/vm.h"

namespace swf::avm1 {

// Only ASCII letters and digits pass through. Every other byte, space and bytes of 0x80 and above
// included, becomes an uppercase %XX, so "a b" becomes "a%20b".
std::string UrlEscape(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string UrlUnescape(const std::string& s) {
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A '%' without two hex digits after it is kept as a literal character. '+' is not turned into
    // a space.
    if (s[i] == '%' && i + 2 < s.size() + 0 && digit(s[i + 1]) >= 0 && digit(s[i + 2]) >= 0) {
      out += static_cast<char>(digit(s[i + 1]) * 16 + digit(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string EncodeClipVariables(Vm& vm, ClipId clip) {
  Object* o = vm.clipObject(clip);
  if (!o) return "";
  std::string out;
  for (const Property& p : o->properties()) {
    // Hidden, object-valued and accessor properties are skipped. The rest are joined as escaped
    // name=value pairs, separated by '&'.
    if ((p.flags & kDontEnum) || p.value.isObject() || p.getter) continue;
    if (!out.empty()) out += '&';
    out += UrlEscape(p.name) + '=' + UrlEscape(vm.toString(p.value));
    vm.checkedString(out);
  }
  return out;
}

namespace {

Value parseIntFn(Vm& vm, Object*, Args& a) {
  const std::string s = vm.toString(a[0]);
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  // A missing or undefined radix is left at 0 and guessed from the prefix below.
  int radix = a.size() > 1 && !a[1].isUndefined() ? ToInt32(vm.toNumber(a[1])) : 0;
  if (radix == 0) {
    // "0x" means hex and skips the prefix, and a leading 0 means octal, so "012" gives 10. A lone
    // "0" stays decimal.
    if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) radix = 16, i += 2;
    else if (i + 1 < s.size() && s[i] == '0') radix = 8;
    else radix = 10;
  } else if (radix == 16 && i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    i += 2;
  }
  if (radix < 2 || radix > 36) return Value(NAN);
  double v = 0;
  bool any = false;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    // Characters that are not letters or digits map to 99, which ends the scan under any radix.
    // parseInt("12px") is therefore 12.
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'z' ? c - 'a' + 10 : c >= 'A' && c <= 'Z' ? c - 'A' + 10 : 99;
    if (d >= radix) break;
    v = v * radix + d;
    any = true;
  }
  // A string with no digit before the first invalid character gives NaN, for example "px12".
  if (!any) return Value(NAN);
  return Value(negative ? -v : v);
}

Value parseFloatFn(Vm& vm, Object*, Args& a) {
  const std::string s = vm.toString(a[0]);
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
  // The longest prefix that reads as a number.
  std::size_t j = i;
  if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
  bool digits = false;
  while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j, digits = true;
  if (j < s.size() && s[j] == '.') {
    ++j;
    while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j, digits = true;
  }
  // A sign or "." without any digits gives NaN.
  if (!digits) return Value(NAN);
  // An exponent counts only when digits follow it, so "1e" reads as 1 and "1e5x" as 100000.
  if (j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
    std::size_t k = j + 1;
    if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
    if (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) {
      while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) ++k;
      j = k;
    }
  }
  // Only the accepted prefix goes to strtod, so trailing text cannot change the result.
  return Value(std::strtod(s.substr(i, j - i).c_str(), nullptr));
}

Value isNaNFn(Vm& vm, Object*, Args& a) { return Value(std::isnan(vm.toNumber(a[0]))); }
Value isFiniteFn(Vm& vm, Object*, Args& a) { return Value(std::isfinite(vm.toNumber(a[0]))); }
Value escapeFn(Vm& vm, Object*, Args& a) { return Value(vm.checkedString(UrlEscape(vm.toString(a[0])))); }
Value unescapeFn(Vm& vm, Object*, Args& a) { return Value(UrlUnescape(vm.toString(a[0]))); }
Value intFn(Vm& vm, Object*, Args& a) { return Value(ToInteger(vm.toNumber(a[0]))); }
Value getTimerFn(Vm& vm, Object*, Args&) { return Value(std::floor(vm.host().timeMs())); }
Value randomFn(Vm& vm, Object*, Args& a) {
  const double max = ToInteger(vm.toNumber(a[0]));
  // A maximum that is NaN or below 1 returns 0.
  if (!(max >= 1)) return Value(0.0);
  // The host bits are divided by 2^32 to give a fraction, which is scaled by the maximum and
  // floored. Bits of 2147483648 with a maximum of 10 give 5.
  return Value(std::floor(vm.host().randomBits() / 4294967296.0 * std::min(max, 4294967295.0)));
}
Value getVersionFn(Vm&, Object*, Args&) { return Value("WIN 8,0,0,0"); }

// setInterval(function, ms, args...) or setInterval(object, "method", ms, args...).
Value addInterval(Vm& vm, Args& a, bool once) {
  Vm::Interval iv;
  std::size_t next;
  Object* first = a[0].asObject();
  // A function first argument is the callback. An object followed by a string names a method to
  // call on that object. Anything else registers nothing and returns undefined.
  if (first && first->kind == ObjectKind::Function) {
    iv.function = a[0];
    next = 1;
  } else if (first && a[1].isString()) {
    iv.thisObj = first;
    iv.methodName = a[1].asString();
    next = 2;
  } else {
    return Value();
  }
  const double ms = vm.toNumber(a[next]);
  // A period that is non-finite, zero or negative becomes 0.
  iv.periodMs = std::isfinite(ms) && ms > 0 ? ms : 0;
  iv.dueMs = vm.host().timeMs() + iv.periodMs;
  iv.once = once;
  // Extra arguments stop at index 63, so at most 62 are kept for a function and 61 for a method.
  for (std::size_t i = next + 1; i < a.size() && i < 64; ++i) iv.args.push_back(a[i]);
  if (vm.intervals.size() >= 10000) vm.abandon("too many intervals");
  // Ids come from a counter shared by intervals and timeouts, which lets clearInterval and
  // clearTimeout remove either kind.
  const int id = vm.nextIntervalId++;
  vm.intervals[id] = std::move(iv);
  return Value(static_cast<double>(id));
}
Value setIntervalFn(Vm& vm, Object*, Args& a) { return addInterval(vm, a, false); }
Value updateAfterEventFn(Vm& vm, Object*, Args&) {
  vm.host().updateAfterEvent();
  return Value();
}
Value setTimeoutFn(Vm& vm, Object*, Args& a) { return addInterval(vm, a, true); }
Value clearIntervalFn(Vm& vm, Object*, Args& a) {
  const double id = vm.toNumber(a[0]);
  // The id is clamped into int range before erasing. An unknown id leaves the table unchanged.
  if (std::isfinite(id)) vm.intervals.erase(static_cast<int>(std::clamp(id, -1.0, 2e9)));
  return Value();
}

Value errorCtor(Vm& vm, Object* self, Args& a) {
  // The message is set only when one is given. Otherwise "Error" is inherited from the prototype.
  if (self && !a[0].isUndefined()) vm.set(self, "message", a[0]);
  return Value(self);
}
Value errorToString(Vm& vm, Object* self, Args&) { return Value(vm.toString(vm.get(self, "message"))); }

}  // namespace

void InstallGlobalFunctions(Vm& vm) {
  Object* g = vm.global();
  vm.method(g, "parseInt", parseIntFn);
  vm.method(g, "parseFloat", parseFloatFn);
  vm.method(g, "isNaN", isNaNFn);
  vm.method(g, "isFinite", isFiniteFn);
  vm.method(g, "escape", escapeFn);
  vm.method(g, "unescape", unescapeFn);
  vm.method(g, "int", intFn);
  vm.method(g, "getTimer", getTimerFn);
  vm.method(g, "random", randomFn);
  vm.method(g, "getVersion", getVersionFn);
  vm.method(g, "setInterval", setIntervalFn);
  vm.method(g, "updateAfterEvent", updateAfterEventFn);
  vm.method(g, "clearInterval", clearIntervalFn);
  vm.method(g, "setTimeout", setTimeoutFn);
  vm.method(g, "clearTimeout", clearIntervalFn);
  // Both are hidden from enumeration of the global object.
  vm.hidden(g, "NaN", Value(NAN));
  vm.hidden(g, "Infinity", Value(INFINITY));

  // What movies ask about the player they run in.
  Object* system = vm.newObject();
  Object* capabilities = vm.newObject();
  vm.set(capabilities, "version", Value("WIN 8,0,0,0"));
  vm.set(capabilities, "os", Value("Windows XP"));
  vm.set(capabilities, "language", Value("zh-CN"));
  vm.set(capabilities, "playerType", Value("StandAlone"));
  vm.set(capabilities, "manufacturer", Value("Macromedia Windows"));
  // Only these fixed capability values are reported, whatever the host is.
  vm.hidden(system, "capabilities", capabilities);
  vm.hidden(g, "System", system);

  vm.errorProto = vm.newObject();
  Object* error = vm.newNative(errorCtor);
  vm.hidden(error, "prototype", vm.errorProto);
  vm.hidden(vm.errorProto, "constructor", error);
  vm.hidden(vm.errorProto, "message", Value("Error"));
  vm.hidden(vm.errorProto, "name", Value("Error"));
  vm.method(vm.errorProto, "toString", errorToString);
  vm.hidden(g, "Error", error);
}

}  // namespace swf::avm1
