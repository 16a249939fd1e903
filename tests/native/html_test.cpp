/*
 * Tests the small HTML engine: the tokenizer and entity decoder, address resolution,
 * ParseDocument, and LayOut with hit testing. Text flows from Tokenize into ParseDocument, which
 * yields a Document of text items, links, titles and body settings. LayOut places those items into
 * boxes through a TextMeasurer. Here that is FixedMeasurer, so widths and line heights are
 * predictable. Several tests feed hostile input, such as deep nesting, megabyte attributes, entity
 * floods and repeated style rules, and check that the output and the counted work stay bounded.
 */
#include <gtest/gtest.h>

#include <string>

#include "web/html/address.h"
#include "web/html/document.h"
#include "web/html/layout.h"
#include "web/html/tokenizer.h"
#include "web/search_results.h"

namespace {

using namespace web::html;

// ASCII bytes 6 pixels wide, every other byte 6 too (so a GBK character is 12); lines are
// the font's size plus 2.
class FixedMeasurer : public TextMeasurer {
 public:
  int TextWidth(std::string_view gbk, const FontKey& font) override {
    ++calls;
    // Width is bytes times half the pixel size, so a 12 px font gives 6 per byte; calls lets a
    // test bound how often measuring happens.
    return static_cast<int>(gbk.size()) * font.px / 2;
  }
  int LineHeight(const FontKey& font) override { return font.px + 2; }
  int calls = 0;
};

std::string TextOf(const Document& d) {
  std::string out;
  // Text items appear as written, line breaks as "|" and any other item as "¶", so one string
  // shows the whole item sequence.
  for (const Item& i : d.items) out += i.kind == ItemKind::Text ? i.text : i.kind == ItemKind::LineBreak ? "|" : "¶";
  return out;
}

TEST(Tokenizer, ReadsTagsAttributesAndRawText) {
  auto tokens = Tokenize("a<A HREF='x y' title=t checked>b</a><!-- c --><script>if(a<b)</script><p/>");
  // The comment yields no token. The eight are: text, start tag, text, end tag, script start, its
  // raw text, script end and <p/>. Tag names are lowercased. Attribute values may be quoted,
  // unquoted or absent (empty). Inside a script, '<' stays text.
  ASSERT_EQ(tokens.size(), 8u);
  EXPECT_EQ(tokens[0].text, "a");
  EXPECT_EQ(tokens[1].name, "a");
  EXPECT_EQ(*FindAttribute(tokens[1], "href"), "x y");
  EXPECT_EQ(*FindAttribute(tokens[1], "title"), "t");
  EXPECT_EQ(*FindAttribute(tokens[1], "checked"), "");
  EXPECT_EQ(tokens[3].kind, TokenKind::EndTag);
  EXPECT_EQ(tokens[4].name, "script");
  EXPECT_EQ(tokens[5].text, "if(a<b)");
  EXPECT_EQ(tokens[7].name, "p");
  EXPECT_TRUE(tokens[7].selfClosing);
}

TEST(Tokenizer, KeepsStrayMarkupAsTextAndSurvivesUnclosedTags) {
  auto tokens = Tokenize("1 < 2 <a href=\"unclosed");
  ASSERT_EQ(tokens.size(), 2u);
  // A '<' followed by a blank stays text, and a quoted value left open runs to the end of the
  // input.
  EXPECT_EQ(tokens[0].text, "1 < 2 ");
  EXPECT_EQ(*FindAttribute(tokens[1], "href"), "unclosed");
  // Named, decimal and hex references decode, and &nbsp; becomes a blank; unknown names and a lone
  // '&' stay as written.
  EXPECT_EQ(DecodeEntities("&lt;&amp;&#65;&#x42;&nbsp;&bogus;&"), "<&AB &bogus;&");
}

TEST(Address, ResolvesAgainstTheDocumentAddress) {
  struct Case {
    const char* base;
    const char* ref;
    const char* resolved;
  } cases[] = {
      {"http://h/a/b.htm", "c.swf", "http://h/a/c.swf"},
      {"http://h/a/b.htm", "../c.swf", "http://h/c.swf"},
      {"http://h/a/b.htm", "./x/../c.swf?q=1", "http://h/a/c.swf?q=1"},
      {"http://h/a/b.htm", "/c.swf", "http://h/c.swf"},
      {"http://h:81/a/b.htm?x#y", "?z", "http://h:81/a/b.htm?z"},
      {"http://h/a/b.htm", "#top", "http://h/a/b.htm#top"},
      {"http://h/a/b.htm", "//other/c.swf", "http://other/c.swf"},
      {"http://h", "c.swf", "http://h/c.swf"},
      {"http://h/a/b.htm", " HTTPS://X/Y.SWF ", "HTTPS://X/Y.SWF"},
      {"http://h/a/b.htm", "mailto:me@x", "mailto:me@x"},
      {"C:\\dir\\page.htm", "movie.swf", "C:\\dir\\movie.swf"},
      {"C:\\dir\\page.htm", "\\other\\m.swf", "C:\\other\\m.swf"},
      {"C:\\dir\\page.htm", "D:\\m.swf", "D:\\m.swf"},
      {"about:blank", "x.swf", "x.swf"},
  };
  // Relative paths resolve against the base's folder with "." and ".." removed. A query-only
  // reference replaces the query and drops the fragment, and "//" keeps only the scheme. Blanks
  // are trimmed and case is kept. Windows paths resolve against the folder, or against the drive
  // root after a backslash. An about:blank base leaves the reference unchanged.
  for (const Case& c : cases) EXPECT_EQ(ResolveAddress(c.base, c.ref), c.resolved) << c.base << " + " << c.ref;
}

TEST(Document, CollectsLinksInOrderWithBaseAndArea) {
  // The <base> address replaces the page address for the links, an <area> inside a <map> counts as
  // a link, and an <a> without href is not one.
  Document d = ParseDocument(
      "<base href='http://b/dir/'><a href=one.swf>1</a><map><area href='/two.SWF'></map>"
      "<a name=x>no href</a><A HREF=\"three.swf?x=1\" target=_blank title=\"tip\">3</A>",
      "http://page/p.htm");
  ASSERT_EQ(d.links.size(), 3u);
  EXPECT_EQ(d.links[0].address, "http://b/dir/one.swf");
  EXPECT_EQ(d.links[1].address, "http://b/two.SWF");
  EXPECT_EQ(d.links[2].address, "http://b/dir/three.swf?x=1");
  EXPECT_EQ(d.links[2].target, "_blank");
  EXPECT_EQ(d.links[2].title, "tip");
}

TEST(Document, ReadsTheGeneratedResultPage) {
  // The generated header sets the body colour, margins and overflow, and adds a heading and a note
  // ahead of the numbered results; each <br> shows as "|".
  std::string page = std::string(web::ResultPageHeader()) + "1: <a href=\"http://h/a.htm\">东风破</a><br>" +
                     "2: <a href=\"http://h/b.htm\">大长今</a><br></font></td></tr></table>";
  Document d = ParseDocument(page, "about:blank");
  EXPECT_EQ(d.background, 0xE8F0FDu);
  EXPECT_EQ(d.topMargin, 10);
  EXPECT_EQ(d.leftMargin, 5);
  EXPECT_TRUE(d.overflowXHidden);
  EXPECT_FALSE(d.overflowYHidden);
  ASSERT_EQ(d.links.size(), 2u);
  EXPECT_EQ(TextOf(d), "搜索结果|如全部不能正常播放，请与作者联系更新软件，偶尔无响应请退出重进 |1: 东风破|2: 大长今|");
  // The link text takes the links' colour without underline, the note its grey, all at 9 pt.
  for (const Item& i : d.items) {
    if (i.kind != ItemKind::Text) continue;
    if (i.link >= 0) {
      EXPECT_EQ(i.style.rgb, 0x0000FFu);
      EXPECT_FALSE(i.style.underline);
    }
    if (i.text.find("如全部") != std::string::npos) {
      EXPECT_EQ(i.style.rgb, 0x666666u);
    }
    EXPECT_EQ(i.style.fontPx, 12);
  }
}

TEST(Document, ReadsTheDownloadLinkPage) {
  Document d = ParseDocument(web::DownloadLinkPage("http://h/m.swf"), "about:blank");
  EXPECT_EQ(d.title, "下载链接");
  EXPECT_EQ(d.background, 0xD9EAD9u);
  EXPECT_TRUE(d.overflowYHidden);
  ASSERT_EQ(d.links.size(), 1u);
  EXPECT_EQ(d.links[0].address, "http://h/m.swf");
  EXPECT_EQ(TextOf(d), "下载flash|¶");
  ASSERT_EQ(d.titles.size(), 1u);
  EXPECT_NE(d.titles[0].find("flash网址:http://h/m.swf"), std::string::npos);
}

TEST(Document, HostilePagesStayBounded) {
  std::string deep;
  // 100000 unclosed font tags must neither overflow the element stack nor lose the text.
  for (int i = 0; i < 100000; ++i) deep += "<font color=red>";
  deep += "x";
  Document d = ParseDocument(deep, "about:blank");
  EXPECT_EQ(TextOf(d), "x");
  // NULs sit in the text, in the href and in the link text; the explicit length 22 keeps them in
  // the string.
  std::string nul("a\0b<a href='\0x'>\0</a>", 22);
  Document n = ParseDocument(nul, "http://h/");
  EXPECT_EQ(n.links.size(), 1u);
  std::string huge = "<a href=\"" + std::string(1 << 20, 'h') + "\">x</a>";
  Document h = ParseDocument(huge, "about:blank");
  ASSERT_EQ(h.links.size(), 1u);
  // An over-long href is cut to kMaxAttributeValueBytes rather than rejected.
  EXPECT_EQ(h.links[0].href.size(), kMaxAttributeValueBytes);
}

// Work is counted in steps (see Document::work): a page costs in proportion to its size, so a
// hostile page on the window's thread cannot freeze it.
TEST(Document, FloodsCostInProportionToTheirSize) {
  const std::string amps(1 << 20, '&');  // 1 MiB of '&', once 17 s of decoding
  size_t work = 0;
  EXPECT_EQ(DecodeEntities(amps, &work), amps);
  // Each '&' may scan at most kMaxReferenceBytes bytes looking for the end of a reference, so the
  // work grows linearly with the input.
  EXPECT_LE(work, amps.size() * (kMaxReferenceBytes + 1));
  Document a = ParseDocument("<a title=\"" + amps + "\" href=x>" + amps + "</a>", "about:blank");
  EXPECT_LE(a.work, 2 * amps.size() * (kMaxReferenceBytes + 1));
  ASSERT_EQ(a.links.size(), 1u);

  // 400 KB of one selector declared again and again (once 34 s), then elements it styles.
  std::string style = "<style>";
  while (style.size() < 400 * 1024) style += "a{color:red;font-weight:bold;x-junk:1} ";
  style += "a{color:#00ff00}</style>";
  std::string links;
  while (links.size() < 100 * 1024) links += "<a href=x>y</a>";
  const std::string page = style + links;
  Document d = ParseDocument(page, "about:blank");
  // Thousands of repeated rules still cost no more than 4 steps per input byte.
  EXPECT_LE(d.work, 4 * page.size());
  ASSERT_FALSE(d.items.empty());
  EXPECT_EQ(d.items[0].style.rgb, 0x00FF00u);  // the last declaration of a property wins
  EXPECT_TRUE(d.items[0].style.bold);
}

TEST(Document, UnclosedElementsEndImplicitlyAndLinksAreCollectedAtAnyDepth) {
  struct Case {
    const char* name;
    std::string piece;  // repeated, its '%' replaced by the repetition's number
    int times;
    const char* lastAddress;
  } cases[] = {
      {"table rows", "<tr><td><a href=r%.htm>row</a>", 80, "http://h/r79.htm"},
      {"unclosed cells and links", "<tr><td><font color=red><a href=r%.htm>row", 80, "http://h/r79.htm"},
      {"paragraphs", "<p><a href=p%.htm>paragraph</a>", 300, "http://h/p299.htm"},
      {"list items", "<li><b><a href=l%.htm>item", 300, "http://h/l299.htm"},
      {"options", "<option>o<a href=o%.htm>o", 300, "http://h/o299.htm"},
  };
  for (const Case& c : cases) {
    // Each case is "<table>" followed by the piece repeated, '%' numbered from 0, so the last link
    // of "table rows" is r79.htm resolved against the page address.
    std::string page = "<table>";
    for (int i = 0; i < c.times; ++i) {
      std::string piece = c.piece;
      piece.replace(piece.find('%'), 1, std::to_string(i));
      page += piece;
    }
    Document d = ParseDocument(page, "http://h/");
    ASSERT_EQ(d.links.size(), static_cast<size_t>(c.times)) << c.name;
    EXPECT_EQ(d.links.back().address, c.lastAddress) << c.name;
    // The last link's text still belongs to it: the element stack did not fill up.
    int lastLinked = -1;
    for (const Item& i : d.items)
      if (i.kind == ItemKind::Text && i.link >= 0) lastLinked = i.link;
    EXPECT_EQ(lastLinked, c.times - 1) << c.name;
  }
  // Past the nesting limit links are still found, though no longer styled.
  std::string deep;
  // Twice kMaxOpenElements unclosed font tags go past the nesting limit.
  for (size_t i = 0; i < 2 * kMaxOpenElements; ++i) deep += "<font color=red>";
  Document d = ParseDocument(deep + "<a href=deep.swf>m</a>", "http://h/");
  ASSERT_EQ(d.links.size(), 1u);
  EXPECT_EQ(d.links[0].address, "http://h/deep.swf");
  // A cell of an inner table does not end the outer one.
  Document nested = ParseDocument("<table><tr><td><b><table><tr><td>in</table>out", "about:blank");
  ASSERT_FALSE(nested.items.empty());
  EXPECT_TRUE(nested.items.back().style.bold);
}

TEST(Layout, WrapsAtBlanksAndBetweenChineseCharacters) {
  Document d = ParseDocument("<body topmargin=0 leftmargin=0>aaaa bbbbbb 东风破<br><a href=x title=t>cc</a>", "about:blank");
  FixedMeasurer m;
  // The default font is 12 px, so lines are 14 high. "aaaa bbbbbb" does not fit in 60, so the line
  // breaks at the blank. The second line breaks between Chinese characters. After the <br>, "cc"
  // sits on a fourth line at y 42. That gives a content height of 4 * 14 = 56.
  Layout l = LayOut(d, 60, m);  // 10 ASCII characters a line
  ASSERT_GE(l.boxes.size(), 4u);
  EXPECT_EQ(l.boxes[0].text, "aaaa ");
  EXPECT_EQ(l.boxes[0].y, 0);
  EXPECT_EQ(l.boxes[1].text, "bbbbbb 东");
  EXPECT_EQ(l.boxes[1].y, 14);
  EXPECT_EQ(l.boxes[2].text, "风破");
  EXPECT_EQ(l.boxes[2].y, 28);
  const Box* link = HitTest(l, 3, 43);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->link, 0);
  EXPECT_EQ(link->title, 0);
  // Point (3, 43) lies inside the "cc" box, which holds link 0 and title 0; x 59 is past the box's
  // right edge.
  EXPECT_EQ(HitTest(l, 59, 43), nullptr);
  EXPECT_EQ(l.contentHeight, 56);
}

