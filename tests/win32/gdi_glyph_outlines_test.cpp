// The player's outlines of the machine's fonts from GDI: Chinese and Latin characters in the
// names movies use, drawn through our own rasterizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "playback/gdi_glyph_outlines.h"
#include "swf/format/text_reader.h"
#include "swf/render/renderer.h"

namespace {

struct InkBox {
  int count = 0, left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
};

// The glyph drawn at `pixels` per em with its origin at (10, 10 + pixels), on white.
InkBox Draw(const swf::GlyphOutline& glyph, float pixels) {
  swf::render::Surface s(static_cast<int>(pixels) * 2 + 20, static_cast<int>(pixels) * 2 + 20);
  s.fill(0xFFFFFFFF);
  swf::render::Shape shape;
  swf::appendGlyph(shape, swf::glyphShape(glyph), {}, {0, 0, 0, 255});
  const double k = pixels / swf::kSystemEm;
  swf::render::Renderer().drawShape(s, shape, swf::render::Matrix{k, 0, 0, k, 10, 10 + pixels});
  InkBox box;
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x)
      if ((s.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
        ++box.count;
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y);
      }
  return box;
}

TEST(GdiGlyphOutlines, ChineseAndLatinCharactersOfTheNamesMoviesUseHaveOutlines) {
  playback::GdiGlyphOutlines gdi;
  struct Case {
    const char* name;  // UTF-8
    char32_t c;
  } cases[] = {
      {"\xE5\xAE\x8B\xE4\xBD\x93", U'中'},  // 宋体
      {"\xE9\xBB\x91\xE4\xBD\x93", U'文'},  // 黑体
      {"SimSun", U'字'},
      {"_sans", U'A'},
      {"_typewriter", U'g'},
      {"No Such Face At All", U'中'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(gdi.InstalledFacesFor(c.name).empty()) << "no face of the machine serves it";
    const swf::FontRequest font{c.name, false, false};
    std::optional<swf::GlyphOutline> glyph = gdi.outline(font, c.c);
    ASSERT_TRUE(glyph);
    EXPECT_GT(glyph->advance, 300);
    EXPECT_LT(glyph->advance, 1300);
    const swf::FontMetrics m = gdi.metrics(font);
    EXPECT_GT(m.ascent, 600);
    EXPECT_GT(m.descent, 50);
    // At 40 pixels the glyph stands on its baseline (y = 50) within its advance (Chinese
    // characters and descenders reach a little below it).
    const InkBox box = Draw(*glyph, 40);
    EXPECT_GT(box.count, 60);
    EXPECT_GE(box.left, 9);
    EXPECT_LE(box.right, 10 + glyph->advance * 40 / 1024 + 2);
    EXPECT_GE(box.top, 10);
    EXPECT_GE(box.bottom, 46);
    EXPECT_LE(box.bottom, 60);
  }
  // A space has an advance and nothing to draw; a bold glyph has more ink than a plain one.
  auto space = gdi.outline({"_sans", false, false}, U' ');
  ASSERT_TRUE(space);
  EXPECT_TRUE(space->steps.empty());
  EXPECT_GT(space->advance, 100);
  auto plain = gdi.outline({"SimHei", false, false}, U'国');
  auto bold = gdi.outline({"SimHei", true, false}, U'国');
  ASSERT_TRUE(plain && bold);
  EXPECT_GT(Draw(*bold, 40).count, Draw(*plain, 40).count);
  // Past the 16-bit characters GDI takes there is no outline, and no failure.
  EXPECT_FALSE(gdi.outline({"SimSun", false, false}, U'\U0001F600'));
}

}  // namespace
