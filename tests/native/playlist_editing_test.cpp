#include "playlist/playlist_editing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

TEST(SplitEditedLines, EachLineBreakEndsOneEntry) {
  struct Case {
    const char* what;
    std::string text;
    Lines expected;
  };
  const Case cases[] = {
      {"empty text", "", {}},
      {"one line without a break", "a.swf", {"a.swf"}},
      {"the empty rest after the final break is no line", "a\r\nb\r\n", {"a", "b"}},
      {"empty lines stay", "a\r\n\r\nb", {"a", "", "b"}},
      {"an empty line before the final break stays", "a\r\n\r\n", {"a", ""}},
      {"only a break", "\r\n", {""}},
      {"LF and CR alone break too", "a\nb\rc", {"a", "b", "c"}},
      {"LF CR is two breaks", "a\n\rb", {"a", "", "b"}},
      {"nothing is trimmed", " a \r\n\tb", {" a ", "\tb"}},
      {"identical lines stay identical", "x\r\nx", {"x", "x"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitEditedLines<char>(c.text), c.expected) << c.what;
}

TEST(SplitEditedLines, WideTextSplitsAlike) {
  EXPECT_EQ(SplitEditedLines<wchar_t>(L"\u4e00\r\n\u4e8c\r\n"), (std::vector<std::wstring>{L"\u4e00", L"\u4e8c"}));
}

TEST(IsTidyingWebAddress, LowerCasedPrefixes) {
  struct Case {
    const char* entry;
    bool expected;
  };
  const Case cases[] = {
      {"http://a/b.swf", true},   {"HTTPS://A/B.SWF", true}, {"file://nothing/there.swf", true},
      {"File://x", true},         {"http:", true},           {"https:", true},
      {"ftp://a/b.swf", false},   {"file:/x", false},        {"C:\\movies\\a.swf", false},
      {" http://a", false},       {"htt", false},            {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsTidyingWebAddress(c.entry), c.expected) << c.entry;
}

TEST(RemoveEntriesWhere, WalksFromTheLastEntrySoNoneIsSkipped) {
  PlaylistModel playlist([](std::string_view a, std::string_view b) { return a.compare(b); });
  playlist.Assign({"x1", "x2", "keep", "x3", "x4"});
  playlist.Select(2);
  RemoveEntriesWhere(playlist, [](const std::string& e) { return e[0] == 'x'; });
  EXPECT_EQ(playlist.Entries(), Lines{"keep"});
  EXPECT_EQ(playlist.Selected(), 0);  // the selection follows its entry
}

TEST(SelectionAfterRemoval, SameIndexOrTheNewLast) {
  EXPECT_EQ(SelectionAfterRemoval(1, 3), 1);
  EXPECT_EQ(SelectionAfterRemoval(3, 3), 2);  // the last one went
  EXPECT_EQ(SelectionAfterRemoval(0, 0), -1);  // the only one went
}

}  // namespace
