// The rules real movies are built on: timelines keep their objects across loops and gotos,
// clip events follow the objects the timeline makes and removes, scripts run before the frame
// they belong to is drawn, and clips made by scripts stay until scripts remove them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player_movie_fixture.h"
#include "swf/player/frame_export.h"
#include "swf/player/player.h"
#include "swf_writer/swf_writer.h"

namespace {

using namespace player_movie;
using swfwrite::ClipAction;
using swfwrite::Place;
using swfwrite::Rgba;
using swfwrite::SwfBuilder;
using swfwrite::Tags;

// Rectangle colours. pixel() reads a colour back as RGB without alpha, so kRed reads as 0xFF0000.
constexpr Rgba kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255};
// Event bits for a ClipAction's first field: the action's script runs when the clip loads, enters
// a frame or unloads.
constexpr std::uint32_t kLoad = 0x01, kEnterFrame = 0x02, kUnload = 0x04;

// What a played movie leaves the test: the player, which is null when loading failed, and the
// trace output, with each traced string followed by "|".
struct Played {
  std::unique_ptr<swf::Player> player;
  std::string log;
};

// Loads the movie, sends every trace into the log and settles the player. So the log already holds
// what the first frame traced, as "frame1|load a|" in the goto test. On a load failure it reports
// the error and returns with no player, which callers catch with ASSERT_TRUE(p.player).
Played play(const SwfBuilder& b) {
  Played p;
  auto loaded = swf::Player::load(b.fws());
  EXPECT_TRUE(loaded.ok()) << (loaded.ok() ? "" : loaded.error().message);
  if (!loaded.ok()) return p;
  p.player = std::move(loaded).value();
  p.player->scriptHooks().trace = [log = &p.log](const std::string& s) { *log += s + "|"; };
  p.player->settle();
  return p;
}

// A sprite of `frames` frames showing a red square at 10..30 on each.
Tags squareSprite(std::uint16_t frames) {
  Tags t;
  // Character 1 is whatever rectangle the test defined: red in most tests, a blue 0..100 box in
  // the drawing test. It is placed once and stays on every frame after.
  t.place(1, 1);
  for (std::uint16_t f = 0; f < frames; ++f) t.showFrame();
  t.end();
  return t;
}

// Counts its enterFrame events in `n` (from 0 at its load) and traces the count with its own
// frame.
std::vector<ClipAction> countingEnterFrame() {
  // The load action zeroes n, so the first enterFrame traces 1. Each enterFrame then adds two log
  // entries: the count, then the clip's frame.
  return {{kLoad, 0, script("push \"n\", 0\nsetVariable")},
          {kEnterFrame, 0,
           script("push \"n\", \"n\"\ngetVariable\nincrement\nsetVariable\n"
                  "push \"n\"\ngetVariable\ntrace\npush \"\", 4\ngetProperty\ntrace")}};
}

TEST(TimelineRules, ALoopingRootKeepsTheClipItPlacedWithItsPlayheadAndHandlers) {
  SwfBuilder b = stage(3);
  defineRect(b, 1, kRed, 10, 10, 30, 30);
  b.defineSprite(20, 5, squareSprite(5));
  Place clip;
  clip.character = 20;
  clip.name = "c";
  clip.clipActions = countingEnterFrame();
  b.placeObject2(clip).showFrame().showFrame().showFrame().end();
  Played p = play(b);
  ASSERT_TRUE(p.player);
  // After settle the root is on frame 0, and 7 steps leave it on (0 + 7) mod 3 = 1 after passing
  // frame 0 twice. The sprite reads 2,3,4,5,1,2,3, since its first tick already sees frame 2.
  for (int i = 0; i < 7; ++i) p.player->step();
  EXPECT_EQ(p.player->currentFrame(), 1u) << "the root looped twice";
  EXPECT_EQ(p.log, "1|2|2|3|3|4|4|5|5|1|6|2|7|3|")
      << "one clip all along: its count goes on and its own frames run 1..5 and wrap on their own";
}

