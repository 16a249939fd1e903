/*
 * Makes two plain choices for a drop target: which single effect to report from the offered and
 * allowed bits, and which client edges a point lies near.
 */
#include "playlist/drop_effect.h"

#include <initializer_list>

namespace drop_effect {

std::uint32_t Choose(std::uint32_t offered, std::uint32_t allowed, bool shift, bool ctrl) {
  const std::uint32_t usable = offered & allowed & (kCopy | kMove | kLink);
  if (shift && ctrl && (usable & kLink)) return kLink;
  if (shift && !ctrl && (usable & kMove)) return kMove;
  // With no keys held and both copy and move usable, copy wins.
  for (std::uint32_t effect : {kCopy, kMove, kLink})
    if (usable & effect) return effect;
  return kNone;
}

Edges NearEdges(Rect client, int x, int y, int margin, bool scrollsHorizontally, bool scrollsVertically) {
  Edges e;
  if (scrollsVertically) {
    e.top = y < client.top + margin;
    e.bottom = y >= client.bottom - margin;
  }
  if (scrollsHorizontally) {
    e.left = x < client.left + margin;
    e.right = x >= client.right - margin;
  }
  return e;
}

}  // namespace drop_effect
