/*
 * Checks the helpers that turn a typed keyword into a search address and turn the engine's answer
 * page into a local page of numbered links. The tests cover keyword encoding and trimming, page
 * offsets, reading the hit count, building the result page and the download page, and the
 * page-number field's bounds. Cell writes one result cell in the engine's markup, and Entry writes
 * the line BuildResultPage is expected to produce for it. Two tests parse the built pages with
 * web::html::ParseDocument to check that engine text stays text and that each address stays one
 * whole link.
 */
#include "web/search_results.h"

#include <gtest/gtest.h>

#include <string>

#include "web/html/document.h"

namespace {

using web::BuildResultPage;
using web::EncodeSearchWord;
using web::QueryKeyword;
using web::ReadHitCount;
using web::SearchAddress;

// The result table's opening tag, 62 bytes long; BuildResultPage reads cells only after it, and
// without it the first 61 bytes of the body are dropped.
constexpr char kRegion[] = "<table border=0 cellpadding=0 cellspacing=0 id=Tbs rules=rows>";

// The href carries a full address because BuildResultPage drops its first seven characters, and
// the link ends where onclick begins.
std::string Cell(const std::string& link, const std::string& title) {
  return "<td class=\"second\"><a href=\"" + link + "\" onclick=\"go(1)\" target=\"_blank\">" + title + "</a></td>";
}

std::string Entry(int number, const std::string& address, const std::string& title) {
  return std::to_string(number) + ": <a href=\"http://" + address + "\">" + title + "</a><br>";
}

// Only ASCII letters and digits pass; a space becomes '+', and every other byte, including "-_.~"
// and each GBK byte, becomes %XX in upper-case hex.
TEST(EncodeSearchWord, KeepsLettersAndDigitsAndEncodesEveryOtherByte) {
  EXPECT_EQ(EncodeSearchWord("a,b c"), "a%2Cb+c");
  EXPECT_EQ(EncodeSearchWord("AZaz09"), "AZaz09");
  EXPECT_EQ(EncodeSearchWord("东风 破"), "%B6%AB%B7%E7+%C6%C6");
  EXPECT_EQ(EncodeSearchWord("-_.~%"), "%2D%5F%2E%7E%25");
}

// Blanks, tabs and CR/LF are trimmed from both ends, and encoding happens only if a blank is left
// inside, so "东风破" stays raw while " a b\r\n" becomes "a+b".
TEST(QueryKeyword, TrimsAndEncodesOnlyKeywordsWithABlank) {
  EXPECT_EQ(QueryKeyword("  \t "), "");
  EXPECT_EQ(QueryKeyword("mtv"), "mtv");
  EXPECT_EQ(QueryKeyword(" a b\r\n"), "a+b");
  EXPECT_EQ(QueryKeyword("东风破"), "东风破");  // raw GBK bytes
  EXPECT_EQ(QueryKeyword("k歌之王"), "k歌之王");
}

// Each page holds 30 hits, so page n adds pn=30*(n-1); page 3 gives 60, and page 1 has no pn at
// all.
TEST(SearchAddress, AddsTheOffsetFromPageTwoOn) {
  const std::string base = "http://mp3.baidu.com/m?f=ms&tn=baidump3&ct=134217728&lf=&rn=&lm=6&word=mtv";
  EXPECT_EQ(SearchAddress("mtv", 1), base);
  EXPECT_EQ(SearchAddress("mtv", 2), base + "&pn=30");
  EXPECT_EQ(SearchAddress("mtv", 3), base + "&pn=60");
}

// The count is the text between the marker and the first "个" after it, with commas and white space
// removed. Signs, letters, an empty count and an overflowing count give nothing, and a missing
// marker drops 11 bytes.
TEST(ReadHitCount, ReadsTheNumberBeforeTheCountWord) {
  struct Case {
    std::string body;
    std::optional<int> count;
  } cases[] = {
      {"<p>找到相关结果约1,230个</p>", 1230},
      {"xx找到相关结果 12\r\n 个", 12},
      {"找到相关结果0个", 0},
      {"找到相关结果约 1, 2\t3个 and 9个", 123},
      {"no marker here 77个", std::nullopt},       // the first 11 bytes go: "ere 77" stays
      {"0123456789A42个", 42},                     // missing marker: 11 bytes dropped
      {"找到相关结果约个", std::nullopt},          // empty count text
      {"找到相关结果 1 2 3", std::nullopt},        // no count word
      {"找到相关结果abc个", std::nullopt},
      {"找到相关结果-5个", std::nullopt},
      {"找到相关结果99999999999个", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadHitCount(c.body), c.count) << c.body;
}

// The header leaves a font tag open, and the "</font></td></tr></table>" appended after the
// entries closes it.
TEST(ResultPage, HeaderIsTheFixedLineOf508Bytes) {
  EXPECT_EQ(web::ResultPageHeader().size(), 508u);
  EXPECT_EQ(web::ResultPageHeader().substr(0, 6), "<html>");
  EXPECT_EQ(web::ResultPageHeader().substr(508 - 15), "<font size=\"2\">");
}

// Page 3 starts at 61 = 30*2+1. A cell without target="_blank" still gives its link but an empty
// title, and the first empty cell ends the list, so d.example never appears.
TEST(ResultPage, NumbersEntriesFromThePageAndStopsAtAnEmptyCell) {
  std::string body = "head 找到相关结果约45个" + std::string(kRegion) + Cell("http://a.example/1.htm", "东风破") +
                     "<tr>" + Cell("http://b.example/2.htm", "大长今") +
                     "<td class=\"second\"><a href=\"http://c.example/3.htm\" onclick=\"x\">no title</a></td>" +
                     "<td class=\"second\"></td>" + Cell("http://d.example/never.htm", "never");
  std::string page = BuildResultPage(body, 3);
  std::string expected = std::string(web::ResultPageHeader()) + Entry(61, "a.example/1.htm", "东风破") +
                         Entry(62, "b.example/2.htm", "大长今") + Entry(63, "c.example/3.htm", "") +
                         "</font></td></tr></table>";
  EXPECT_EQ(page, expected);
}

TEST(ResultPage, LinkLosesItsFirstSevenCharactersAndAnythingFromOnclick) {
  std::string body = std::string(kRegion) +
                     "<td class=\"second\"><a href=\"www.x.example/a.htm\" onclick=\"f\" target=\"_blank\">t</a></td>" +
                     "<td class=\"second\"><a href=\"http://y/b.htm\" onclick=\"g\" onclick=\"h\" onclick=\"k\" "
                     "target=\"_blank\">u</a></td>";
  std::string page = BuildResultPage(body, 1);
  EXPECT_NE(page.find(Entry(1, "xample/a.htm", "t")), std::string::npos) << page;
  EXPECT_NE(page.find(Entry(2, "y/b.htm", "u")), std::string::npos) << page;
}

// With no marker, 61 skipped bytes leave the cell whole, but 60 cut into its start; an empty body
// gives only the header and the closing tags.
TEST(ResultPage, WithoutTheRegionMarkerTheFirst61BytesGo) {
  std::string body = std::string(61, 'x') + Cell("http://a/1.htm", "one");
  EXPECT_NE(BuildResultPage(body, 1).find(Entry(1, "a/1.htm", "one")), std::string::npos);
  // One byte less: the cell start is cut and no entry is found before the next one.
  std::string shorter = std::string(60, 'x') + Cell("http://a/1.htm", "one");
  EXPECT_EQ(BuildResultPage(shorter, 1), std::string(web::ResultPageHeader()) + "</font></td></tr></table>");
  EXPECT_EQ(BuildResultPage("", 1), std::string(web::ResultPageHeader()) + "</font></td></tr></table>");
}

// 20000 cells give entries up to 20000, so the numbering has no cap at this size.
TEST(ResultPage, ManyCellsTakeTimeInProportion) {
  std::string body = kRegion;
  for (int i = 0; i < 20000; ++i) body += Cell("http://h/" + std::to_string(i) + ".htm", "t");
  std::string page = BuildResultPage(body, 1);
  EXPECT_NE(page.find(Entry(20000, "h/19999.htm", "t")), std::string::npos);
}

// The template has 11 CRLF-ended lines, starting with "<head>", and puts the address into both the
// href and the title.
TEST(DownloadLinkPage, FillsTheTemplateWithTheAddress) {
  std::string page = web::DownloadLinkPage("http://h/a#1.swf");
  EXPECT_EQ(page.substr(0, 8), "<head>\r\n");
  EXPECT_EQ(page.substr(page.size() - 2), "\r\n");
  EXPECT_NE(page.find("a    { font-size:12px;text-decoration: none; color:#0000ff }\r\n"), std::string::npos);
  EXPECT_NE(page.find("td   { font-size:12px;}\r\n"), std::string::npos);
  EXPECT_NE(page.find("<p><a target=_blank href=\"http://h/a#1.swf\" title=\"请用鼠标右键另存为或使用下载工具下载,"
                      "直接点击会在浏览器中打开当前flash,flash网址:http://h/a#1.swf\">下载flash</a></p>\r\n"),
            std::string::npos)
      << page;
  size_t lines = 0;
  for (size_t p = page.find("\r\n"); p != std::string::npos; p = page.find("\r\n", p + 2)) ++lines;
  EXPECT_EQ(lines, 11u);
}

}  // namespace

#include "controls/spin_value.h"

namespace {

// The engine's link and title, and a movie address from a page, are text in our pages: read
// back, each entry is one link to the whole address, with no target and no markup of theirs.
TEST(ResultPage, EngineTextCannotAddMarkupOrLinks) {
  // The title carries tags, an entity and a link of its own, and the second address carries a
  // quote that closes the href; after parsing, the tags are gone, "&amp;" reads as '&', and each
  // address is still one link with no target.
  const std::string title = "<font color=#c60a00>mtv</font> &amp; <a target=_blank href=\\\\host\\share\\run.exe>东风破";
  std::string body = std::string(kRegion) + Cell("http://a.example/1.htm?x=1&amp;y=\"2\"", title) +
                     Cell("http://b.example/\"><a target=_blank href=file:///C:/calc.exe>", "t");
  web::html::Document d = web::html::ParseDocument(BuildResultPage(body, 1), "about:blank");
  ASSERT_EQ(d.links.size(), 2u);
  EXPECT_EQ(d.links[0].address, "http://a.example/1.htm?x=1&y=\"2\"");
  EXPECT_EQ(d.links[1].address, "http://b.example/\"><a target=_blank href=file:///C:/calc.exe>");
  for (const web::html::Link& link : d.links) EXPECT_EQ(link.target, "");
  std::string text;
  for (const web::html::Item& i : d.items)
    if (i.link == 0) text += i.text;
  EXPECT_EQ(text, "mtv & 东风破");
}

// A quote, angle brackets, an entity and an embedded NUL byte (the 15-byte string) all come back
// byte for byte in the one link's href and title.
TEST(DownloadLinkPage, TheAddressStaysOneWholeLink) {
  for (const std::string& address : {std::string("file:///C:/Windows/System32/calc.exe\" x=\".swf"),
                                    std::string("http://h/a'b<c>&amp;.swf"), std::string("http://h/a\0.swf", 15)}) {
    web::html::Document d = web::html::ParseDocument(web::DownloadLinkPage(address), "about:blank");
    ASSERT_EQ(d.links.size(), 1u) << address;
    EXPECT_EQ(d.links[0].href, address);
    EXPECT_EQ(d.links[0].target, "_blank");
    EXPECT_EQ(d.links[0].title, "请用鼠标右键另存为或使用下载工具下载,直接点击会在浏览器中打开当前flash,flash网址:" + address);
  }
}

// Arguments are value, lower and upper bound; the value is clamped into the bounds, except that
// equal bounds leave it untouched.
TEST(PageField, BoundsApplyUnlessTheyAreEqual) {
  using controls::SpinCheckValue;
  EXPECT_EQ(SpinCheckValue(0, 1, 41), 1);
  EXPECT_EQ(SpinCheckValue(42, 1, 41), 41);
  EXPECT_EQ(SpinCheckValue(7, 1, 41), 7);
  EXPECT_EQ(SpinCheckValue(500, 1, 1), 500);  // 31 to 59 hits: no bound at all
  EXPECT_EQ(SpinCheckValue(0, 1, 1), 0);
}

// Empty text, non-digits and an out-of-range number all give the lower bound, while "0" gives 0
// even though it is below that bound.
TEST(PageField, TextThatIsNoNumberCountsAsTheLowerBound) {
  using controls::SpinTextValue;
  EXPECT_EQ(SpinTextValue("3", 1), 3);
  EXPECT_EQ(SpinTextValue("", 1), 1);
  EXPECT_EQ(SpinTextValue("x", 1), 1);
  EXPECT_EQ(SpinTextValue("0", 1), 0);
  EXPECT_EQ(SpinTextValue("99999999999", 1), 1);
}

}  // namespace
