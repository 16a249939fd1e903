// MovieClipLoader: loads through the host and the events its listeners hear, in order.
#include "avm1_builtins_fixture.h"

namespace avm1test {
namespace {

// The listener traces each of the five events with its arguments. Every test starts with this
// script, so l is already listening on m.
constexpr const char* kListener =
    "l = new Object();"
    "l.onLoadStart = function(t) { trace(\"start \" + t); };"
    "l.onLoadProgress = function(t, n, total) { trace(\"progress \" + n + \"/\" + total); };"
    "l.onLoadComplete = function(t) { trace(\"complete \" + t); };"
    "l.onLoadInit = function(t) { trace(\"init \" + t); };"
    "l.onLoadError = function(t, e) { trace(\"error \" + t + \" \" + e); };"
    "m = new MovieClipLoader(); m.addListener(l);";

TEST(Avm1MovieClipLoader, ListenersHearTheLoadInOrder) {
  BuiltinsRun r;
  ASSERT_TRUE(r.run(std::string(kListener) +
                    "m.onLoadInit = function(t) { trace(\"loader itself \" + t); };"
                    "trace(m.loadClip(\"a.swf\", mc)); trace(m.loadClip(\"b.swf\", 2)); trace(m.loadClip(\"c.swf\", \"_level0.mc\"));"
                    "trace(m.loadClip(\"bad:x\", mc)); trace(m.loadClip(\"d.swf\", \"nowhere\"));"
                    "p = m.getProgress(mc); trace(p.bytesLoaded + \"/\" + p.bytesTotal)"));
  // A target may be a clip, a level number or a path string. "bad:x" and a path that finds no clip
  // give false and never reach the host, so only three loads are logged. getProgress already
  // answers before any data has arrived.
  EXPECT_EQ(r.traced(), "true|true|true|false|false|500/1000");
  // Level 2 becomes _level2, and the path "_level0.mc" resolves to the same clip as mc.
  EXPECT_EQ(r.host.logged(), "loadClip mc a.swf|loadClip _level2 b.swf|loadClip mc c.swf");
  r.vm.collectGarbage();  // pending loads keep their loader
  // Loads are numbered in the order they were accepted, so 1 is a.swf and 3 is c.swf, and both
  // target mc. Arriving with 300 bytes gives start, progress 300/300 and complete, in that order.
  ClipLoadArrived(r.vm, 1, 300u);
  EXPECT_EQ(r.traced(), "start _level0.mc|progress 300/300|complete _level0.mc");
  ClipLoadInitialized(r.vm, 1);
  // The loader's own onLoadInit runs before the listener's.
  EXPECT_EQ(r.traced(), "loader itself _level0.mc|init _level0.mc");
  ClipLoadArrived(r.vm, 3, std::nullopt);
  // A load whose data is missing reports only onLoadError with URLNotFound, with no start.
  EXPECT_EQ(r.traced(), "error _level0.mc URLNotFound");
  ClipLoadInitialized(r.vm, 1);
  ClipLoadInitialized(r.vm, 3);
  // Once a load has been initialized or has failed, any later notice for it traces nothing.
  EXPECT_EQ(r.traced(), "") << "a load is heard of once";
}

TEST(Avm1MovieClipLoader, RemovedListenersHearNothingAndUnloadReachesTheHost) {
  BuiltinsRun r;
  // l is removed before data arrives. The numbered unload target becomes _level3, just as the
  // level 2 load became _level2 above.
  ASSERT_TRUE(r.run(std::string(kListener) + "m.loadClip(\"a.swf\", mc); m.removeListener(l); m.unloadClip(mc); m.unloadClip(3)"));
  ClipLoadArrived(r.vm, 1, 10u);
  EXPECT_EQ(r.traced(), "");
  EXPECT_EQ(r.host.logged(), "loadClip mc a.swf|unloadMovie mc|unloadMovie _level3");
}

}  // namespace
}  // namespace avm1test
