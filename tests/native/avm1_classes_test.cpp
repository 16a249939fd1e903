// Class chains as compilers write them: constructors that call super() and methods that call
// super.method(), through every level of a chain A <- B <- C.
#include "avm1_script.h"

namespace avm1test {
namespace {

// The two ways the chain is built: the extends action, or by hand, setting the child prototype's
// __proto__ to the parent's prototype.
enum class Chaining { Extends, ProtoLink };

// Class `name` whose constructor traces its name, then calls super() when it has a parent;
// its method who() answers super.who() followed by its own name.
std::string classSource(const std::string& name, const std::string& parent, Chaining how) {
  // Script text for the class, appended step by step and returned for concatenation into a chain.
  std::string s;
  if (parent.empty()) {
    // A root class's constructor only traces its name.
    s += "defineFunction2 " + name + "() regs=1 {\n push \"" + name + "\"\n trace\n}\n";
  } else {
    // A derived constructor traces its own name first, then calls the value in register 1 with no
    // arguments and no method name, discarding the result; the expected C|B|A order depends on
    // that call reaching the parent constructor.
    s += "defineFunction2 " + name + "() regs=2 flags=0x10 {\n push \"" + name +
         "\"\n trace\n push 0, r:1, undefined\n callMethod\n pop\n}\n";
    // Both branches read the classes through getVariable, so the parent must already be defined
    // when this runs.
    if (how == Chaining::Extends) {
      s += "push \"" + name + "\"\ngetVariable\npush \"" + parent + "\"\ngetVariable\nextends\n";
    } else {
      // Builds the same link without extends, by setting the child prototype's __proto__ member to
      // the parent's prototype.
      s += "push \"" + name + "\"\ngetVariable\npush \"prototype\"\ngetMember\npush \"__proto__\", \"" + parent +
           "\"\ngetVariable\npush \"prototype\"\ngetMember\nsetMember\n";
    }
  }
  // Pushes the object, member name and function for a setMember that installs who() on the class
  // prototype.
  s += "push \"" + name + "\"\ngetVariable\npush \"prototype\"\ngetMember\npush \"who\"\n";
  // The root's who() returns only its name, so A answers "A".
  if (parent.empty()) s += "defineFunction2 () regs=1 {\n push \"" + name + "\"\n return\n}\n";
  else
    s += "defineFunction2 () regs=2 flags=0x10 {\n push 0, r:1, \"who\"\n callMethod\n push \"" + name +
         "\"\n add2\n return\n}\n";
  // Consumes the prototype, "who" and the function pushed above.
  s += "setMember\n";
  return s;
}

// A is defined before B and B before C, as each definition reads its parent's variable.
std::string chainSource(Chaining how) {
  return classSource("A", "", how) + classSource("B", "A", how) + classSource("C", "B", how);
}

class Avm1SuperChain : public testing::TestWithParam<Chaining> {};

// Each constructor traces before delegating upward, so one new C gives C, then B, then A.
TEST_P(Avm1SuperChain, EveryConstructorRunsOnceFromTheMostDerivedDown) {
  ScriptRun r(7);
  ASSERT_TRUE(r.run(chainSource(GetParam()) + "push \"c\", 0, \"C\"\nnewObject\nsetVariable")) << r.vm.lastProblem();
  EXPECT_EQ(r.host.joined(), "C|B|A");
}

// Each of the three constructions traces its chain: new C (popped) gives C|B|A, the second new C
// gives C|B|A before its who() returns "ABC", and new B gives B|A before "AB". The expected string
// is these in that order.
TEST_P(Avm1SuperChain, SuperMethodCallsReachEveryLevel) {
  ScriptRun r(7);
  ASSERT_TRUE(r.run(chainSource(GetParam()) +
                    "push 0, \"C\"\nnewObject\npop\n"
                    "push 0, 0, \"C\"\nnewObject\npush \"who\"\ncallMethod\ntrace\n"
                    "push 0, 0, \"B\"\nnewObject\npush \"who\"\ncallMethod\ntrace"))
      << r.vm.lastProblem();
  EXPECT_EQ(r.host.joined(), "C|B|A|C|B|A|ABC|B|A|AB");
}

INSTANTIATE_TEST_SUITE_P(Classes, Avm1SuperChain, testing::Values(Chaining::Extends, Chaining::ProtoLink),
                         [](const auto& info) { return std::string(info.param == Chaining::Extends ? "Extends" : "ProtoLink"); });

// registerClass ties C to the export name "sym"; attachMovie must then run C's whole constructor
// chain, and the attached clip answers who() with "ABC" as an instance of C would.
TEST(Avm1SuperChain, AClassRegisteredForASymbolRunsItsWholeChainOnAttach) {
  ScriptRun r(7);
  ASSERT_TRUE(r.run(chainSource(Chaining::Extends) +
                    "push \"C\"\ngetVariable\npush \"sym\", 2, \"Object\"\ngetVariable\npush \"registerClass\"\ncallMethod\npop\n"
                    "push 0, 1, \"x\", \"sym\", 3, \"mc\"\ngetVariable\npush \"attachMovie\"\ncallMethod\npush \"who\"\ncallMethod\n"
                    "trace"))
      << r.vm.lastProblem();
  EXPECT_EQ(r.host.joined(), "C|B|A|ABC");
}

}  // namespace
}  // namespace avm1test