TEST(TimelineRules, GotosAndLoopsMakeRemoveAndKeepObjectsByTheirPlacement) {
  // Frame 1: sprite A at depth 1; frame 2: sprite B at depth 2 added; frame 3: A removed.
  // Each sprite traces its load and unload; frame 1's script counts its runs.
  SwfBuilder b = stage(3);
  defineRect(b, 1, kRed, 10, 10, 30, 30);
  b.defineSprite(20, 1, squareSprite(1));
  // Places sprite 20 at the given depth and name with actions that trace "load <name>" and "unload
  // <name>", so the log tells which object came or went.
  auto placeTraced = [&](std::uint16_t depth, const char* name) {
    Place p;
    p.character = 20;
    p.depth = depth;
    p.name = name;
    p.clipActions = {{kLoad, 0, script(std::string("push \"load ") + name + "\"\ntrace")},
                     {kUnload, 0, script(std::string("push \"unload ") + name + "\"\ntrace")}};
    b.placeObject2(p);
  };
  placeTraced(1, "a");
  b.doAction({script("push \"frame1\"\ntrace\nstop")}).showFrame();
  placeTraced(2, "b");
  b.doAction({script("push \"frame2\"\ntrace")}).showFrame();
  b.removeObject2(1).doAction({script("push \"frame3\"\ntrace\nstop")}).showFrame().end();
  Played p = play(b);
  ASSERT_TRUE(p.player);
  struct Step {
    const char* what;
    std::uint32_t gotoFrame;  // 0-based
    std::string log;
  };
  EXPECT_EQ(p.log, "frame1|load a|") << "the frame's script, then the load of the clip it placed";
  p.log.clear();
  // Objects change in the order of their depths.
  const std::vector<Step> steps{
      {"forward: b is made", 1, "frame2|load b|"},
      {"back to the first frame: b leaves, a was never gone", 0, "frame1|unload b|"},
      {"the frame shown: nothing happens", 0, ""},
      {"forward over frame 2: its placements count, its script does not", 2, "frame3|unload a|load b|"},
      {"back again: a is made anew, b leaves", 0, "frame1|load a|unload b|"},
  };
  // Each goto is checked against only the trace it caused. The expected logs show the target
  // frame's script first, then object changes by depth. Going from 0 to 2 unloads a at depth 1
  // before loading b at depth 2, while frame 2's script never runs.
  for (const Step& s : steps) {
    p.player->gotoFrame(s.gotoFrame);
    EXPECT_EQ(p.log, s.log) << s.what;
    EXPECT_EQ(p.player->currentFrame(), s.gotoFrame) << s.what;
    p.log.clear();
  }
}

TEST(TimelineRules, AScriptGotoRegistersTheEventsOfTheClipsItBringsIn) {
  // The classic menu: frame 1 goes to the game on frame 3, whose clip runs the game loop.
  SwfBuilder b = stage(3);
  defineRect(b, 1, kRed, 10, 10, 30, 30);
  b.defineSprite(20, 1, squareSprite(1));
  b.doAction({script("push \"menu\"\ntrace\ngotoFrame 2")}).showFrame();
  b.showFrame();
  Place game;
  game.character = 20;
  game.clipActions = {{kLoad, 0, script("push \"load\"\ntrace")}, {kEnterFrame, 0, script("push \"tick\"\ntrace")}};
  b.placeObject2(game).doAction({script("push \"game\"\ntrace")}).showFrame().end();
  Played p = play(b);
  ASSERT_TRUE(p.player);
  EXPECT_EQ(p.player->currentFrame(), 2u);
  // Frames 1 and 2 show nothing, and pixel 20,20 lies in the 10..30 rectangle, so red here means
  // frame 3 was the first picture drawn.
  EXPECT_EQ(pixel(*p.player, 20, 20), 0xFF0000u) << "the goto took effect before the first drawing";
  // The log holds a single "menu" after the two steps, so the root stays on the game frame while
  // the clip ticks once per step.
  p.player->step();
  p.player->step();
  EXPECT_EQ(p.log, "menu|game|load|tick|tick|") << "load before the first enterFrame, one per frame";
}

