// DefineButton and DefineButton2 read into the records of each state and the actions of each
// transition; DefineButtonCxform and DefineButtonSound read into what they add to a button.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "swf/model/shape.h"

namespace swf {

// Which states a record shows in.
enum ButtonStateBit : std::uint8_t { kButtonUp = 1, kButtonOver = 2, kButtonDown = 4, kButtonHit = 8 };

struct ButtonRecord {
  std::uint8_t states = 0;  // ButtonStateBit flags
  std::uint16_t characterId = 0;
  std::uint16_t depth = 0;
  model::Matrix matrix;
  model::ColorTransform colorTransform;
  std::uint8_t blendMode = 0;
};

// Transition bits of a button's action conditions, as DefineButton2 stores them (low 9 bits;
// the key code sits in bits 9..15).
enum ButtonCondition : std::uint16_t {
  kIdleToOverUp = 1u << 0,
  kOverUpToIdle = 1u << 1,
  kOverUpToOverDown = 1u << 2,
  kOverDownToOverUp = 1u << 3,
  kOverDownToOutDown = 1u << 4,
  kOutDownToOverDown = 1u << 5,
  kOutDownToIdle = 1u << 6,
  kIdleToOverDown = 1u << 7,
  kOverDownToIdle = 1u << 8,
};

struct ButtonAction {
  std::uint16_t conditions = 0;  // ButtonCondition bits
  std::uint8_t keyCode = 0;      // 0: none; otherwise the key that fires the actions
  // The actions, as offsets into the tag's payload.
  std::size_t start = 0, end = 0;
};

struct ButtonDefinition {
  std::uint16_t id = 0;
  bool trackAsMenu = false;
  std::vector<ButtonRecord> records;  // in the order stored
  std::vector<ButtonAction> actions;
  // DefineButtonSound: sound character ids for OverUpToIdle, IdleToOverUp, OverUpToOverDown,
  // OverDownToOverUp (0: none); the sound info of each is kept as stored.
  std::uint16_t soundIds[4] = {0, 0, 0, 0};
  std::vector<std::uint8_t> soundInfo[4];
};

// `code` is 7 (DefineButton) or 34 (DefineButton2). Nothing when the payload is too short for
// the id; records and actions cut short are left out. At most `maxRecords` records are kept.
std::optional<ButtonDefinition> readButton(std::uint16_t code, std::span<const std::uint8_t> payload,
                                           std::size_t maxRecords = 4096);
// DefineButtonCxform (23): the colour transform of a DefineButton's records.
std::optional<model::ColorTransform> readButtonCxform(std::span<const std::uint8_t> payload);
// DefineButtonSound (17) applied to a definition with the same id.
void readButtonSound(std::span<const std::uint8_t> payload, ButtonDefinition& button);

}  // namespace swf
