// Sound from scripts through the player: Sound objects on exported sounds, mixed as the
// soundtrack export (swfrender --audio) takes them; start, loops, offsets, stop, stopAllSounds,
// volume, pan and transform of the movie and of clips, and onSoundComplete.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "player_movie_fixture.h"
#include "swf/player/soundtrack_export.h"

namespace {

using swfwrite::Bytes;
using swfwrite::SwfBuilder;

constexpr int kPerFrame = 4410;  // samples of a frame at 10 frames a second and 44.1 kHz
constexpr int kFrames = 20;
constexpr int kBeepSamples = 2 * kPerFrame;  // "beep": 0.2 s
constexpr int kLongSamples = 10 * kPerFrame;  // "long": 1 s
constexpr std::int16_t kLevel = 5000;

// A DefineSound of 16-bit mono PCM at 44.1 kHz holding one level.
Bytes defineSound(std::uint16_t id, int samples, std::int16_t level = kLevel) {
  Bytes p;
  swfwrite::put16(p, id);
  p.push_back((3 << 4) | (3 << 2) | 2);
  swfwrite::put32(p, static_cast<std::uint32_t>(samples));
  for (int i = 0; i < samples; ++i) swfwrite::put16(p, static_cast<std::uint16_t>(level));
  return p;
}

// name.method(args...) with the arguments as assembler operands, its result dropped.
std::string call(const std::string& object, const std::string& method, std::vector<std::string> args = {}) {
  std::string s;
  for (auto it = args.rbegin(); it != args.rend(); ++it) s += "push " + *it + "\n";
  return s + "push " + std::to_string(args.size()) + ", \"" + object + "\"\ngetVariable\npush \"" + method +
         "\"\ncallMethod\npop\n";
}
// name = new Sound(clip), or a global Sound without a clip; the clip is read from a variable.
std::string newSound(const std::string& name, const std::string& clip = "") {
  if (clip.empty()) return "push \"" + name + "\", 0, \"Sound\"\nnewObject\nsetVariable\n";
  return "push \"" + name + "\", \"" + clip + "\"\ngetVariable\npush 1, \"Sound\"\nnewObject\nsetVariable\n";
}
// name.onSoundComplete traces "done" and the frame it runs on.
std::string tracesDone(const std::string& name) {
  return "push \"" + name + "\"\ngetVariable\npush \"onSoundComplete\"\ndefineFunction () {\n"
         " push \"done \", \"_root\"\n getVariable\n push \"_currentframe\"\n getMember\n add2\n trace\n}\nsetMember\n";
}
// A Sound of the movie on `linkage`, its end traced, started with `startArgs`.
std::string playing(const std::string& linkage, const std::string& startArgs = "") {
  std::vector<std::string> args;
  if (!startArgs.empty()) args = {startArgs.substr(0, startArgs.find(',')), startArgs.substr(startArgs.find(',') + 1)};
  return newSound("s") + call("s", "attachSound", {"\"" + linkage + "\""}) + tracesDone("s") + call("s", "start", args);
}

// Frames 0..kFrames-1 at 10 a second exporting "beep" and "long"; `first` runs on frame 0,
// `fourth` on frame 3.
std::unique_ptr<swf::Player> scriptedMovie(const std::string& first, const std::string& fourth,
                                           std::vector<std::string>& traces) {
  SwfBuilder b = player_movie::stage(kFrames);
  b.rateFixed = 10 << 8;
  b.tag(14, defineSound(7, kBeepSamples), true).tag(14, defineSound(8, kLongSamples), true);
  b.exportAsset(7, "beep").exportAsset(8, "long");
  b.doAction({player_movie::script(first)}).showFrame().showFrame().showFrame();
  if (!fourth.empty()) b.doAction({player_movie::script(fourth)});
  for (int f = 3; f < kFrames; ++f) b.showFrame();
  auto loaded = swf::Player::load(b.end().fws());
  EXPECT_TRUE(loaded.ok());
  if (!loaded.ok()) return nullptr;
  auto player = std::move(loaded).value();
  player->scriptHooks().trace = [&traces](const std::string& t) { traces.push_back(t); };
  return player;
}

// The first run of sound in a soundtrack: where it starts, how long it lasts, its levels.
struct Heard {
  std::size_t start = 0, length = 0;
  int left = 0, right = 0;
};
Heard firstRun(const std::vector<std::int16_t>& track) {
  Heard r;
  const std::size_t frames = track.size() / 2;
  auto sounding = [&](std::size_t i) { return track[2 * i] != 0 || track[2 * i + 1] != 0; };
  while (r.start < frames && !sounding(r.start)) ++r.start;
  while (r.start + r.length < frames && sounding(r.start + r.length)) ++r.length;
  if (r.length > 0) {
    const std::size_t mid = r.start + r.length / 2;
    r.left = track[2 * mid];
    r.right = track[2 * mid + 1];
  }
  return r;
}

TEST(ScriptSound, SoundObjectsPlayStopAndSetTheLevelsOfExportedSounds) {
  const std::string clipC = call("_root", "createEmptyMovieClip", {"\"c\"", "1"});
  struct Case {
    const char* name;
    std::string first, fourth;
    int left, right;
    int length;  // samples; 0: cut short by the fourth frame's script
    int completions;
  };
  const Case cases[] = {
      {"plays once", playing("beep"), "", kLevel, kLevel, kBeepSamples, 1},
      {"loops repeat it", playing("beep", "0,3"), "", kLevel, kLevel, 3 * kBeepSamples, 1},
      {"an offset skips the start of each loop", playing("beep", "0.05,2"), "", kLevel, kLevel,
       2 * (kBeepSamples - 2205), 1},
      {"the name is not case-sensitive", playing("BEEP"), "", kLevel, kLevel, kBeepSamples, 1},
      {"setVolume(50) halves it", newSound("v") + call("v", "setVolume", {"50"}) + playing("beep"), "",
       kLevel / 2, kLevel / 2, kBeepSamples, 1},
      {"setPan(-100) silences the right", newSound("v") + call("v", "setPan", {"-100"}) + playing("beep"), "",
       kLevel, 0, kBeepSamples, 1},
      {"setTransform moves the left input to the right speaker",
       newSound("v") + "push \"ll\", 0, \"lr\", 0, \"rl\", 50, \"rr\", 100, 4\ninitObject\nstoreRegister 1\npop\n" +
           call("v", "setTransform", {"r:1"}) + playing("beep"),
       "", 0, kLevel * 3 / 2, kBeepSamples, 1},
      {"stop() silences it", playing("long"), call("s", "stop"), kLevel, kLevel, 0, 0},
      {"stop(name) silences that sound", playing("long"), call("s", "stop", {"\"long\""}), kLevel, kLevel, 0, 0},
      {"stop(other name) leaves it", playing("beep"), call("s", "stop", {"\"long\""}), kLevel, kLevel,
       kBeepSamples, 1},
      {"stopAllSounds() silences it", playing("long"), "stopSounds\n", kLevel, kLevel, 0, 0},
      {"a global Sound's stop() stops a clip's sounds",
       clipC + newSound("k", "c") + call("k", "attachSound", {"\"long\""}) + call("k", "start"),
       newSound("g") + call("g", "stop"), kLevel, kLevel, 0, 0},
      {"a clip's stop() leaves the movie's sounds", playing("long") + clipC + newSound("k", "c"), call("k", "stop"),
       kLevel, kLevel, kLongSamples, 1},
      {"a clip's volume acts on the sounds it starts",
       clipC + newSound("k", "c") + call("k", "attachSound", {"\"beep\""}) + call("k", "setVolume", {"20"}) +
           call("k", "start"),
       "", kLevel / 5, kLevel / 5, kBeepSamples, 0},
      {"a clip's volume leaves the movie's own sounds",
       clipC + newSound("k", "c") + call("k", "setVolume", {"20"}) + playing("beep"), "", kLevel, kLevel,
       kBeepSamples, 1},
      {"the movie's and the parent's volumes act on a clip's sounds",
       clipC + newSound("k", "c") + call("k", "attachSound", {"\"beep\""}) + call("k", "start") +
           newSound("p", "_root") + call("p", "setVolume", {"50"}) + newSound("g") + call("g", "setVolume", {"50"}),
       "", kLevel / 4, kLevel / 4, kBeepSamples, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> traces;
    auto player = scriptedMovie(c.first, c.fourth, traces);
    ASSERT_TRUE(player);
    const std::vector<std::int16_t> track = swf::exportSoundtrack(*player);
    const Heard run = firstRun(track);
    ASSERT_GT(run.length, 0u) << "nothing was heard";
    EXPECT_NEAR(run.left, c.left, 1);
    EXPECT_NEAR(run.right, c.right, 1);
    if (c.length > 0) {
      EXPECT_EQ(run.length, static_cast<std::size_t>(c.length));
    } else {
      // Stopped by the fourth frame's script, three frames after the first frame's.
      EXPECT_NEAR(static_cast<double>(run.length), 3.0 * kPerFrame, kPerFrame / 2);
    }
    const std::vector<std::int16_t> after(track.begin() + static_cast<std::ptrdiff_t>(2 * (run.start + run.length)), track.end());
    EXPECT_EQ(firstRun(after).length, 0u)
        << "heard again after it ended";
    ASSERT_EQ(traces.size(), static_cast<std::size_t>(c.completions)) << "onSoundComplete calls";
    if (c.completions == 1) {
      // Called at the first frame whose step came after the sound's end.
      const int frame = std::atoi(traces[0].c_str() + 5) - 1;
      const double end = static_cast<double>(run.start + run.length);
      EXPECT_GE(frame * kPerFrame + kPerFrame / 2, end) << traces[0];
      EXPECT_LE(frame * kPerFrame, end + 2 * kPerFrame) << traces[0];
    }
  }
}

TEST(ScriptSound, DurationAndPositionReadInMillisecondsAndThePositionStaysAfterAStop) {
  const std::string traceOf = "push \"s\"\ngetVariable\npush \"";
  std::vector<std::string> traces;
  auto player = scriptedMovie(playing("long") + traceOf + "position\"\ngetMember\ntrace\n",
                              traceOf + "duration\"\ngetMember\ntrace\n" + traceOf + "position\"\ngetMember\ntrace\n" +
                                  call("s", "stop") + traceOf + "position\"\ngetMember\ntrace\n",
                              traces);
  ASSERT_TRUE(player);
  swf::exportSoundtrack(*player);
  ASSERT_EQ(traces.size(), 4u);
  EXPECT_EQ(traces[0], "0") << "just started";
  EXPECT_EQ(traces[1], "1000");
  const double at = std::atof(traces[2].c_str());
  EXPECT_NEAR(at, 300, 30) << "three frames of sound played";
  EXPECT_EQ(traces[3], traces[2]) << "a stopped sound keeps its position";
}

// A player of `main` with its sound output attached, whose first frame asked for one movie and
// was handed `child` as the answer; nullptr (with a failure noted) when either went wrong.
std::unique_ptr<swf::Player> playerWithLoadedChild(SwfBuilder& main, const SwfBuilder& child) {
  auto loaded = swf::Player::load(main.end().fws());
  EXPECT_TRUE(loaded.ok());
  if (!loaded.ok()) return nullptr;
  auto player = std::move(loaded).value();
  std::vector<std::uint32_t> tickets;
  player->scriptHooks().movieFolder = "C:\\movies\\";
  player->scriptHooks().fetch = [&](std::uint32_t ticket, const std::string&) { tickets.push_back(ticket); };
  player->setSoundOutput(true);
  player->settle();
  EXPECT_EQ(tickets.size(), 1u);
  if (tickets.size() != 1) return nullptr;
  player->deliver(tickets[0], child.fws());
  player->scriptHooks().fetch = nullptr;
  return player;
}

// Movies loaded into a level sound with their own sounds: their character ids are their own,
// so the main movie's sound of the same id never plays in their place.
TEST(ScriptSound, AMovieLoadedIntoALevelPlaysItsOwnSounds) {
  constexpr std::int16_t kChildLevel = -3000, kStreamLevel = 2000;
  const Bytes pcmFormat = {(3 << 4) | (3 << 2) | 2, (3 << 4) | (3 << 2) | 2};
  struct Case {
    const char* name;
    std::function<void(SwfBuilder&)> firstFrame;  // of the loaded movie, after its sound 7
    std::int16_t heard;
  };
  const Case cases[] = {
      {"a sound its frame starts", [](SwfBuilder& c) { c.tag(15, Bytes{7, 0, 0}); }, kChildLevel},
      {"a sound its script attaches and starts",
       [](SwfBuilder& c) { c.doAction({player_movie::script(newSound("s", "this") + call("s", "attachSound", {"\"hit\""}) + call("s", "start"))}); },
       kChildLevel},
      {"its streaming sound",
       [&](SwfBuilder& c) {
         Bytes head = pcmFormat;
         swfwrite::put16(head, kPerFrame);
         Bytes block;
         for (int i = 0; i < kPerFrame; ++i) swfwrite::put16(block, static_cast<std::uint16_t>(kStreamLevel));
         c.tag(18, head).tag(19, block, true);
       },
       kStreamLevel},
  };
  for (const Case& c : cases) {
    SwfBuilder child = player_movie::stage(1);
    child.rateFixed = 10 << 8;
    child.tag(14, defineSound(7, kLongSamples, kChildLevel), true).exportAsset(7, "hit");
    c.firstFrame(child);
    child.doAction({player_movie::script("stop")}).showFrame().end();

    SwfBuilder b = player_movie::stage(kFrames);
    b.rateFixed = 10 << 8;
    b.tag(14, defineSound(7, kLongSamples), true).exportAsset(7, "hit");
    b.doAction({player_movie::script("push \"child.swf\", \"_level1\"\ngetUrl2 0")});
    for (int f = 0; f < kFrames; ++f) b.showFrame();
    auto player = playerWithLoadedChild(b, child);
    ASSERT_TRUE(player) << c.name;
    player->step();
    std::vector<std::int16_t> out(2 * kPerFrame);
    player->mix(out.data(), kPerFrame);
    EXPECT_EQ(out[kPerFrame], c.heard) << c.name;
  }
}

TEST(ScriptSound, UnloadingALoadedMovieStopsItsSounds) {
  SwfBuilder child = player_movie::stage(1);
  child.rateFixed = 10 << 8;
  child.tag(14, defineSound(7, kLongSamples, -3000), true).tag(15, Bytes{7, 0, 0}).showFrame().end();
  SwfBuilder b = player_movie::stage(kFrames);
  b.rateFixed = 10 << 8;
  b.doAction({player_movie::script("push \"child.swf\", \"_level1\"\ngetUrl2 0")}).showFrame().showFrame();
  b.doAction({player_movie::script("push \"\", \"_level1\"\ngetUrl2 0")});
  for (int f = 2; f < kFrames; ++f) b.showFrame();
  auto player = playerWithLoadedChild(b, child);
  ASSERT_TRUE(player);
  std::vector<std::int16_t> out(2 * kPerFrame);
  player->mix(out.data(), kPerFrame);
  EXPECT_EQ(out[kPerFrame], -3000) << "the loaded movie's sound plays";
  player->step();  // frame 2 unloads level 1
  player->step();
  player->mix(out.data(), kPerFrame);
  EXPECT_EQ(out[kPerFrame], 0) << "and stops with it";
}

}  // namespace
