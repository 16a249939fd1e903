// TextFormat, and the text field methods that read and apply one. A format applies to the whole
// field: a range given to setTextFormat is taken as the whole text.
#include <cmath>

#include "swf/avm1/vm.h"

namespace swf::avm1 {

namespace {

// The properties in the order the constructor takes them.
constexpr const char* kFields[] = {"font", "size", "color", "bold", "italic", "underline", "url",
                                   "target", "align", "leftMargin", "rightMargin", "indent", "leading"};

// Stores each argument on the new object under the property name at the same position in kFields.
// An undefined argument is stored as null, so every part left unset reads null rather than
// undefined.
Value construct(Vm& vm, Object* self, Args& a) {
  for (std::size_t i = 0; i < std::size(kFields); ++i) vm.set(self, kFields[i], a[i].isUndefined() ? Value::null() : a[i]);
  return Value(self);
}

// Looks up TextFormat.prototype on the global object at each call, so a prototype a script has
// replaced is the one used. Falls back to the plain object prototype when TextFormat or its
// prototype is not an object.
Object* textFormatProto(Vm& vm) {
  Object* ctor = vm.get(vm.global(), "TextFormat").asObject();
  Object* proto = ctor ? vm.get(ctor, "prototype").asObject() : nullptr;
  return proto ? proto : vm.objectProto;
}

// A part whose property is null or undefined stays absent, which leaves that part of the field
// unchanged. Strings are taken as converted, and align is lower-cased for ASCII letters only and
// kept just when it names one of the four alignments: "CENTER" becomes "center", while "middle" is
// dropped.
TextFieldFormat fromObject(Vm& vm, Object* o) {
  TextFieldFormat f;
  auto field = [&](const char* name) -> std::optional<Value> {
    const Value v = vm.get(o, name);
    if (v.isNullish()) return std::nullopt;
    return v;
  };
  // A value that converts to NaN or an infinity leaves the part absent. Other values are clamped
  // into the range: size 2000 becomes 1000, and indent -800 becomes -720.
  auto number = [&](const char* name, std::optional<double>& out, double lo, double hi) {
    if (auto v = field(name)) {
      const double n = vm.toNumber(*v);
      if (std::isfinite(n)) out = std::clamp(n, lo, hi);
    }
  };
  if (auto v = field("font")) f.font = vm.toString(*v);
  if (auto v = field("url")) f.url = vm.toString(*v);
  if (auto v = field("target")) f.target = vm.toString(*v);
  if (auto v = field("align")) {
    std::string a = vm.toString(*v);
    for (char& c : a) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (a == "left" || a == "right" || a == "center" || a == "justify") f.align = a;
  }
  number("size", f.size, 0, 1000);
  number("leftMargin", f.leftMargin, 0, 720);
  number("rightMargin", f.rightMargin, 0, 720);
  number("indent", f.indent, -720, 720);
  number("leading", f.leading, -360, 720);
  // Only the low 24 bits are kept, so any bits above the red byte are discarded. For example,
  // 0x1FF0000 becomes 0xFF0000.
  if (auto v = field("color")) f.color = ToUint32(vm.toNumber(*v)) & 0xFFFFFF;
  if (auto v = field("bold")) f.bold = vm.toBoolean(*v);
  if (auto v = field("italic")) f.italic = vm.toBoolean(*v);
  if (auto v = field("underline")) f.underline = vm.toBoolean(*v);
  return f;
}

// Builds the object on the current TextFormat prototype. Each absent part becomes null, the same
// value construct stores for an unset argument, so a round trip keeps "unset" distinguishable.
Object* toObject(Vm& vm, const TextFieldFormat& f) {
  Object* o = vm.newObject(textFormatProto(vm));
  auto put = [&](const char* name, Value v) { vm.set(o, name, std::move(v)); };
  auto text = [](const std::optional<std::string>& s) { return s ? Value(*s) : Value::null(); };
  auto number = [](const std::optional<double>& n) { return n ? Value(*n) : Value::null(); };
  auto flag = [](const std::optional<bool>& b) { return b ? Value(*b) : Value::null(); };
  put("font", text(f.font));
  put("size", number(f.size));
  put("color", f.color ? Value(static_cast<double>(*f.color)) : Value::null());
  put("bold", flag(f.bold));
  put("italic", flag(f.italic));
  put("underline", flag(f.underline));
  put("url", text(f.url));
  put("target", text(f.target));
  put("align", text(f.align));
  put("leftMargin", number(f.leftMargin));
  put("rightMargin", number(f.rightMargin));
  put("indent", number(f.indent));
  put("leading", number(f.leading));
  return o;
}

// Returns 0 unless self is bound to a clip that the host reports as a text field, so these methods
// do nothing on other objects.
ClipId fieldOf(Vm& vm, Object* self) {
  const ClipId clip = vm.clipOf(self);
  return clip && vm.host().isTextField(clip) ? clip : 0;
}

// setTextFormat([begin, [end, ]] format): the format is the last argument.
Value setTextFormat(Vm& vm, Object* self, Args& a) {
  const ClipId clip = fieldOf(vm, self);
  // Any begin and end arguments are skipped because a format covers the whole field. A last
  // argument that is not an object changes nothing.
  Object* format = a.size() ? a[a.size() - 1].asObject() : nullptr;
  if (clip && format) vm.host().setTextFieldFormat(clip, fromObject(vm, format));
  return Value();
}
Value getTextFormat(Vm& vm, Object* self, Args&) {
  const ClipId clip = fieldOf(vm, self);
  if (!clip) return Value();
  // When the host reports no format, an empty format is used, which produces an object with every
  // property null.
  return Value(toObject(vm, vm.host().textFieldFormat(clip).value_or(TextFieldFormat{})));
}
// Text set later takes this format; with one format per field, that is the field's from now on.
Value setNewTextFormat(Vm& vm, Object* self, Args& a) {
  const ClipId clip = fieldOf(vm, self);
  // Unlike setTextFormat, the format is the first argument here.
  Object* format = a[0].asObject();
  if (!clip || !format) return Value();
  vm.host().setTextFieldFormat(clip, fromObject(vm, format));
  return Value();
}

}  // namespace

void InstallTextFormatBuiltins(Vm& vm) {
  Object* proto = vm.newObject();
  // Called as a plain function it returns undefined; construct runs only for new.
  Object* ctor = vm.newNative([](Vm&, Object*, Args&) { return Value(); }, construct);
  vm.hidden(ctor, "prototype", proto);
  vm.hidden(proto, "constructor", ctor);
  vm.hidden(vm.global(), "TextFormat", ctor);
  // The text field methods are installed only when the text field prototype already exists.
  if (Object* field = vm.textFieldProto) {
    vm.method(field, "setTextFormat", setTextFormat);
    vm.method(field, "getTextFormat", getTextFormat);
    vm.method(field, "setNewTextFormat", setNewTextFormat);
    // getNewTextFormat shares getTextFormat, because the field has only one format.
    vm.method(field, "getNewTextFormat", getTextFormat);
  }
}

}  // namespace swf::avm1
