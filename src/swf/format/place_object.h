// PlaceObject, PlaceObject2, PlaceObject3, RemoveObject and RemoveObject2 read into records the
// display list applies. Fields a tag leaves out stay empty, so a move changes only what it says.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "swf/model/shape.h"

namespace swf {

// One event handler of a placed sprite: the events it answers (32-bit flags; movies before
// version 6 store 16 bits), the key of a key-press event, and where its actions lie in the
// tag's payload.
struct ClipActionRecord {
  std::uint32_t events = 0;
  std::uint8_t keyCode = 0;
  std::uint32_t offset = 0, length = 0;
};

struct PlaceRecord {
  std::uint16_t depth = 0;
  // PlaceObject2/3: the object at the depth is modified (with a character: replaced).
  // PlaceObject, and PlaceObject2/3 without it: a new object goes to the depth.
  bool move = false;
  std::optional<std::uint16_t> characterId;
  std::optional<model::Matrix> matrix;
  std::optional<model::ColorTransform> colorTransform;
  std::optional<std::uint16_t> ratio;
  std::optional<std::string> name;
  std::optional<std::uint16_t> clipDepth;
  // PlaceObject3 only
  std::optional<std::string> className;
  std::optional<std::uint8_t> blendMode;
  std::optional<std::vector<std::uint8_t>> filters;  // the filter list as stored, count included
  std::optional<bool> cacheAsBitmap;
  std::optional<bool> visible;
  // PlaceObject2/3 of a sprite: its clip event handlers (at most kMaxClipActions).
  std::vector<ClipActionRecord> clipActions;
};

inline constexpr std::size_t kMaxClipActions = 64;

// `code` is 4, 26 or 70. Nothing when the payload is too short for its depth and character;
// optional fields cut short are left out. `swfVersion` says how wide clip event flags are.
std::optional<PlaceRecord> readPlaceObject(std::uint16_t code, std::span<const std::uint8_t> payload,
                                           std::uint8_t swfVersion = 6);

// RemoveObject (5) or RemoveObject2 (28): the depth to clear.
std::optional<std::uint16_t> readRemoveObject(std::uint16_t code,
                                              std::span<const std::uint8_t> payload);

}  // namespace swf