TEST(TimelineRules, AFrameIsDrawnOnlyAfterItsScriptsRan) {
  // Frame 2 places a box and hides it in its script: the box never shows.
  SwfBuilder b = stage(2);
  defineRect(b, 1, kBlue, 0, 0, 100, 100);
  b.defineSprite(20, 1, squareSprite(1));
  b.showFrame();
  Place box;
  box.character = 20;
  box.name = "box";
  b.placeObject2(box);
  // The script sets box._visible to false and stops. Pixel 50,50 lies inside the blue 0..100 box,
  // so white after the step means the box was hidden before it was drawn.
  b.doAction({script("push \"box\"\ngetVariable\npush \"_visible\", false\nsetMember\nstop")});
  b.showFrame().end();
  Played p = play(b);
  ASSERT_TRUE(p.player);
  EXPECT_EQ(pixel(*p.player, 50, 50), 0xFFFFFFu);
  p.player->step();
  EXPECT_EQ(p.player->currentFrame(), 1u);
  EXPECT_EQ(pixel(*p.player, 50, 50), 0xFFFFFFu) << "hidden before it was ever drawn";
}

TEST(TimelineRules, ClipsMadeByScriptsOutliveTheTimelinesLoops) {
  SwfBuilder b = stage(2);
  defineRect(b, 1, kRed, 10, 10, 30, 30);
  b.defineSprite(20, 1, squareSprite(1));
  b.exportAsset(20, "box");
  // Attached once: a flag keeps the loop's second pass from attaching again.
  b.doAction({script("push \"done\"\ngetVariable\nif skip\n" + call("_root", "attachMovie", {"\"box\"", "\"b\"", "5"}) +
                     "pop\npush \"done\", true\nsetVariable\nskip:\n" +
                     "push \"b\"\ngetVariable\npush \"v\"\ngetMember\ntrace\n"
                     "push \"b\"\ngetVariable\npush \"v\", 1\nsetMember")})
      .showFrame()
      .showFrame()
      .end();
  Played p = play(b);
  ASSERT_TRUE(p.player);
  // With two frames, settle runs frame 0 once and 4 steps go 1,0,1,0, running the script twice
  // more. The traces undefined,1,1 show that the v set on the first pass survived.
  for (int i = 0; i < 4; ++i) p.player->step();
  EXPECT_EQ(p.player->currentFrame(), 0u);
  EXPECT_EQ(pixel(*p.player, 20, 20), 0xFF0000u) << "the attached clip is still shown";
  EXPECT_EQ(p.log, "undefined|1|1|") << "and it is the same clip, its variable kept";
}

TEST(TimelineRules, AKeptClipKeepsWhatScriptsSetOnItAndTheTimelineResetsTheRest) {
  // Frame 1 places s at x 0; frame 2 moves it to x 30 and its script moves it back to frame 1.
  SwfBuilder b = stage(3);
  defineRect(b, 1, kRed, 0, 0, 10, 10);
  b.defineSprite(20, 1, squareSprite(1));
  Place s;
  s.character = 20;
  s.name = "s";
  s.matrix = swfwrite::Matrix{};
  b.placeObject2(s);
  b.doAction({script("push \"s\"\ngetVariable\npush \"v\"\ngetMember\ntrace\n"
                     "push \"s\"\ngetVariable\npush \"_x\"\ngetMember\ntrace\nstop")})
      .showFrame();
  Place moved;
  moved.move = true;
  moved.matrix = swfwrite::Matrix{};
  moved.matrix->tx = 30 * kPx;
  b.placeObject2(moved);
  // Frame 2 moves s to x 30, sets v to 7 and goes back to frame 0. Frame 1's script then traces 7
  // but _x 0: the timeline restored the placement while the script's variable stayed.
  b.doAction({script("push \"s\"\ngetVariable\npush \"v\", 7\nsetMember\ngotoFrame 0")}).showFrame().end();
  Played p = play(b);
  ASSERT_TRUE(p.player);
  // Frame 1's script stopped the root during settle, so play() is needed before the step can reach
  // frame 2.
  p.player->play();
  p.player->step();
  EXPECT_EQ(p.player->currentFrame(), 0u);
  EXPECT_EQ(p.log, "undefined|0|7|0|") << "the same clip, back at the place frame 1 gives it";
}

