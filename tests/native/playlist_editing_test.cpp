/*
 * Pins the helpers that turn an edited playlist text back into entries. The text is split into
 * lines at CR, LF or CRLF. Web and file addresses are told from paths by a prefix in any letter
 * case. Entries that match a test are removed while the selection follows its own entry. Edited
 * lines are matched back to the shown lines they came from, so entries shown alike as "?" keep
 * their own bytes.
 */
#include "playlist/playlist_editing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// CRLF is one break but LF then CR is two, so "a\n\rb" gives an empty middle line. A break always
// ends a line, even an empty one: "\r\n" alone gives one empty line. The rest after the final
// break becomes a line only when it is not empty.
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
  // Removing x1, x2, x3 and x4 around "keep" must leave one entry, and the selection moves from
  // index 2 to 0 with it.
  RemoveEntriesWhere(playlist, [](const std::string& e) { return e[0] == 'x'; });
  EXPECT_EQ(playlist.Entries(), Lines{"keep"});
  EXPECT_EQ(playlist.Selected(), 0);  // the selection follows its entry
}

// The second argument is the count left after the removal: an index still below it stays, an index
// equal to it drops to count - 1, and a count of 0 gives -1.
TEST(SelectionAfterRemoval, SameIndexOrTheNewLast) {
  EXPECT_EQ(SelectionAfterRemoval(1, 3), 1);
  EXPECT_EQ(SelectionAfterRemoval(3, 3), 2);  // the last one went
  EXPECT_EQ(SelectionAfterRemoval(0, 0), -1);  // the only one went
}

}  // namespace

namespace {

using Shown = std::vector<std::wstring>;

// Entries whose bytes the code page cannot show all show as L"?": their lines must keep the
// bytes of the entry they came from, whatever was edited around them.
TEST(MatchUnchangedLines, EachLineKeepsTheEntryItCameFrom) {
  struct Case {
    const char* what;
    Shown shown, edited;
    std::vector<int> expected;
  };
  // Each result is the index of the shown line an edited line came from, or -1 for a new line.
  // Twins are handed out from the top in order, and each shown line at most once.
  const Case cases[] = {
      {"nothing edited", {L"?", L"a", L"?", L"?"}, {L"?", L"a", L"?", L"?"}, {0, 1, 2, 3}},
      {"a line inserted above twins", {L"a", L"?", L"?"}, {L"new", L"a", L"?", L"?"}, {-1, 0, 1, 2}},
      {"a line inserted between twins", {L"?", L"?", L"?"}, {L"?", L"new", L"?", L"?"}, {0, -1, 1, 2}},
      {"one of three twins deleted: the ones left match from the top", {L"?", L"?", L"?", L"z"},
       {L"?", L"?", L"z"}, {0, 1, 3}},
      {"a line typed over in place", {L"?", L"a", L"?"}, {L"?", L"b", L"?"}, {0, -1, 2}},
      {"a line typed to look like a twin takes a twin once", {L"?", L"a"}, {L"?", L"?"}, {0, -1}},
      {"lines moved elsewhere keep their entries in order", {L"x", L"?", L"?", L"y"}, {L"y", L"?", L"?", L"x"},
       {3, 1, 2, 0}},
      {"two lines swapped", {L"p", L"q", L"r"}, {L"q", L"p", L"r"}, {1, 0, 2}},
      {"everything deleted", {L"?", L"a"}, {}, {}},
      {"an empty list filled", {}, {L"a", L"?"}, {-1, -1}},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchUnchangedLines(c.shown, c.edited), c.expected) << c.what;
}

TEST(MatchUnchangedLines, TwinsAmongThousandsOfLinesKeepTheirPlaces) {
  Shown shown;
  for (int i = 0; i < 2000; ++i) shown.push_back(L"C:\\m\\" + std::to_wstring(i) + L".swf");
  for (int at : {10, 1000, 1999}) shown[static_cast<size_t>(at)] = L"C:\\?.swf";
  Shown edited = shown;
  edited.erase(edited.begin() + 500);  // one line cut away between the twins
  const std::vector<int> match = MatchUnchangedLines(shown, edited);
  for (size_t i = 0; i < edited.size(); ++i) EXPECT_EQ(match[i], static_cast<int>(i < 500 ? i : i + 1)) << i;
}

// A line counts as added when it appears more often now than before, compared byte for byte, and
// the added lines keep their order in the new list.
TEST(EntriesAddedSince, CountsExactCopiesAndKeepsTheNewOrder) {
  struct Case {
    const char* what;
    Lines before, now, added;
  };
  const Case cases[] = {
      {"nothing changed", {"a", "b"}, {"a", "b"}, {}},
      {"appended at the end", {"a", "b"}, {"a", "b", "z", "c"}, {"z", "c"}},
      {"inserted at the top", {"a"}, {"new", "a"}, {"new"}},
      {"a second copy of a listed entry", {"a", "b"}, {"a", "b", "a"}, {"a"}},
      {"letter case counts", {"a"}, {"a", "A"}, {"A"}},
      {"entries gone meanwhile add nothing", {"a", "b"}, {"b"}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(EntriesAddedSince(c.before, c.now), c.added) << c.what;
}

}  // namespace