TEST(Layout, BreaksAWordWiderThanTheLine) {
  Document d = ParseDocument("<body leftmargin=0 topmargin=0>" + std::string(25, 'w'), "about:blank");
  FixedMeasurer m;
  // Each 'w' is 6 px wide, so 10 fit a line and the 25 split into 10, 10 and 5, the third at y 28.
  Layout l = LayOut(d, 60, m);
  ASSERT_EQ(l.boxes.size(), 3u);
  EXPECT_EQ(l.boxes[2].text, "wwwww");
  EXPECT_EQ(l.boxes[2].y, 28);
}

TEST(Layout, MeasuresEachCharacterOnce) {
  // Measuring goes to GDI on the window's thread: a page of many words, or of one word of
  // megabytes broken across lines, must not cost a measurement per word or per byte.
  std::string chinese;
  for (int i = 0; i < 5000; ++i) chinese += "东风";
  std::string words;
  while (words.size() < 100000) words += "movie text ";
  const std::string longWord(1 << 20, 'x');
  for (const std::string& text : {chinese, words, longWord}) {
    Document d = ParseDocument(text, "about:blank");
    FixedMeasurer m;
    Layout l = LayOut(d, 400, m);
    // Ten calls cannot cover one per word or one per byte of these texts, so widths must be
    // measured once for each distinct character and then reused.
    EXPECT_LE(m.calls, 10);
    // Each text wraps to more than 100 lines of 14 pixels at a width of 400.
    EXPECT_GT(l.contentHeight, 100 * 14);
  }
}

}  // namespace
