// What the player gives a movie's scripts: chance seeded per player, the local zone, scripts
// halted for good while the picture goes on, clip properties read back as set, and for..in
// over a clip's children.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "action_assembler.h"
#include "player_movie_fixture.h"
#include "swf/player/player.h"
#include "swf/player/script_clock.h"
#include "swf_writer/swf_writer.h"

namespace {

using namespace player_movie;
using swfwrite::Place;
using swfwrite::SwfBuilder;
using swfwrite::Tags;

constexpr swfwrite::Rgba kRed{255, 0, 0, 255};

// Plays the movie's first frame and gives what its scripts traced, joined by '|'.
std::string firstFrameTraces(const SwfBuilder& b, const swf::PlayerOptions& o = {},
                             const std::function<void(swf::ScriptHooks&)>& setUp = {}) {
  auto p = load(b, o);
  if (!p) return "(no movie)";
  std::string log;
  p->scriptHooks().trace = [&](const std::string& s) { log += (log.empty() ? "" : "|") + s; };
  if (setUp) setUp(p->scriptHooks());
  p->step();
  return log;
}

SwfBuilder tracesRandomNumbers() {
  SwfBuilder b = stage(1);
  b.doAction({script("push 0, \"Math\"\ngetVariable\npush \"random\"\ncallMethod\ntrace\n"
                     "push 0, \"Math\"\ngetVariable\npush \"random\"\ncallMethod\ntrace\n"
                     "push 1000000\nrandomNumber\ntrace\nstop")});
  b.showFrame().end();
  return b;
}

TEST(PlayerScriptHost, RandomNumbersDifferPerPlayerAndFollowAGivenSeed) {
  const SwfBuilder b = tracesRandomNumbers();
  const std::string first = firstFrameTraces(b), second = firstFrameTraces(b);
  EXPECT_NE(first, second);
  swf::PlayerOptions seeded;
  seeded.randomSeed = 42;
  const std::string a = firstFrameTraces(b, seeded), again = firstFrameTraces(b, seeded);
  EXPECT_EQ(a, again);
  seeded.randomSeed = 43;
  EXPECT_NE(firstFrameTraces(b, seeded), a);
  seeded.randomSeed = 0;  // a zero seed still gives numbers that move
  const std::string zero = firstFrameTraces(b, seeded);
  EXPECT_EQ(zero.find("0|0|"), std::string::npos) << zero;
}

TEST(PlayerScriptHost, DatesReadLocalTimeThroughTheZoneHook) {
  SwfBuilder b = stage(1);
  // d = new Date(2024-01-01 20:00 UTC); trace(d.getHours()); trace(d.getUTCHours()); trace(d.getTimezoneOffset())
  b.doAction({script("push \"d\", 1704139200000, 1, \"Date\"\nnewObject\nsetVariable\n"
                     "push 0, \"d\"\ngetVariable\npush \"getHours\"\ncallMethod\ntrace\n"
                     "push 0, \"d\"\ngetVariable\npush \"getUTCHours\"\ncallMethod\ntrace\n"
                     "push 0, \"d\"\ngetVariable\npush \"getTimezoneOffset\"\ncallMethod\ntrace\nstop")});
  b.showFrame().end();
  EXPECT_EQ(firstFrameTraces(b, {}, [](swf::ScriptHooks& h) { h.localOffsetMs = [](double) { return 8 * 3600000.0; }; }),
            "4|20|-480");
  // A broken answer (not a number, a week) reads as UTC.
  EXPECT_EQ(firstFrameTraces(b, {}, [](swf::ScriptHooks& h) { h.localOffsetMs = [](double) { return 7 * 86400000.0; }; }),
            "20|20|0");
}

// The C library's zone, as the native build's default answers it, in zones set through TZ.
class SystemLocalOffset : public testing::Test {
 protected:
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
  }
  void TearDown() override {
    if (saved_) setenv("TZ", saved_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  static void zone(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
  }
  std::optional<std::string> saved_;
};

TEST_F(SystemLocalOffset, FollowsTheZoneAndItsDaylightSaving) {
  constexpr double kWinter = 1704139200000, kSummer = 1751371200000;  // 2024-01-01, 2025-07-01 12:00 UTC
  zone("UTC0");
  EXPECT_EQ(swf::systemLocalOffsetMs(kWinter), 0);
  zone("CST-8");
  EXPECT_EQ(swf::systemLocalOffsetMs(kWinter), 8 * 3600000.0);
  zone("CET-1CEST,M3.5.0,M10.5.0/3");
  EXPECT_EQ(swf::systemLocalOffsetMs(kWinter), 3600000.0);
  EXPECT_EQ(swf::systemLocalOffsetMs(kSummer), 2 * 3600000.0);
  zone("EST5EDT,M3.2.0,M11.1.0");
  EXPECT_EQ(swf::systemLocalOffsetMs(kSummer), -4 * 3600000.0);
}

TEST(PlayerScriptHost, ScriptsThatRunAwayEveryFrameHaltAndThePictureGoesOn) {
  SwfBuilder b = stage(4);
  defineRect(b, 1, kRed, 0, 0, 100, 100);
  for (int frame = 0; frame < 4; ++frame) {
    if (frame == 3) b.place(1, 1);
    b.doAction({script("push \"frame " + std::to_string(frame + 1) + "\"\ntrace\nloop:\njump loop")}).showFrame();
  }
  b.end();
  swf::PlayerOptions o;
  o.scripts.instructionsPerRun = 20'000;
  auto p = load(b, o);
  ASSERT_TRUE(p);
  std::string log;
  p->scriptHooks().trace = [&](const std::string& s) { log += s + "|"; };
  p->settle();  // the first frame's script
  p->step();
  EXPECT_FALSE(p->scriptsHalted());
  p->step();  // the third frame's: the third abandoned in a row
  EXPECT_TRUE(p->scriptsHalted());
  EXPECT_FALSE(p->scriptsHaltReason().empty());
  // The picture goes on: the fourth frame shows, its script silent.
  p->step();
  EXPECT_EQ(p->currentFrame(), 3u);
  EXPECT_EQ(pixel(*p, 50, 50), 0xFF0000u);
  p->step();
  EXPECT_EQ(p->currentFrame(), 0u);
  p->step();
  EXPECT_EQ(log, "frame 1|frame 2|frame 3|");
}

// A sprite "m" placed mirrored (x scale -1) and a sprite "n" placed plainly, both under _root.
SwfBuilder mirroredAndPlain(const std::string& frameScript) {
  SwfBuilder b = stage(1);
  defineRect(b, 1, kRed, 0, 0, 10, 10);
  Tags body;
  body.place(1, 1).showFrame().end();
  b.defineSprite(2, 1, body);
  Place m;
  m.character = 2;
  m.name = "m";
  m.matrix = swfwrite::Matrix{-1, 0, 0, 1, 50 * kPx, 0};
  b.placeObject2(m);
  Place n;
  n.character = 2;
  n.depth = 2;
  n.name = "n";
  n.matrix = swfwrite::Matrix{};
  b.placeObject2(n);
  b.doAction({script(frameScript + "\nstop")});
  b.showFrame().end();
  return b;
}

std::string get(const std::string& clip, const std::string& property) {
  return "push \"" + clip + "\"\ngetVariable\npush \"" + property + "\"\ngetMember\ntrace\n";
}
std::string set(const std::string& clip, const std::string& property, const std::string& value) {
  return "push \"" + clip + "\"\ngetVariable\npush \"" + property + "\", " + value + "\nsetMember\n";
}

struct ScaleCase {
  const char* name;
  std::string script;
  const char* expected;
};
void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

const ScaleCase kScales[] = {
    {"AMirroredPlacementReadsANegativeXScale", get("m", "_xscale") + get("m", "_yscale") + get("m", "_rotation"),
     "-100|100|0"},
    {"RotatingAMirrorKeepsIt", set("m", "_rotation", "90") + get("m", "_xscale") + get("m", "_rotation"), "-100|90"},
    {"ANegativeScaleReadsBackAsSet", set("n", "_xscale", "-50") + get("n", "_xscale") + get("n", "_rotation") +
                                         set("n", "_rotation", "30") + get("n", "_xscale") + get("n", "_rotation"),
     "-50|0|-50|30"},
    {"AZeroScaleKeepsItsRotation", set("n", "_rotation", "45") + set("n", "_xscale", "0") + get("n", "_rotation") +
                                       set("n", "_xscale", "100") + get("n", "_rotation") + get("n", "_xscale"),
     "45|45|100"},
    {"ScalesSetReadBackExactly", set("n", "_xscale", "33.3") + set("n", "_rotation", "-10") + set("n", "_yscale", "12.7") +
                                     get("n", "_xscale") + get("n", "_yscale") + get("n", "_rotation"),
     "33.3|12.7|-10"},
    {"RotationReadsBetweenMinus180And180", set("n", "_rotation", "370") + get("n", "_rotation") +
                                               set("n", "_rotation", "-190") + get("n", "_rotation"),
     "10|170"},
};

class PlayerClipScale : public testing::TestWithParam<ScaleCase> {};

TEST_P(PlayerClipScale, ReadsBackWhatWasSet) {
  EXPECT_EQ(firstFrameTraces(mirroredAndPlain(GetParam().script)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Properties, PlayerClipScale, testing::ValuesIn(kScales),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlayerScriptHost, RotatingAMirroredClipStillDrawsItMirrored) {
  // m shows its square at x 40..50 (mirrored about its origin at x 50). Turned by -90 degrees
  // the mirror maps a local point (x, y) to (50 + y, x): the square moves to x 50..60, y 0..10.
  // Without the mirror the same turn would carry it above the stage.
  auto p = load(mirroredAndPlain(set("m", "_rotation", "-90")));
  ASSERT_TRUE(p);
  p->step();
  EXPECT_EQ(pixel(*p, 55, 5), 0xFF0000u);
  EXPECT_EQ(pixel(*p, 45, 5), 0xFFFFFFu);
}

TEST(PlayerScriptHost, ForInOverAClipListsItsNamedChildren) {
  SwfBuilder b = mirroredAndPlain(
      "push \"v\", 1\nsetVariable\n"
      "push \"_root\"\ngetVariable\nenumerate2\nnext:\npushDuplicate\npush null\nequals2\nif done\ntrace\njump next\ndone:\npop");
  std::string names = firstFrameTraces(b);
  std::vector<std::string> list;
  for (std::size_t at = 0; at <= names.size();) {
    std::size_t bar = names.find('|', at);
    if (bar == std::string::npos) bar = names.size();
    list.push_back(names.substr(at, bar - at));
    at = bar + 1;
  }
  std::sort(list.begin(), list.end());
  EXPECT_EQ(list, (std::vector<std::string>{"m", "n", "v"}));
}

}  // namespace
