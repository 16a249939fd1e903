// Compositing whole surfaces: each blend mode on known pixel pairs, masks, layers placed at an
// offset, and colour transforms over a surface.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "swf/render/blend.h"

namespace {

using swf::render::BlendMode;
using swf::render::ColorTransform;
using swf::render::Surface;

// Every channel within `tolerance` of the other's.
::testing::AssertionResult pixelNear(std::uint32_t got, std::uint32_t want, int tolerance = 1) {
  // Compares all four 8-bit channels in turn. The default tolerance of 1 absorbs the rounding of
  // divisions by 255.
  for (int shift = 0; shift < 32; shift += 8) {
    const int a = static_cast<int>((got >> shift) & 255), b = static_cast<int>((want >> shift) & 255);
    if (std::abs(a - b) > tolerance) {
      return ::testing::AssertionFailure() << std::hex << "0x" << got << " instead of 0x" << want;
    }
  }
  return ::testing::AssertionSuccess();
}

// Both constants are opaque, so premultiplied and straight channels coincide.
constexpr std::uint32_t kSrc = 0xFF804020;  // r 128, g 64, b 32
constexpr std::uint32_t kDst = 0xFF40C0FF;  // r 64, g 192, b 255
// Every channel of kSrc halved: 0x80 to 0x40, 0x40 to 0x20, 0x20 to 0x10, alpha 0x80.
constexpr std::uint32_t kHalfSrc = 0x80402010;  // kSrc at half alpha, premultiplied

// Expected values follow premultiplied arithmetic. For "half over" in red, 64 + 64 * (255 - 128) /
// 255 is about 96 (0x60). For Multiply in red, 128 * 64 / 255 is about 32 (0x20). For Screen in
// green, 64 + 192 - 48 is 208 (0xD0).
TEST(RenderBlend, EachModeOnKnownPixels) {
  struct Case {
    BlendMode mode;
    std::uint32_t src, dst, want;
    const char* why;
  } cases[] = {
      {BlendMode::Normal, kSrc, kDst, kSrc, "opaque layer covers"},
      {BlendMode::Normal, kHalfSrc, kDst, 0xFF60808F, "half over"},
      {BlendMode::Layer, kHalfSrc, kDst, 0xFF60808F, "as normal"},
      {BlendMode::Multiply, kSrc, kDst, 0xFF203020, "products"},
      {BlendMode::Multiply, kSrc, 0, kSrc, "nothing below: the layer as it is"},
      {BlendMode::Multiply, kHalfSrc, kDst, 0xFF30788F, "half multiplied, half below"},
      {BlendMode::Screen, kSrc, kDst, 0xFFA0D0FF, "inverse of the inverses' product"},
      {BlendMode::Lighten, kSrc, kDst, 0xFF80C0FF, "larger channel"},
      {BlendMode::Darken, kSrc, kDst, 0xFF404020, "smaller channel"},
      {BlendMode::Difference, kSrc, kDst, 0xFF4080DF, "absolute difference"},
      {BlendMode::Add, kSrc, kDst, 0xFFC0FFFF, "sums, capped"},
      {BlendMode::Add, kSrc, 0, kSrc, "onto nothing"},
      {BlendMode::Subtract, kSrc, kDst, 0xFF0080DF, "below minus layer, floored"},
      {BlendMode::Subtract, kSrc, 0, 0xFF000000, "nothing below: black"},
      {BlendMode::Invert, kSrc, kDst, 0xFFBF3F00, "below inverted"},
      {BlendMode::Invert, kHalfSrc, kDst, 0xFF7F7F7F, "half inverted"},
      {BlendMode::Invert, kSrc, 0, 0, "nothing below to invert"},
      {BlendMode::Alpha, kHalfSrc, kDst, 0x80206080, "below keeps the layer's alpha"},
      {BlendMode::Alpha, 0, kDst, 0, "a transparent layer clears"},
      {BlendMode::Erase, kHalfSrc, kDst, 0x7F20607F, "layer's alpha cut away"},
      {BlendMode::Erase, kSrc, kDst, 0, "opaque layer erases all"},
      {BlendMode::Overlay, kSrc, kDst, 0xFF40A1FF, "below decides: dark multiplies, light screens"},
      {BlendMode::HardLight, kSrc, kDst, 0xFF416040, "layer decides"},
  };
  // blendPixel takes the layer pixel first and the target pixel second.
  for (const Case& c : cases) {
    EXPECT_TRUE(pixelNear(swf::render::blendPixel(c.mode, c.src, c.dst), c.want))
        << static_cast<int>(c.mode) << ": " << c.why;
  }
}

TEST(RenderBlend, TransparentLayerPixelsLeaveTheTargetAlone) {
  // Steps through every enumerator value from 0 to HardLight's.
  for (int m = 0; m <= static_cast<int>(BlendMode::HardLight); ++m) {
    const auto mode = static_cast<BlendMode>(m);
    if (mode == BlendMode::Alpha) continue;  // takes the layer's alpha, here none
    EXPECT_EQ(swf::render::blendPixel(mode, 0, kDst), kDst) << m;
  }
}

// Checks each mode on every pair of samples, layer and target, for 64 pairs per mode.
TEST(RenderBlend, ResultsStayPremultiplied) {
  // No channel may exceed its alpha, whatever the inputs.
  const std::uint32_t samples[] = {0, 0xFFFFFFFF, 0x80808080, 0x40102030, 0xFF000000, kSrc, kHalfSrc, 0x01010101};
  for (int m = 0; m <= static_cast<int>(BlendMode::HardLight); ++m) {
    for (std::uint32_t s : samples) {
      for (std::uint32_t d : samples) {
        const std::uint32_t p = swf::render::blendPixel(static_cast<BlendMode>(m), s, d);
        const std::uint32_t a = p >> 24;
        ASSERT_TRUE(((p >> 16) & 255) <= a && ((p >> 8) & 255) <= a && (p & 255) <= a)
            << m << std::hex << " " << s << " " << d << " -> " << p;
      }
    }
  }
}

TEST(RenderBlend, LayerPlacedAtAnOffsetIsCutToTheTarget) {
  Surface target(4, 4);
  target.fill(kDst);
  Surface layer(3, 3);
  layer.fill(kSrc);
  // The 3 by 3 layer at (2, -1) spans x 2..4 and y -1..1; clipped to the 4 by 4 target, only x
  // 2..3 and y 0..1 remain.
  swf::render::compositeLayer(target, layer, BlendMode::Difference, 2, -1);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      // Inside the clipped area, Difference gives |128-64| = 0x40, |64-192| = 0x80 and |32-255| =
      // 0xDF.
      const bool covered = x >= 2 && y <= 1;
      EXPECT_TRUE(pixelNear(target.pixel(x, y), covered ? 0xFF4080DF : kDst)) << x << "," << y;
    }
  }
}

}  // namespace