TEST(TimelineRules, ScriptDepthsCoverTheirWholeRange) {
  SwfBuilder b = stage(1);
  auto depthOf = [](const char* clip) {
    return call(clip, "getDepth", {}) + "trace\n";
  };
  // The next highest depth is one above the largest in use: 100001, then 2000001 once b is at
  // 2000000. The final callMethod pops the name, object a, count 1 and then b, so it runs
  // a.swapDepths(b) and a takes 2000000 while b takes 100000.
  b.doAction({script(call("_root", "createEmptyMovieClip", {"\"a\"", "100000"}) + "pop\n" +
                     call("_root", "createEmptyMovieClip", {"\"b\"", "60000"}) + "pop\n" + depthOf("a") +
                     depthOf("b") + call("_root", "getNextHighestDepth", {}) + "trace\n" +
                     call("b", "swapDepths", {"2000000"}) + "pop\n" + depthOf("b") +
                     call("_root", "getNextHighestDepth", {}) + "trace\n" + "push \"b\"\ngetVariable\npush 1, \"a\"\ngetVariable\npush \"swapDepths\"\ncallMethod\n"
                     "pop\n" + depthOf("a") + depthOf("b") + "stop")})
      .showFrame()
      .end();
  Played p = play(b);
  ASSERT_TRUE(p.player);
  EXPECT_EQ(p.log, "100000|60000|100001|2000000|2000001|2000000|100000|");
}

// The filter list and blend mode sit before the clip actions in this placement, so seeing both
// events in the log shows the actions were still read.
TEST(TimelineRules, APlaceObject3WithFiltersKeepsItsClipActions) {
  SwfBuilder b = stage(1);
  defineRect(b, 1, kRed, 10, 10, 30, 30);
  b.defineSprite(20, 1, squareSprite(1));
  Place p3;
  p3.character = 20;
  p3.filters = swfwrite::filter::list({swfwrite::filter::blur(4, 4, 1)});
  p3.blendMode = 3;
  p3.clipActions = {{kLoad, 0, script("push \"load\"\ntrace")}, {kEnterFrame, 0, script("push \"tick\"\ntrace")}};
  b.placeObject3(p3).doAction({script("stop")}).showFrame().end();
  Played p = play(b);
  ASSERT_TRUE(p.player);
  p.player->step();
  EXPECT_EQ(p.log, "load|tick|");
}


TEST(TimelineRules, AnExportedPictureIsWhatAViewerSeesAfterThatManyIntervals) {
  // Three frames, red, green, blue; the second stops unless a flag says to go on.
  SwfBuilder b = stage(3);
  defineRect(b, 1, kRed, 0, 0, 100, 100);
  defineRect(b, 2, Rgba{0, 255, 0, 255}, 0, 0, 100, 100);
  defineRect(b, 3, kBlue, 0, 0, 100, 100);
  // Movie b shows red, then green, whose script jumps past its stop only when go is set, which
  // nothing here does, then blue.
  b.place(1, 1).showFrame();
  b.removeObject2(1).place(2, 1).doAction({script("push \"go\"\ngetVariable\nif on\nstop\non:")}).showFrame();
  b.removeObject2(1).place(3, 1).showFrame().end();
  SwfBuilder looping = stage(3);
  defineRect(looping, 1, kRed, 0, 0, 100, 100);
  defineRect(looping, 3, kBlue, 0, 0, 100, 100);
  looping.place(1, 1).showFrame().showFrame().removeObject2(1).place(3, 1).showFrame().end();
  struct Case {
    const SwfBuilder* movie;
    std::uint32_t picture;
    std::uint32_t rgb;
  } cases[] = {
      {&b, 1, 0xFF0000}, {&b, 2, 0x00FF00}, {&b, 9, 0x00FF00},  // the stop holds
      {&looping, 3, 0x0000FF}, {&looping, 4, 0xFF0000},        // the loop wraps
  };
  for (const Case& c : cases) {
    auto player = swf::Player::load(c.movie->fws());
    ASSERT_TRUE(player.ok());
    swf::FrameRequest request;
    // request.frame counts pictures from 1. Picture 9 of b is still green because frame 2's stop
    // holds. Picture 4 of looping is red again, since frames run 1,2,3 and then 1.
    request.frame = c.picture;
    request.width = request.height = 10;
    auto picture = swf::exportFrame(**player, request);
    ASSERT_TRUE(picture.ok()) << picture.error().message;
    EXPECT_EQ(picture->row(5)[5] & 0xFFFFFF, c.rgb) << "picture " << c.picture;
  }
  auto player = swf::Player::load(b.fws());
  ASSERT_TRUE(player.ok());
  // There is no picture 0, so the export must fail.
  swf::FrameRequest none;
  none.frame = 0;
  EXPECT_FALSE(swf::exportFrame(**player, none).ok());
}


