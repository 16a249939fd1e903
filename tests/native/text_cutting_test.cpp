/*
 * Tests the text-cutting helpers. SkipPast and CutAt edit the string in place and return whether
 * the marker was found; a missing or empty marker leaves the text unchanged. TextBetween returns
 * the text found between a start marker and an end marker. SubstituteAll replaces placeholders
 * without rescanning the text it inserts.
 */
#include "web/text_cutting.h"

#include <gtest/gtest.h>

namespace {

// The flag chooses whether the marker goes with the removed part (true) or stays (false); found is
// the expected return and after is the expected text left.
struct CutCase {
  const char* text;
  const char* marker;
  bool flag;
  bool found;
  const char* after;
};

TEST(SkipPast, RemovesTextBeforeTheFirstMarker) {
  // In the last case the search steps over two-byte characters, so only the lone backslash before
  // "b" matches.
  const CutCase cases[] = {
      {"ab<td>cd<td>ef", "<td>", true, true, "cd<td>ef"},
      {"ab<td>cd<td>ef", "<td>", false, true, "<td>cd<td>ef"},
      {"abcd", "<td>", true, false, "abcd"},
      {"abcd", "", true, false, "abcd"},
      {"", "x", true, false, ""},
      // "乗" is 0x81 0x5C: its second byte is no backslash of its own.
      {"\x81\x5C" "a\\b", "\\", true, true, "b"},
  };
  for (const CutCase& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(SkipPast(text, c.marker, c.flag), c.found) << c.text << " / " << c.marker;
    EXPECT_EQ(text, c.after) << c.text << " / " << c.marker;
  }
}

TEST(CutAt, RemovesFromOrAfterTheFirstMarker) {
  const CutCase cases[] = {
      {"a.swf onclick=\"x\" onclick=\"y\"", " onclick=\"", true, true, "a.swf"},
      {"ab|cd|ef", "|", false, true, "ab|"},
      {"abcd", "|", true, false, "abcd"},
      {"abcd", "", false, false, "abcd"},
  };
  for (const CutCase& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(CutAt(text, c.marker, c.flag), c.found) << c.text;
    EXPECT_EQ(text, c.after) << c.text;
  }
}

// The end marker is searched only after the whole start marker, so a "]" before the "[" is ignored
// and an end overlapping the start ("<ab>") gives "".
TEST(TextBetween, FollowsTheOrderOfTheFirstMarkers) {
  struct Case {
    const char* text;
    const char* start;
    const char* end;
    const char* between;
  } cases[] = {
      {"x[abc]y", "[", "]", "abc"},
      {"x[]y", "[", "]", ""},
      {"x[abc", "[", "]", ""},             // no end
      {"abc]", "[", "]", ""},              // no start
      {"a]b[cd]e", "[", "]", "cd"},        // first end before the first start: the next end after it
      {"a]b[cd", "[", "]", ""},            // ... and none after it
      {"|ab|cd|", "|", "|", "ab"},         // equal markers
      {"<ab>", "<ab", "b>", ""},           // the end begins inside the start
      {"", "[", "]", ""},
      {"x[abc]y", "", "]", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TextBetween(c.text, c.start, c.end), c.between) << c.text;
}

TEST(SubstituteAll, ReplacesEveryPlaceholderOnceWithoutTouchingInsertedText) {
  std::string text = "href=\"#1\" title=\"x:#1\"";
  // Both "#1" placeholders are replaced once, and the "#1" inside the inserted URL is left alone.
  SubstituteAll(text, "#1", "http://a/#1.swf");
  EXPECT_EQ(text, "href=\"http://a/#1.swf\" title=\"x:http://a/#1.swf\"");
  std::string same = "abc";
  // An empty placeholder matches nothing, so the text stays as it was.
  SubstituteAll(same, "", "x");
  EXPECT_EQ(same, "abc");
  std::string shrink = "#1#1#1";
  SubstituteAll(shrink, "#1", "");
  EXPECT_EQ(shrink, "");
}

}  // namespace
