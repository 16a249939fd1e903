// When a movie's scripts stop for good: runaway scripts frame after frame, scripts that hold
// too much memory, and errors inside the interpreter or the host; and the budget for..in pays.
#include <new>
#include <stdexcept>

#include "avm1_script.h"

namespace avm1test {
namespace {

constexpr const char* kEndless = "loop:\njump loop";
constexpr const char* kSayHello = "push \"hello\"\ntrace";

Limits runawayLimits() {
  Limits l;
  l.instructionsPerRun = 50'000;
  l.millisecondsPerRun = 1e9;  // counted limits only: a busy machine must not change which cap is hit
  l.millisecondsPerFrame = 1e9;
  return l;
}

// Frames in order: 'L' a frame whose script runs away, 'o' a frame whose script is fine.
struct StreakCase {
  const char* frames;
  bool halts;
};
class Avm1HaltAfterRunaways : public testing::TestWithParam<StreakCase> {};

TEST_P(Avm1HaltAfterRunaways, ThreeFramesInARowHaltTheScripts) {
  ScriptRun r(7, runawayLimits());
  for (const char* f = GetParam().frames; *f; ++f) {
    r.vm.beginFrame();
    r.run(*f == 'L' ? kEndless : kSayHello);
    r.run(kSayHello);  // a second script in the same frame: one abandoned frame still counts once
  }
  EXPECT_EQ(r.vm.halted(), GetParam().halts);
  r.vm.beginFrame();
  r.host.traces.clear();
  EXPECT_EQ(r.run(kSayHello), !GetParam().halts);
  EXPECT_EQ(r.host.joined(), GetParam().halts ? "" : "hello");
  if (GetParam().halts) {
    EXPECT_NE(r.vm.haltReason().find("3 frames"), std::string::npos) << r.vm.haltReason();
  }
}

const StreakCase kStreaks[] = {{"LL", false}, {"LLoLL", false}, {"LLL", true}, {"oLLL", true}, {"LLLo", true}};
INSTANTIATE_TEST_SUITE_P(Frames, Avm1HaltAfterRunaways, testing::ValuesIn(kStreaks),
                         [](const auto& info) { return std::string(info.param.frames); });

TEST(Avm1Halt, RunawaysWithoutMarkedFramesAreAbandonedOneByOne) {
  ScriptRun r(7, runawayLimits());
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(r.run(kEndless));
  EXPECT_FALSE(r.vm.halted());
  EXPECT_TRUE(r.run(kSayHello));
}

// The host (or the library under it) fails inside a script: the run ends, the exception stays
// inside the interpreter, and the movie's scripts halt.
class Avm1HostFailure : public testing::TestWithParam<int> {};

TEST_P(Avm1HostFailure, EndsTheMoviesScriptsNotTheProgram) {
  ScriptRun r(7);
  r.host.onTrace = [&](const std::string& text) {
    if (text != "fail") return;
    if (GetParam() == 0) throw std::bad_alloc();
    throw std::runtime_error("broken");
  };
  // Inside a function called from a method called from the frame: the failure passes frames.
  bool ok = true;
  EXPECT_NO_THROW(ok = r.run("defineFunction f() {\n push \"fail\"\n trace\n}\n"
                             "push 0, \"f\"\ncallFunction\npop\npush \"after\"\ntrace"));
  EXPECT_FALSE(ok);
  EXPECT_TRUE(r.vm.halted());
  EXPECT_EQ(r.vm.callDepth, 0);
  EXPECT_FALSE(r.run(kSayHello));
  EXPECT_EQ(r.host.joined(), "");
  EXPECT_FALSE(r.vm.callClipMethod(r.mc, "onEnterFrame"));
}

INSTANTIATE_TEST_SUITE_P(Failures, Avm1HostFailure, testing::Values(0, 1),
                         [](const auto& info) { return std::string(info.param == 0 ? "OutOfMemory" : "Error"); });

TEST(Avm1Halt, AFailureInANestedFrameRunHaltsAndAbandonsTheOuterScript) {
  ScriptRun r(6);
  r.host.onTrace = [](const std::string& text) {
    if (text == "fail") throw std::bad_alloc();
  };
  r.host.clips[1].frameScripts[1] = testsupport::AssembleActions("push \"fail\"\ntrace");
  EXPECT_FALSE(r.run("push \"_root:2\"\ncall\npush \"after\"\ntrace"));
  EXPECT_TRUE(r.vm.halted());
  EXPECT_EQ(r.host.joined(), "");
}

Limits memoryLimits() {
  Limits l;
  l.maxHeldBytes = 2u << 20;
  l.maxStringBytes = 1u << 20;
  return l;
}

// s = "x" doubled to 64 KB; then `count` times: target[i] = s + i (a new string each time).
std::string storeStrings(int count, bool keepEach) {
  std::string s = "push \"s\", \"x\"\nsetVariable\npush \"n\", 0\nsetVariable\n"
                  "grow:\npush \"s\", \"s\"\ngetVariable\npush \"s\"\ngetVariable\nadd2\nsetVariable\n"
                  "push \"n\", \"n\"\ngetVariable\nincrement\nsetVariable\npush \"n\"\ngetVariable\npush 16\nless2\nif grow\n"
                  "push \"a\", 0\ninitArray\nsetVariable\npush \"i\", 0\nsetVariable\n"
                  "loop:\n";
  s += keepEach ? "push \"a\"\ngetVariable\npush \"i\"\ngetVariable\n" : "push \"a\"\ngetVariable\npush 0\n";
  s += "push \"s\"\ngetVariable\npush \"i\"\ngetVariable\nadd2\nsetMember\n"
       "push \"i\", \"i\"\ngetVariable\nincrement\nsetVariable\npush \"i\"\ngetVariable\npush " +
       std::to_string(count) + "\nless2\nif loop\npush \"done\"\ntrace";
  return s;
}

TEST(Avm1Halt, ScriptsThatHoldTooMuchMemoryAreAbandonedAndHalted) {
  ScriptRun r(7, memoryLimits());
  EXPECT_FALSE(r.run(storeStrings(100, true)));  // 100 strings of 64 KB held: 6.4 MB
  EXPECT_NE(r.vm.lastProblem().find("memory"), std::string::npos) << r.vm.lastProblem();
  EXPECT_TRUE(r.vm.halted());
  EXPECT_EQ(r.host.joined(), "");
}

TEST(Avm1Halt, MemoryThatIsLetGoDoesNotCount) {
  ScriptRun r(7, memoryLimits());
  ASSERT_TRUE(r.run(storeStrings(100, false))) << r.vm.lastProblem();  // one slot rewritten 100 times
  EXPECT_FALSE(r.vm.halted());
  EXPECT_EQ(r.host.joined(), "done");
}

// An object with `count` properties (and two inherited ones) made from outside the script.
Object* bigObject(ScriptRun& r, int count) {
  Object* proto = r.vm.newObject();
  r.vm.set(proto, "inherited1", Value(1.0));
  r.vm.set(proto, "inherited2", Value(1.0));
  Object* o = r.vm.newObject(proto);
  for (int i = 0; i < count; ++i) r.vm.set(o, "p" + std::to_string(i), Value(static_cast<double>(i)));
  r.vm.set(r.vm.global(), "big", Value(o));
  return o;
}

class Avm1ForInSteps : public testing::TestWithParam<int> {};

TEST_P(Avm1ForInSteps, EachPropertyListedCostsOneStepOfTheBudget) {
  const int count = GetParam();
  ScriptRun r(7);
  bigObject(r, count);
  r.vm.beginFrame();
  ASSERT_TRUE(r.run("push \"big\"\ngetVariable\nenumerate2\npush \"listed\"\ntrace")) << r.vm.lastProblem();
  const auto steps = static_cast<double>(r.vm.frameInstructions);
  EXPECT_GE(steps, count + 2);
  EXPECT_LE(steps, count + 40);
}

INSTANTIATE_TEST_SUITE_P(Sizes, Avm1ForInSteps, testing::Values(10, 1000, 30000));

TEST(Avm1ForIn, AnEnumerationOverTheBudgetIsAbandoned) {
  Limits l = runawayLimits();
  l.instructionsPerRun = 5000;
  ScriptRun r(7, l);
  bigObject(r, 20000);
  EXPECT_FALSE(r.run("push \"big\"\ngetVariable\nenumerate2\npush \"listed\"\ntrace"));
  EXPECT_NE(r.vm.lastProblem().find("too long"), std::string::npos) << r.vm.lastProblem();
  EXPECT_EQ(r.host.joined(), "");
}

// for (k in mc) trace(k): the names come from the stack until the null that ends them.
constexpr const char* kTraceNamesOfMc =
    "push \"mc\"\ngetVariable\nenumerate2\nnext:\npushDuplicate\npush null\nequals2\nif done\ntrace\njump next\ndone:\npop";

std::string sortedTraces(const FakeHost& host) {
  std::vector<std::string> t = host.traces;
  std::sort(t.begin(), t.end());
  std::string s;
  for (const std::string& x : t) s += (s.empty() ? "" : "|") + x;
  return s;
}

TEST(Avm1ForIn, AClipListsItsNamedChildrenWithItsVariables) {
  ScriptRun r(6);
  r.host.add("kid", r.mc);
  r.host.add("other", r.mc);
  const ClipId gone = r.host.add("gone", r.mc);
  r.host.clips[gone].removed = true;
  r.host.add("", r.mc);  // an unnamed child is not listed
  ASSERT_TRUE(r.run("push \"mc\"\ngetVariable\npush \"score\", 3\nsetMember\n"
                    "push \"mc\"\ngetVariable\npush \"other\", 1\nsetMember\n" +
                    std::string(kTraceNamesOfMc)))
      << r.vm.lastProblem();
  EXPECT_EQ(sortedTraces(r.host), "kid|other|score");
}

}  // namespace
}  // namespace avm1test
