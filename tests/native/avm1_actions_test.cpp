// The actions of SWF 3 and 4 and the conversions that depend on the movie's version, as
// tables of scripts and the traces they give.
#include <set>

#include "avm1_script.h"

namespace avm1test {
namespace {

// Each parameter carries a name, a player version, a script in the assembler language and the
// traces it should give, joined with "|".
class Avm1Actions : public testing::TestWithParam<ScriptCase> {};

// A script the machine abandons stops the case at the ASSERT and prints the machine's last
// problem, so the trace comparison only runs on completed scripts.
TEST_P(Avm1Actions, TracesWhatTheScriptComputes) {
  const ScriptCase& c = GetParam();
  ScriptRun r(c.version);
  ASSERT_TRUE(r.run(c.source)) << r.vm.lastProblem();
  EXPECT_EQ(r.host.joined(), c.expected);
}

// Traces pop the stack, so PushKinds prints its seven values last-pushed first (-7 before null).
// stringExtract counts from 1: "hello", 2, 3 gives "ell". The clamping case shows an index of 0
// acting like 1 ("he"), a count running past the end stopping there ("lo"), and a start beyond the
// end giving "". The loop case sets i to 0, traces it, increments it and jumps back while i < 3,
// so it prints 0|1|2.
const ScriptCase kStackMachine[] = {
    {"Add", 4, "push 2, 3\nadd\ntrace", "5"},
    {"SubtractMultiplyDivide", 4,
     "push 7, 2\nsubtract\ntrace\npush 7, 2\nmultiply\ntrace\npush 7, 2\ndivide\ntrace", "5|14|3.5"},
    {"DivideByZeroIsAnErrorInVersion4", 4, "push 1, 0\ndivide\ntrace", "#ERROR#"},
    {"DivideByZeroIsInfinityFromVersion5", 5, "push 1, 0\ndivide\ntrace\npush -1, 0\ndivide\ntrace", "Infinity|-Infinity"},
    {"ComparisonsGiveNumbersInVersion4", 4, "push 1, 1\nequals\ntrace\npush 2, 1\nless\ntrace", "1|0"},
    {"ComparisonsGiveBooleansFromVersion5", 5, "push 1, 1\nequals\ntrace\npush 1, 2\nless\ntrace", "true|true"},
    {"Logic", 5, "push 1, 0\nand\ntrace\npush 1, 0\nor\ntrace\npush 0\nnot\ntrace", "false|true|true"},
    {"StringActions", 4,
     "push \"ab\", \"ab\"\nstringEquals\ntrace\npush \"hello\"\nstringLength\ntrace\n"
     "push \"hello\", 2, 3\nstringExtract\ntrace\npush \"a\", \"b\"\nstringAdd\ntrace\n"
     "push \"a\", \"b\"\nstringLess\ntrace",
     "1|5|ell|ab|1"},
    {"StringExtractClampsItsRange", 5, "push \"hello\", 0, 2\nstringExtract\ntrace\npush \"hello\", 4, 99\nstringExtract\ntrace\npush \"hello\", 9, 1\nstringExtract\ntrace", "he|lo|"},
    {"ToIntegerTruncates", 5, "push -3.7\ntoInteger\ntrace\npush 3.7\ntoInteger\ntrace", "-3|3"},
    {"CharacterCodes", 5, "push \"A\"\ncharToAscii\ntrace\npush 66\nasciiToChar\ntrace", "65|B"},
    {"PushKinds", 5,
     "push null, undefined, true, false, f:1.5, 2.25, -7\ntrace\ntrace\ntrace\ntrace\ntrace\ntrace\ntrace",
     "-7|2.25|1.5|false|true|undefined|null"},
    {"PopAndEmptyStackReadsUndefined", 5, "push 1, 2\npop\ntrace\ntrace", "1|undefined"},
    {"Variables", 4, "push \"a\", 5\nsetVariable\npush \"a\"\ngetVariable\ntrace", "5"},
    {"SlashPaths", 4,
     "push \"/:v\", 1\nsetVariable\npush \"/mc:w\", 2\nsetVariable\npush \"../:u\", 3\nsetVariable\n"
     "push \"/:v\"\ngetVariable\ntrace\npush \"mc:w\"\ngetVariable\ntrace\npush \"_root.mc.w\"\ngetVariable\ntrace\n"
     "push \"/nothere:w\"\ngetVariable\ntrace",
     "1|2|2|undefined"},
    {"DotPaths", 6,
     "push \"_root.mc.w\", 4\nsetVariable\npush \"mc:w\"\ngetVariable\ntrace\npush \"this.mc._name\"\ngetVariable\ntrace\n"
     "push \"_level0.mc\"\ngetVariable\ntrace",
     "4|mc|_level0.mc"},
    {"JumpAndIfMakeALoop", 5,
     "push \"i\", 0\nsetVariable\nloop:\npush \"i\"\ngetVariable\ntrace\n"
     "push \"i\", \"i\"\ngetVariable\nincrement\nsetVariable\npush \"i\"\ngetVariable\npush 3\nless\nif loop\n",
     "0|1|2"},
    {"JumpOverCode", 5, "jump skip\npush \"no\"\ntrace\nskip:\npush \"yes\"\ntrace", "yes"},
    {"DisplayProperties", 4,
     "push \"/mc\", 0, 50\nsetProperty\npush \"/mc\", 0\ngetProperty\ntrace\npush \"mc\", 13\ngetProperty\ntrace\n"
     "push \"mc\", 11\ngetProperty\ntrace\npush \"\", 4\ngetProperty\ntrace\npush \"mc\", 99\ngetProperty\ntrace",
     "50|mc|/mc|1|undefined"},
    {"GetTime", 5, "getTime\ntrace", "1234"},
    {"TraceOfUndefinedSaysSo", 6, "push undefined\ntrace", "undefined"},
};
// The case names become the test names, so each must be unique within the suite and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(StackMachine, Avm1Actions, testing::ValuesIn(kStackMachine),
                         [](const auto& info) { return std::string(info.param.name); });

// Rules that changed between versions of the player.
const ScriptCase kVersionRules[] = {
    {"UndefinedConcatenatesAsEmptyBefore7", 6, "push undefined, \"x\"\nstringAdd\ntrace", "x"},
    {"UndefinedConcatenatesAsUndefinedFrom7", 7, "push undefined, \"x\"\nstringAdd\ntrace", "undefinedx"},
    {"UndefinedCountsAsZeroBefore7", 6, "push undefined, 1\nadd\ntrace\npush \"nope\"\ngetVariable\npush 1\nadd2\ntrace", "1|1"},
    {"UndefinedIsNaNFrom7", 7, "push undefined, 1\nadd\ntrace\npush \"nope\"\ngetVariable\npush 1\nadd2\ntrace", "NaN|NaN"},
    {"NamesIgnoreCaseBefore7", 6, "push \"Foo\", 1\nsetVariable\npush \"FOO\"\ngetVariable\ntrace", "1"},
    {"NamesKeepCaseFrom7", 7, "push \"Foo\", 1\nsetVariable\npush \"FOO\"\ngetVariable\ntrace\npush \"Foo\"\ngetVariable\ntrace", "undefined|1"},
    {"TextIsTrueWhenItIsANonZeroNumberBefore7", 6, "push \"abc\"\nnot\ntrace\npush \"2\"\nnot\ntrace", "true|false"},
    {"TextIsTrueWhenNotEmptyFrom7", 7, "push \"abc\"\nnot\ntrace\npush \"\"\nnot\ntrace", "false|true"},
    {"NonNumericTextIsZeroInVersion4", 4, "push \"abc\", 1\nadd\ntrace", "1"},
    {"NonNumericTextIsNaNFromVersion5", 5, "push \"abc\", 1\nadd\ntrace\npush \"0x1F\", 1\nadd\ntrace", "NaN|32"},
    // GBK before version 6: "\xC4\xE3\xBA\xC3" is two characters in four bytes.
    {"MultibyteActionsCountGbkCharacters", 5,
     "push \"\\xC4\\xE3\\xBA\\xC3a\"\nmbStringLength\ntrace\npush \"\\xC4\\xE3\\xBA\\xC3a\"\nstringLength\ntrace\n"
     "push \"\\xC4\\xE3\\xBA\\xC3a\", 2, 2\nmbStringExtract\nmbStringLength\ntrace\n"
     "push \"\\xC4\\xE3\"\nmbCharToAscii\ntrace\npush 50403\nmbAsciiToChar\nstringLength\ntrace",
     "3|5|2|50403|2"},
    // UTF-8 from version 6: U+4F60 U+597D in six bytes; the plain string actions count characters too.
    {"StringsAreUtf8From6", 6,
     "push \"\\xE4\\xBD\\xA0\\xE5\\xA5\\xBDa\"\nmbStringLength\ntrace\npush \"\\xE4\\xBD\\xA0\\xE5\\xA5\\xBDa\"\nstringLength\ntrace\n"
     "push \"\\xE4\\xBD\\xA0\"\nmbCharToAscii\ntrace\npush \"\\xE4\\xBD\\xA0\\xE5\\xA5\\xBDa\", 2, 1\nstringExtract\nmbCharToAscii\ntrace\n"
     "push 20320\nmbAsciiToChar\nmbCharToAscii\ntrace",
     "3|3|20320|22909|20320"},
};
// The rules mostly come in pairs, one version either side of a change, often with the same script.
// A wrong version check then fails one case of the pair: "push undefined, 1 / add" must give 1 at
// version 6 and NaN at 7.
INSTANTIATE_TEST_SUITE_P(VersionRules, Avm1Actions, testing::ValuesIn(kVersionRules),
                         [](const auto& info) { return std::string(info.param.name); });

// Timeline and outside-world actions, checked by what the host was told.
struct CommandCase {
  // Used as the test name, so it must be unique and a valid identifier.
  const char* name;
  // Player version the script is run as.
  int version;
  // Script in the assembler language, run on the root clip.
  const char* source;
  // The host's log lines, in order, joined with "|"; a command that reaches no clip or is dropped
  // adds nothing here.
  const char* expectedLog;
};
// Checks commands by the host log rather than by traces.
class Avm1Commands : public testing::TestWithParam<CommandCase> {};

// Commands aimed at the root show an empty clip name, hence "play " with a trailing space and two
// spaces in "gotoAndStop  3".
TEST_P(Avm1Commands, TellTheHost) {
  const CommandCase& c = GetParam();
  ScriptRun r(c.version);
  // "intro" is stored as frame index 4, so the script form "mc:intro" is expected to reach the
  // host as frame 4 with no further adjustment.
  r.host.clips[r.mc].labels["intro"] = 4;
  ASSERT_TRUE(r.run(c.source)) << r.vm.lastProblem();
  EXPECT_EQ(r.host.logged(), c.expectedLog);
}

// Frame numbers given as text in scripts are 1-based and reach the host 0-based: "/mc:2" gives
// "call mc 1". The gotoFrame2 bias is added after that, so "/mc:2" with 10 goes to 2 - 1 + 10 =
// 11. The waitForFrame cases rely on the fake clip's 10 loaded frames: waiting for 20 skips the
// next action and waiting for 2 does not. Unknown targets ("nothing", "mc:none") and the
// javascript address leave no line in the log.
const CommandCase kCommands[] = {
    {"TimelineOfSwf3", 3, "gotoFrame 3\nplay\nstop\nnextFrame\npreviousFrame\ngotoLabel \"x\"",
     "gotoAndStop  3|play |stop |next |prev |gotoLabelStop  x"},
    {"SetTargetAndBack", 3, "setTarget \"/mc\"\nstop\nsetTarget \"\"\nplay\nsetTarget \"nothing\"\nstop", "stop mc|play "},
    {"SetTarget2", 5, "push \"mc\"\nsetTarget2\nplay", "play mc"},
    {"GotoFrame2ByNumberLabelAndPath", 5,
     "push 3\ngotoFrame2 play\npush \"mc:intro\"\ngotoFrame2 stop\npush \"/mc:2\"\ngotoFrame2 stop 10",
     "gotoAndPlay  2|gotoLabelStop mc intro|gotoAndStop mc 11"},
    {"QualityAndSounds", 3, "toggleQuality\nstopSounds", "toggleQuality|sound 5  0"},
    {"GetUrlToABrowserWindow", 3, "getUrl \"http://example.com/\" \"_blank\"", "getUrl http://example.com/ _blank 0 "},
    {"JavascriptAddressesGoNowhere", 3, "getUrl \"javascript:alert(1)\" \"\"\nplay", "play "},
    {"FsCommandIsReportedApart", 3, "getUrl \"FSCommand:quit\" \"true\"", "fscommand quit true"},
    {"GetUrl2LoadsIntoALevelOrClip", 5,
     "push \"a.swf\", \"_level1\"\ngetUrl2 0\npush \"b.swf\", \"mc\"\ngetUrl2 0x40\npush \"v.txt\", \"mc\"\ngetUrl2 0xC0\n"
     "push \"\", \"_level2\"\ngetUrl2 0",
     "loadMovie _level1 a.swf|loadMovie mc b.swf|loadVariables mc v.txt|unloadMovie _level2"},
    {"GetUrl2SendsVariables", 5, "push \"a\", \"x y\"\nsetVariable\npush \"http://h/\", \"_self\"\ngetUrl2 1",
     "getUrl http://h/ _self 1 a=x%20y"},
    {"CloneRemoveAndDrag", 5,
     "push \"mc\", \"copy\", 5\ncloneSprite\npush \"copy\"\nremoveSprite\npush 1, 2, 3, 4, 1, 1, \"mc\"\nstartDrag\n"
     "push 0, 0, \"mc\"\nstartDrag\nendDrag",
     "duplicate mc copy 5|remove copy|drag mc locked 1,2,3,4|drag mc|stopDrag"},
    {"WaitForFrameSkipsWhileNotLoaded", 3, "waitForFrame 20 1\nplay\nstop\nwaitForFrame 2 1\nplay", "stop |play "},
    {"WaitForFrame2", 5, "push 20\nwaitForFrame2 1\nplay\npush 3\nwaitForFrame2 1\nstop", "stop "},
    {"CallRunsAFrameOfAClip", 5, "push \"mc:intro\"\ncall\npush \"/mc:2\"\ncall\npush \"mc:none\"\ncall",
     "call mc 4|call mc 1"},
};
// Names the command cases after their `name` field.
INSTANTIATE_TEST_SUITE_P(Commands, Avm1Commands, testing::ValuesIn(kCommands),
                         [](const auto& info) { return std::string(info.param.name); });

// Frame scripts are keyed by 0-based frame, so "mc:1" runs the script stored under 0.
TEST(Avm1Actions, CallRunsTheFrameScriptInPlace) {
  ScriptRun r(6);
  r.host.clips[r.mc].frameScripts[0] = testsupport::AssembleActions("push \"in frame\"\ntrace\npush \"n\", 7\nsetVariable");
  // The variable the called script sets is then read as "mc:n", which shows the frame script ran
  // with mc as its target, before the caller's next action.
  ASSERT_TRUE(r.run("push \"mc:1\"\ncall\npush \"mc:n\"\ngetVariable\ntrace"));
  // The frame script's own trace comes before the caller's, so the call runs to completion where
  // it stands in the script.
  EXPECT_EQ(r.host.joined(), "in frame|7");
}

// Fifty draws with a bound of 6. Each trace must be one digit from 0 to 5, and more than three
// distinct values rule out a generator stuck on one answer.
TEST(Avm1Actions, RandomNumberStaysBelowItsBound) {
  ScriptRun r(5);
  std::string script;
  for (int i = 0; i < 50; ++i) script += "push 6\nrandomNumber\ntrace\n";
  ASSERT_TRUE(r.run(script));
  ASSERT_EQ(r.host.traces.size(), 50u);
  // Distinct traces only; the count check above already confirmed that all 50 draws were traced.
  std::set<std::string> seen(r.host.traces.begin(), r.host.traces.end());
  for (const auto& t : seen) EXPECT_TRUE(t.size() == 1 && t[0] >= '0' && t[0] <= '5') << t;
  EXPECT_GT(seen.size(), 3u);
}

}  // namespace
}  // namespace avm1test
