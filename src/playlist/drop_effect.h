#pragma once
// The drop target's choice of effect and its scrolling edges, as plain decisions.
#include <cstdint>

namespace drop_effect {

constexpr std::uint32_t kNone = 0;
constexpr std::uint32_t kCopy = 1;
constexpr std::uint32_t kMove = 2;
constexpr std::uint32_t kLink = 4;
constexpr std::uint32_t kScroll = 0x80000000u;

// Of the effects the source offers and the target allows: link with Shift and Ctrl held, move
// with Shift alone, else the first of copy, move and link; kNone when none is left.
std::uint32_t Choose(std::uint32_t offered, std::uint32_t allowed, bool shift, bool ctrl);

struct Rect {
  int left, top, right, bottom;
};

// Which edges of the client rectangle the point lies within `margin` pixels of.
struct Edges {
  bool top = false, bottom = false, left = false, right = false;
  bool Any() const { return top || bottom || left || right; }
};
Edges NearEdges(Rect client, int x, int y, int margin, bool scrollsHorizontally, bool scrollsVertically);

}  // namespace drop_effect
