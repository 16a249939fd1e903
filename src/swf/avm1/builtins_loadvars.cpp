// LoadVars: variables as an object of their own, sent and loaded in url-encoded form.
#include "swf/avm1/data_loads.h"
#include "swf/avm1/vm.h"

namespace swf::avm1 {

namespace {

UrlMethod methodNamed(Vm& vm, const Value& v, UrlMethod fallback) {
  if (v.isUndefined()) return fallback;
  std::string s = vm.toString(v);
  for (char& c : s) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return s == "POST" ? UrlMethod::Post : UrlMethod::Get;
}

// "a=1&b=two%20words": each pair becomes a property; '+' is a space.
void decodeInto(Vm& vm, Object* self, const std::string& query) {
  // '+' is turned into a space before unescaping, so an escaped "%2B" still comes out as a literal
  // plus.
  auto unescape = [](std::string s) {
    for (char& c : s)
      if (c == '+') c = ' ';
    return UrlUnescape(s);
  };
  std::size_t pos = 0;
  while (pos < query.size()) {
    std::size_t amp = query.find('&', pos);
    // The last pair has no '&' after it, so amp is set to the end; pos then lands past the end and
    // the loop stops.
    if (amp == std::string::npos) amp = query.size();
    const std::string pair = query.substr(pos, amp - pos);
    pos = amp + 1;
    // Empty segments, as from "a=1&&b=2" or a trailing '&', add nothing.
    if (pair.empty()) continue;
    const std::size_t eq = pair.find('=');
    // With no '=' at all, eq is npos and substr(0, npos) takes the whole pair as the name; "flag"
    // then sets flag to the empty string.
    const std::string name = unescape(pair.substr(0, eq));
    if (name.empty()) continue;
    vm.set(self, name, Value(eq == std::string::npos ? std::string() : unescape(pair.substr(eq + 1))));
  }
}

// The object's enumerable variables, url-encoded; functions and objects are not variables.
std::string encode(Vm& vm, Object* self) {
  std::string out;
  for (const std::string& name : vm.enumerate(self)) {
    const Value v = vm.get(self, name);
    // Values that are objects are left out whole, name included, rather than being written as
    // strings.
    if (v.isObject()) continue;
    if (!out.empty()) out += '&';
    out += UrlEscape(name) + '=' + UrlEscape(vm.toString(v));
    out = vm.checkedString(std::move(out));
  }
  return out;
}

Value decode(Vm& vm, Object* self, Args& a) {
  if (self) decodeInto(vm, self, vm.toString(a[0]));
  return Value();
}
Value toString(Vm& vm, Object* self, Args&) { return Value(self ? encode(vm, self) : std::string()); }

Value onData(Vm& vm, Object* self, Args& a) {
  if (!self) return Value();
  // An undefined argument means the load failed: nothing is decoded, loaded is set to false and
  // onLoad gets false.
  const bool ok = !a[0].isUndefined();
  if (ok) decodeInto(vm, self, vm.toString(a[0]));
  // Set before onLoad runs, so the handler already sees the outcome in loaded.
  vm.hidden(self, "loaded", Value(ok));
  const Value onLoad = vm.get(self, "onLoad");
  if (onLoad.isObject()) vm.call(onLoad, self, {Value(ok)});
  return Value();
}

Value load(Vm& vm, Object* self, Args& a) {
  // The answer fills this same object; nothing is sent, so the method is None and the body empty.
  // The result of StartDataLoad is passed back to the script.
  return Value(StartDataLoad(vm, self, vm.toString(a[0]), UrlMethod::None, ""));
}
// sendAndLoad(url, target[, method]): this object's variables go out, the answer fills target.
Value sendAndLoad(Vm& vm, Object* self, Args& a) {
  Object* target = a[1].asObject();
  // Both ends must be objects; a non-object target fails at once with false.
  if (!self || !target) return Value(false);
  return Value(StartDataLoad(vm, target, vm.toString(a[0]), methodNamed(vm, a[2], UrlMethod::Post), encode(vm, self)));
}
// send(url[, window[, method]]): like getURL with this object's variables.
Value send(Vm& vm, Object* self, Args& a) {
  if (!self) return Value(false);
  // An omitted window becomes the empty string.
  const std::string window = a[1].isUndefined() ? "" : vm.toString(a[1]);
  vm.host().getUrl(vm.toString(a[0]), window, methodNamed(vm, a[2], UrlMethod::Post), encode(vm, self));
  // True whenever there is an object; what getUrl does with the request is not examined.
  return Value(true);
}

}  // namespace

void InstallLoadVarsBuiltins(Vm& vm) {
  Object* proto = vm.newObject();
  // The constructor adds nothing to the new object; all behaviour comes from the prototype.
  Object* ctor = vm.newNative([](Vm&, Object* self, Args&) { return Value(self); });
  vm.hidden(ctor, "prototype", proto);
  vm.hidden(proto, "constructor", ctor);
  vm.method(proto, "load", load);
  vm.method(proto, "send", send);
  vm.method(proto, "sendAndLoad", sendAndLoad);
  vm.method(proto, "decode", decode);
  vm.method(proto, "toString", toString);
  vm.method(proto, "onData", onData);
  InstallDataLoadMethods(vm, proto);
  vm.hidden(proto, "contentType", Value("application/x-www-form-urlencoded"));
  vm.hidden(vm.global(), "LoadVars", ctor);
}

}  // namespace swf::avm1
