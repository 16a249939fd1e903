// Static text in embedded fonts and morph shapes, drawn by the player from small movies.
#include <gtest/gtest.h>

#include <cstdlib>

#include "swf/format/font_reader.h"
#include "swf/format/morph_reader.h"
#include "player_movie_fixture.h"
#include "swf/player/player.h"
#include "swf_writer/swf_writer.h"

namespace {

using player_movie::kPx;
using player_movie::rgb;
using player_movie::stage;

using swfwrite::Fill;
using swfwrite::Matrix;
using swfwrite::Place;
using swfwrite::Rgba;
using swfwrite::ShapeBuilder;
using swfwrite::Styles;
using swfwrite::SwfBuilder;

// A movie that fails to load gives a default Surface, so the pixel checks that follow fail instead
// of dereferencing nothing.
swf::render::Surface drawFrame(const SwfBuilder& b) {
  auto p = player_movie::load(b);
  return p ? player_movie::draw(*p) : swf::render::Surface();
}

// An empty ratio leaves the placement without a ratio. The morph test relies on this to compare
// with ratio 0.
Place placed(std::uint16_t depth, std::uint16_t id, std::optional<std::uint16_t> ratio = {}) {
  Place p;
  p.depth = depth;
  p.character = id;
  p.ratio = ratio;
  return p;
}

// A glyph outline in em units (y up is negative, as in the file), scaled by `em` / 1024.
swfwrite::Bytes boxGlyph(int x0, int y0, int x1, int y1, int em) {
  ShapeBuilder g(1, Styles{{Fill::solid({})}, {}});
  // k converts from the 1024-unit em. It is 1 for DefineFont2 (em 1024) and 20 for DefineFont3 (em
  // 20 × 1024). The division is integer division, so any em below 1024 would give 0.
  const int k = em / 1024;
  g.select(1, 0, 0).rectangle(x0 * k, y0 * k, x1 * k, y1 * k);
  return g.records();
}

TEST(StaticText, GlyphsDrawWithTheirRecordsColourHeightOffsetsAndAdvances) {
  struct Case {
    bool font3;
    int textVersion;
  } cases[] = {{false, 1}, {false, 2}, {true, 1}, {true, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "font3 " << c.font3 << " text " << c.textVersion);
    const int em = c.font3 ? 20 * 1024 : 1024;
    swfwrite::FontDef font;
    font.id = 5;
    font.font3 = c.font3;
    // A half-em square and a quarter-em wide bar an em tall.
    font.glyphs = {boxGlyph(0, -512, 512, 0, em), boxGlyph(0, -1024, 256, 0, em)};
    font.codes = {'A', 'B'};
    font.advances = {600, 300};
    SwfBuilder b = stage();
    // Tag 75 is DefineFont3 and tag 48 is DefineFont2. Both are written by the same defineFont2
    // with font3 set.
    b.tag(c.font3 ? 75 : 48, swfwrite::defineFont2(font), true);
    swfwrite::TextRun red;
    red.font = 5;
    red.height = 20 * kPx;  // an em of 20 pixels: the square is 10 pixels
    red.color = Rgba{255, 0, 0, 255};
    red.x = 10 * kPx;
    red.y = 50 * kPx;
    // The pen starts at x = 10. The square's advance of 15 takes it to 25, where the bar is 5
    // pixels wide (a quarter em). The bar's advance of 5 leaves the pen at 30 for the blue run.
    red.glyphs = {{0, 15 * kPx}, {1, 5 * kPx}};
    swfwrite::TextRun blue;
    blue.color = Rgba{0, 0, 255, 255};
    blue.y = 80 * kPx;  // x goes on from where the last glyph left it: 30 pixels
    blue.glyphs = {{0, 0}};
    // Tag 33 is DefineText2 and tag 11 is DefineText. The pixels must be the same for both.
    b.tag(c.textVersion == 2 ? 33 : 11,
          swfwrite::defineText(7, c.textVersion, swfwrite::rect(0, 100 * kPx, 0, 100 * kPx),
                               Matrix{}, {red, blue}));
    b.placeObject2(placed(1, 7)).showFrame().end();
    swf::render::Surface s = drawFrame(b);
    EXPECT_EQ(rgb(s, 15, 45), 0xFF0000u);  // the square: x 10..20, y 40..50
    EXPECT_EQ(rgb(s, 15, 38), 0xFFFFFFu);
    EXPECT_EQ(rgb(s, 22, 45), 0xFFFFFFu);  // between the square and the bar
    EXPECT_EQ(rgb(s, 27, 32), 0xFF0000u);  // the bar: x 25..30, y 30..50
    EXPECT_EQ(rgb(s, 32, 45), 0xFFFFFFu);
    EXPECT_EQ(rgb(s, 35, 75), 0x0000FFu);  // the blue square: x 30..40, y 70..80
    EXPECT_EQ(rgb(s, 15, 75), 0xFFFFFFu);
  }
}

TEST(StaticText, FontCodesAndLayoutAreRead) {
  swfwrite::FontDef def;
  def.glyphs = {boxGlyph(0, -512, 512, 0, 1024), boxGlyph(0, -1024, 256, 0, 1024)};
  def.codes = {0x4E2D, 'B'};
  def.advances = {600, 300};
  swfwrite::Bytes payload = swfwrite::defineFont2(def);
  auto font = swf::readFont(48, payload);
  ASSERT_TRUE(font.ok());
  ASSERT_EQ(font->glyphs.size(), 2u);
  // glyphOf maps a character code to its glyph index and gives -1 for a code the font lacks.
  EXPECT_EQ(font->glyphOf(0x4E2D), 0);
  EXPECT_EQ(font->glyphOf('B'), 1);
  EXPECT_EQ(font->glyphOf('C'), -1);
  EXPECT_EQ(font->advances, (std::vector<std::int16_t>{600, 300}));
  EXPECT_EQ(font->ascent, 900);
  ASSERT_FALSE(font->glyphs[1].paths.empty());
  // Every shorter cut of the tag reads without fault; the glyph count is capped by the data.
  for (std::size_t n = 0; n < payload.size(); ++n) {
    // Each prefix of n bytes must either fail or give no more glyphs than the whole tag holds.
    auto cut = swf::readFont(48, std::span(payload.data(), n));
    if (cut.ok()) {
      EXPECT_LE(cut->glyphs.size(), 2u);
    }
  }
}

// Edit texts in a font whose 'A' is a half-em square with an advance of half an em, and '*' a
// narrow bar: at 20 pixels, squares of 10 pixels side by side, the first line's squares on
// rows 10..19 and the second's on 31..40 (ascent 900 and descent 200 of 1024).
TEST(EditText, AlignmentWrapLinesPasswordAndHtmlPlaceTheGlyphs) {
  struct Case {
    const char* what;
    swfwrite::EditTextDef def;
    // ink lists pixels that must be the field's green, and blank lists pixels that must stay
    // white.
    std::vector<std::pair<int, int>> ink, blank;
  };
  auto field = [](std::string text, std::uint8_t align = 0) {
    swfwrite::EditTextDef e;
    e.id = 2;
    e.font = 1;
    e.height = 20 * kPx;
    e.xmax = 100 * kPx;
    e.ymax = 60 * kPx;
    e.color = Rgba{0, 128, 0, 255};
    e.align = align;
    e.text = std::move(text);
    return e;
  };
  // Worked examples: right alignment puts the two 10-pixel squares just inside x = 100, and
  // centring puts them around x = 50. Without wordWrap, the 105-pixel line "AAAA AAAAAA" runs past
  // the field's 100 pixels.
  Case cases[] = {
      {"left", field("AA"), {{7, 12}, {17, 12}}, {{25, 12}, {7, 34}}},
      {"right", field("AA", 1), {{85, 12}, {95, 12}}, {{7, 12}, {75, 12}}},
      {"center", field("AA", 2), {{45, 12}, {55, 12}}, {{35, 12}, {65, 12}}},
      {"one line without wrap", field("AAAA AAAAAA"), {{7, 12}, {105 - 10, 12}}, {{7, 34}}},
      {"wrapped at the space", [&] { auto e = field("AAAA AAAAAA"); e.wordWrap = true; e.xmax = 60 * kPx; return e; }(),
       {{7, 12}, {37, 12}, {7, 34}, {47, 34}}, {{47, 12}, {55, 34}}},
      {"line ends when multiline", [&] { auto e = field("A\rA"); e.multiline = true; return e; }(),
       {{7, 12}, {7, 34}}, {{17, 12}}},
      {"line ends ignored otherwise", field("A\rA"), {{7, 12}, {17, 12}}, {{7, 34}}},
      {"password", [&] { auto e = field("AA"); e.password = true; return e; }(),
       {{3, 8}, {13, 8}}, {{7, 12}}},
      {"html", [&] { auto e = field("<p align=\"left\"><b>A</b><br/>A&amp;</p>");
                     e.html = e.multiline = true; return e; }(),
       {{7, 12}, {7, 34}}, {{17, 12}, {27, 34}}},
      {"margins and indent", [&] { auto e = field("AA"); e.leftMargin = 10 * kPx; e.indent = 10 * kPx; return e; }(),
       {{27, 12}, {37, 12}}, {{7, 12}, {17, 12}}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    swfwrite::FontDef font;
    font.id = 1;
    font.glyphs = {boxGlyph(0, -512, 512, 0, 1024), boxGlyph(0, -700, 256, -512, 1024),
                   boxGlyph(0, 0, 0, 0, 1024)};
    font.codes = {'A', '*', ' '};
    font.advances = {512, 512, 256};
    font.ascent = 900;
    font.descent = 200;
    SwfBuilder b = stage();
    // Version 6 makes the field's text decode as UTF-8.
    b.version = 6;
    b.tag(48, swfwrite::defineFont2(font), true);
    b.tag(37, swfwrite::defineEditText(c.def));
    b.placeObject2(placed(1, 2)).showFrame().end();
    swf::render::Surface s = drawFrame(b);
    for (auto [x, y] : c.ink) EXPECT_EQ(rgb(s, x, y), 0x008000u) << x << "," << y;
    for (auto [x, y] : c.blank) EXPECT_EQ(rgb(s, x, y), 0xFFFFFFu) << x << "," << y;
  }
}

// A morph from a red square (10..30 pixels) to a blue one (50..90), against plain shapes.
SwfBuilder morphMovie(std::optional<std::uint16_t> ratio) {
  SwfBuilder b = stage();
  // The start shape uses fill 1, and the end shape has only edges. The morph's fill pair gives the
  // colours, from red at ratio 0 to blue at 65535.
  ShapeBuilder start(3, Styles{{Fill::solid({})}, {}});
  start.select(1, 0, 0).rectangle(10 * kPx, 10 * kPx, 30 * kPx, 30 * kPx);
  ShapeBuilder end(3, Styles{});
  end.moveTo(50 * kPx, 50 * kPx)
      .lineTo(90 * kPx, 50 * kPx)
      .lineTo(90 * kPx, 90 * kPx)
      .lineTo(50 * kPx, 90 * kPx)
      .lineTo(50 * kPx, 50 * kPx);
  // Tag 46 is DefineMorphShape. Its two bounds are the start square and the end square.
  b.tag(46, swfwrite::defineMorphShape(3, swfwrite::rect(10 * kPx, 30 * kPx, 10 * kPx, 30 * kPx),
                                       swfwrite::rect(50 * kPx, 90 * kPx, 50 * kPx, 90 * kPx),
                                       {{Rgba{255, 0, 0, 255}, Rgba{0, 0, 255, 255}}}, {}, start,
                                       end),
        true);
  b.placeObject2(placed(1, 3, ratio)).showFrame().end();
  return b;
}

SwfBuilder squareMovie(int x0, int x1, Rgba color) {
  SwfBuilder b = stage();
  ShapeBuilder s(3, Styles{{Fill::solid(color)}, {}});
  s.select(1, 0, 0).rectangle(x0 * kPx, x0 * kPx, x1 * kPx, x1 * kPx);
  b.defineShape(1, s, x0 * kPx, x1 * kPx, x0 * kPx, x1 * kPx);
  b.placeObject2(placed(1, 1)).showFrame().end();
  return b;
}

// No ratio draws like ratio 0. At 32768, about half way, the corners go from 10→50 to 30 and from
// 30→90 to 60, and red to blue gives about 128 in both channels.
TEST(MorphShape, RatiosZeroHalfAndOneMatchTheStartMidpointAndEndShapes) {
  struct Case {
    std::optional<std::uint16_t> ratio;
    SwfBuilder expected;
  } cases[] = {
      {std::nullopt, squareMovie(10, 30, {255, 0, 0, 255})},
      {0, squareMovie(10, 30, {255, 0, 0, 255})},
      {32768, squareMovie(30, 60, {128, 0, 128, 255})},
      {65535, squareMovie(50, 90, {0, 0, 255, 255})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ratio " << c.ratio.value_or(0));
    swf::render::Surface got = drawFrame(morphMovie(c.ratio));
    swf::render::Surface want = drawFrame(c.expected);
    ASSERT_EQ(got.width(), want.width());
    int worst = 0;
    // Every channel is compared, alpha included. A difference of 2 is allowed for the rounding of
    // 32768/65535 and for antialiased edges.
    for (int y = 0; y < got.height(); ++y)
      for (int x = 0; x < got.width(); ++x)
        for (int shift = 0; shift < 32; shift += 8)
          worst = std::max(worst, std::abs(int((got.pixel(x, y) >> shift) & 0xFF) -
                                           int((want.pixel(x, y) >> shift) & 0xFF)));
    EXPECT_LE(worst, 2);
  }
}

TEST(MorphShape, StraightEdgesPairedWithCurvesBendHalfWayAndCutTagsFailCleanly) {
  // select(1, 0, 1) gives the start shape fill 1 and line style 1. The end shape changes the first
  // edge into a curve with its control point at (500,400).
  ShapeBuilder start(3, Styles{{Fill::solid({})}, {{}}});
  start.select(1, 0, 1).moveTo(0, 0).lineTo(1000, 0).lineTo(0, 1000).lineTo(0, 0);
  ShapeBuilder end(3, Styles{});
  end.moveTo(0, 0).curveTo(500, 400, 1000, 0).lineTo(0, 2000).lineTo(0, 0);
  swfwrite::Bytes tag = swfwrite::defineMorphShape(
      3, swfwrite::rect(0, 1000, 0, 1000), swfwrite::rect(0, 1000, 0, 2000),
      {{Rgba{0, 0, 0, 255}, Rgba{255, 255, 255, 255}}}, {{20, 100, Rgba{}, Rgba{}}}, start, end);
  auto morph = swf::readMorphShape(46, tag);
  ASSERT_TRUE(morph.ok());
  swf::render::Shape half = swf::morphAt(*morph, 32768);
  ASSERT_EQ(half.paths.size(), 1u);
  const auto& segs = half.paths[0].segments;
  ASSERT_EQ(segs.size(), 3u);
  EXPECT_TRUE(segs[0].curved);
  // The straight start edge counts as a curve whose control point is its middle, (500,0). Half way
  // to (500,400), that gives (500,200).
  EXPECT_NEAR(segs[0].control.x, 500, 1);
  EXPECT_NEAR(segs[0].control.y, 200, 1);  // half way between the line's middle and 400
  EXPECT_FALSE(segs[1].curved);
  // The second edge's end goes from (0,1000) to (0,2000), which is (0,1500) at half way.
  EXPECT_NEAR(segs[1].to.y, 1500, 1);
  // The line width morphs from 20 to 100, giving 60. The fill morphs from black to white, giving
  // 128 in red.
  EXPECT_EQ(half.lines.at(0).width, 60);
  EXPECT_EQ(half.fills.at(0).color.r, 128);
  for (std::size_t n = 0; n < tag.size(); ++n) {
    // A cut tag that still reads must morph to at most the one path of the whole tag.
    auto cut = swf::readMorphShape(46, std::span(tag.data(), n));
    if (cut.ok()) {
      EXPECT_LE(swf::morphAt(*cut, 40000).paths.size(), 1u);
    }
  }
}

}  // namespace
