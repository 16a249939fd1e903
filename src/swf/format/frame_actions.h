// The frame-control actions of AVM1 DoAction tags that timelines obey today; the action
// bytes themselves are kept whole beside them for the interpreter.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace swf {

enum class ActionKind : std::uint8_t {
  Stop,       // ActionStop 0x07
  Play,       // ActionPlay 0x06
  GotoFrame,  // ActionGotoFrame 0x81 (0-based frame), and ActionGotoLabel 0x8C once resolved
  NextFrame,  // ActionNextFrame 0x04
  PrevFrame,  // ActionPreviousFrame 0x05
};

struct FrameAction {
  ActionKind kind;
  std::uint32_t frame = 0;  // target of GotoFrame, 0-based; unused otherwise
  bool operator==(const FrameAction&) const = default;
};

// One decoded action of a DoAction body; a GotoLabel carries its label until the walk that
// knows the frames resolves it.
struct DecodedAction {
  FrameAction action;
  bool isLabel = false;
  std::string label;
};

// Walks the action records linearly (branches are not followed) and keeps the frame-control
// actions; every other action is skipped by its length. A malformed record ends the walk,
// keeping what came before.
std::vector<DecodedAction> decodeFrameActions(std::span<const std::uint8_t> actions);

}  // namespace swf
