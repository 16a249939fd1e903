/*
 * Checks the two playlist searches, which see the list only through a predicate telling which
 * indexes are local files. FindFirstPlayableFrom looks from the selection downward and then from
 * the top, giving -1 when no file exists. NextForAdvance moves to the next file and wraps past the
 * end.
 */
#include "playlist/sequential.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Captures the set by value, so the predicate outlives the argument.
IsExistingFile FilesAt(std::set<int> indexes) {
  return [indexes](int index) { return indexes.count(index) > 0; };
}

struct SearchCase {
  const char* what;
  int from;
  int count;
  std::set<int> files;
  int expected;
};

// A selection of -1 searches from index 0, and an empty list gives -1.
TEST(FindFirstPlayableFrom, SearchesDownwardThenFromTheTop) {
  const SearchCase cases[] = {
      {"selected entry is a file", 2, 5, {0, 2}, 2},
      {"first file below the selection", 1, 5, {0, 3}, 3},
      {"none below: first file above", 3, 5, {1, 2}, 1},
      {"no file at all", 2, 5, {}, -1},
      {"nothing selected counts as the top", -1, 3, {2}, 2},
      {"empty playlist", 0, 0, {}, -1},
  };
  for (const SearchCase& c : cases) {
    EXPECT_EQ(FindFirstPlayableFrom(c.from, c.count, FilesAt(c.files)), c.expected) << c.what;
  }
}

// With no other local file, the result is the selection itself, even when it is a web address; a
// selection at or past count gives -1.
TEST(NextForAdvance, MovesToTheNextFileWrappingOrComesBack) {
  const SearchCase cases[] = {
      {"next local file", 0, 3, {0, 1, 2}, 1},
      {"last file wraps to the first", 2, 3, {0, 1, 2}, 0},
      {"web addresses are skipped", 0, 5, {0, 3}, 3},
      {"skipping across the wrap", 3, 5, {0, 3}, 0},
      {"the only local file comes back to itself", 1, 4, {1}, 1},
      {"a web address with no local files comes back to itself", 2, 3, {}, 2},
      {"selection outside the list", 5, 3, {0}, -1},
  };
  for (const SearchCase& c : cases) {
    EXPECT_EQ(NextForAdvance(c.from, c.count, FilesAt(c.files)), c.expected) << c.what;
  }
}

}  // namespace
