// Array.sort and sortOn: comparison functions answered by sign, the flags, and stability.
#include "avm1_script.h"
#include "avm1_script_text.h"

namespace avm1test {
namespace {

// A comparison function over registers x (r:1) and y (r:2) that answers `body`'s value.
std::string comparator(const std::string& name, const std::string& body) {
  // defineFunction2 puts the two arguments in registers 1 and 2; the body leaves its answer on the
  // stack for return. Defining "cmp" again replaces the earlier function.
  return "push \"" + name + "\"\ndefineFunction2 (r:1 x, r:2 y) regs=3 {\n" + body + "\n return\n}\nsetVariable\n";
}
// Pushes whichever cmp was defined last, so each sort uses the comparator defined just before it.
const std::string kCmp = "push \"cmp\"\ngetVariable";

struct SortCase {
  const char* name;
  int version;
  std::string source;
  const char* expected;
};
// Lets gtest name a failing case instead of dumping its bytes.
void PrintTo(const SortCase& c, std::ostream* os) { *os << c.name; }

// Flags used here: 1 ignores case, 2 descends, 4 refuses equal elements, 8 returns indices, 16
// compares as numbers. Strings compare by code unit, so "C" sorts before "a", and "10,100,9" is
// the plain sort of 10, 9, 100. The first comparator answers (x - y) * 0.1, e.g. 0.2 for 3 and 1,
// which counts as positive. Sorting with 24 (8 + 16) returns 1,0,2 for [10, 9, 100]. The objects
// pushed before initArray end up in reverse order, so the sortOn cases read as arrays of k values
// 0,1,0,1, and so on.
const SortCase kSorts[] = {
    {"ComparatorFractionsCountBySign", 7,
     (setVar("a", arrayOf({"3", "1", "2"})) + comparator("cmp", " push r:1, r:2\n subtract\n push 0.1\n multiply") +
      callOn("a", "sort", {kCmp}) + "trace\n" +
      comparator("cmp", " push r:2, r:1\n subtract\n push 0.25\n multiply") + callOn("a", "sort", {kCmp}) + "trace\n"),
     "1,2,3|3,2,1"},
    {"ComparatorAnswersAreConvertedToNumbers", 7,
     (setVar("a", arrayOf({"3", "1", "2"})) + comparator("cmp", " push r:1, r:2\n subtract\n push \"\"\n add2") +
      callOn("a", "sort", {kCmp}) + "trace\n"),
     "1,2,3"},
    {"NaNFromTheComparatorMeansEqualAndKeepsTheOrder", 7,
     (setVar("a", arrayOf({"3", "1", "2"})) + comparator("cmp", " push 0, 0\n divide") + callOn("a", "sort", {kCmp}) +
      "trace\n"),
     "3,1,2"},
    {"ComparatorWithDescending", 7,
     (setVar("a", arrayOf({"3", "1", "2"})) + comparator("cmp", " push r:1, r:2\n subtract") +
      callOn("a", "sort", {kCmp, "push 2"}) + "trace\n"),
     "3,2,1"},
    {"CaseInsensitiveAndDescending", 7,
     (setVar("a", arrayOf({"\"b\"", "\"a\"", "\"C\""})) + callOn("a", "sort", {}) + "trace\n" +
      callOn("a", "sort", {"push 1"}) + "trace\n" + callOn("a", "sort", {"push 3"}) + "trace\n"),
     "C,a,b|a,b,C|C,b,a"},
    {"Numeric", 7,
     (setVar("a", arrayOf({"10", "9", "100"})) + callOn("a", "sort", {}) + "trace\n" +
      callOn("a", "sort", {"push 16"}) + "trace\n" + callOn("a", "sort", {"push 18"}) + "trace\n"),
     "10,100,9|9,10,100|100,10,9"},
    {"UniqueSortRefusesEqualElementsAndLeavesTheArray", 7,
     (setVar("a", arrayOf({"2", "1", "2"})) + callOn("a", "sort", {"push 4"}) + "trace\n" + traceVar("a") +
      setVar("b", arrayOf({"2", "1", "3"})) + callOn("b", "sort", {"push 4"}) + "trace\n"),
     "0|2,1,2|1,2,3"},
    {"ReturnIndexedArrayLeavesTheArray", 7,
     (setVar("a", arrayOf({"10", "9", "100"})) + callOn("a", "sort", {"push 24"}) + "trace\n" + traceVar("a")),
     "1,0,2|10,9,100"},
    {"SortOnIsStableOnTies", 7,
     (setVar("a", objectOf({"\"k\"", "1"}) + objectOf({"\"k\"", "0"}) + objectOf({"\"k\"", "1"}) +
                      objectOf({"\"k\"", "0"}) + "push 4\ninitArray\n") +
      callOn("a", "sortOn", {"push \"k\"", "push 8"}) + "trace\n"),
     "0,2,1,3"},
    {"SortOnFieldsWithTheirOwnFlags", 7,
     (setVar("a", objectOf({"\"n\"", "0", "\"b\"", "\"z\""}) + objectOf({"\"n\"", "1", "\"b\"", "\"Y\""}) +
                      objectOf({"\"n\"", "1", "\"b\"", "\"x\""}) + "push 3\ninitArray\n") +
      callOn("a", "sortOn", {arrayOf({"\"n\"", "\"b\""}), arrayOf({"26", "1"})}) + "trace\n" +
      callOn("a", "sortOn", {arrayOf({"\"n\"", "\"b\""}), arrayOf({"26", "0"})}) + "trace\n" +
      callOn("a", "sortOn", {arrayOf({"\"n\"", "\"b\""}), "push 8"}) + "trace\n"),
     "0,1,2|1,0,2|2,1,0"},
};

class Avm1Sort : public testing::TestWithParam<SortCase> {};

TEST_P(Avm1Sort, SortsAsTheFlagsAndComparatorSay) {
  const SortCase& c = GetParam();
  // Runs the case's source at the SWF version it names.
  ScriptRun r(c.version);
  ASSERT_TRUE(r.run(c.source)) << r.vm.lastProblem();
  // The expected strings are the trace lines joined with '|'.
  EXPECT_EQ(r.host.joined(), c.expected);
}

// gtest needs unique identifier names, so each case name must stay unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Arrays, Avm1Sort, testing::ValuesIn(kSorts),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace avm1test
