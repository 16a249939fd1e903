// A script never hangs or crashes the player: budgets, caps, malformed bytecode, and the
// collection of objects nothing refers to.
#include "avm1_script.h"

namespace avm1test {
namespace {

Limits smallLimits() {
  Limits l;
  // 50'000 would be small enough that every endless loop hits it quickly, but 200'000 leaves room
  // for the legitimate loops below to finish. The object, string and array caps are set small so
  // each flood case reaches its own cap first.
  l.instructionsPerRun = 200'000;
  l.millisecondsPerRun = 1e9;  // counted limits only: a busy machine must not change which cap is hit
  l.maxObjects = 20'000;
  // 64 KB. The "xx" string in StringDoubling doubles each pass and passes this size after about
  // sixteen passes.
  l.maxStringBytes = 1u << 16;
  l.maxArrayLength = 1u << 12;
  return l;
}

struct RunawayCase {
  const char* name;
  const char* source;
  // A fragment that lastProblem() must contain; it tells which cap stopped the script.
  const char* reason;
};
class Avm1Runaway : public testing::TestWithParam<RunawayCase> {};

TEST_P(Avm1Runaway, IsAbandonedAndTheNextScriptRuns) {
  ScriptRun r(7, smallLimits());
  EXPECT_FALSE(r.run(GetParam().source));
  EXPECT_NE(r.vm.lastProblem().find(GetParam().reason), std::string::npos) << r.vm.lastProblem();
  // Abandoning a run must unwind every call it made, or later runs would start already nested.
  EXPECT_EQ(r.vm.callDepth, 0);
  ASSERT_TRUE(r.run("push \"still running\"\ntrace"));
  EXPECT_EQ(r.host.traces.back(), "still running");
}

const RunawayCase kRunaways[] = {
    {"EndlessLoop", "loop:\njump loop", "too long"},
    {"EndlessRecursion", "defineFunction f() {\n push 0, \"f\"\n callFunction\n}\npush 0, \"f\"\ncallFunction", "nested"},
    {"StringDoubling", "push \"s\", \"xx\"\nsetVariable\nloop:\npush \"s\", \"s\"\ngetVariable\npush \"s\"\ngetVariable\nadd2\nsetVariable\njump loop",
     "string too long"},
    {"ObjectFlood", "loop:\npush \"o\", \"next\", \"o\"\ngetVariable\npush 1\ninitObject\nsetVariable\njump loop",
     "objects"},
    {"HugeArrayLength", "push 0\ninitArray\npush \"length\", 1000000000\nsetMember", "array too long"},
    {"ArrayThatHoldsItself", "push 0\ninitArray\nstoreRegister 1\npush 0, r:1\nsetMember\npush r:1\ntrace", "nested"},
    {"StackFlood", "loop:\npush 1\njump loop", "stack"},
};
INSTANTIATE_TEST_SUITE_P(Limits, Avm1Runaway, testing::ValuesIn(kRunaways),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Avm1Limits, AFrameThatCallsItselfIsStopped) {
  ScriptRun r(6, smallLimits());
  // The root's first frame script is "_root:1", so calling that frame from the frame itself
  // recurses until the nesting cap stops it.
  r.host.clips[1].frameScripts[0] = testsupport::AssembleActions("push \"_root:1\"\ncall");
  EXPECT_FALSE(r.run("push \"_root:1\"\ncall"));
  EXPECT_NE(r.vm.lastProblem().find("nested"), std::string::npos);
}

TEST(Avm1Limits, TheTimeBudgetStopsAScriptThatIsSlowButNotLong) {
  Limits l;
  // The instruction cap is set to the largest value, so only the 50 ms clock can end the loop.
  l.instructionsPerRun = ~0ull;
  l.millisecondsPerRun = 50;
  ScriptRun r(7, l);
  EXPECT_FALSE(r.run("loop:\njump loop"));
  EXPECT_NE(r.vm.lastProblem().find("too long"), std::string::npos);
}

TEST(Avm1Limits, RunsOfOneFrameShareTheFrameBudget) {
  Limits l = smallLimits();
  l.instructionsPerRun = 1000;
  l.instructionsPerFrame = 1000;
  ScriptRun r(7, l);
  const std::string busy = "push \"i\", 0\nsetVariable\nloop:\npush \"i\", \"i\"\ngetVariable\nincrement\nsetVariable\n"
                           "push \"i\"\ngetVariable\npush 60\nless2\nif loop\npush \"done\"\ntrace";
  // Each busy run fits the 1000-instruction run budget alone. The frame budget counts only after
  // beginFrame, so these two pass.
  EXPECT_TRUE(r.run(busy));  // no frames marked yet: only the run's own budget counts
  EXPECT_TRUE(r.run(busy));
  r.vm.beginFrame();
  EXPECT_TRUE(r.run(busy));
  // The second run after beginFrame pushes the frame's total past 1000 and is abandoned. The next
  // beginFrame resets the total.
  EXPECT_FALSE(r.run(busy));
  EXPECT_NE(r.vm.lastProblem().find("frame"), std::string::npos);
  r.vm.beginFrame();
  EXPECT_TRUE(r.run(busy));
  EXPECT_EQ(r.host.joined(), "done|done|done|done");
}

TEST(Avm1Limits, ASortWhoseComparisonLiesStillFinishes) {
  ScriptRun r(7, smallLimits());
  std::string script = "push \"a\"\n";
  for (int i = 0; i < 60; ++i) script += "push " + std::to_string((i * 37) % 11) + "\n";
  // The comparator returns random(3) - 1, that is -1, 0 or 1 at random, so its answers contradict
  // each other. The sort must still end and keep all 60 elements.
  script += "push 60\ninitArray\nsetVariable\n"
            "defineFunction2 () regs=1 {\n push 3, 0, \"random\"\n callFunction\n push 1\n subtract\n return\n}\n"
            "push 1, \"a\"\ngetVariable\npush \"sort\"\ncallMethod\npush \"length\"\ngetMember\ntrace";
  ASSERT_TRUE(r.run(script)) << r.vm.lastProblem();
  EXPECT_EQ(r.host.joined(), "60");
}

TEST(Avm1Limits, PrototypeCyclesAreRefused) {
  ScriptRun r(6);
  ASSERT_TRUE(r.run("push \"a\", 0\ninitObject\nsetVariable\npush \"b\", 0\ninitObject\nsetVariable\n"
                    "push \"b\"\ngetVariable\npush \"__proto__\", \"a\"\ngetVariable\nsetMember\n"
                    "push \"a\"\ngetVariable\npush \"__proto__\", \"b\"\ngetVariable\nsetMember\n"
                    "push \"a\"\ngetVariable\npush \"missing\"\ngetMember\ntrace\n"
                    "push \"b\"\ngetVariable\npush \"a\"\ngetVariable\ninstanceOf\ntrace"));
  EXPECT_EQ(r.host.joined(), "undefined|false");
}

// Records cut short, jumps out of their block, bodies longer than the block: the block ends
// where it stops making sense, and what came before it has run.
struct MalformedCase {
  const char* name;
  const char* source;
  const char* expected;
};
class Avm1Malformed : public testing::TestWithParam<MalformedCase> {};

TEST_P(Avm1Malformed, EndsTheBlockQuietly) {
  ScriptRun r(7);
  // The result is ignored: only the traces that ran before the bad bytes, or after the skipped
  // ones, are checked.
  r.run(GetParam().source);
  EXPECT_EQ(r.host.joined(), GetParam().expected);
}

const MalformedCase kMalformed[] = {
    {"RecordLongerThanTheBlock", "push \"a\"\ntrace\nbytes 96 40 00 07 01", "a"},
    {"HeaderCutShort", "push \"a\"\ntrace\nbytes 96 05", "a"},
    {"JumpBeforeTheBlock", "push \"a\"\ntrace\nbytes 99 02 00 00 80\npush \"b\"\ntrace", "a"},
    {"JumpPastTheBlock", "push \"a\"\ntrace\nbytes 99 02 00 ff 7f\npush \"b\"\ntrace", "a"},
    {"FunctionBodyPastTheBlock", "push \"a\"\ntrace\nbytes 9b 07 00 66 00 00 00 ff 7f", "a"},
    {"WithBodyPastTheBlock", "push \"a\"\ntrace\npush 0\ninitObject\nbytes 94 02 00 ff 00", "a"},
    {"TryPastTheBlock", "push \"a\"\ntrace\nbytes 8f 08 00 01 ff 00 00 00 00 00 00", "a"},
    {"PushOfAnUnknownType", "bytes 96 03 00 0b 01 02\npush \"after\"\ntrace", "after"},
    {"PushOfAMissingConstant", "push c:7\ntrace\npush c:300\ntrace", "undefined|undefined"},
    {"UnknownActionsAreSkipped", "bytes 01 02 03\nbytes c0 01 00 ff\npush \"after\"\ntrace", "after"},
    {"StringWithoutItsEnd", "push \"a\"\ntrace\nbytes 96 02 00 00 41\ntrace", "a|A"},
    {"RegisterOutOfRange", "push 1\nstoreRegister 200\npush r:200\ntrace", "undefined"},
};
INSTANTIATE_TEST_SUITE_P(Malformed, Avm1Malformed, testing::ValuesIn(kMalformed),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Avm1Limits, GarbageIsCollectedAndLiveObjectsStay) {
  ScriptRun r(6);
  // The baseline is taken after setup, so built-in objects are not counted against the 5000
  // discarded ones.
  const std::size_t baseline = r.vm.objectCount();
  ASSERT_TRUE(r.run("push \"keep\", \"v\", \"kept\", 1\ninitObject\nsetVariable\n"
                    "push \"i\", 0\nsetVariable\nloop:\npush 0\ninitObject\npop\n"
                    "push \"i\", \"i\"\ngetVariable\nincrement\nsetVariable\npush \"i\"\ngetVariable\npush 5000\nless2\nif loop"));
  r.vm.collectGarbage();
  // The objects made in the loop are popped at once and become garbage. Only the object held in
  // "keep" must survive the collection.
  EXPECT_LT(r.vm.objectCount(), baseline + 50);
  ASSERT_TRUE(r.run("push \"keep\"\ngetVariable\npush \"v\"\ngetMember\ntrace"));
  EXPECT_EQ(r.host.joined(), "kept");
}

}  // namespace
}  // namespace avm1test
