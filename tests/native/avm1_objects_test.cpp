// Objects and functions of SWF 5 to 7, and the built-in classes, as scripts and their traces.
#include "avm1_script.h"

namespace avm1test {
namespace {

// Each ScriptCase gives a name, a movie version, assembler source and the expected traces joined
// by '|'. The three tables below are all instantiated over this one fixture.
class Avm1Objects : public testing::TestWithParam<ScriptCase> {};

TEST_P(Avm1Objects, TracesWhatTheScriptComputes) {
  const ScriptCase& c = GetParam();
  // Each case gets a fresh run of its own version, so variables and registers never carry over
  // between cases. The run adds the clip "mc" under the root, which is why TypeOf traces movieclip
  // and TargetPathOfAClip traces _level0.mc.
  ScriptRun r(c.version);
  // If the run fails, the VM's last problem text is printed beside the failure.
  ASSERT_TRUE(r.run(c.source)) << r.vm.lastProblem();
  // The traces are compared as one joined string, so a case that traces nothing would expect an
  // empty string.
  EXPECT_EQ(r.host.joined(), c.expected);
}

// Calls take their arguments last-first, then the count, then the name, so push 4, 3, 2, "sum"
// calls sum with a = 3 and b = 4 and traces 7. In the same way, NewObjectOfABuiltIn builds
// Array(2, 1) and traces "2,1". setMember wants the object, name and value with the value on top,
// so in ArraysAndLength push 5, "z" stores "z" at index 5 and the length becomes 6. Recursion
// multiplies down from 10 to trace 3628800.
const ScriptCase kSwf5[] = {
    {"ConstantPool", 5, "constantPool \"greeting\" \"hi\"\npush c:0, c:1\nsetVariable\npush c:0\ngetVariable\ntrace", "hi"},
    {"FunctionCallAndReturn", 5,
     "defineFunction sum(a, b) {\n push \"a\"\n getVariable\n push \"b\"\n getVariable\n add2\n return\n}\n"
     "push 4, 3, 2, \"sum\"\ncallFunction\ntrace",
     "7"},
    {"Recursion", 5,
     "defineFunction fact(n) {\n push \"n\"\n getVariable\n push 2\n less2\n not\n if more\n push 1\n return\n"
     " more:\n push \"n\"\n getVariable\n push 1\n subtract\n push 1, \"fact\"\n callFunction\n"
     " push \"n\"\n getVariable\n multiply\n return\n}\npush 10, 1, \"fact\"\ncallFunction\ntrace",
     "3628800"},
    {"LocalsStayInTheirFunction", 5,
     "defineFunction f() {\n push \"x\", 1\n defineLocal\n push \"y\"\n defineLocal2\n push \"x\"\n getVariable\n trace\n}\n"
     "push 0, \"f\"\ncallFunction\npop\npush \"x\"\ngetVariable\ntypeOf\ntrace",
     "1|undefined"},
    {"ClosuresSeeTheirScope", 5,
     "defineFunction outer() {\n push \"v\", \"inner value\"\n defineLocal\n defineFunction () {\n  push \"v\"\n  getVariable\n  return\n }\n return\n}\n"
     "push 0, \"outer\"\ncallFunction\npush 0\nstackSwap\npush undefined\ncallMethod\ntrace",
     "inner value"},
    {"ArgumentsObject", 5,
     "defineFunction f() {\n push \"arguments\"\n getVariable\n push \"length\"\n getMember\n trace\n"
     " push \"arguments\"\n getVariable\n push 1\n getMember\n trace\n}\npush \"b\", \"a\", 2, \"f\"\ncallFunction",
     "2|b"},
    {"ObjectsAndMembers", 5,
     "push \"x\", 1, \"y\", 2, 2\ninitObject\npushDuplicate\npush \"z\", 3\nsetMember\npushDuplicate\npush \"y\"\ngetMember\ntrace\n"
     "push \"z\"\ngetMember\ntrace",
     "2|3"},
    {"ArraysAndLength", 5,
     "push 3, 2, 1, 3\ninitArray\npushDuplicate\npush \"length\"\ngetMember\ntrace\npushDuplicate\npush 5, \"z\"\nsetMember\n"
     "pushDuplicate\npush \"length\"\ngetMember\ntrace\npush 0\ngetMember\ntrace",
     "3|6|1"},
    {"NewObjectOfABuiltIn", 5, "push 1, 2, 2, \"Array\"\nnewObject\ntrace", "2,1"},
    {"NewMethodConstructsAMember", 5,
     "push \"o\", \"C\", \"Array\"\ngetVariable\npush 1\ninitObject\nsetVariable\n"
     "push 6, 5, 2, \"o\"\ngetVariable\npush \"C\"\nnewMethod\ntrace\n"
     "push 7, 1, \"Array\"\ngetVariable\npush undefined\nnewMethod\npush \"length\"\ngetMember\ntrace",
     "5,6|7"},
    {"EnumerateVisitsEachName", 5,
     "push \"o\", \"a\", 1, \"b\", 2, 2\ninitObject\nsetVariable\npush \"o\"\nenumerate\nnext:\npushDuplicate\npush null\nequals2\n"
     "if done\ntrace\njump next\ndone:\npop",
     "a|b"},
    {"WithLooksInTheObjectFirst", 5,
     "push \"x\", \"outer\"\nsetVariable\npush \"x\", \"inner\", 1\ninitObject\nwith {\n push \"x\"\n getVariable\n trace\n}\n"
     "push \"x\"\ngetVariable\ntrace",
     "inner|outer"},
    {"DeleteMembersAndVariables", 5,
     "push \"o\", \"a\", 1, 1\ninitObject\nsetVariable\npush \"o\"\ngetVariable\npush \"a\"\ndelete\ntrace\n"
     "push \"o\"\ngetVariable\npush \"a\"\ngetMember\ntrace\npush \"o\"\ndelete2\ntrace\npush \"o\"\ngetVariable\ntrace\n"
     "push \"nothing\"\ndelete2\ntrace",
     "true|undefined|true|undefined|false"},
    {"TypeOf", 5,
     "push 1\ntypeOf\ntrace\npush \"s\"\ntypeOf\ntrace\npush true\ntypeOf\ntrace\npush null\ntypeOf\ntrace\n"
     "push undefined\ntypeOf\ntrace\npush 0\ninitObject\ntypeOf\ntrace\npush \"Math\"\ngetVariable\npush \"abs\"\ngetMember\ntypeOf\ntrace\n"
     "push \"mc\"\ngetVariable\ntypeOf\ntrace",
     "number|string|boolean|null|undefined|object|function|movieclip"},
    {"TypedAddLessEquals", 5,
     "push \"1\", 2\nadd2\ntrace\npush 1, 2\nadd2\ntrace\npush \"10\", \"9\"\nless2\ntrace\npush 10, \"9\"\nless2\ntrace\n"
     "push \"5\", 5\nequals2\ntrace\npush null, undefined\nequals2\ntrace\npush null, 0\nequals2\ntrace\n"
     "push 1, \"x\"\nless2\ntrace",
     "12|3|true|false|true|true|false|undefined"},
    {"ArithmeticAndBits", 5,
     "push 7, 3\nmodulo\ntrace\npush 1\nincrement\ntrace\npush 1\ndecrement\ntrace\npush 6, 3\nbitAnd\ntrace\npush 6, 3\nbitOr\ntrace\n"
     "push 6, 3\nbitXor\ntrace\npush 1, 4\nbitLShift\ntrace\npush -16, 2\nbitRShift\ntrace\npush -1, 28\nbitURShift\ntrace",
     "1|2|0|2|7|5|16|-4|15"},
    {"StackAndRegisters", 5,
     "push 1, 2\nstackSwap\ntrace\ntrace\npush 9\nstoreRegister 1\npop\npush r:1\ntrace\npush 5\npushDuplicate\nadd2\ntrace",
     "1|2|9|10"},
    {"ConversionActions", 5, "push \"12\"\ntoNumber\npush 1\nadd2\ntrace\npush 12\ntoString\npush 1\nadd2\ntrace", "13|121"},
    {"TargetPathOfAClip", 5, "push \"mc\"\ngetVariable\ntargetPath\ntrace\npush 0\ninitObject\ntargetPath\ntrace", "_level0.mc|undefined"},
    {"PrototypesAndNew", 5,
     "defineFunction Point(x) {\n push \"this\"\n getVariable\n push \"x\", \"x\"\n getVariable\n setMember\n}\n"
     "push \"Point\"\ngetVariable\npush \"prototype\"\ngetMember\npush \"double\"\n"
     "defineFunction () {\n push \"this\"\n getVariable\n push \"x\"\n getMember\n push 2\n multiply\n return\n}\nsetMember\n"
     "push \"p\", 21, 1, \"Point\"\nnewObject\nsetVariable\npush 0, \"p\"\ngetVariable\npush \"double\"\ncallMethod\ntrace\n"
     "push \"p\"\ngetVariable\npush \"__proto__\"\ngetMember\npush \"Point\"\ngetVariable\npush \"prototype\"\ngetMember\nequals2\ntrace",
     "42|true"},
    {"AddPropertyGetterAndSetter", 6,
     "push \"o\", 0\ninitObject\nsetVariable\n"
     "defineFunction getter() {\n push \"got\"\n return\n}\ndefineFunction setter(v) {\n push \"set \"\n push \"v\"\n getVariable\n add2\n trace\n}\n"
     "push \"setter\"\ngetVariable\npush \"getter\"\ngetVariable\npush \"p\", 3, \"o\"\ngetVariable\npush \"addProperty\"\ncallMethod\npop\n"
     "push \"o\"\ngetVariable\npush \"p\", 5\nsetMember\npush \"o\"\ngetVariable\npush \"p\"\ngetMember\ntrace",
     "set 5|got"},
    {"FunctionCallAndApply", 6,
     "defineFunction f(a, b) {\n push \"this\"\n getVariable\n push \"k\"\n getMember\n push \"a\"\n getVariable\n add2\n push \"b\"\n getVariable\n add2\n return\n}\n"
     "push \"o\", \"k\", \"K\", 1\ninitObject\nsetVariable\n"
     "push \"b\", \"a\", \"o\"\ngetVariable\npush 3, \"f\"\ngetVariable\npush \"call\"\ncallMethod\ntrace\n"
     "push \"y\", \"x\", 2\ninitArray\npush \"o\"\ngetVariable\npush 2, \"f\"\ngetVariable\npush \"apply\"\ncallMethod\ntrace",
     "Kab|Kxy"},
};
// The cases above also fix the conversions. "1" + 2 gives "12" while 1 + 2 gives 3, "10" < "9"
// compares as strings and is true, 10 < "9" compares as numbers and is false, and 1 < "x" gives
// undefined. For bits, -16 shifted right by 2 keeps its sign as -4, and -1 shifted unsigned by 28
// gives 15. Each test is named after its case's name field.
INSTANTIATE_TEST_SUITE_P(Swf5, Avm1Objects, testing::ValuesIn(kSwf5),
                         [](const auto& info) { return std::string(info.param.name); });

// In the try cases, a throw skips the rest of its block and puts the value in the catch variable
// or register. finally runs after the catch, and the script then goes on. A throw inside f unwinds
// into the caller's catch register, so 42 is traced. With nested trys, the inner try has no catch,
// so its finally traces before the outer catch sees "x".
const ScriptCase kSwf6And7[] = {
    {"StrictEqualsKeepsTypesApart", 6, "push 5, \"5\"\nstrictEquals\ntrace\npush 5, 5\nstrictEquals\ntrace", "false|true"},
    {"GreaterAndStringGreater", 6, "push 2, 1\ngreater\ntrace\npush \"a\", \"b\"\nstringGreater\ntrace", "true|false"},
    {"Enumerate2", 6,
     "push \"k\", 1, 1\ninitObject\nenumerate2\nnext:\npushDuplicate\npush null\nequals2\nif done\ntrace\njump next\ndone:\npop",
     "k"},
    // class B extends A { function B() { super(); } } with a method that calls super.name().
    {"ExtendsInstanceOfAndSuper", 7,
     "defineFunction2 A() regs=2 flags=0x1 {\n push r:1, \"made\", \"A\"\n setMember\n}\n"
     "push \"A\"\ngetVariable\npush \"prototype\"\ngetMember\npush \"name\"\n"
     "defineFunction2 () regs=1 {\n push \"A\"\n return\n}\nsetMember\n"
     "defineFunction2 B() regs=3 flags=0x11 {\n push 0, r:2, undefined\n callMethod\n pop\n}\n"
     "push \"B\"\ngetVariable\npush \"A\"\ngetVariable\nextends\n"
     "push \"B\"\ngetVariable\npush \"prototype\"\ngetMember\npush \"name\"\n"
     "defineFunction2 () regs=2 flags=0x10 {\n push 0, r:1, \"name\"\n callMethod\n push \"B\"\n add2\n return\n}\nsetMember\n"
     "push \"b\", 0, \"B\"\nnewObject\nsetVariable\n"
     "push \"b\"\ngetVariable\npush \"made\"\ngetMember\ntrace\n"
     "push 0, \"b\"\ngetVariable\npush \"name\"\ncallMethod\ntrace\n"
     "push \"b\"\ngetVariable\npush \"A\"\ngetVariable\ninstanceOf\ntrace\n"
     "push \"A\"\ngetVariable\npush \"b\"\ngetVariable\ncastOp\ntypeOf\ntrace\n"
     "push 0\ninitObject\npush \"B\"\ngetVariable\ninstanceOf\ntrace",
     "A|AB|true|object|false"},
    {"ImplementsOp", 7,
     "defineFunction I() {\n}\ndefineFunction C() {\n}\npush \"I\"\ngetVariable\npush 1, \"C\"\ngetVariable\nimplementsOp\n"
     "push 0, \"C\"\nnewObject\npush \"I\"\ngetVariable\ninstanceOf\ntrace",
     "true"},
    {"DefineFunction2RegistersAndPreloads", 7,
     "defineFunction2 f(r:3 a, b) regs=4 flags=0x145 {\n push r:3, \"b\"\n getVariable\n add2\n trace\n"
     " push r:2\n push \"length\"\n getMember\n trace\n push r:1\n trace\n push r:2\n typeOf\n trace\n}\n"
     "push \"y\", \"x\", 2, \"f\"\ncallFunction",
     "xy|2|_level0|object"},
    {"DefineFunction2CanSuppressThis", 7,
     "defineFunction2 f() regs=1 flags=0x2 {\n push \"this\"\n getVariable\n typeOf\n trace\n}\npush 0, \"f\"\ncallFunction",
     "undefined"},
    {"TryCatchFinally", 7,
     "try e {\n push \"boom\"\n throw\n push \"not here\"\n trace\n} catch {\n push \"caught \"\n push \"e\"\n getVariable\n add2\n trace\n"
     "} finally {\n push \"finally\"\n trace\n}\npush \"after\"\ntrace",
     "caught boom|finally|after"},
    {"TryWithoutThrowRunsFinally", 7,
     "try r:1 {\n push \"body\"\n trace\n} catch {\n push \"no\"\n trace\n} finally {\n push \"finally\"\n trace\n}", "body|finally"},
    {"ThrowFromAFunctionIntoACatchRegister", 7,
     "defineFunction2 f() regs=1 {\n push 42\n throw\n}\n"
     "try r:1 {\n push 0, \"f\"\n callFunction\n} catch {\n push r:1\n trace\n}",
     "42"},
    {"NestedTryRethrowsThroughFinally", 7,
     "try outer {\n try inner {\n  push \"x\"\n  throw\n } finally {\n  push \"inner finally\"\n  trace\n }\n} catch {\n"
     " push \"outer\"\n getVariable\n trace\n}",
     "inner finally|x"},
};
// In the extends case, B's constructor calls A's, which sets made to "A". B's name() appends "B"
// to A's name() to give "AB". b is an instance of A, and castOp hands back b, so typeOf gives
// "object". A plain object is not an instance of B. In ImplementsOp, once C implements I, a new C
// is an instance of I.
INSTANTIATE_TEST_SUITE_P(Swf6And7, Avm1Objects, testing::ValuesIn(kSwf6And7),
                         [](const auto& info) { return std::string(info.param.name); });

// Built-ins, each case a call or two written as `receiver.method(args)` in bytecode.
const ScriptCase kBuiltIns[] = {
    {"StringMethods", 6,
     "push 0, \"Hello\", \"toUpperCase\"\ncallMethod\ntrace\npush 3, 1, 2, \"Hello\", \"substr\"\ncallMethod\ntrace\n"
     "push 3, 1, 2, \"Hello\", \"substring\"\ncallMethod\ntrace\npush -3, 1, \"Hello\", \"slice\"\ncallMethod\ntrace\n"
     "push \"l\", 1, \"Hello\", \"indexOf\"\ncallMethod\ntrace\npush \"l\", 1, \"Hello\", \"lastIndexOf\"\ncallMethod\ntrace\n"
     "push 1, 1, \"Hello\", \"charAt\"\ncallMethod\ntrace\npush 1, 1, \"Hello\", \"charCodeAt\"\ncallMethod\ntrace\n"
     "push \",\", 1, \"a,b,,c\", \"split\"\ncallMethod\npush \"length\"\ngetMember\ntrace\n"
     "push \"Hello\", \"length\"\ngetMember\ntrace\npush 66, 65, 2, \"String\"\ngetVariable\npush \"fromCharCode\"\ncallMethod\ntrace",
     "HELLO|ell|el|llo|2|3|e|101|4|5|AB"},
    {"StringMethodsCountUtf8Characters", 6,
     "push 1, 1, \"\\xE4\\xBD\\xA0\\xE5\\xA5\\xBD\", \"charAt\"\ncallMethod\nmbCharToAscii\ntrace\n"
     "push \"\\xE5\\xA5\\xBD\", 1, \"a\\xE4\\xBD\\xA0\\xE5\\xA5\\xBD\", \"indexOf\"\ncallMethod\ntrace",
     "22909|2"},
    {"ArrayMethods", 6,
     "push \"a\", 3, 2, 1, 3\ninitArray\nsetVariable\n"
     "push 4, 1, \"a\"\ngetVariable\npush \"push\"\ncallMethod\ntrace\n"
     "push 0, \"a\"\ngetVariable\npush \"pop\"\ncallMethod\ntrace\n"
     "push 0, \"a\"\ngetVariable\npush \"shift\"\ncallMethod\ntrace\n"
     "push 9, 1, \"a\"\ngetVariable\npush \"unshift\"\ncallMethod\ntrace\n"
     "push \"-\", 1, \"a\"\ngetVariable\npush \"join\"\ncallMethod\ntrace\n"
     "push 0, \"a\"\ngetVariable\npush \"reverse\"\ncallMethod\ntrace\n"
     "push 2, 1, 2, \"a\"\ngetVariable\npush \"slice\"\ncallMethod\ntrace\n"
     "push \"x\", 1, 1, 3, \"a\"\ngetVariable\npush \"splice\"\ncallMethod\ntrace\npush \"a\"\ngetVariable\ntrace\n"
     "push 4, 2, 2\ninitArray\npush 1, \"a\"\ngetVariable\npush \"concat\"\ncallMethod\ntrace",
     "4|4|1|3|9-2-3|3,2,9|2|2|3,x,9|3,x,9,2,4"},
    {"ArraySorting", 6,
     "push \"a\", 2, 10, 1, 3\ninitArray\nsetVariable\n"
     "push 0, \"a\"\ngetVariable\npush \"sort\"\ncallMethod\ntrace\n"
     "push 16, 1, \"a\"\ngetVariable\npush \"sort\"\ncallMethod\ntrace\n"
     "push 18, 1, \"a\"\ngetVariable\npush \"sort\"\ncallMethod\ntrace\n"
     "push 24, 1, \"a\"\ngetVariable\npush \"sort\"\ncallMethod\ntrace\n"
     "defineFunction2 (r:1 x, r:2 y) regs=3 {\n push r:2, r:1\n subtract\n return\n}\n"
     "push 1, \"a\"\ngetVariable\npush \"sort\"\ncallMethod\ntrace\n"
     "push 1, 1, 2\ninitArray\nstoreRegister 1\npop\npush 4, 1, r:1, \"sort\"\ncallMethod\ntrace",
     "1,10,2|1,2,10|10,2,1|2,1,0|10,2,1|0"},
    {"ArraySortOn", 6,
     "push \"a\", \"n\", \"b\", \"v\", 2, 2\ninitObject\npush \"n\", \"a\", \"v\", 1, 2\ninitObject\npush \"n\", \"c\", \"v\", 3, 2\ninitObject\n"
     "push 3\ninitArray\nsetVariable\npush \"v\", 1, \"a\"\ngetVariable\npush \"sortOn\"\ncallMethod\npush 0\ngetMember\npush \"n\"\ngetMember\ntrace\n"
     "push 2, \"n\", 2, \"a\"\ngetVariable\npush \"sortOn\"\ncallMethod\npush 0\ngetMember\npush \"n\"\ngetMember\ntrace",
     "a|c"},
    {"NumberAndGlobals", 6,
     "push 16, 1, 255, 1, \"Number\"\nnewObject\npush \"toString\"\ncallMethod\ntrace\n"
     "push 16, \"ff\", 2, \"parseInt\"\ncallFunction\ntrace\npush \"3.5abc\", 1, \"parseFloat\"\ncallFunction\ntrace\n"
     "push \"x\", 1, \"isNaN\"\ncallFunction\ntrace\npush 1, 1, \"isFinite\"\ncallFunction\ntrace\n"
     "push \"a b&\", 1, \"escape\"\ncallFunction\ntrace\npush \"a%20b\", 1, \"unescape\"\ncallFunction\ntrace\n"
     "push 0.1, 0.2\nadd2\ntrace\npush 1e21\ntrace\npush 0.00001\ntrace\npush 123456789012345680000\ntrace",
     "ff|255|3.5|true|true|a%20b%26|a b|0.3|1e+21|1e-5|1.23456789012346e+20"},
    {"BooleanAndStringConversions", 6,
     "push 0, 1, \"Boolean\"\ncallFunction\ntrace\npush 1, 1, \"String\"\ncallFunction\ntypeOf\ntrace\n"
     "push \"7\", 1, \"Number\"\ncallFunction\ntypeOf\ntrace",
     "false|string|number"},
    {"Math", 6,
     "push 3, 9, 2, \"Math\"\ngetVariable\npush \"max\"\ncallMethod\ntrace\npush -2.5, 1, \"Math\"\ngetVariable\npush \"round\"\ncallMethod\ntrace\n"
     "push 2.7, 1, \"Math\"\ngetVariable\npush \"floor\"\ncallMethod\ntrace\npush 10, 2, 2, \"Math\"\ngetVariable\npush \"pow\"\ncallMethod\ntrace",
     "9|-2|2|1024"},
    {"Date", 6,
     "push 15, 1, 2005, 3, \"Date\"\nnewObject\nstoreRegister 1\npop\n"
     "push 0, r:1, \"getFullYear\"\ncallMethod\ntrace\npush 0, r:1, \"getMonth\"\ncallMethod\ntrace\n"
     "push 0, r:1, \"getDate\"\ncallMethod\ntrace\npush 0, r:1, \"getDay\"\ncallMethod\ntrace\n"
     "push 0, r:1, \"getTime\"\ncallMethod\ntrace\npush 40, 1, r:1, \"setDate\"\ncallMethod\npop\n"
     "push 0, r:1, \"getMonth\"\ncallMethod\ntrace\npush 1, 0, 2000, 3, \"Date\"\ngetVariable\npush \"UTC\"\ncallMethod\ntrace\n"
     "push 0, r:1, \"toString\"\ncallMethod\ntrace",
     "2005|1|15|2|1108425600000|2|946684800000|Sat Mar 12 00:00:00 GMT+0000 2005"},
    {"ErrorObjects", 7,
     "try e {\n push \"bad\", 1, \"Error\"\n newObject\n throw\n} catch {\n push \"e\"\n getVariable\n push \"message\"\n getMember\n trace\n}",
     "bad"},
    {"AsSetPropFlagsHidesNames", 6,
     "push \"o\", \"a\", 1, \"b\", 2, 2\ninitObject\nsetVariable\npush 0, 1, \"a\", \"o\"\ngetVariable\npush 4, \"ASSetPropFlags\"\ncallFunction\npop\n"
     "push \"o\"\nenumerate\nnext:\npushDuplicate\npush null\nequals2\nif done\ntrace\njump next\ndone:\npop",
     "b"},
};
// Some worked values from the table. substr(1, 3) on "Hello" gives "ell", substring(1, 3) gives
// "el" and slice(-3) gives "llo". Splitting "a,b,,c" on ',' gives 4 pieces because the empty one
// is kept. UTF-8 text is indexed by character, not by byte. A plain sort compares as strings,
// which gives 1,10,2. Date months start at 0, so setDate(40) in February 2005 passes the 28 days
// and lands on March 12. Math.round(-2.5) gives -2.
INSTANTIATE_TEST_SUITE_P(BuiltIns, Avm1Objects, testing::ValuesIn(kBuiltIns),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Avm1Objects, UncaughtThrowEndsTheScriptAndIsReported) {
  ScriptRun r(7);
  // run reports false once the throw goes uncaught. The trace before the throw is kept, and the
  // trace after it never happens.
  EXPECT_FALSE(r.run("push \"a\"\ntrace\npush 1\nthrow\npush \"b\"\ntrace"));
  EXPECT_EQ(r.host.joined(), "a");
  EXPECT_NE(r.vm.lastProblem().find("uncaught"), std::string::npos);
  // The same VM and host are used for the next run, so its trace is added after "a".
  EXPECT_TRUE(r.run("push \"next\"\ntrace"));  // the next script runs as usual
  EXPECT_EQ(r.host.joined(), "a|next");
}

}  // namespace
}  // namespace avm1test
