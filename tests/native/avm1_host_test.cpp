// What scripts do to clips and to the outside world goes through the host; events come back
// from the player through the interpreter's entry points.
#include "avm1_script.h"

namespace avm1test {
namespace {

TEST(Avm1Host, ClipPropertiesAndMethodsActOnTheirClip) {
  ScriptRun r(6);
  // The label table lives on the fake host; the script passes only the label name, and the log
  // shows that name reaching the host as a label jump.
  r.host.clips[r.mc].labels["intro"] = 4;
  // Arguments are pushed last-first with their count on top, so "push 0, 15, 2 … hitTest" calls
  // hitTest(15, 0). localToGlobal rewrites p in place: its x of 1 plus the clip's _x of 12.5 gives
  // the traced 13.5.
  ASSERT_TRUE(r.run("push \"mc\"\ngetVariable\npush \"_x\", 12.5\nsetMember\n"
                    "push \"mc\"\ngetVariable\npush \"_X\"\ngetMember\ntrace\n"
                    "push \"mc\"\ngetVariable\npush \"_parent\"\ngetMember\ntargetPath\ntrace\n"
                    "push \"intro\", 1, \"mc\"\ngetVariable\npush \"gotoAndPlay\"\ncallMethod\npop\n"
                    "push 3, 1, \"mc\"\ngetVariable\npush \"gotoAndStop\"\ncallMethod\npop\n"
                    "push 0, \"mc\"\ngetVariable\npush \"getBytesLoaded\"\ncallMethod\ntrace\n"
                    "push 0, \"mc\"\ngetVariable\npush \"getBounds\"\ncallMethod\npush \"xMax\"\ngetMember\ntrace\n"
                    "push 0, 15, 2, \"mc\"\ngetVariable\npush \"hitTest\"\ncallMethod\ntrace\n"
                    "push \"p\", \"x\", 1, \"y\", 2, 2\ninitObject\nsetVariable\npush \"p\"\ngetVariable\npush 1, \"mc\"\ngetVariable\n"
                    "push \"localToGlobal\"\ncallMethod\npop\npush \"p\"\ngetVariable\npush \"x\"\ngetMember\ntrace"));
  EXPECT_EQ(r.host.clips[r.mc].x, 12.5);
  // "_X" reads back the 12.5 written as "_x", so clip property names are matched without regard to
  // case.
  EXPECT_EQ(r.host.joined(), "12.5|_level0|500|22.5|true|13.5");
  // The script asks for gotoAndStop(3) but the host logs frame 2: frame numbers reach the host one
  // lower than the script wrote them.
  EXPECT_EQ(r.host.logged(), "gotoLabelPlay mc intro|gotoAndStop mc 2");
}

TEST(Avm1Host, ClipVariablesLiveOnTheirTimeline) {
  ScriptRun r(6);
  // Passing r.mc runs the script on that clip's timeline, so a plain setVariable stores on mc
  // rather than on the root.
  ASSERT_TRUE(r.run("push \"score\", 10\nsetVariable", r.mc));
  EXPECT_EQ(r.vm.clipVariable(r.mc, "score").asNumber(), 10);
  EXPECT_TRUE(r.vm.clipVariable(1, "score").isUndefined());
  // Clip 1 is the root: it has no "score" of its own, but the dotted path "mc.score" resolves
  // through its child.
  EXPECT_EQ(r.vm.clipVariable(1, "mc.score").asNumber(), 10);  // a text field bound to a path
  r.vm.setClipVariable(r.mc, "_root.total", Value(3.0));
  EXPECT_EQ(r.vm.clipVariable(1, "total").asNumber(), 3);
  // The pairs are URL-decoded: "+" becomes a space and "%26" becomes "&". A name with no "=" is
  // still stored, with an empty value, which is why the third trace is blank.
  r.vm.setUrlEncodedVariables(r.mc, "name=Li+Lei&msg=a%26b&empty");
  ASSERT_TRUE(r.run("push \"mc:name\"\ngetVariable\ntrace\npush \"mc:msg\"\ngetVariable\ntrace\npush \"mc:empty\"\ngetVariable\ntrace"));
  EXPECT_EQ(r.host.joined(), "Li Lei|a&b|");
}

TEST(Avm1Host, AttachMovieBindsTheRegisteredClassAfterTheInitObject) {
  ScriptRun r(6);
  // Ball traces this.speed, so the 3 it prints proves the init object's properties are copied onto
  // the new clip before the registered constructor runs. attachMovie's four arguments are the
  // symbol, the instance name, the depth 7 and the init object.
  ASSERT_TRUE(r.run(
      "defineFunction Ball() {\n push \"made with \"\n push \"this\"\n getVariable\n push \"speed\"\n getMember\n add2\n trace\n}\n"
      "push \"Ball\"\ngetVariable\npush \"prototype\"\ngetMember\npush \"kind\", \"ball\"\nsetMember\n"
      "push \"Ball\"\ngetVariable\npush \"ballSymbol\", 2, \"Object\"\ngetVariable\npush \"registerClass\"\ncallMethod\npop\n"
      "push \"speed\", 3, 1\ninitObject\npush 7, \"b1\", \"ballSymbol\", 4, \"_root\"\ngetVariable\npush \"attachMovie\"\ncallMethod\n"
      "pushDuplicate\ntargetPath\ntrace\npush \"kind\"\ngetMember\ntrace"));
  // "ball" comes from Ball.prototype, so the attached clip really inherits from the class
  // registered for its symbol.
  EXPECT_EQ(r.host.joined(), "made with 3|_level0.b1|ball");
  EXPECT_EQ(r.host.logged(), "attach ballSymbol b1 7");
}

TEST(Avm1Host, AReferenceToARemovedClipFindsNothing) {
  ScriptRun r(6);
  // ref and mc both point at the clip. After removeMovieClip through ref, neither a member read
  // through ref nor the name mc finds anything.
  ASSERT_TRUE(r.run("push \"ref\", \"mc\"\ngetVariable\nsetVariable\npush 0, \"ref\"\ngetVariable\npush \"removeMovieClip\"\ncallMethod\npop\n"
                    "push \"ref\"\ngetVariable\npush \"_name\"\ngetMember\ntrace\npush \"mc\"\ngetVariable\ntypeOf\ntrace"));
  EXPECT_EQ(r.host.joined(), "undefined|undefined");
}

TEST(Avm1Host, EnterFrameHandlersMoveAClipWhileAKeyIsHeld) {
  ScriptRun r(6);
  // onEnterFrame = function () { if (Key.isDown(Key.RIGHT)) _x += 5; }
  ASSERT_TRUE(r.run("push \"onEnterFrame\"\ndefineFunction2 () regs=1 {\n"
                    " push \"Key\"\n getVariable\n push \"RIGHT\"\n getMember\n push 1, \"Key\"\n getVariable\n push \"isDown\"\n callMethod\n"
                    " not\n if done\n push \"_x\", \"_x\"\n getVariable\n push 5\n add2\n setVariable\n done:\n}\nsetVariable",
                    r.mc));
  ASSERT_TRUE(r.vm.callClipMethod(r.mc, "onEnterFrame"));
  EXPECT_EQ(r.host.clips[r.mc].x, 0);
  // 39 is the code the script reads from Key.RIGHT. Each of the next two calls adds 5, giving 10.
  r.host.heldKey = 39;
  ASSERT_TRUE(r.vm.callClipMethod(r.mc, "onEnterFrame"));
  ASSERT_TRUE(r.vm.callClipMethod(r.mc, "onEnterFrame"));
  EXPECT_EQ(r.host.clips[r.mc].x, 10);
  // A clip with no onEnterFrame still reports success, so hosts can call this on every clip each
  // frame.
  EXPECT_TRUE(r.vm.callClipMethod(1, "onEnterFrame"));  // no handler: nothing happens
}

TEST(Avm1Host, AHandlerThatLoopsForeverIsAbandonedAndTheMovieGoesOn) {
  Limits l;
  l.instructionsPerRun = 100'000;
  ScriptRun r(6, l);
  ASSERT_TRUE(r.run("push \"onEnterFrame\"\ndefineFunction () {\n loop:\n jump loop\n}\nsetVariable", r.mc));
  // Both calls fail, but the handler is neither removed nor halted. No beginFrame is called, so
  // these failures do not form a streak of runaway frames.
  EXPECT_FALSE(r.vm.callClipMethod(r.mc, "onEnterFrame"));
  EXPECT_FALSE(r.vm.callClipMethod(r.mc, "onEnterFrame"));  // every frame is bounded again
  // The interpreter is still usable after two abandoned handler runs.
  EXPECT_TRUE(r.run("push \"frame script\"\ntrace"));
  EXPECT_EQ(r.host.joined(), "frame script");
}

TEST(Avm1Host, ListenersHearKeyAndMouseEvents) {
  ScriptRun r(6);
  // The same listener is added twice, yet each Key broadcast traces once, so a duplicate
  // addListener does not make the listener fire twice.
  ASSERT_TRUE(r.run("push \"l\", 0\ninitObject\nsetVariable\npush \"l\"\ngetVariable\npush \"onKeyDown\"\n"
                    "defineFunction () {\n push \"key \"\n push 0, \"Key\"\n getVariable\n push \"getCode\"\n callMethod\n add2\n trace\n}\nsetMember\n"
                    "push \"l\"\ngetVariable\npush 1, \"Key\"\ngetVariable\npush \"addListener\"\ncallMethod\npop\n"
                    "push \"l\"\ngetVariable\npush 1, \"Key\"\ngetVariable\npush \"addListener\"\ncallMethod\npop"));
  r.host.heldKey = 32;
  r.vm.broadcast("Key", "onKeyDown");
  // The listener has no onMouseDown and is not registered with Mouse, so this broadcast traces
  // nothing.
  r.vm.broadcast("Mouse", "onMouseDown");
  // The listener is reachable only through Key's listener list, and it must survive the collection
  // to answer the last broadcast.
  r.vm.collectGarbage();  // listeners stay reachable through Key
  r.vm.broadcast("Key", "onKeyDown");
  EXPECT_EQ(r.host.joined(), "key 32|key 32");
}

TEST(Avm1Host, IntervalsFollowTheHostClock) {
  ScriptRun r(6);
  r.host.now = 0;
  // setInterval(tick, 100, "a") returns an id that is kept in "id". setTimeout(tick, 250, "b")
  // fires once. Extra arguments after the delay are passed on to tick.
  ASSERT_TRUE(r.run("defineFunction tick(label) {\n push \"label\"\n getVariable\n trace\n}\n"
                    "push \"id\", \"a\", 100, \"tick\"\ngetVariable\npush 3, \"setInterval\"\ncallFunction\nsetVariable\n"
                    "push \"b\", 250, \"tick\"\ngetVariable\npush 3, \"setTimeout\"\ncallFunction\npop"));
  r.host.now = 50;
  r.vm.runIntervals();
  EXPECT_EQ(r.host.joined(), "");
  r.host.now = 100;
  // At 100 and 200 the interval fires, each adding an "a". The timeout falls due at 250, so it
  // fires at the 260 call.
  r.vm.runIntervals();
  r.host.now = 200;
  r.vm.runIntervals();
  r.host.now = 260;
  r.vm.runIntervals();
  EXPECT_EQ(r.host.joined(), "a|a|b");
  // After clearInterval the interval no longer fires, and the timeout has already run its single
  // time, so nothing is added at 1000.
  ASSERT_TRUE(r.run("push \"id\"\ngetVariable\npush 1, \"clearInterval\"\ncallFunction\npop"));
  r.host.now = 1000;
  r.vm.runIntervals();
  EXPECT_EQ(r.host.joined(), "a|a|b");
}

TEST(Avm1Host, IntervalsShorterThanAFrameRunAsOftenAsTheyFellDueInTheirOrder) {
  ScriptRun r(6);
  r.host.now = 0;
  ASSERT_TRUE(r.run("defineFunction tick(label) {\n push \"label\"\n getVariable\n trace\n}\n"
                    "push \"a\", 30, \"tick\"\ngetVariable\npush 3, \"setInterval\"\ncallFunction\npop\n"
                    "push \"b\", 45, \"tick\"\ngetVariable\npush 3, \"setInterval\"\ncallFunction\npop\n"
                    "push \"z\", 0, \"tick\"\ngetVariable\npush 3, \"setTimeout\"\ncallFunction\npop"));
  r.host.now = 100;
  r.vm.runIntervals();
  // At 90 both a and b are due, and a runs first because it was set up first.
  EXPECT_EQ(r.host.joined(), "z|a|b|a|a|b") << "a at 30, 60, 90; b at 45, 90; the timeout at once";
  r.host.now = 10'000;  // a long stall: each catches up a bounded number of runs, then waits its period
  r.vm.runIntervals();
  const std::string afterStall = r.host.joined();
  r.host.now = 10'020;
  r.vm.runIntervals();
  EXPECT_EQ(r.host.joined(), afterStall) << "nothing due 20 ms after the stall";
  r.host.now = 10'031;
  r.vm.runIntervals();
  // At 10'031 only a has fallen due again, one period after the stall at 10'000; b, with its 45 ms
  // period, is not due yet.
  EXPECT_EQ(r.host.joined(), afterStall + "|a");
}

TEST(Avm1Host, ColorSoundMouseAndStage) {
  ScriptRun r(6);
  // Color(mc) is kept in register 1 and a Sound made with no clip in register 2. setRGB(0xFF8000)
  // is read back by getRGB as the decimal 16744448.
  ASSERT_TRUE(r.run("push \"mc\", 1, \"Color\"\nnewObject\nstoreRegister 1\npop\npush 0xFF8000, 1, r:1, \"setRGB\"\ncallMethod\npop\n"
                    "push 0, r:1, \"getRGB\"\ncallMethod\ntrace\n"
                    "push 0, \"Sound\"\nnewObject\nstoreRegister 2\npop\npush \"song\", 1, r:2, \"attachSound\"\ncallMethod\npop\n"
                    "push 50, 1, r:2, \"setVolume\"\ncallMethod\npop\npush 0, r:2, \"getVolume\"\ncallMethod\ntrace\n"
                    "push 2, 1.5, 2, r:2, \"start\"\ncallMethod\npop\npush 0, \"Mouse\"\ngetVariable\npush \"hide\"\ncallMethod\npop\n"
                    "push \"Stage\"\ngetVariable\npush \"width\"\ngetMember\ntrace"));
  // setRGB sets the red offset to 255 and the red multiplier to 0 on the host's color transform
  // for the clip.
  EXPECT_EQ(r.host.clips[r.mc].color.rb, 255);
  EXPECT_EQ(r.host.clips[r.mc].color.ra, 0);
  EXPECT_EQ(r.host.joined(), "16744448|50|550");
  // The host logs each sound call with the value it received. For start, the first argument 1.5 is
  // logged.
  EXPECT_EQ(r.host.logged(), "sound 0 song 0|sound 3 song 50|sound 1 song 1.5|hideMouse");
}

TEST(Avm1Host, SoundsOfOneClipShareItsTransformAndReadLengthAndPositionFromTheHost) {
  ScriptRun r(6);
  r.host.soundLengths["song"] = 1500;
  // Index 1 is the first Sound made, that is, sound a below.
  r.host.soundPositions[1] = 250;  // the first Sound made
  const std::string sound = "push \"mc\"\ngetVariable\npush 1, \"Sound\"\nnewObject\n";
  // Sounds a and b are both made on mc. The pan and transform set through a are read back through
  // b, which shows they are kept per clip and not per Sound object.
  ASSERT_TRUE(r.run("push \"a\"\n" + sound + "setVariable\npush \"b\"\n" + sound + "setVariable\n"
                    "push \"song\", 1, \"a\"\ngetVariable\npush \"attachSound\"\ncallMethod\npop\n"
                    "push -40, 1, \"a\"\ngetVariable\npush \"setPan\"\ncallMethod\npop\n"
                    "push 0, \"b\"\ngetVariable\npush \"getPan\"\ncallMethod\ntrace\n"
                    "push \"ll\", 20, 1\ninitObject\npush 1, \"a\"\ngetVariable\npush \"setTransform\"\ncallMethod\npop\n"
                    "push 0, \"b\"\ngetVariable\npush \"getTransform\"\ncallMethod\nstoreRegister 1\npop\n"
                    "push r:1, \"ll\"\ngetMember\npush \",\"\nadd2\npush r:1, \"rr\"\ngetMember\nadd2\ntrace\n"
                    "push \"a\"\ngetVariable\npush \"duration\"\ngetMember\ntrace\n"
                    "push \"a\"\ngetVariable\npush \"position\"\ngetMember\ntrace\n"
                    "push \"b\"\ngetVariable\npush \"position\"\ngetMember\ntrace\n"
                    "push \"b\"\ngetVariable\npush \"duration\"\ngetMember\ntrace\n"
                    "push 0, 0, \"Sound\"\nnewObject\npush \"getVolume\"\ncallMethod\ntrace\n"));
  // b has no sound attached, so its position is 0 and its duration is undefined. The last Sound,
  // made with no clip, reports volume 100.
  EXPECT_EQ(r.host.joined(), "-40|20,60|1500|250|0|undefined|100")
      << "pan and transform are the clip's; a global Sound has the movie's";
  EXPECT_EQ(r.host.soundTransforms[r.mc].ll, 20);
  EXPECT_EQ(r.host.soundTransforms[r.mc].rr, 60);
}

TEST(Avm1Host, DrawingAndDuplicating) {
  ScriptRun r(6);
  // beginFill(0xFF, 100) is logged as 255 100, and lineTo(10, 20) as 10 20, each after the host's
  // drawing command number.
  ASSERT_TRUE(r.run("push 100, 0xFF, 2, \"mc\"\ngetVariable\npush \"beginFill\"\ncallMethod\npop\n"
                    "push 20, 10, 2, \"mc\"\ngetVariable\npush \"lineTo\"\ncallMethod\npop\n"
                    "push 9, \"twin\", 2, \"mc\"\ngetVariable\npush \"duplicateMovieClip\"\ncallMethod\ntargetPath\ntrace\n"
                    "push 3, 1, \"mc\"\ngetVariable\npush \"swapDepths\"\ncallMethod\npop\n"
                    "push 0, \"_root\"\ngetVariable\npush \"getNextHighestDepth\"\ncallMethod\ntrace"));
  // The duplicate is made at depth 9 next to mc under the root, so the root's next free depth is
  // 10.
  EXPECT_EQ(r.host.joined(), "_level0.twin|10");
  EXPECT_EQ(r.host.logged(), "draw mc 2 255 100|draw mc 5 10 20|duplicate mc twin 9|swap mc 3");
}

}  // namespace
}  // namespace avm1test
