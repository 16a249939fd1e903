#include "swf/flv/amf0.h"

#include <bit>
#include <cstring>

namespace swf::flv {

namespace {

class AmfReader {
 public:
  AmfReader(std::span<const std::uint8_t> data, const AmfLimits& limits) : data_(data), limits_(limits) {}

  bool string(std::string& out, bool longForm) {
    std::uint32_t length = 0;
    if (longForm) {
      if (!need(4)) return false;
      length = u32(at_);
      at_ += 4;
    } else {
      if (!need(2)) return false;
      length = static_cast<std::uint32_t>((data_[at_] << 8) | data_[at_ + 1]);
      at_ += 2;
    }
    if (!need(length)) return false;
    out.assign(reinterpret_cast<const char*>(data_.data() + at_), length);
    at_ += length;
    return true;
  }

  bool value(AmfValue& out, unsigned depth) {
    if (depth > limits_.maxDepth || ++values_ > limits_.maxValues || !need(1)) return false;
    const std::uint8_t marker = data_[at_++];
    switch (marker) {
      case 0:  // number
        out.type = AmfValue::Type::Number;
        return number(out.number);
      case 1:
        if (!need(1)) return false;
        out.type = AmfValue::Type::Boolean;
        out.boolean = data_[at_++] != 0;
        return true;
      case 2:
      case 12:
        out.type = AmfValue::Type::String;
        return string(out.string, marker == 12);
      case 3:  // object: members up to the end marker
        out.type = AmfValue::Type::Object;
        return members(out, depth);
      case 8:  // ECMA array: a count (not trusted), then members as an object has them
        if (!need(4)) return false;
        at_ += 4;
        out.type = AmfValue::Type::Object;
        return members(out, depth);
      case 10: {  // strict array
        if (!need(4)) return false;
        const std::uint32_t count = u32(at_);
        at_ += 4;
        out.type = AmfValue::Type::Array;
        // Each element takes a byte at least: the count cannot ask for more than the data holds.
        if (!need(count)) return false;
        for (std::uint32_t i = 0; i < count; ++i) {
          out.elements.emplace_back();
          if (!value(out.elements.back(), depth + 1)) return false;
        }
        return true;
      }
      case 11:  // date: milliseconds, then a time zone nobody uses
        out.type = AmfValue::Type::Date;
        if (!number(out.number) || !need(2)) return false;
        at_ += 2;
        return true;
      case 5: out.type = AmfValue::Type::Null; return true;
      case 6: out.type = AmfValue::Type::Undefined; return true;
      default: return false;  // references, movie clips, record sets, XML, typed objects
    }
  }

  bool atEnd() const { return at_ >= data_.size(); }

 private:
  bool need(std::size_t n) const { return data_.size() - at_ >= n; }
  std::uint32_t u32(std::size_t at) const {
    return (std::uint32_t{data_[at]} << 24) | (std::uint32_t{data_[at + 1]} << 16) |
           (std::uint32_t{data_[at + 2]} << 8) | data_[at + 3];
  }
  bool number(double& out) {
    if (!need(8)) return false;
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits = (bits << 8) | data_[at_ + i];
    at_ += 8;
    out = std::bit_cast<double>(bits);
    return true;
  }
  bool members(AmfValue& out, unsigned depth) {
    while (true) {
      std::string name;
      if (!string(name, false)) return false;
      if (name.empty() && need(1) && data_[at_] == 9) {  // object end
        ++at_;
        return true;
      }
      out.members.push_back(AmfMember{std::move(name), AmfValue{}});
      if (!value(out.members.back().value, depth + 1)) return false;
    }
  }

  std::span<const std::uint8_t> data_;
  AmfLimits limits_;
  std::size_t at_ = 0;
  std::size_t values_ = 0;
};

}  // namespace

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
  if (!reader.atEnd() && !reader.value(out.value, 0)) return std::nullopt;
  return out;
}

}  // namespace swf::flv
