// Text in the machine's fonts drawn through FreeType (WenQuanYi Zen Hei): Chinese lines of a
// version 5 movie (GBK) and a version 8 one (UTF-8), in edit texts and static texts with device
// fonts, and the styles of HTML edit texts. Skipped when the font file is not installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "action_assembler.h"
#include "swf/fonts/freetype_outlines.h"
#include "swf/format/text_reader.h"
#include "swf/player/player.h"
#include "swf/render/renderer.h"
#include "swf_writer/swf_writer.h"

namespace {

using swfwrite::Rgba;
using swfwrite::SwfBuilder;

constexpr std::int32_t kPx = 20;
constexpr int kWidth = 200, kHeight = 60;

std::shared_ptr<swf::GlyphOutlines> systemFonts() {
  static std::shared_ptr<swf::GlyphOutlines> fonts = [] {
    auto ft = swf::FreeTypeOutlines::openDefault();
    return ft ? std::make_shared<swf::GlyphOutlineCache>(ft) : nullptr;
  }();
  return fonts;
}

#define REQUIRE_SYSTEM_FONT()                                                              \
  if (!systemFonts())                                                                      \
  GTEST_SKIP() << "no " << swf::FreeTypeOutlines::defaultFontFiles().front()               \
               << " (fonts-wqy-zenhei): system-font text is not drawn here"

swf::render::Surface draw(const SwfBuilder& b) {
  swf::render::Surface s;
  swf::PlayerOptions options;
  options.systemFonts = systemFonts();
  auto p = swf::Player::load(b.fws(), options);
  EXPECT_TRUE(p.ok());
  if (!p.ok()) return s;
  swf::View v;
  v.width = kWidth;
  v.height = kHeight;
  v.stageColor = v.outsideColor = 0xFFFFFF;
  p.value()->draw(s, v);
  return s;
}

SwfBuilder stage(std::uint8_t version) {
  SwfBuilder b;
  b.version = version;
  b.xmax = kWidth * kPx;
  b.ymax = kHeight * kPx;
  b.background(255, 255, 255);
  return b;
}

// A font with no outlines: what an authoring tool writes for text in a device font.
swfwrite::Bytes deviceFont(std::uint16_t id, const std::string& name, std::vector<std::uint16_t> codes) {
  swfwrite::FontDef f;
  f.id = id;
  f.name = name;
  f.codes = std::move(codes);
  f.glyphs.assign(f.codes.size(), swfwrite::ShapeBuilder(1, {}).records());
  return swfwrite::defineFont2(f);
}

struct Ink {
  int count = 0, left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
  std::uint32_t darkest = 0xFFFFFF;  // the pixel furthest from white
};

Ink inkOf(const swf::render::Surface& s, int x0 = 0, int y0 = 0, int x1 = kWidth, int y1 = kHeight) {
  Ink ink;
  int best = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const std::uint32_t p = s.pixel(x, y) & 0xFFFFFF;
      if (p == 0xFFFFFF) continue;
      ++ink.count;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y);
      ink.bottom = std::max(ink.bottom, y);
      const int d = 3 * 255 - int((p >> 16) & 0xFF) - int((p >> 8) & 0xFF) - int(p & 0xFF);
      if (d > best) {
        best = d;
        ink.darkest = p;
      }
    }
  return ink;
}

