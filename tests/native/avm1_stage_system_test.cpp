// Stage's size under its scale modes, and what System says about the player.
#include "avm1_builtins_fixture.h"

namespace avm1test {
namespace {

// The stage reports 550x400 under the default showAll. Under noScale it reports this host's view,
// 800x600, and under exactFit it reports 550 again.
TEST(Avm1StageSystem, StageSizeFollowsTheViewUnderNoScale) {
  BuiltinsRun r;
  ASSERT_TRUE(r.run("trace(Stage.width + \"x\" + Stage.height); trace(Stage.scaleMode); Stage.scaleMode = \"noScale\";"
                    "trace(Stage.width + \"x\" + Stage.height); Stage.align = \"TL\"; trace(Stage.align); trace(Stage.showMenu);"
                    "Stage.scaleMode = \"exactFit\"; trace(Stage.width)"));
  EXPECT_EQ(r.traced(), "550x400|showAll|800x600|TL|true|550");
}

TEST(Avm1StageSystem, ResizeReachesStageListeners) {
  BuiltinsRun r;
  ASSERT_TRUE(r.run("l = new Object(); l.onResize = function() { trace(\"resized \" + Stage.width); }; Stage.addListener(l)"));
  // The broadcast comes from C++ as a host resize would; the listener sees width 550 because the
  // scale mode was never changed.
  r.vm.broadcast("Stage", "onResize");
  EXPECT_EQ(r.traced(), "resized 550");
}

TEST(Avm1StageSystem, CapabilitiesOfAWindowsPlayer8) {
  BuiltinsRun r;
  ASSERT_TRUE(r.run("c = System.capabilities; trace(c.version); trace(c.os); trace(c.playerType); trace(c.language);"
                    "trace(c.manufacturer); trace(c.hasAudio); trace(c.hasMP3); trace(c.hasVideoEncoder);"
                    "trace(c.screenResolutionX + \"x\" + c.screenResolutionY); trace($version); trace(System.useCodepage);"
                    "trace(System.security.allowDomain(\"*\")); trace(System.showSettings(0)); trace(c.serverString)"));
  // The serverString repeats the same capabilities as short keys with URL-escaped values, e.g.
  // "WIN 8,0,24,0" becomes WIN%208%2C0%2C24%2C0; allowDomain and showSettings answer undefined.
  EXPECT_EQ(r.traced(),
            "WIN 8,0,24,0|Windows XP|StandAlone|zh-CN|Macromedia Windows|true|true|false|1280x1024|WIN 8,0,24,0|false|"
            "undefined|undefined|"
            "A=t&SA=t&SV=t&EV=t&MP3=t&AE=t&VE=t&ACC=f&PR=t&SP=f&SB=f&DEB=f&V=WIN%208%2C0%2C24%2C0&M=Macromedia%20Windows"
            "&R=1280x1024&DP=72&COL=color&AR=1.0&OS=Windows%20XP&L=zh-CN&PT=StandAlone&AVD=f&LFD=f&WD=f");
}

// A host that knows nothing of views and screens answers with the stage.
TEST(Avm1StageSystem, DefaultsOfAPlainHost) {
  FakeHost host;
  Vm vm(host, 7);
  // The host holds a pointer back to the VM, set before any script runs.
  host.vm = &vm;
  ASSERT_TRUE(vm.runActions(1, testsupport::AssembleActions(MiniScript::compile(
                                   "Stage.scaleMode = \"noScale\"; trace(Stage.width);"
                                   "trace(System.capabilities.screenResolutionY)")), 7));
  // With no view or screen known, noScale reports the stage width 550, and the screen height is
  // the stage height 400.
  EXPECT_EQ(host.joined(), "550|400");
}

}  // namespace
}  // namespace avm1test
