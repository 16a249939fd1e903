/*
 * Tests for the two ways files join a playlist, each given the listed paths, the new paths and a
 * case-blind comparison. Dropped files are appended once each in dropped order, and listed ones
 * stay put; chosen files are removed from where they are listed and appended in the dialog's
 * order. toPlay indexes the resulting list, or is -1 when no file came.
 */
#include "playlist/adding_merge.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/text.h"

namespace {

using Paths = std::vector<std::string>;

// A stand-in for the locale's comparison: A-Z folded, then bytes.
int CompareAsciiNoCase(std::string_view a, std::string_view b) { return ToLowerAscii(a).compare(ToLowerAscii(b)); }

// toPlay is where the last dropped file first appears in the listed entries followed by the
// appended ones: in the fourth case the last c.swf is at 0.
TEST(MergeDroppedFiles, NewFilesAppendedInOrderListedOnesReusedAndTheLastPlays) {
  struct Case {
    const char* why;
    Paths listed, dropped, appended;
    int toPlay;
  } const cases[] = {
      {"two new files", {"http://x/"}, {"a.swf", "b.swf"}, {"a.swf", "b.swf"}, 2},
      {"both listed: the last plays where it stands", {"A.SWF", "b.swf", "http://x/"}, {"b.swf", "a.swf"}, {}, 0},
      {"listed twice: the first plays", {"x", "a.swf", "A.swf"}, {"a.swf"}, {}, 1},
      {"a file dropped twice is added once", {}, {"c.swf", "C.SWF", "d.swf", "c.swf"}, {"c.swf", "d.swf"}, 0},
      {"new files keep the dropped order, not sorted", {"m"}, {"z.swf", "a.swf"}, {"z.swf", "a.swf"}, 2},
      {"nothing dropped", {"m"}, {}, {}, -1},
  };
  for (const Case& c : cases) {
    DroppedFilesMerge merge = MergeDroppedFiles(c.listed, c.dropped, CompareAsciiNoCase);
    EXPECT_EQ(merge.appended, c.appended) << c.why;
    EXPECT_EQ(merge.toPlay, c.toPlay) << c.why;
  }
}

// toPlay is the first entry matching the first chosen file: in the third case the still-listed
// A.swf at 1 comes before the appended a.swf.
TEST(MergeChosenFiles, ChosenFilesMoveToTheEndInTheDialogsOrder) {
  struct Case {
    const char* why;
    Paths listed, chosen, entries;
    bool removedAny;
    int toPlay;
  } const cases[] = {
      {"the second is listed in the middle", {"top", "b.swf", "OLD.SWF", "bottom"}, {"a.swf", "b.swf", "old.swf"},
       {"top", "bottom", "a.swf", "b.swf", "old.swf"}, true, 2},
      {"none listed", {"top"}, {"a.swf", "b.swf"}, {"top", "a.swf", "b.swf"}, false, 1},
      {"listed twice: only the first goes", {"a.swf", "x", "A.swf"}, {"a.swf"}, {"x", "A.swf", "a.swf"}, true, 1},
      {"chosen twice: the later takes the earlier's place", {"x"}, {"a.swf", "A.SWF"}, {"x", "A.SWF"}, true, 1},
      {"nothing chosen", {"x"}, {}, {"x"}, false, -1},
  };
  for (const Case& c : cases) {
    ChosenFilesMerge merge = MergeChosenFiles(c.listed, c.chosen, CompareAsciiNoCase);
    EXPECT_EQ(merge.entries, c.entries) << c.why;
    EXPECT_EQ(merge.removedAny, c.removedAny) << c.why;
    EXPECT_EQ(merge.toPlay, c.toPlay) << c.why;
  }
}

// Thousands of files onto thousands of entries: comparisons grow like n log n, where a search
// through the playlist per file would make millions.
TEST(AddingManyFiles, ComparisonsStayNearNLogN) {
  Paths listed, files;
  // 7919 shares no factor with 2000, so i * 7919 % 2000 gives each of 0 to 1999 once, all distinct
  // but out of order.
  for (int i = 0; i < 2000; ++i) listed.push_back("C:\\list\\" + std::to_string(i * 7919 % 2000) + ".swf");
  // Files 1000 to 1999 match listed entries only when case is ignored.
  for (int i = 0; i < 3000; ++i) files.push_back("C:\\LIST\\" + std::to_string(1000 + i) + ".SWF");
  long comparisons = 0;
  NoCaseComparison counting = [&](std::string_view a, std::string_view b) {
    ++comparisons;
    return CompareAsciiNoCase(a, b);
  };
  const double n = static_cast<double>(listed.size() + files.size());
  const long bound = static_cast<long>(4 * n * std::log2(n));  // about 250,000; a search per file: 6,000,000

  DroppedFilesMerge dropped = MergeDroppedFiles(listed, files, counting);
  EXPECT_LT(comparisons, bound);
  EXPECT_EQ(dropped.appended.size(), 2000u);  // files 1000 to 1999 were listed
  EXPECT_EQ(dropped.toPlay, 3999);

  comparisons = 0;
  ChosenFilesMerge chosen = MergeChosenFiles(listed, files, counting);
  EXPECT_LT(comparisons, bound);
  EXPECT_EQ(chosen.entries.size(), 4000u);
  // Removing the 1000 listed matches leaves 1000 entries, so the first chosen file, 1000.SWF,
  // lands at 1000.
  EXPECT_EQ(chosen.toPlay, 1000);
}

}  // namespace
