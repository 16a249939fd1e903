/*
 * Parses FLV script-data bodies into AmfValue trees: an AMF0 name string, then an optional value.
 * AmfReader walks the bytes once through a ByteReader, with value recursing into objects and
 * arrays through members. Nesting depth and the total count of values are checked against
 * AmfLimits on each value. Any short read or unsupported marker fails the whole parse.
 */
#include "swf/flv/amf0.h"

#include <cstring>

#include "base/byte_reader.h"

namespace swf::flv {

namespace {

class AmfReader {
 public:
  AmfReader(std::span<const std::uint8_t> data, const AmfLimits& limits) : in_(data), limits_(limits) {}

  // Marker 2 strings carry a 16-bit big-endian length and marker 12 strings a 32-bit one; a length
  // beyond the remaining bytes fails before anything is taken.
  bool string(std::string& out, bool longForm) {
    if (!in_.has(longForm ? 4 : 2)) return false;
    const std::uint32_t length = longForm ? in_.u32be() : in_.u16be();
    if (!in_.has(length)) return false;
    const std::span<const std::uint8_t> bytes = in_.take(length);
    out.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return true;
  }

  bool value(AmfValue& out, unsigned depth) {
    // values_ counts every value across the whole parse, not per level, so maxValues bounds total
    // work; depth grows by one per nested container.
    if (depth > limits_.maxDepth || ++values_ > limits_.maxValues || !in_.has(1)) return false;
    const std::uint8_t marker = in_.u8();
    switch (marker) {
      case 0:  // number
        out.type = AmfValue::Type::Number;
        return number(out.number);
      case 1:
        if (!in_.has(1)) return false;
        out.type = AmfValue::Type::Boolean;
        out.boolean = in_.u8() != 0;
        return true;
      case 2:
      case 12:
        out.type = AmfValue::Type::String;
        return string(out.string, marker == 12);
      case 3:  // object: members up to the end marker
        out.type = AmfValue::Type::Object;
        return members(out, depth);
      case 8:  // ECMA array: a count (not trusted), then members as an object has them
        if (!in_.has(4)) return false;
        in_.skip(4);
        out.type = AmfValue::Type::Object;
        return members(out, depth);
      case 10: {  // strict array
        if (!in_.has(4)) return false;
        const std::uint32_t count = in_.u32be();
        out.type = AmfValue::Type::Array;
        // Each element takes a byte at least: the count cannot ask for more than the data holds.
        if (!in_.has(count)) return false;
        for (std::uint32_t i = 0; i < count; ++i) {
          out.elements.emplace_back();
          if (!value(out.elements.back(), depth + 1)) return false;
        }
        return true;
      }
      case 11:  // date: milliseconds, then a time zone nobody uses
        out.type = AmfValue::Type::Date;
        if (!number(out.number) || !in_.has(2)) return false;
        in_.skip(2);
        return true;
      case 5: out.type = AmfValue::Type::Null; return true;
      case 6: out.type = AmfValue::Type::Undefined; return true;
      default: return false;  // references, movie clips, record sets, XML, typed objects
    }
  }

  bool atEnd() const { return in_.atEnd(); }

 private:
  bool number(double& out) {
    if (!in_.has(8)) return false;
    out = in_.f64be();
    return true;
  }
  bool members(AmfValue& out, unsigned depth) {
    while (true) {
      std::string name;
      if (!string(name, false)) return false;
      // A zero-length name followed by marker byte 9 closes the object; a zero-length name
      // followed by anything else is kept as a member.
      if (name.empty() && in_.has(1) && in_.rest()[0] == 9) {  // object end
        in_.skip(1);
        return true;
      }
      out.members.push_back(AmfMember{std::move(name), AmfValue{}});
      if (!value(out.members.back().value, depth + 1)) return false;
    }
  }

  base::ByteReader in_;
  AmfLimits limits_;
  std::size_t values_ = 0;
};

}  // namespace

// Linear search that returns the first match, so with duplicate names the earliest member wins;
// nullptr when none matches.
const AmfValue* AmfValue::member(std::string_view name) const {
  for (const auto& [key, value] : members)
    if (key == name) return &value;
  return nullptr;
}

std::optional<ScriptData> readScriptData(std::span<const std::uint8_t> body, const AmfLimits& limits) {
  AmfReader reader(body, limits);
  AmfValue name;
  if (!reader.value(name, 0) || name.type != AmfValue::Type::String) return std::nullopt;
  ScriptData out;
  out.name = std::move(name.string);
  // The value is optional: a body ending right after the name yields ScriptData with a default
  // value, and bytes left after the value are ignored.
  if (!reader.atEnd() && !reader.value(out.value, 0)) return std::nullopt;
  return out;
}

}  // namespace swf::flv
