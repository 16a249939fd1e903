// Blend modes of placed objects: each mode as the file numbers it, an opaque square over an
// opaque background, against the mode's formula per channel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "swf/player/player.h"
#include "swf_writer/swf_writer.h"

namespace {

using swfwrite::Fill;
using swfwrite::Place;
using swfwrite::Rgba;
using swfwrite::ShapeBuilder;
using swfwrite::Styles;
using swfwrite::SwfBuilder;

constexpr std::int32_t kPx = 20;

void defineRect(SwfBuilder& b, std::uint16_t id, Rgba c, int x0, int y0, int x1, int y1) {
  ShapeBuilder s(3, Styles{{Fill::solid(c)}, {}});
  s.select(1, 0, 0).rectangle(x0 * kPx, y0 * kPx, x1 * kPx, y1 * kPx);
  b.defineShape(id, s, x0 * kPx, x1 * kPx, y0 * kPx, y1 * kPx);
}

struct ModeCase {
  std::uint8_t mode;  // as stored in PlaceObject3
  const char* name;
  std::function<int(int s, int d)> channel;
};

TEST(PlayerBlend, EachModeCombinesTheObjectWithWhatLiesBelow) {
  auto mul = [](int s, int d) { return (s * d + 127) / 255; };
  auto screen = [mul](int s, int d) { return s + d - mul(s, d); };
  auto hard = [mul, screen](int top, int other) {
    return top < 128 ? mul(2 * top, other) : screen(2 * top - 255, other);
  };
  const ModeCase cases[] = {
      {1, "normal", [](int s, int) { return s; }},
      {2, "layer", [](int s, int) { return s; }},
      {3, "multiply", mul},
      {4, "screen", screen},
      {5, "lighten", [](int s, int d) { return std::max(s, d); }},
      {6, "darken", [](int s, int d) { return std::min(s, d); }},
      {7, "difference", [](int s, int d) { return std::abs(s - d); }},
      {8, "add", [](int s, int d) { return std::min(255, s + d); }},
      {9, "subtract", [](int s, int d) { return std::max(0, d - s); }},
      {10, "invert", [](int, int d) { return 255 - d; }},
      {13, "overlay", [hard](int s, int d) { return hard(d, s); }},
      {14, "hard light", hard},
  };
  const Rgba top{0x30, 0x90, 0xE0, 255}, below{0x80, 0x40, 0xC8, 255};
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.name);
    SwfBuilder b;
    b.xmax = b.ymax = 100 * kPx;
    b.background(255, 255, 255);
    defineRect(b, 1, below, 0, 0, 100, 100);
    defineRect(b, 2, top, 20, 20, 60, 60);
    b.place(1, 1);
    Place p;
    p.depth = 2;
    p.character = 2;
    p.blendMode = c.mode;
    b.placeObject3(p).showFrame().end();
    auto player = swf::Player::load(b.fws());
    ASSERT_TRUE(player.ok());
    swf::View v;
    v.width = v.height = 100;
    swf::render::Surface s;
    (*player)->draw(s, v);
    const std::uint32_t px = s.pixel(40, 40);
    const int got[3] = {int(px >> 16 & 0xFF), int(px >> 8 & 0xFF), int(px & 0xFF)};
    const int src[3] = {top.r, top.g, top.b}, dst[3] = {below.r, below.g, below.b};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], c.channel(src[i], dst[i]), 2) << "channel " << i;
    EXPECT_EQ(s.pixel(80, 80) & 0xFFFFFF, 0x8040C8u) << "outside the object";
  }
}

}  // namespace