TEST(TimelineRules, NamedButtonsAreObjectsWithPropertiesAndHandlers) {
  // Three copies of one button: "btn" answers, "off" is disabled, "plain" keeps the arrow.
  SwfBuilder b = stage(1);
  defineRect(b, 1, kRed, 0, 0, 20, 20);
  b.defineButton2(10, {swfwrite::ButtonPart{15, 1, 1, {}}}, {});
  const char* names[] = {"btn", "off", "plain"};
  for (int i = 0; i < 3; ++i) {
    Place button;
    button.character = 10;
    button.depth = static_cast<std::uint16_t>(1 + i);
    button.name = names[i];
    button.matrix = swfwrite::Matrix{};
    // The buttons sit at x 5, 35 and 65, each 20 pixels wide, so the cases at x 15, 45 and 75 land
    // on btn, off and plain.
    button.matrix->tx = (5 + 30 * i) * kPx;
    b.placeObject2(button);
  }
  // Sets onRelease, tracing "released", on the button left on the stack; both btn and off get it.
  const std::string handlers =
      "push \"onRelease\"\ndefineFunction (){\npush \"released\"\ntrace\n}\nsetMember\n";
  b.doAction({script("push \"btn\"\ngetVariable\ntypeof\ntrace\n"
                     "push \"btn\"\ngetVariable\npush \"_x\"\ngetMember\ntrace\n"
                     "push \"btn\"\ngetVariable\npush \"_name\"\ngetMember\ntrace\n" +
                     call("btn", "getDepth", {}) + "trace\n"
                     "push \"btn\"\ngetVariable\n" + handlers +
                     "push \"btn\"\ngetVariable\npush \"onRollOver\"\n"
                     "defineFunction (){\npush \"over\"\ntrace\n}\nsetMember\n"
                     "push \"off\"\ngetVariable\n" + handlers +
                     "push \"off\"\ngetVariable\npush \"enabled\", false\nsetMember\n"
                     "push \"plain\"\ngetVariable\npush \"useHandCursor\", false\nsetMember\nstop")})
      .showFrame()
      .end();
  Played p = play(b);
  ASSERT_TRUE(p.player);
  // These are the typeof, _x, _name and getDepth of btn; its placement depth 1 reads as -16383.
  EXPECT_EQ(p.log, "object|5|btn|-16383|");
  struct Case {
    double x;
    swf::Cursor cursor;
    std::string log;
  } cases[] = {
      {15, swf::Cursor::Hand, "over|released|"},
      {45, swf::Cursor::Arrow, ""},
      {75, swf::Cursor::Arrow, ""},
  };
  // Each case moves onto one button, checks the cursor, then clicks. Moving to 99,99 afterwards
  // leaves every button, so the next case starts fresh. off traces nothing despite its onRelease
  // because it is disabled.
  for (const Case& c : cases) {
    p.log.clear();
    p.player->mouseMove(c.x, 10);
    EXPECT_EQ(p.player->cursor(), c.cursor) << c.x;
    p.player->mouseDown();
    p.player->mouseUp();
    EXPECT_EQ(p.log, c.log) << c.x;
    p.player->mouseMove(99, 99);
  }
}


TEST(TimelineRules, RegisteredClassesAreGivenOnceToPlacedAndAttachedClips) {
  SwfBuilder b = stage(1);
  defineRect(b, 1, kRed, 10, 10, 30, 30);
  b.defineSprite(20, 1, squareSprite(1));
  b.exportAsset(20, "box");
  // Defines Box, which traces "ctor " and this.v, and gives Box.prototype an onLoad that traces
  // the clip's name. The final callMethod runs Object.registerClass("box", Box): the name, object,
  // count 2, then the arguments.
  b.doInitAction(20, script("defineFunction Box() {\npush \"ctor \", \"this\"\ngetVariable\npush \"v\"\ngetMember\n"
                            "add2\ntrace\n}\n"
                            "push \"Box\"\ngetVariable\npush \"prototype\"\ngetMember\npush \"onLoad\"\n"
                            "defineFunction () {\npush \"onLoad \", \"this\"\ngetVariable\npush \"_name\"\ngetMember\n"
                            "add2\ntrace\n}\nsetMember\n"
                            "push \"Box\"\ngetVariable\npush \"box\", 2, \"Object\"\ngetVariable\n"
                            "push \"registerClass\"\ncallMethod\npop"));
  Place placed;
  placed.character = 20;
  placed.name = "p";
  b.placeObject2(placed);
  // The stack gives _root.attachMovie("box", "a", 2, {v: 5}); initObject builds the last argument
  // from the single pair v, 5.
  b.doAction({script("push \"v\", 5, 1\ninitObject\npush 2, \"a\", \"box\", 4, \"_root\"\ngetVariable\n"
                     "push \"attachMovie\"\ncallMethod\npop\nstop")});
  b.showFrame().end();
  Played p = play(b);
  ASSERT_TRUE(p.player);
  p.player->step();
  // "ctor 5" belongs to a, the only clip given an init object; p gets none, so its v is undefined.
  EXPECT_EQ(p.log, "ctor 5|ctor undefined|onLoad p|onLoad a|")
      << "one constructor call each, after the init object; then onLoad";
}


