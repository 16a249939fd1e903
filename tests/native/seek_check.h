// Seeking gives what playing gives: the check shared by the seek tests and the demo's test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "swf/player/player.h"

namespace swftest {

inline std::vector<std::uint32_t> picture(swf::Player& p) {
  swf::View v;
  v.width = 64;
  v.height = 48;
  swf::render::Surface s;
  p.draw(s, v);
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < s.height(); ++y) pixels.insert(pixels.end(), s.row(y), s.row(y) + s.width());
  return pixels;
}

// Plays `bytes` from the first frame, forcing play past stops, and compares the sampled frames
// with a second player that seeks to each of them, in an order that goes back and forth.
// Answers the number of frames compared.
inline int expectSeekEqualsPlay(const std::vector<std::uint8_t>& bytes, const std::string& name) {
  auto played = swf::Player::load(bytes);
  auto seeker = swf::Player::load(bytes);
  if (!played.ok() || !seeker.ok()) return 0;
  swf::Player& a = **played;
  swf::Player& b = **seeker;
  const std::uint32_t total = std::max(a.totalFrames(), 1u);
  const std::uint32_t stride = total <= 60 ? 1 : total / 30;
  const std::uint64_t steps = std::min<std::uint64_t>(std::uint64_t{total} * 2, 1500);

  // What the played movie showed, at frames reached by a straight run from a rebuild.
  std::vector<std::pair<std::uint32_t, std::vector<std::uint32_t>>> shown;
  bool straight = true;  // since the start or the last jump, the root moved one frame per step
  for (std::uint64_t i = 0; i < steps; ++i) {
    std::uint32_t f = a.currentFrame();
    if (straight && f % stride == 0 &&
        std::none_of(shown.begin(), shown.end(), [&](auto& s) { return s.first == f; }))
      shown.emplace_back(f, picture(a));
    if (!a.isPlaying()) a.play();
    a.step();
    std::uint32_t g = a.currentFrame();
    if (g == f + 1) continue;
    straight = g != f;  // a jump rebuilds; standing still lets the sprites run ahead
  }
  // Seek from the last frame down, then the odd ones up again.
  std::sort(shown.begin(), shown.end(), [](auto& x, auto& y) { return x.first > y.first; });
  std::stable_partition(shown.begin(), shown.end(), [](auto& s) { return s.first % 2 == 0; });
  for (const auto& [frame, pixels] : shown) {
    b.gotoFrame(frame);
    EXPECT_EQ(b.currentFrame(), frame);
    EXPECT_TRUE(picture(b) == pixels) << name << ": frame " << frame;
  }
  return static_cast<int>(shown.size());
}

}  // namespace swftest
