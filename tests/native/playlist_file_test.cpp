#include "playlist/playlist_file.h"

#include <gtest/gtest.h>

#include "base/text.h"

namespace {

using Entries = std::vector<std::string>;

int CompareAsciiNoCase(const std::string& a, const std::string& b) {
  return ToLowerAscii(a).compare(ToLowerAscii(b));
}

struct ParseCase {
  std::string_view text;
  Entries expected;
};

TEST(ParsePlaylistText, SplitsAtEveryKindOfLineEnd) {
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
  EXPECT_EQ(SerializePlaylist(ParsePlaylistText("a\nb")), "a\r\nb\r\n");
}

struct SortCase {
  Entries input;
  Entries expected;
};

TEST(SortAndRemoveExactDuplicates, SortsIgnoringCaseAndDropsExactTwins) {
  const SortCase cases[] = {
      {{}, {}},
      {{"z.swf", "a.swf"}, {"a.swf", "z.swf"}},
      {{"b", "a", "b", "b", "a"}, {"a", "b"}},
      // Empty entries sort first and only one remains.
      {{"x", "", "y", ""}, {"", "x", "y"}},
      // Entries differing in letter case are distinct for removal.
      {{"c:\\a.swf", "C:\\A.swf"}, {"c:\\a.swf", "C:\\A.swf"}},
      {{"B.swf", "a.swf", "c.swf"}, {"a.swf", "B.swf", "c.swf"}},
      // Exact twins that the case-insensitive sort leaves apart both stay.
      {{"a", "A", "a"}, {"a", "A", "a"}},
  };
  for (const SortCase& c : cases) {
    Entries entries = c.input;
    SortAndRemoveExactDuplicates(entries, CompareAsciiNoCase);
    EXPECT_EQ(entries, c.expected) << "first entry: " << (c.input.empty() ? "(none)" : c.input.front());
  }
}

TEST(FindNoCase, FindsTheFirstWholeEntryIgnoringCase) {
  const Entries entries = {"C:\\A.swf", "b.swf", "c:\\a.swf", "", "\x81\x41"};
  EXPECT_EQ(FindNoCase(entries, "c:\\a.SWF"), 0);
  EXPECT_EQ(FindNoCase(entries, "B.SWF"), 1);
  EXPECT_EQ(FindNoCase(entries, ""), 3);
  EXPECT_EQ(FindNoCase(entries, "b.sw"), -1);
  EXPECT_EQ(FindNoCase(entries, "\x81\x61"), -1);
  EXPECT_EQ(FindNoCase({}, "a"), -1);
}

}  // namespace