TEST(TimelineRules, ADragStaysInItsBoundsAndNamesWhatLiesUnderThePointer) {
  SwfBuilder b = stage(1);
  defineRect(b, 1, kRed, 0, 0, 10, 10);
  defineRect(b, 2, kBlue, 60, 30, 80, 50);
  b.defineSprite(20, 1, squareSprite(1));
  Tags target;
  target.place(2, 1).showFrame().end();
  b.defineSprite(21, 1, target);
  Place t;
  t.character = 21;
  t.name = "t";
  b.placeObject2(t);
  Place d;
  d.character = 20;
  d.depth = 2;
  d.name = "d";
  // On each of its events d traces three of its own properties. The log shows the first two
  // following the pointer and the third naming t while over it.
  d.clipActions = {{0x08, 0, script("push \"\", 0\ngetProperty\ntrace\npush \"\", 1\ngetProperty\ntrace\n"
                                    "push \"\", 14\ngetProperty\ntrace")}};
  b.placeObject2(d);
  // The drag locks d to the pointer, within bounds 0,0 to 70,50.
  b.doAction({script(call("d", "startDrag", {"true", "0", "0", "70", "50"}) + "pop\nstop")}).showFrame().end();
  Played p = play(b);
  ASSERT_TRUE(p.player);
  p.player->mouseMove(5, 5);
  p.player->mouseMove(65, 45);
  p.player->mouseMove(200, 200);
  // 65,45 lies within the bounds and over t's 60..80 by 30..50 rectangle, giving "/t". 200,200 is
  // clamped to 70,50, where the third value is empty.
  EXPECT_EQ(p.log, "5|5||65|45|/t|70|50||");
}


TEST(TimelineRules, SetMaskShowsAClipThroughAnotherAndMouseHideHidesThePointer) {
  SwfBuilder b = stage(1);
  defineRect(b, 1, kRed, 0, 0, 100, 100);
  defineRect(b, 2, kBlue, 0, 0, 50, 50);
  b.defineSprite(20, 1, squareSprite(1));
  Tags maskBody;
  maskBody.place(2, 1).showFrame().end();
  b.defineSprite(21, 1, maskBody);
  Place c;
  c.character = 20;
  c.name = "c";
  b.placeObject2(c);
  Place m;
  m.character = 21;
  m.depth = 2;
  m.name = "m";
  m.matrix = swfwrite::Matrix{};
  // Moved right by 50, the mask's 0..50 square covers x 50..100 and y 0..50.
  m.matrix->tx = 50 * kPx;
  b.placeObject2(m);
  // By the stack order this runs c.setMask(m), then Mouse.hide().
  b.doAction({script("push \"m\"\ngetVariable\npush 1, \"c\"\ngetVariable\npush \"setMask\"\ncallMethod\npop\n" +
                     call("Mouse", "hide", {}) + "pop\nstop")})
      .showFrame()
      .end();
  Played p = play(b);
  ASSERT_TRUE(p.player);
  EXPECT_EQ(pixel(*p.player, 75, 25), 0xFF0000u) << "the clip where the mask is, the mask not drawn itself";
  // 25,25 is left of the mask and 75,75 below it, so c is cut away at both.
  EXPECT_EQ(pixel(*p.player, 25, 25), 0xFFFFFFu);
  EXPECT_EQ(pixel(*p.player, 75, 75), 0xFFFFFFu);
  EXPECT_EQ(p.player->cursor(), swf::Cursor::Hidden);
}

}  // namespace
