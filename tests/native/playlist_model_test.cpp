#include "playlist/playlist_model.h"

#include <gtest/gtest.h>

#include <utility>

#include "base/text.h"

namespace {

using Entries = std::vector<std::string>;

// A stand-in for the locale's comparison: A-Z folded, then bytes.
int CompareAsciiNoCase(std::string_view a, std::string_view b) { return ToLowerAscii(a).compare(ToLowerAscii(b)); }

// Bytes that are no text in code page 936: a lone lead byte, 0x80 and 0xFF.
const std::string kLoneLead = "C:\\\x81";
const std::string kByte80 = "C:\\\x80.swf";
const std::string kByteFF = "C:\\\xFF.swf";

struct SortCase {
  const char* why;
  Entries input;
  Entries expected;
};

TEST(SortAndRemoveExactDuplicates, SortsIgnoringCaseAndLeavesNoExactTwin) {
  const SortCase cases[] = {
      {"nothing", {}, {}},
      {"reversed", {"z.swf", "a.swf"}, {"a.swf", "z.swf"}},
      {"twins of two entries", {"b", "a", "b", "b", "a"}, {"a", "b"}},
      {"empty entries sort first, once", {"x", "", "y", ""}, {"", "x", "y"}},
      {"case twins both stay", {"c:\\a.swf", "C:\\A.swf"}, {"C:\\A.swf", "c:\\a.swf"}},
      {"case ignored in the order", {"B.swf", "a.swf", "c.swf"}, {"a.swf", "B.swf", "c.swf"}},
      // An exact twin with a case twin between them in the list is still found.
      {"exact twins around a case twin", {"alpha.swf", "Alpha.swf", "alpha.swf"}, {"Alpha.swf", "alpha.swf"}},
      {"many case twins", {"a", "A", "a", "A", "a"}, {"A", "a"}},
      {"bytes outside the code page", {kByteFF, kLoneLead, kByte80, kByteFF, kLoneLead},
       {kByte80, kLoneLead, kByteFF}},
  };
  for (const SortCase& c : cases) {
    Entries entries = c.input;
    SortAndRemoveExactDuplicates(entries, CompareAsciiNoCase);
    EXPECT_EQ(entries, c.expected) << c.why;
  }
}

// A comparison that finds every text equal: the model must order ties by bytes alone.
TEST(SortAndRemoveExactDuplicates, TiesOfTheComparisonAreOrderedByBytes) {
  Entries entries = {"b", "\xFF", "a", "b", "\x80", "a"};
  SortAndRemoveExactDuplicates(entries, [](std::string_view, std::string_view) { return 0; });
  EXPECT_EQ(entries, (Entries{"a", "b", "\x80", "\xFF"}));
}

class Model : public ::testing::Test {
 protected:
  Model() {
    model.SetListener([this](PlaylistModel::Change change, int index) { heard.emplace_back(change, index); });
  }
  PlaylistModel model{CompareAsciiNoCase};
  std::vector<std::pair<PlaylistModel::Change, int>> heard;
};

using Change = PlaylistModel::Change;

TEST_F(Model, KeepsEveryEntryByteForByte) {
  const Entries entries = {kLoneLead, kByte80, kByteFF, "", " a.swf ", "D:\\动画\\乗.swf"};
  model.Assign(entries);
  EXPECT_EQ(model.Entries(), entries);
  EXPECT_EQ(model.SaveOrder(), (Entries{"", " a.swf ", kByte80, kLoneLead, kByteFF, "D:\\动画\\乗.swf"}));
  EXPECT_EQ(model.Entries(), entries);  // saving leaves the playlist's own order alone
}

TEST_F(Model, FindIsTheFirstEntryEqualIgnoringCase) {
  model.Assign({"C:\\A.swf", "b.swf", "c:\\a.swf", "", kByteFF, "\x81\x41"});
  EXPECT_EQ(model.Find("c:\\a.SWF"), 0);
  EXPECT_EQ(model.Find("B.SWF"), 1);
  EXPECT_EQ(model.Find(""), 3);
  EXPECT_EQ(model.Find(kByteFF), 4);
  EXPECT_EQ(model.Find("b.sw"), -1);
  EXPECT_EQ(model.Find("\x81\x61"), -1);  // 0x41 is the second byte of a character, not 'A'

  // The comparison is the one the model was given.
  PlaylistModel byLength([](std::string_view a, std::string_view b) {
    return static_cast<int>(a.size()) - static_cast<int>(b.size());
  });
  byLength.Assign({"abc", "xy"});
  EXPECT_EQ(byLength.Find("zz"), 1);
}

TEST_F(Model, SelectionFollowsItsEntry) {
  model.Assign({"a", "b", "c"});
  EXPECT_EQ(model.Selected(), -1);
  model.Select(1);
  model.Insert(0, "new");  // before the selection: it moves down with "b"
  EXPECT_EQ(model.Selected(), 2);
  model.Insert(3, "after");
  EXPECT_EQ(model.Selected(), 2);
  model.Remove(0);
  EXPECT_EQ(model.Selected(), 1);
  EXPECT_EQ(model.Entry(model.Selected()), "b");
  model.Remove(1);  // the selected entry itself
  EXPECT_EQ(model.Selected(), -1);
  EXPECT_EQ(model.Entries(), (Entries{"a", "after", "c"}));

  for (int outside : {-5, 3, 100}) {
    model.Select(0);
    model.Select(outside);
    EXPECT_EQ(model.Selected(), -1) << outside;
  }
  model.Select(2);
  model.Assign({"x"});
  EXPECT_EQ(model.Selected(), -1);
  model.Remove(7);  // ignored
  EXPECT_EQ(model.Entries(), Entries{"x"});
}

TEST_F(Model, TopIndexStaysInsideTheList) {
  model.Assign({"a", "b", "c"});
  model.SetTopIndex(2);
  EXPECT_EQ(model.TopIndex(), 2);
  model.SetTopIndex(9);
  EXPECT_EQ(model.TopIndex(), 2);
  model.SetTopIndex(-1);
  EXPECT_EQ(model.TopIndex(), 0);
  model.SetTopIndex(2);
  model.Remove(2);
  EXPECT_EQ(model.TopIndex(), 1);
  model.Assign({});
  EXPECT_EQ(model.TopIndex(), 0);
  model.SetTopIndex(3);
  EXPECT_EQ(model.TopIndex(), 0);
}

TEST_F(Model, TheListenerHearsEveryChange) {
  model.Assign({"a"});
  model.Append("b");
  model.Insert(0, "c");
  model.Select(1);
  model.Select(1);  // no change, nothing heard
  model.SetTopIndex(1);
  model.Remove(2);
  model.AppendAll({"d", "e"});  // one change for all, told with the first new index
  model.AppendAll({});          // nothing appended, nothing heard
  EXPECT_EQ(heard, (std::vector<std::pair<Change, int>>{{Change::Reset, -1},
                                                         {Change::Inserted, 1},
                                                         {Change::Inserted, 0},
                                                         {Change::Selection, 1},
                                                         {Change::TopIndex, 1},
                                                         {Change::Removed, 2},
                                                         {Change::Appended, 2}}));
  EXPECT_EQ(model.Entries(), (Entries{"c", "a", "d", "e"}));
  EXPECT_EQ(model.Selected(), 1);
  EXPECT_EQ(model.TopIndex(), 1);
}

}  // namespace
