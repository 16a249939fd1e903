// Text as movies store it: GBK and UTF-8 decoding, the HTML of edit texts, the names of the
// machine's fonts, and the bounded cache of their outlines.
#include <gtest/gtest.h>

#include <iconv.h>

#include <cmath>

#include "swf/format/html_text.h"
#include "swf/format/system_fonts.h"
#include "swf/format/text_encoding.h"

namespace {

// Every two-byte code the C library's code page 936 knows decodes to the same character here,
// and every code it refuses becomes U+FFFD.
TEST(TextEncoding, EveryGbkPairAgreesWithIconv) {
  // The target is 32-bit code points, so one decoded character fills exactly 4 bytes of out. If
  // the C library cannot open code page 936, the test is skipped rather than failed.
  iconv_t cd = iconv_open("UTF-32LE", "CP936");
  if (cd == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "iconv has no CP936 here";
  int characters = 0, mismatches = 0;
  // Lead bytes 0x81..0xFE and trail bytes 0x40..0xFE cover the whole two-byte area: 126 × 191 =
  // 24066 pairs, each checked on its own.
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      std::uint32_t out[2] = {0, 0};
      char* inp = in;
      char* outp = reinterpret_cast<char*>(out);
      std::size_t inLeft = 2, outLeft = sizeof out;
      // The null-input call resets the converter's shift state before each pair, so a refused or
      // half-read previous pair cannot carry over into this one.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      // A pair counts as a character only when iconv consumed both bytes and wrote exactly one
      // 4-byte code point. An error, an incomplete sequence or a second output character all count
      // as refused.
      const bool ok = iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<std::size_t>(-1) &&
                      inLeft == 0 && outLeft == sizeof out - 4;
      // A refused pair loses its lead byte (a trail outside the range stays a character).
      const char32_t want = ok ? out[0] : 0xFFFD;
      // For an accepted pair, decodeGbk must give exactly that one character. For a refused pair,
      // only the first result is checked against U+FFFD, because the trail byte may decode on its
      // own after it.
      const std::u32string got = swf::decodeGbk(std::string(in, 2));
      characters += ok;
      // Because of short-circuiting, every mismatch is counted, but only the first four are
      // reported, which keeps the output short when a whole row is wrong.
      if ((got.empty() || got[0] != want || (ok && got.size() != 1)) && ++mismatches < 5)
        ADD_FAILURE() << std::hex << lead << trail << " -> " << (got.empty() ? 0 : +got[0]) << " want " << +want;
    }
  }
  iconv_close(cd);
  EXPECT_EQ(mismatches, 0);
  // Without this floor, a CP936 table that refuses almost everything would pass against a decoder
  // that returns U+FFFD for every pair.
  EXPECT_GT(characters, 21000);
}

