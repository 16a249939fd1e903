/*
 * Tests the playlist cache helpers: telling cached movies by a case-insensitive ".swf" ending, a
 * stable sort of paths under a comparison passed in, and picking from a sorted list the paths a
 * playlist lacks, each once. The comparison is a parameter, so these tests can supply a plain
 * ASCII case fold for it.
 */
#include "playlist/cache_harvest.h"

#include <gtest/gtest.h>

#include "base/text.h"

namespace {

using Paths = std::vector<std::string>;

// A stand-in for the locale's comparison: A-Z folded, then bytes.
int CompareAsciiNoCase(std::string_view a, std::string_view b) { return ToLowerAscii(a).compare(ToLowerAscii(b)); }

TEST(IsCachedMovie, OnlyNamesEndingInSwfWhateverTheirCase) {
  struct Case {
    const char* name;
    bool movie;
  } const cases[] = {
      {"C:\\cache\\a.swf", true},  {"C:\\cache\\A.SWF", true},     {"C:\\cache\\a.Swf", true},
      {".swf", true},              {"C:\\cache\\a.swf.tmp", false}, {"C:\\cache\\a.swf ", false},
      {"C:\\cache\\aswf", false},  {"swf", false},                  {"", false},
      {"C:\\cache\\a.htm", false},
  };
  // ".swf" alone counts, while a trailing space or ".tmp" after it does not.
  for (const Case& c : cases) EXPECT_EQ(IsCachedMovie(c.name), c.movie) << c.name;
}

TEST(SortNoCase, CaseIgnoredAndEqualPathsKeepTheirOrderOfDiscovery) {
  Paths paths{"c.swf", "B.swf", "a.swf", "b.swf", "A.SWF"};
  // Under the comparison, a.swf and A.SWF are equal, as are B.swf and b.swf; each pair keeps its
  // input order.
  SortNoCase(paths, CompareAsciiNoCase);
  EXPECT_EQ(paths, (Paths{"a.swf", "A.SWF", "B.swf", "b.swf", "c.swf"}));
}

TEST(UnlistedPaths, SkipsListedPathsAndRepeatsInSortedOrder) {
  struct Case {
    const char* why;
    Paths sorted;
    Paths listed;
    Paths expected;
  } const cases[] = {
      {"empty playlist", {"a.swf", "b.swf"}, {}, {"a.swf", "b.swf"}},
      {"nothing found", {}, {"a.swf"}, {}},
      {"listed in other letters", {"a.swf", "b.swf", "c.swf"}, {"http://x/", "B.SWF"}, {"a.swf", "c.swf"}},
      {"two entries with one path add it once", {"a.swf", "A.swf", "b.swf", "b.swf"}, {}, {"a.swf", "b.swf"}},
      {"everything listed", {"a.swf", "b.swf"}, {"b.swf", "a.swf", "a.swf"}, {}},
      {"listed entries around and between", {"b.swf", "d.swf"}, {"e.swf", "a.swf", "c.swf"}, {"b.swf", "d.swf"}},
      {"repeat of a listed path", {"c.swf", "C.SWF", "d.swf"}, {"c.swf"}, {"d.swf"}},
  };
  // Matching uses the comparison, so "B.SWF" in the playlist excludes "b.swf". Of repeats in the
  // sorted list, only the first spelling is kept, and entries that match no path, such as a URL,
  // are ignored.
  for (const Case& c : cases) EXPECT_EQ(UnlistedPaths(c.sorted, c.listed, CompareAsciiNoCase), c.expected) << c.why;
}

}  // namespace
