/*
 * Tests that ParsePlaylistText splits text into entries at CRLF, LF or a lone CR, keeping blank
 * entries and surrounding spaces byte for byte and dropping everything from an embedded NUL on. It
 * also tests that SerializePlaylist ends every entry with CRLF, so parsing and then serializing
 * turns any line ends into CRLF.
 */
#include "playlist/playlist_file.h"

#include <gtest/gtest.h>

namespace {

using Entries = std::vector<std::string>;

struct ParseCase {
  std::string_view text;
  Entries expected;
};

TEST(ParsePlaylistText, SplitsAtEveryKindOfLineEnd) {
  // A final line end adds no empty entry. "\n\r" counts as two line ends and "\r\r\n" as a lone CR
  // then a CRLF, so each gives one blank entry between the names.
  const ParseCase cases[] = {
      {"", {}},
      {"a.swf\r\nb.swf\r\n", {"a.swf", "b.swf"}},
      {"a.swf\nb.swf\n", {"a.swf", "b.swf"}},
      {"a.swf\rb.swf\r", {"a.swf", "b.swf"}},
      {"a.swf\r\nb.swf", {"a.swf", "b.swf"}},
      {"a.swf\r\n\r\nb.swf\r\n", {"a.swf", "", "b.swf"}},
      {"\r\n", {""}},
      {"a\n\rb", {"a", "", "b"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {" a.swf \t\r\n", {" a.swf \t"}},
      {"D:\\动画\\乗.swf\r\n", {"D:\\动画\\乗.swf"}},
      {std::string_view("a\r\nb\0c\r\n", 8), {"a", "b"}},
  };
  for (const ParseCase& c : cases) {
    EXPECT_EQ(ParsePlaylistText(c.text), c.expected) << "text: " << c.text;
  }
}

TEST(SerializePlaylist, EndsEveryLineWithCrLf) {
  EXPECT_EQ(SerializePlaylist({}), "");
  EXPECT_EQ(SerializePlaylist({"a.swf", "", "http://x/b.swf"}), "a.swf\r\n\r\nhttp://x/b.swf\r\n");
  // A last line without an end still gains a CRLF when serialized.
  EXPECT_EQ(SerializePlaylist(ParsePlaylistText("a\nb")), "a\r\nb\r\n");
}

}  // namespace