TEST(TextEncoding, BadBytesBecomeReplacementCharacters) {
  // The version chooses the decoding: version 5 reads GBK, while 6 and 8 read UTF-8. In UTF-8,
  // each byte of a bad sequence becomes its own U+FFFD, so C0 AF gives two, the surrogate ED A0 80
  // gives three, and F4 90 80 80 gives four. In GBK, a lead byte with a bad trail becomes U+FFFD
  // and the trail is kept as a character, unless it is 0xFF.
  struct Case {
    const char* what;
    std::string bytes;
    std::uint8_t version;
    std::u32string want;
  } cases[] = {
      {"ascii", "Az~", 5, U"Az~"},
      {"gbk", "\xD6\xD0\xCE\xC4", 5, U"中文"},
      {"a lead byte at the end", "A\xD6", 5, U"A\uFFFD"},
      {"a lead byte before a space keeps the space", "\xD6 ", 5, U"\uFFFD "},
      {"lead and 0x7F", "\xD6\x7F", 5, U"\uFFFD\x7F"},
      {"lead and 0xFF", "\xD6\xFF", 5, U"\uFFFD\uFFFD"},
      {"the euro byte and 0xFF", "\x80\xFF", 5, U"\u20AC\uFFFD"},
      {"utf-8", "\xE4\xB8\xAD\xE6\x96\x87", 6, U"中文"},
      {"gbk read as utf-8", "\xD6\xD0\xCE\xC4", 8, U"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"overlong utf-8", "\xC0\xAF", 6, U"\uFFFD\uFFFD"},
      {"utf-8 surrogate", "\xED\xA0\x80", 6, U"\uFFFD\uFFFD\uFFFD"},
      {"cut utf-8", "a\xE4\xB8", 6, U"a\uFFFD\uFFFD"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", 6, U"\uFFFD\uFFFD\uFFFD\uFFFD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(swf::decodeMovieText(c.bytes, c.version), c.want);
  }
  // A 16-bit font code is read as a GBK pair with the lead in the high byte for version 5, and as
  // UCS-2 for version 8. 0xFFFF is no valid pair, so it gives U+FFFD.
  EXPECT_EQ(swf::fontCodeToUnicode(0xD6D0, 5), U'中');
  EXPECT_EQ(swf::fontCodeToUnicode(0x4E2D, 8), U'中');
  EXPECT_EQ(swf::fontCodeToUnicode(0xFFFF, 5), U'\uFFFD');
}

// The paragraphs of a text as "align|run|run" strings, each run its text and what differs
// from the base style.
std::string describe(const std::vector<swf::TextParagraph>& paragraphs) {
  std::string out;
  for (const swf::TextParagraph& p : paragraphs) {
    if (!out.empty()) out += " / ";
    // This indexes by the enum's value, so it relies on Left, Right, Center and Justify being in
    // that order, as the "C|a / R|b" case shows.
    out += "LRCJ"[static_cast<int>(p.align)];
    for (const swf::StyledRun& r : p.runs) {
      out += "|" + swf::encodeUtf8(r.text);
      const swf::TextStyle& s = r.style;
      if (s.bold) out += " b";
      if (s.italic) out += " i";
      if (s.underline) out += " u";
      if (!s.face.empty()) out += " face=" + s.face;
      // 240 twips is the base size of 12 pixels. Only sizes that differ are written, so size="20"
      // appears as size=400.
      if (s.size != 240) out += " size=" + std::to_string(static_cast<int>(s.size));
      if (s.color != swf::render::Rgba{0, 0, 0, 255}) {
        char hex[16];
        std::snprintf(hex, sizeof hex, " #%02x%02x%02x", s.color.r, s.color.g, s.color.b);
        out += hex;
      }
      if (!s.url.empty()) out += " href=" + s.url;
    }
  }
  return out;
}

TEST(HtmlText, TagsStylesAndEntitiesMakeParagraphsOfStyledRuns) {
  // The base style is {} with Left alignment. Font sizes are in pixels and become twips: 20 gives
  // 400, and "+4" is relative, giving 24 pixels or 480. Sizes clamp to 0..20000. A size that is
  // not a number and a named colour are both ignored. An unclosed tag lasts to the end. Closing an
  // outer tag also ends the tags inside it. Unknown tags vanish but keep their text. \r, \r\n and
  // \n each end a paragraph.
  struct Case {
    std::u32string html;
    std::u32string want;
  } cases[] = {
      {U"plain", U"L|plain"},
      {U"<p align=\"center\">a</p><p align='right'>b</p><p>c</p>", U"C|a / R|b / L|c"},
      {U"a<br>b<BR/>c", U"L|a / L|b / L|c"},
      {U"<p align=center>a<br>b</p>", U"C|a / C|b"},
      {U"<p></p><p>a</p>", U"L / L|a"},
      {U"<b>a<i>b<u>c</u></i></b>d", U"L|a b|b b i|c b i u|d"},
      {U"<font face=\"宋体\" size=\"20\" color=\"#FF0000\">a<font size=\"+4\" color=\"#00ff00\">b</font>c</font>",
       U"L|a face=宋体 size=400 #ff0000|b face=宋体 size=480 #00ff00|c face=宋体 size=400 #ff0000"},
      {U"<font size=\"-20\">a</font><font size=\"99999\">b</font><font size=\"x\" color=\"red\">c</font>",
       U"L|a size=0|b size=20000|c"},
      {U"<a href=\"http://x/?a=1&amp;b=2\" target=\"_blank\">link</a>", U"L|link href=http://x/?a=1&b=2"},
      {U"&lt;&gt;&amp;&quot;&apos;&#20013;&#x6587;&nbsp;&bogus;&#;&", U"L|<>&\"'中文\u00a0&bogus;&#;&"},
      {U"<b>unclosed <i>tags", U"L|unclosed  b|tags b i"},
      {U"<b>a<i>b</b>c", U"L|a b|b b i|c"},
      {U"</i>stray close", U"L|stray close"},
      {U"<textformat leading=\"2\"><li>x</li></textformat><unknown a=b>y", U"L|xy"},
      {U"a<b", U"L|a"},
      {U"a\rb\r\nc\nd", U"L|a / L|b / L|c / L|d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(swf::encodeUtf8(c.html));
    EXPECT_EQ(describe(swf::parseHtmlText(c.html, {}, swf::TextAlign::Left)), swf::encodeUtf8(c.want));
  }
  // plainParagraphs keeps tags as literal text, but it still splits at line ends and gives every
  // paragraph the alignment passed in.
  EXPECT_EQ(describe(swf::plainParagraphs(U"<b>a</b>\rb", {}, swf::TextAlign::Right)), "R|<b>a</b> / R|b");
}

TEST(SystemFonts, NamesMapToFamiliesAndFacesOfTheMachine) {
  // The given name always comes first among the faces, followed by its aliases. Names that are not
  // known map to the Sans family and then Arial. An empty name starts straight at Arial.
  struct Case {
    std::u32string name;
    swf::FontFamily family;
    std::vector<std::u32string> firstFaces;
  } cases[] = {
      {U"_sans", swf::FontFamily::Sans, {U"Arial"}},
      {U"_serif", swf::FontFamily::Serif, {U"Times New Roman"}},
      {U"_typewriter", swf::FontFamily::Mono, {U"Courier New"}},
      {U"宋体", swf::FontFamily::Serif, {U"宋体", U"SimSun"}},
      {U"Song Ti", swf::FontFamily::Serif, {U"Song Ti", U"SimSun", U"宋体"}},
      {U"simsun", swf::FontFamily::Serif, {U"simsun", U"宋体"}},
      {U"黑体", swf::FontFamily::Sans, {U"黑体", U"SimHei"}},
      {U"SimHei", swf::FontFamily::Sans, {U"SimHei", U"黑体"}},
      {U"新宋体", swf::FontFamily::Serif, {U"新宋体", U"NSimSun"}},
      {U"Microsoft YaHei", swf::FontFamily::Sans, {U"Microsoft YaHei", U"微软雅黑"}},
      {U"Some Unknown Face", swf::FontFamily::Sans, {U"Some Unknown Face", U"Arial"}},
      {U"", swf::FontFamily::Sans, {U"Arial"}},
  };
  for (const Case& c : cases) {
    const std::string name = swf::encodeUtf8(c.name);
    SCOPED_TRACE(name);
    EXPECT_EQ(swf::fontFamilyOf(name), c.family);
    const std::vector<std::string> faces = swf::fontFacesFor(name);
    ASSERT_GE(faces.size(), c.firstFaces.size());
    for (std::size_t i = 0; i < c.firstFaces.size(); ++i) EXPECT_EQ(faces[i], swf::encodeUtf8(c.firstFaces[i]));
    EXPECT_EQ(faces.back(), "WenQuanYi Zen Hei");  // whatever the name, a face this machine has
  }
}

// A provider that counts its calls: a square for every character but 'x'.
struct CountingOutlines : swf::GlyphOutlines {
  // These counters show how often the cache passed a request through to this provider.
  int outlines = 0, metricCalls = 0;
  std::optional<swf::GlyphOutline> outline(const swf::FontRequest&, char32_t cp) override {
    ++outlines;
    // 'x' has no glyph, so the cache's remembering of misses can be tested.
    if (cp == U'x') return std::nullopt;
    swf::GlyphOutline g;
    g.steps = {{swf::OutlineStep::Move, {{0, 0}}}, {swf::OutlineStep::Line, {{100, 0}}},
               {swf::OutlineStep::Line, {{100, -100}}}};
    g.advance = 512;
    return g;
  }
  swf::FontMetrics metrics(const swf::FontRequest&) override {
    ++metricCalls;
    return {};
  }
};

TEST(SystemFonts, CacheKeepsABoundedNumberOfOutlinesAndAsksOnceForEach) {
  auto source = std::make_shared<CountingOutlines>();
  // This cache holds at most 3 outlines.
  swf::GlyphOutlineCache cache(source, 3);
  const swf::FontRequest plain{"宋体", false, false}, bold{"宋体", true, false};
  EXPECT_TRUE(cache.outline(plain, U'a'));
  EXPECT_TRUE(cache.outline(plain, U'a'));
  EXPECT_FALSE(cache.outline(plain, U'x'));
  EXPECT_FALSE(cache.outline(plain, U'x'));  // a missing glyph is remembered too
  EXPECT_TRUE(cache.outline(bold, U'a'));    // another style is another glyph
  // The plain 'a', the plain 'x' and the bold 'a' each reach the source once, which makes 3 calls.
  // The repeats are answered from the cache.
  EXPECT_EQ(source->outlines, 3);
  cache.metrics(plain);
  cache.metrics(plain);
  EXPECT_EQ(source->metricCalls, 1);
  // After 100 new characters, the three kept are the last three asked for, 'A'+97..'A'+99.
  for (char32_t c = U'A'; c < U'A' + 100; ++c) cache.outline(plain, c);
  EXPECT_EQ(cache.size(), 3u);
  const int before = source->outlines;
  cache.outline(plain, U'A' + 99);  // the most recent stay
  EXPECT_EQ(source->outlines, before);
  // 'A' was pushed out long ago, so asking for it again reaches the source.
  cache.outline(plain, U'A');  // the oldest went
  EXPECT_EQ(source->outlines, before + 1);
}

TEST(SystemFonts, OutlinesBecomeClosedGlyphShapesWithCubicsAsQuadratics) {
  swf::GlyphOutline g;
  // An open triangle, then a cubic arc from (0,0) to (300,0) bulging to y = -75 at its middle.
  g.steps = {{swf::OutlineStep::Move, {{0, 0}}}, {swf::OutlineStep::Line, {{100, 0}}},
             {swf::OutlineStep::Line, {{100, -100}}},
             {swf::OutlineStep::Move, {{0, 0}}},
             {swf::OutlineStep::Cubic, {{0, -100}, {300, -100}, {300, 0}}}};
  // glyphShape closes each contour. The open triangle, made of two lines, gets a third line back
  // to (0,0).
  swf::render::Shape s = swf::glyphShape(g);
  ASSERT_EQ(s.paths.size(), 2u);
  ASSERT_EQ(s.paths[0].segments.size(), 3u);  // closed back to its start
  EXPECT_EQ(s.paths[0].segments.back().to, (swf::render::Point{0, 0}));
  const auto& arc = s.paths[1].segments;
  ASSERT_EQ(arc.size(), 5u);  // four quarters and the line that closes the contour
  EXPECT_TRUE(arc[0].curved);
  // The middle of the cubic is (150, -75); the pieces meet on the curve.
  EXPECT_NEAR(arc[1].to.x, 150, 0.5);
  EXPECT_NEAR(arc[1].to.y, -75, 0.5);
  EXPECT_EQ(arc[3].to, (swf::render::Point{300, 0}));
  EXPECT_FALSE(arc[4].curved);
  EXPECT_EQ(arc[4].to, (swf::render::Point{0, 0}));
}

}  // namespace
