#include "playlist/drop_effect.h"

#include <gtest/gtest.h>

using namespace drop_effect;

TEST(DropEffect, TableOfKeysOfferedAndAllowed) {
  const std::uint32_t copyLink = kCopy | kLink;
  const std::uint32_t all = kCopy | kMove | kLink;
  struct Case {
    std::uint32_t offered, allowed;
    bool shift, ctrl;
    std::uint32_t effect;
  };
  const Case cases[] = {
      {all, copyLink, false, false, kCopy},
      {all, copyLink, true, false, kCopy},   // move is not allowed, so Shift alone gives copy
      {all, copyLink, true, true, kLink},
      {all, copyLink, false, true, kCopy},   // Ctrl alone asks nothing of its own
      {kMove, copyLink, false, false, kNone},  // a source that offers only move is refused
      {kMove, copyLink, true, false, kNone},
      {kLink, copyLink, false, false, kLink},
      {all, all, true, false, kMove},
      {kCopy | kMove, all, true, true, kCopy},  // link asked for but not offered
      {kNone, all, false, false, kNone},
      {all | kScroll, copyLink, false, false, kCopy},  // a stray scroll bit is not an effect
  };
  for (const auto& c : cases)
    EXPECT_EQ(Choose(c.offered, c.allowed, c.shift, c.ctrl), c.effect)
        << c.offered << " " << c.allowed << " " << c.shift << c.ctrl;
}

TEST(DropEffect, EdgesOnlyAlongScrollingDirections) {
  Rect r{0, 0, 100, 50};
  Edges both = NearEdges(r, 2, 48, 10, true, true);
  EXPECT_TRUE(both.left && both.bottom && !both.top && !both.right);
  EXPECT_FALSE(NearEdges(r, 50, 25, 10, true, true).Any());
  EXPECT_FALSE(NearEdges(r, 2, 2, 10, false, false).Any());
  Edges vertical = NearEdges(r, 2, 2, 10, false, true);
  EXPECT_TRUE(vertical.top && !vertical.left);
}
