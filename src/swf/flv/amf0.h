// AMF0 values, as FLV script-data tags carry them (onMetaData, onCuePoint): read into a small
// tree with its depth and size bounded, so a hostile file cannot exhaust the stack or memory.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace swf::flv {

struct AmfMember;

struct AmfValue {
  enum class Type : std::uint8_t { Number, Boolean, String, Object, Null, Undefined, Array, Date };
  Type type = Type::Undefined;
  double number = 0;   // Number, Date (milliseconds since 1970)
  bool boolean = false;
  std::string string;  // bytes as stored (UTF-8 in practice)
  std::vector<AmfMember> members;  // Object and ECMA arrays
  std::vector<AmfValue> elements;                         // strict arrays

  const AmfValue* member(std::string_view name) const;
};

struct AmfMember {
  std::string name;
  AmfValue value;
};

struct ScriptData {
  std::string name;  // "onMetaData", "onCuePoint", ...
  AmfValue value;    // the first argument (Undefined when none)
};

struct AmfLimits {
  unsigned maxDepth = 16;
  std::size_t maxValues = 100000;  // values in one tag, all levels
};

// The handler name and its first argument; nothing when the tag does not read as AMF0.
std::optional<ScriptData> readScriptData(std::span<const std::uint8_t> body, const AmfLimits& limits = {});

}  // namespace swf::flv