int differingPixels(const swf::render::Surface& a, const swf::render::Surface& b) {
  int n = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

// What the line should look like: each character's outline, straight from the provider, put
// on a baseline `ascent` below `top` and advanced by its own advance, drawn black.
swf::render::Surface expectedLine(std::u32string_view text, const std::string& fontName, float left,
                                  float top, float sizeTwips) {
  swf::render::Surface s(kWidth, kHeight);
  s.fill(0xFFFFFFFF);
  const swf::FontRequest font{fontName, false, false};
  const float em = sizeTwips / swf::kSystemEm;
  const float baseline = top + systemFonts()->metrics(font).ascent * em;
  float x = left;
  swf::render::Shape line;
  for (char32_t c : text) {
    auto o = systemFonts()->outline(font, c);
    if (!o) continue;
    swf::appendGlyph(line, swf::glyphShape(*o), swf::render::Matrix{em, 0, 0, em, x, baseline}, {0, 0, 0, 255});
    x += o->advance * em;
  }
  swf::render::Renderer r;
  r.drawShape(s, line, swf::render::Matrix{1.0 / kPx, 0, 0, 1.0 / kPx, 0, 0});
  return s;
}

constexpr const char* kGbkLine = "\xD6\xD0\xCE\xC4\xD7\xD6 OK";                         // 中文字 OK
constexpr const char* kUtf8Line = "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97 OK";
constexpr const char* kGbkSongTi = "\xCB\xCE\xCC\xE5";                                 // 宋体
constexpr const char* kUtf8SongTi = "\xE5\xAE\x8B\xE4\xBD\x93";

TEST(SystemFontText, ChineseEditTextOfVersion5And8DrawsTheSameGlyphsInTheirPlace) {
  REQUIRE_SYSTEM_FONT();
  struct Case {
    const char* what;
    bool withFont;  // a device font named 宋体, or no font at all (then 12 pixels)
  } cases[] = {{"device font 宋体", true}, {"no font", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    swf::render::Surface pictures[2];
    for (int k = 0; k < 2; ++k) {
      const bool v5 = k == 0;
      SwfBuilder b = stage(v5 ? 5 : 8);
      if (c.withFont) b.tag(48, deviceFont(1, v5 ? kGbkSongTi : kUtf8SongTi, {}), true);
      swfwrite::EditTextDef e;
      e.id = 2;
      e.hasFont = c.withFont;
      e.useOutlines = false;
      e.height = 20 * kPx;
      e.xmin = 10 * kPx;
      e.xmax = 190 * kPx;
      e.ymin = 10 * kPx;
      e.ymax = 50 * kPx;
      e.text = v5 ? kGbkLine : kUtf8Line;
      b.tag(37, swfwrite::defineEditText(e));
      b.place(2, 1).showFrame().end();
      pictures[k] = draw(b);
    }
    EXPECT_EQ(differingPixels(pictures[0], pictures[1]), 0) << "GBK and UTF-8 lines differ";
    // 2 pixels inside the bounds, on the font's ascent.
    const float size = c.withFont ? 20 * kPx : 240;
    swf::render::Surface want = expectedLine(U"中文字 OK", c.withFont ? "宋体" : "", 12 * kPx, 12 * kPx, size);
    const Ink got = inkOf(pictures[0]), expected = inkOf(want);
    EXPECT_GT(expected.count, 100);
    EXPECT_LE(differingPixels(pictures[0], want), 0) << "ink at " << got.left << "," << got.top
        << ".." << got.right << "," << got.bottom << ", expected " << expected.left << ","
        << expected.top << ".." << expected.right << "," << expected.bottom;
  }
}

TEST(SystemFontText, StaticTextInADeviceFontDrawsItsCodesOfVersion5And8Alike) {
  REQUIRE_SYSTEM_FONT();
  swf::render::Surface pictures[2];
  for (int k = 0; k < 2; ++k) {
    const bool v5 = k == 0;
    SwfBuilder b = stage(v5 ? 5 : 8);
    // 中, 文, 字 as GBK codes in version 5, as UCS-2 in version 8.
    std::vector<std::uint16_t> codes = v5 ? std::vector<std::uint16_t>{0xD6D0, 0xCEC4, 0xD7D6}
                                          : std::vector<std::uint16_t>{0x4E2D, 0x6587, 0x5B57};
    b.tag(48, deviceFont(1, v5 ? kGbkSongTi : kUtf8SongTi, codes), true);
    swfwrite::TextRun run;
    run.font = 1;
    run.height = 20 * kPx;
    run.color = Rgba{0, 0, 0, 255};
    run.x = 10 * kPx;
    run.y = 40 * kPx;
    run.glyphs = {{0, 25 * kPx}, {1, 25 * kPx}, {2, 25 * kPx}};
    b.tag(11, swfwrite::defineText(2, 1, swfwrite::rect(0, kWidth * kPx, 0, kHeight * kPx), {}, {run}));
    b.place(2, 1).showFrame().end();
    pictures[k] = draw(b);
  }
  EXPECT_EQ(differingPixels(pictures[0], pictures[1]), 0);
  // Each glyph sits in its own 25-pixel cell from x = 10, on the baseline at y = 40.
  for (int cell = 0; cell < 3; ++cell) {
    const Ink ink = inkOf(pictures[0], 10 + 25 * cell, 0, 10 + 25 * (cell + 1), kHeight);
    SCOPED_TRACE(cell);
    EXPECT_GT(ink.count, 40);
    EXPECT_GE(ink.top, 20);
    EXPECT_LE(ink.bottom, 42);
    EXPECT_EQ(ink.darkest, 0x000000u);
  }
  // Without the machine's fonts the same movie draws nothing, and does not fail.
  SwfBuilder b = stage(8);
  b.tag(48, deviceFont(1, "x", {0x4E2D}), true);
  swfwrite::TextRun run;
  run.font = 1;
  run.height = 20 * kPx;
  run.glyphs = {{0, 25 * kPx}, {5, 25 * kPx}};  // the second past the font's glyphs
  b.tag(11, swfwrite::defineText(2, 1, swfwrite::rect(0, kWidth * kPx, 0, kHeight * kPx), {}, {run}));
  b.place(2, 1).showFrame().end();
  auto p = swf::Player::load(b.fws());
  ASSERT_TRUE(p.ok());
  swf::render::Surface s;
  swf::View v;
  v.width = kWidth;
  v.height = kHeight;
  v.stageColor = v.outsideColor = 0xFFFFFF;
  p.value()->draw(s, v);
  EXPECT_EQ(inkOf(s).count, 0);
}

// HTML text in a device font: each style changes the pixels the way it should.
TEST(SystemFontText, HtmlStylesChangeTheExpectedPixels) {
  REQUIRE_SYSTEM_FONT();
  auto field = [](const std::string& html) {
    SwfBuilder b = stage(8);
    b.tag(48, deviceFont(1, "_sans", {}), true);
    swfwrite::EditTextDef e;
    e.id = 2;
    e.html = e.multiline = true;
    e.useOutlines = false;
    e.height = 16 * kPx;
    e.xmax = kWidth * kPx;
    e.ymax = kHeight * kPx;
    e.text = html;
    b.tag(37, swfwrite::defineEditText(e));
    b.place(2, 1).showFrame().end();
    return draw(b);
  };
  const std::string text = "\xE4\xB8\xAD\xE6\x96\x87 Ab";  // 中文 Ab
  const swf::render::Surface plain = field("<p>" + text + "</p>");
  const Ink base = inkOf(plain);
  ASSERT_GT(base.count, 50);
  EXPECT_EQ(base.darkest, 0x000000u);
  EXPECT_LE(base.left, 5);  // on the left

  const Ink red = inkOf(field("<font color=\"#FF0000\">" + text + "</font>"));
  EXPECT_EQ(red.darkest, 0xFF0000u);
  EXPECT_EQ(red.count, base.count);

  const Ink big = inkOf(field("<font size=\"32\">" + text + "</font>"));
  EXPECT_GT(big.bottom - big.top, (base.bottom - base.top) * 3 / 2);
  EXPECT_GT(big.right - big.left, (base.right - base.left) * 3 / 2);

  const Ink bold = inkOf(field("<b>" + text + "</b>"));
  EXPECT_GT(bold.count, base.count * 11 / 10);

  const Ink italic = inkOf(field("<i>" + text + "</i>"));
  EXPECT_GT(italic.right, base.right);  // the tops lean right

  const Ink center = inkOf(field("<p align=\"center\">" + text + "</p>"));
  EXPECT_NEAR((center.left + center.right) / 2.0, kWidth / 2.0, 3);
  const Ink right = inkOf(field("<p align=\"right\">" + text + "</p>"));
  EXPECT_NEAR(right.right, kWidth - 3, 2);

  // The underline: a row under the text's baseline, inked across the line, that plain text
  // leaves blank.
  const swf::render::Surface underlined = field("<u>" + text + "</u>");
  int bestRow = -1, bestCount = 0;
  for (int y = base.top; y < kHeight; ++y) {
    int n = 0;
    for (int x = base.left; x <= base.right; ++x) n += (underlined.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    if (n > bestCount) {
      bestCount = n;
      bestRow = y;
    }
  }
  EXPECT_GT(bestCount, (base.right - base.left) * 9 / 10);
  ASSERT_GE(bestRow, 0);
  const Ink plainRow = inkOf(plain, 0, bestRow, kWidth, bestRow + 1);
  EXPECT_LT(plainRow.count, bestCount / 3);

  // Nested and unclosed tags: the inner colour and boldness both hold.
  const Ink nested = inkOf(field("<font color=\"#0000FF\"><b>" + text));
  EXPECT_EQ(nested.darkest, 0x0000FFu);
  EXPECT_EQ(nested.count, inkOf(field("<font color=\"#0000FF\"><b>" + text + "</b></font>")).count);
  EXPECT_GT(nested.count, base.count * 11 / 10);

  // A second paragraph goes on the next line; a link is drawn as its text.
  const Ink two = inkOf(field("<p>" + text + "</p><p><a href=\"http://example.com/\">" + text + "</a></p>"));
  EXPECT_GT(two.bottom - two.top, (base.bottom - base.top) * 2);
  EXPECT_NEAR(two.count, base.count * 2, base.count / 20);
}

// A script's TextFormat styles the whole field as the same HTML tags would: bold, italic,
// underline and a font by name draw the pixels of <b>, <i>, <u> and <font face>.
TEST(SystemFontText, TextFormatStylesDrawLikeTheirHtmlTags) {
  REQUIRE_SYSTEM_FONT();
  const std::string text = "\xE4\xB8\xAD\xE6\x96\x87 Ab";  // 中文 Ab
  auto field = [&](bool html, const std::string& content, const std::string& formatScript) {
    SwfBuilder b = stage(8);
    b.tag(48, deviceFont(1, "_sans", {}), true);
    swfwrite::EditTextDef e;
    e.id = 2;
    e.html = html;
    e.useOutlines = false;
    e.height = 16 * kPx;
    e.xmax = kWidth * kPx;
    e.ymax = kHeight * kPx;
    e.text = content;
    b.tag(37, swfwrite::defineEditText(e));
    swfwrite::Place named;
    named.character = 2;
    named.depth = 1;
    named.name = "t";
    b.placeObject2(named);
    if (!formatScript.empty())
      b.doAction({testsupport::AssembleActions("push \"fmt\", 0, \"TextFormat\"\nnewObject\nsetVariable\n" + formatScript +
                                               "push \"fmt\"\ngetVariable\npush 1, \"t\"\ngetVariable\n"
                                               "push \"setTextFormat\"\ncallMethod\npop\nend")});
    b.showFrame().end();
    return draw(b);
  };
  auto set = [](const std::string& property, const std::string& value) {
    return "push \"fmt\"\ngetVariable\npush \"" + property + "\", " + value + "\nsetMember\n";
  };
  struct Case {
    const char* name;
    std::string script, open, close;
  };
  const Case cases[] = {
      {"bold", set("bold", "true"), "<b>", "</b>"},
      {"italic", set("italic", "true"), "<i>", "</i>"},
      {"underline", set("underline", "true"), "<u>", "</u>"},
      {"a font by name, bold", set("font", "\"SimSun\"") + set("bold", "true"), "<font face=\"SimSun\"><b>", "</b></font>"},
  };
  const swf::render::Surface plain = field(false, text, "");
  for (const Case& c : cases) {
    const swf::render::Surface scripted = field(false, text, c.script);
    const swf::render::Surface tagged = field(true, c.open + text + c.close, "");
    EXPECT_GT(differingPixels(plain, tagged), 20) << c.name << ": the tag changes the picture";
    EXPECT_EQ(differingPixels(scripted, tagged), 0) << c.name;
  }
}

// The focused input field shows a caret one pixel wide where typing goes: after the text when
// the press gives it the focus, a character back after the left key, gone with the focus.
TEST(SystemFontText, TheFocusedInputFieldShowsItsCaretWhereTypingGoes) {
  REQUIRE_SYSTEM_FONT();
  SwfBuilder b = stage(8);
  b.tag(48, deviceFont(1, "_sans", {}), true);
  swfwrite::EditTextDef e;
  e.id = 2;
  e.readOnly = false;
  e.useOutlines = false;
  e.height = 16 * kPx;
  e.xmax = 150 * kPx;
  e.ymax = 30 * kPx;
  e.text = "Ab\xE4\xB8\xAD";  // Ab中
  b.tag(37, swfwrite::defineEditText(e));
  b.place(2, 1).showFrame().end();
  swf::PlayerOptions options;
  options.systemFonts = systemFonts();
  auto loaded = swf::Player::load(b.fws(), options);
  ASSERT_TRUE(loaded.ok());
  auto player = std::move(loaded).value();
  player->step();
  auto shot = [&] {
    swf::render::Surface s;
    swf::View v;
    v.width = kWidth;
    v.height = kHeight;
    v.stageColor = v.outsideColor = 0xFFFFFF;
    player->draw(s, v);
    return s;
  };
  // The columns where two pictures differ.
  auto changedColumns = [](const swf::render::Surface& a, const swf::render::Surface& c) {
    std::vector<int> columns;
    for (int x = 0; x < kWidth; ++x)
      for (int y = 0; y < kHeight; ++y)
        if (a.pixel(x, y) != c.pixel(x, y)) {
          columns.push_back(x);
          break;
        }
    return columns;
  };
  const swf::render::Surface unfocused = shot();
  const Ink text = inkOf(unfocused);
  ASSERT_GT(text.count, 30);

  player->mouseMove(5, 5);
  player->mouseDown();
  player->mouseUp();
  const swf::render::Surface atEnd = shot();
  const std::vector<int> end = changedColumns(unfocused, atEnd);
  ASSERT_FALSE(end.empty()) << "the caret shows";
  EXPECT_LE(end.size(), 2u) << "one pixel wide";
  EXPECT_GE(end.front(), text.right - 1) << "after the text";
  EXPECT_LE(end.front(), text.right + 3);

  player->keyDown(37, 0);
  player->keyUp(37);
  const std::vector<int> back = changedColumns(unfocused, shot());
  ASSERT_FALSE(back.empty());
  EXPECT_GT(back.front(), text.left + 3) << "between b and the last character";
  EXPECT_LT(back.front(), end.front() - 8);

  player->mouseMove(190, 55);  // outside the field: the focus goes
  player->mouseDown();
  player->mouseUp();
  EXPECT_TRUE(changedColumns(unfocused, shot()).empty()) << "no caret without the focus";
}

// Word wrap in Chinese text breaks between characters, where no space is.
TEST(SystemFontText, ChineseTextWrapsBetweenCharacters) {
  REQUIRE_SYSTEM_FONT();
  SwfBuilder b = stage(8);
  b.tag(48, deviceFont(1, "SimHei", {}), true);
  swfwrite::EditTextDef e;
  e.id = 2;
  e.wordWrap = e.multiline = true;
  e.useOutlines = false;
  e.height = 20 * kPx;
  e.xmax = 90 * kPx;  // room for four characters of 20 pixels
  e.ymax = kHeight * kPx;
  e.text = "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97";  // 中文字中文字
  b.tag(37, swfwrite::defineEditText(e));
  b.place(2, 1).showFrame().end();
  const swf::render::Surface s = draw(b);
  const Ink all = inkOf(s), firstLine = inkOf(s, 0, 0, kWidth, 24), secondLine = inkOf(s, 0, 24, kWidth, kHeight);
  EXPECT_LE(all.right, 90);
  EXPECT_GT(firstLine.count, 100);
  EXPECT_GT(secondLine.count, 40);
}

}  // namespace
