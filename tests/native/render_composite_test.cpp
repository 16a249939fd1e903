// Colours put over a run at one coverage: the vector loop gives what the scalar one gives, and
// both give source-over of each pixel on its own, for opaque, clear and translucent colours mixed
// in every order and runs of any length.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "swf/render/composite.h"

namespace {

// A premultiplied colour: opaque, clear or translucent by turns of the generator.
std::uint32_t randomColor(std::mt19937& rng) {
  const std::uint32_t kind = rng() % 3;
  const std::uint32_t a = kind == 0 ? 255 : kind == 1 ? 0 : rng() % 256;
  auto channel = [&] { return a ? static_cast<std::uint32_t>(rng() % (a + 1)) : 0u; };
  return a << 24 | channel() << 16 | channel() << 8 | channel();
}

TEST(RenderComposite, ColorsOverARunMatchEachPixelOverItsOwn) {
  const float covers[] = {1.0f, 0.999f, 0.5f, 0.01f, 0.0f};
  std::mt19937 rng(11);
  for (float cover : covers) {
    for (int n : {1, 3, 4, 7, 64, 789}) {
      std::vector<std::uint32_t> colors(n), below(n);
      for (int i = 0; i < n; ++i) {
        colors[i] = randomColor(rng);
        below[i] = randomColor(rng);
      }
      // Runs of four alike, so the loops' shortcuts for wholly opaque or clear groups are taken.
      if (n >= 8) {
        for (int i = 0; i < 4; ++i) colors[i] = 0xFF000000u | (rng() & 0xFFFFFF);
        for (int i = 4; i < 8; ++i) colors[i] = 0;
      }
      std::vector<std::uint32_t> scalar = below, vector = below;
      swf::render::detail::compositeColorsRun(scalar.data(), cover, n, colors.data(), false);
      swf::render::detail::compositeColorsRun(vector.data(), cover, n, colors.data(), true);
      const std::uint32_t c = swf::render::coverage8(cover);
      for (int i = 0; i < n; ++i) {
        const std::uint32_t want =
            c == 0 ? below[i] : swf::render::over(swf::render::scalePixel(colors[i], c), below[i]);
        ASSERT_EQ(scalar[i], want) << "cover " << cover << ", pixel " << i << " of " << n;
        ASSERT_EQ(vector[i], want) << "cover " << cover << ", pixel " << i << " of " << n;
      }
    }
  }
}

TEST(RenderComposite, EveryAlphaOverEveryChannelValueMatchesOver) {
  // Clear colours of every alpha over pixels of every channel value: every product the vector
  // loop rounds.
  std::vector<std::uint32_t> colors(65536), below(65536);
  for (std::uint32_t i = 0; i < 65536; ++i) {
    colors[i] = (i >> 8) << 24;
    const std::uint32_t x = i & 255;
    below[i] = x << 24 | x << 16 | x << 8 | x;
  }
  std::vector<std::uint32_t> vector = below;
  swf::render::detail::compositeColorsRun(vector.data(), 1.0f, 65536, colors.data(), true);
  for (std::size_t i = 0; i < vector.size(); ++i)
    ASSERT_EQ(vector[i], swf::render::over(colors[i], below[i])) << "alpha " << (i >> 8) << ", channel " << (i & 255);
}

}  // namespace
