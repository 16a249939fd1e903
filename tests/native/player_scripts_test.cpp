// Movies with scripts and buttons, played through the player: what the user sees and can do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "action_assembler.h"
#include "player_movie_fixture.h"
#include "swf/player/player.h"
#include "swf_writer/swf_writer.h"

namespace {

using namespace player_movie;
using swfwrite::ButtonCondition;
using swfwrite::ButtonPart;
using swfwrite::ClipAction;
using swfwrite::Fill;
using swfwrite::Place;
using swfwrite::Rgba;
using swfwrite::ShapeBuilder;
using swfwrite::Styles;
using swfwrite::SwfBuilder;
using swfwrite::Tags;
using testsupport::AssembleActions;

// pixel() results are compared as 0xRRGGBB with no alpha, so kRed is expected back as 0xFF0000,
// kGreen as 0x00FF00 and kBlue as 0x0000FF.
constexpr Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

// Frame 1: a play button (red up, green over, blue down) over a square at 20..60 whose hit
// area is a triangle, and a stop; frame 2: a grey square that shows the movie went on.
SwfBuilder preloader() {
  SwfBuilder b = stage(2);
  defineRect(b, 1, kRed, 20, 20, 60, 60);
  defineRect(b, 2, kGreen, 20, 20, 60, 60);
  defineRect(b, 3, kBlue, 20, 20, 60, 60);
  ShapeBuilder hit(3, Styles{{Fill::solid(kRed)}, {}});
  // The lower-left half of the square: (20,20), (60,60), (20,60).
  hit.select(1, 0, 0).polygon({{20 * kPx, 20 * kPx}, {60 * kPx, 60 * kPx}, {20 * kPx, 60 * kPx}});
  // The shape's bounds span the whole 20..60 square while its fill is only the triangle, so a
  // point can be inside the bounds yet miss the hit area; the next test depends on that gap.
  b.defineShape(4, hit, 20 * kPx, 60 * kPx, 20 * kPx, 60 * kPx);
  defineRect(b, 5, Rgba{128, 128, 128, 255}, 70, 70, 90, 90);
  // The part flags 1, 2, 4 and 8 are the SWF button states up, over, down and hit, each with one
  // character at depth 1. The single condition, bit 1u << 3, is the one the test expects to fire
  // on release over the button and not on press.
  b.defineButton2(10, {ButtonPart{1, 1, 1, {}}, ButtonPart{2, 2, 1, {}}, ButtonPart{4, 3, 1, {}}, ButtonPart{8, 4, 1, {}}},
                  {ButtonCondition{1u << 3, 0, script("play")}});
  // Frame 1's stop keeps the movie on the button until its action calls play.
  b.place(10, 1).doAction({script("stop")}).showFrame();
  // Frame 2 adds the grey square at depth 2 and stops, so a movie that went on stays where the
  // grey square is visible.
  b.place(5, 2).doAction({script("stop")}).showFrame().end();
  return b;
}

TEST(PlayerScripts, APreloaderWaitsOnItsFirstFrameUntilItsButtonIsClicked) {
  auto p = load(preloader());
  ASSERT_TRUE(p);
  // Five steps with no input must leave the movie on frame index 0, because frame 1's stop holds
  // it there.
  for (int i = 0; i < 5; ++i) p->step();
  EXPECT_EQ(p->currentFrame(), 0u);
  EXPECT_EQ(pixel(*p, 25, 50), 0xFF0000u) << "up state";
  EXPECT_EQ(p->cursor(), swf::Cursor::Arrow);

  p->mouseMove(25, 50);  // inside the triangle of the hit state
  EXPECT_EQ(p->cursor(), swf::Cursor::Hand);
  EXPECT_EQ(pixel(*p, 25, 50), 0x00FF00u) << "over state";
  // The down state shows as soon as the button is pressed, before any step.
  p->mouseDown();
  EXPECT_EQ(pixel(*p, 25, 50), 0x0000FFu) << "down state";
  p->step();
  EXPECT_EQ(p->currentFrame(), 0u) << "a press alone does not play";
  p->mouseUp();
  p->step();
  p->step();
  // currentFrame is zero-based, so 1u is the second frame, whose grey square fills 70..90.
  EXPECT_EQ(p->currentFrame(), 1u);
  EXPECT_EQ(pixel(*p, 80, 80), 0x808080u);
}

TEST(PlayerScripts, TheButtonAnswersOnlyWhereItsHitShapeIsNotItsBounds) {
  auto p = load(preloader());
  ASSERT_TRUE(p);
  p->step();
  p->mouseMove(55, 25);  // inside the square's bounds, outside the triangle
  EXPECT_EQ(p->cursor(), swf::Cursor::Arrow);
  // The pointer is outside the hit triangle, so the button keeps its red up state.
  EXPECT_EQ(pixel(*p, 55, 25), 0xFF0000u);
  p->mouseDown();
  p->mouseUp();
  p->step();
  p->step();
  // A click outside the hit shape fires no action, so the movie stays on its first frame.
  EXPECT_EQ(p->currentFrame(), 0u);
  // Rolling over and out again brings back the up state.
  p->mouseMove(25, 50);
  EXPECT_EQ(pixel(*p, 25, 50), 0x00FF00u);
  // (90, 10) is outside even the square's bounds; leaving the hit area must restore red and the
  // arrow cursor.
  p->mouseMove(90, 10);
  EXPECT_EQ(pixel(*p, 25, 50), 0xFF0000u);
  EXPECT_EQ(p->cursor(), swf::Cursor::Arrow);
}

TEST(PlayerScripts, AClipDrivenByOnEnterFrameMovesWhileAKeyIsHeld) {
  SwfBuilder b = stage(1);
  defineRect(b, 1, kBlue, 0, 0, 10, 10);
  Tags body;
  body.place(1, 1).showFrame().end();
  b.defineSprite(2, 1, body);
  Place box;
  box.character = 2;
  box.name = "box";
  // The depth is left at its default; x() below reads the display list entry keyed 1.
  b.placeObject2(box);
  // box.onEnterFrame = function () { if (Key.isDown(39)) this._x += 5; }
  b.doAction({script(
      "push \"box\"\ngetVariable\npush \"onEnterFrame\"\n"
      "defineFunction () {\n"
      " push 39, 1, \"Key\"\n getVariable\n push \"isDown\"\n callMethod\n not\n if done\n"
      " push \"this\"\n getVariable\n push \"_x\", \"this\"\n getVariable\n push \"_x\"\n getMember\n"
      " push 5\n add2\n setMember\n"
      " done:\n"
      "}\nsetMember")});
  b.showFrame().end();
  auto p = load(b);
  ASSERT_TRUE(p);
  // matrix.tx is in the units kPx converts from, so dividing by kPx gives stage pixels.
  auto x = [&] { return p->displayList().at(1).matrix.tx / kPx; };
  p->step();
  p->step();
  // With no key held, the handler's isDown test fails and the clip stays at x 0.
  EXPECT_EQ(x(), 0);
  // 39 is the key code the handler checks with Key.isDown.
  p->keyDown(39, 0);
  p->step();
  p->step();
  p->step();
  // Each of the three steps with the key held adds 5, giving 0 + 3 × 5 = 15.
  EXPECT_EQ(x(), 15);
  p->keyUp(39);
  p->step();
  EXPECT_EQ(x(), 15);
  // The 10-pixel box now covers x 15..25, so (17, 5) is blue and (5, 5), where it began, is white.
  EXPECT_EQ(pixel(*p, 17, 5), 0x0000FFu);
  EXPECT_EQ(pixel(*p, 5, 5), 0xFFFFFFu);
}

TEST(PlayerScripts, AScriptThatLoopsForeverIsAbandonedAndTheMovieGoesOn) {
  SwfBuilder b = stage(2);
  defineRect(b, 1, kGreen, 0, 0, 100, 100);
  b.doAction({script("loop:\njump loop")}).showFrame();
  b.place(1, 1).doAction({script("stop")}).showFrame().end();
  swf::PlayerOptions o;
  // This per-run instruction budget is what ends the endless jump in frame 1's script.
  o.scripts.instructionsPerRun = 200'000;
  auto p = load(b, o);
  ASSERT_TRUE(p);
  p->step();
  p->step();
  EXPECT_EQ(p->currentFrame(), 1u);
  // Reaching the second frame shows its green square, which proves the abandoned script did not
  // hold the movie back.
  EXPECT_EQ(pixel(*p, 50, 50), 0x00FF00u);
}

TEST(PlayerScripts, InitActionsRunFirstThenFrameScriptsThenClipEvents) {
  SwfBuilder b = stage(1);
  Tags body;
  body.showFrame().end();
  b.defineSprite(2, 1, body);
  // The init action belongs to sprite character 2, so it runs before frame scripts and clip
  // events.
  b.doInitAction(2, script("push \"init\"\ntrace"));
  Place clip;
  clip.character = 2;
  clip.name = "c";
  // Flag 0x01 is the SWF load clip event and 0x02 is enterFrame, matching the strings each one
  // traces.
  clip.clipActions = {ClipAction{0x01, 0, script("push \"load\"\ntrace")},
                      ClipAction{0x02, 0, script("push \"enterFrame\"\ntrace")}};
  b.placeObject2(clip);
  b.doAction({script("push \"frame\"\ntrace")});
  b.showFrame().end();
  auto p = load(b);
  ASSERT_TRUE(p);
  std::string log;
  p->scriptHooks().trace = [&](const std::string& s) { log += s + "|"; };
  p->step();
  EXPECT_EQ(log, "init|frame|load|enterFrame|");
  log.clear();
  p->step();
  // Only enterFrame repeats on later steps.
  EXPECT_EQ(log, "enterFrame|") << "init and frame actions run once on a one-frame movie that stops";
}

TEST(PlayerScripts, ScriptsMakeMoveAndRemoveClips) {
  SwfBuilder b = stage(1);
  defineRect(b, 1, kRed, 0, 0, 10, 10);
  Tags body;
  body.place(1, 1).showFrame().end();
  b.defineSprite(2, 1, body);
  // Exporting sprite 2 as "redBox" is what lets attachMovie find it by that name.
  b.exportAsset(2, "redBox");
  // attachMovie("redBox", "a", 5); a._x = 40; a.duplicateMovieClip("b", 6); b._y = 60;
  b.doAction({script(
      "push 5, \"a\", \"redBox\", 3, \"_root\"\ngetVariable\npush \"attachMovie\"\ncallMethod\npop\n"
      "push \"a\"\ngetVariable\npush \"_x\", 40\nsetMember\n"
      "push 6, \"b\", 2, \"a\"\ngetVariable\npush \"duplicateMovieClip\"\ncallMethod\npop\n"
      "push \"b\"\ngetVariable\npush \"_y\", 60\nsetMember\n"
      "push \"b\"\ngetVariable\npush \"_x\"\ngetMember\ntrace\n"
      "stop")});
  b.showFrame().end();
  auto p = load(b);
  ASSERT_TRUE(p);
  std::string log;
  p->scriptHooks().trace = [&](const std::string& s) { log += s + "|"; };
  p->step();
  // b is a duplicate of a, made after a._x was set to 40, so it traces 40.
  EXPECT_EQ(log, "40|");
  EXPECT_EQ(pixel(*p, 45, 5), 0xFF0000u);
  // a covers 40..50 × 0..10, and b, moved down by 60, covers 40..50 × 60..70.
  EXPECT_EQ(pixel(*p, 45, 65), 0xFF0000u);
  // Sprite 2 is never placed by the timeline itself, so the origin stays white.
  EXPECT_EQ(pixel(*p, 5, 5), 0xFFFFFFu);
}

TEST(PlayerScripts, ASpriteInAButtonStateRunsItsTimelineWhileShownAndASpriteHitAreaAnswers) {
  SwfBuilder b = stage(1);
  defineRect(b, 1, kRed, 20, 20, 60, 60);
  defineRect(b, 2, kGreen, 20, 20, 60, 60);
  defineRect(b, 3, kBlue, 20, 20, 60, 60);
  Tags blink;  // green, then blue, in turn
  blink.place(2, 1).showFrame();
  blink.removeObject2(1).place(3, 1).showFrame().end();
  b.defineSprite(4, 2, blink);
  Tags area;
  area.place(1, 1).showFrame().end();
  b.defineSprite(5, 1, area);
  // Up is the red rectangle, over is the two-frame blinking sprite 4, and hit is sprite 5, whose
  // red square 20..60 decides where the pointer counts as over the button.
  b.defineButton2(10, {ButtonPart{1, 1, 1, {}}, ButtonPart{2, 4, 1, {}}, ButtonPart{8, 5, 1, {}}}, {});
  b.place(10, 1).showFrame().end();
  auto p = load(b);
  ASSERT_TRUE(p);
  // Before any mouse input the button shows its up state.
  EXPECT_EQ(pixel(*p, 40, 40), 0xFF0000u);
  p->mouseMove(40, 40);
  EXPECT_EQ(p->cursor(), swf::Cursor::Hand) << "the hit area is a sprite's shape";
  EXPECT_EQ(pixel(*p, 40, 40), 0x00FF00u);
  p->step();
  EXPECT_EQ(pixel(*p, 40, 40), 0x0000FFu);
  // The over sprite has two frames, so the next step wraps it back to green.
  p->step();
  EXPECT_EQ(pixel(*p, 40, 40), 0x00FF00u);
  p->mouseMove(80, 80);
  EXPECT_EQ(p->cursor(), swf::Cursor::Arrow);
  EXPECT_EQ(pixel(*p, 40, 40), 0xFF0000u);
  p->mouseMove(40, 40);
  EXPECT_EQ(pixel(*p, 40, 40), 0x00FF00u) << "shown again, the sprite starts from its first frame";
}

// d.method(args...) with the arguments as assembler operands, in order.
TEST(PlayerScripts, TheDrawingMethodsFillStrokeAndClearWhatAClipShows) {
  SwfBuilder b = stage(1);
  // beginFill 16711680 is 0xFF0000 red. The curve from (50,10) through control (60,30) to (50,50)
  // reaches x = 0.25·50 + 0.5·60 + 0.25·50 = 55 at y 30, so 53 lies inside and 58 outside.
  // lineStyle 4, 255 draws a 4-pixel blue stroke along y 70 from x 0 to 40. initArray takes its
  // top value first, so the pushes build colours [red, blue], alphas [100, 100] and ratios [0,
  // 255] for beginGradientFill's five arguments.
  const std::string square =
      call("_root", "createEmptyMovieClip", {"\"d\"", "1"}) + "pop\n" +
      call("d", "beginFill", {"16711680", "100"}) + "pop\n" + call("d", "moveTo", {"10", "10"}) + "pop\n" +
      call("d", "lineTo", {"50", "10"}) + "pop\n" + call("d", "curveTo", {"60", "30", "50", "50"}) + "pop\n" +
      call("d", "lineTo", {"10", "50"}) + "pop\n" + call("d", "endFill", {}) + "pop\n" +
      call("d", "lineStyle", {"4", "255", "100"}) + "pop\n" + call("d", "moveTo", {"0", "70"}) + "pop\n" +
      call("d", "lineTo", {"40", "70"}) + "pop\n" +
      // A linear gradient from red on the left to blue on the right, over the box 0..100 x 80..100.
      call("_root", "createEmptyMovieClip", {"\"g\"", "2"}) + "pop\n" +
      "push \"matrixType\", \"box\", \"x\", 0, \"y\", 80, \"w\", 100, \"h\", 20, \"r\", 0, 6\ninitObject\n"
      "push 255, 0, 2\ninitArray\npush 100, 100, 2\ninitArray\npush 255, 16711680, 2\ninitArray\n"
      "push \"linear\", 5, \"g\"\ngetVariable\npush \"beginGradientFill\"\ncallMethod\npop\n" +
      call("g", "moveTo", {"0", "80"}) + "pop\n" + call("g", "lineTo", {"100", "80"}) + "pop\n" +
      call("g", "lineTo", {"100", "100"}) + "pop\n" + call("g", "lineTo", {"0", "100"}) + "pop\n" +
      call("g", "endFill", {}) + "pop\n" +
      call("d", "hitTest", {"53", "30", "true"}) + "trace\n" + call("d", "hitTest", {"5", "30", "true"}) + "trace\n" +
      "push \"g\"\ngetVariable\npush \"_width\"\ngetMember\ntrace\nstop";
  b.doAction({script(square)});
  b.showFrame().end();
  auto p = load(b);
  ASSERT_TRUE(p);
  std::string log;
  p->scriptHooks().trace = [&](const std::string& s) { log += s + "|"; };
  p->step();
  // g spans x 0..100, so its _width traces 100.
  EXPECT_EQ(log, "true|false|100|") << "(53, 30) lies inside the curve's bulge";
  EXPECT_EQ(pixel(*p, 30, 30), 0xFF0000u);
  EXPECT_EQ(pixel(*p, 53, 30), 0xFF0000u) << "inside the curve's bulge";
  EXPECT_EQ(pixel(*p, 58, 30), 0xFFFFFFu);
  EXPECT_EQ(pixel(*p, 20, 70), 0x0000FFu) << "the stroke";
  // (45, 75) lies past the stroke's end at x 40 and below it.
  EXPECT_EQ(pixel(*p, 45, 75), 0xFFFFFFu);
  // The gradient is interpolated, so the ends are checked by channel thresholds: the left is
  // mostly red and the right mostly blue.
  const std::uint32_t left = pixel(*p, 2, 90), right = pixel(*p, 97, 90);
  EXPECT_GT(left >> 16, 200u);
  EXPECT_LT(left & 0xFF, 40u);
  EXPECT_GT(right & 0xFF, 200u);
  EXPECT_LT(right >> 16, 40u);
}

TEST(PlayerScripts, ClearTakesAwayWhatWasDrawn) {
  SwfBuilder b = stage(2);
  // 65280 is 0x00FF00. With no moveTo the path starts at the clip's origin, as the green at
  // (50,50) below expects, giving the square 0..100.
  b.doAction({script(call("_root", "createEmptyMovieClip", {"\"d\"", "1"}) + "pop\n" +
                     call("d", "beginFill", {"65280"}) + "pop\n" + call("d", "lineTo", {"100", "0"}) + "pop\n" +
                     call("d", "lineTo", {"100", "100"}) + "pop\n" + call("d", "lineTo", {"0", "100"}) + "pop\n" +
                     call("d", "endFill", {}) + "pop\n")});
  b.showFrame();
  b.doAction({script(call("d", "clear", {}) + "pop\nstop")});
  b.showFrame().end();
  auto p = load(b);
  ASSERT_TRUE(p);
  EXPECT_EQ(pixel(*p, 50, 50), 0x00FF00u) << "beginFill without an alpha is opaque";
  p->step();
  // Frame 2's clear removes the fill, leaving the white background.
  EXPECT_EQ(pixel(*p, 50, 50), 0xFFFFFFu);
}

// A font whose "A" is a 10-pixel square on the baseline at 20 pixels high, in green fields.
void defineBoxFont(SwfBuilder& b) {
  ShapeBuilder glyph(1, Styles{{Fill::solid({})}, {}});
  // The glyph is 512 units square above the baseline. At a 20-pixel field height in the font's
  // 1024-unit em, that is the 10-pixel square the tests probe.
  glyph.select(1, 0, 0).rectangle(0, -512, 512, 0);
  swfwrite::FontDef font;
  font.id = 1;
  font.glyphs = {glyph.records()};
  font.codes = {'A'};
  font.advances = {512};
  // Tag 48 is DefineFont2.
  b.tag(48, swfwrite::defineFont2(font), true);
}

// The text is 20 pixels high in a 100 × 30 box, coloured 0x008000 so glyph pixels can be told from
// the white stage.
swfwrite::EditTextDef greenField(std::uint16_t id, const std::string& variable, const std::string& text) {
  swfwrite::EditTextDef e;
  e.id = id;
  e.font = 1;
  e.height = 20 * kPx;
  e.xmax = 100 * kPx;
  e.ymax = 30 * kPx;
  e.color = Rgba{0, 128, 0, 255};
  e.variable = variable;
  e.text = text;
  return e;
}

TEST(PlayerScripts, AnEditTextShowsItsVariableAndScriptsReadAndWriteItsText) {
  SwfBuilder b = stage(3);
  defineBoxFont(b);
  // Tag 37 is DefineEditText. Field 2 is bound to "msg" and starts empty; field 3 is bound to
  // "first" and starts with "AA".
  b.tag(37, swfwrite::defineEditText(greenField(2, "msg", "")));
  b.tag(37, swfwrite::defineEditText(greenField(3, "first", "AA")));
  Place shown;
  shown.character = 2;
  shown.name = "t";
  b.placeObject2(shown);
  Place second;
  second.character = 3;
  second.depth = 2;
  second.matrix = swfwrite::Matrix{};
  // The second field is moved down 30 pixels, so its text is probed near y 42.
  second.matrix->ty = 30 * kPx;
  b.placeObject2(second);
  b.doAction({script("push \"msg\", \"A\"\nsetVariable\npush \"first\"\ngetVariable\ntrace")});
  b.showFrame();
  b.doAction({script("push \"msg\", \"AA\"\nsetVariable\npush \"first\"\ngetVariable\ntrace\n"
                     "push \"t\"\ngetVariable\npush \"text\"\ngetMember\ntrace")});
  b.showFrame();
  b.doAction({script("push \"t\"\ngetVariable\npush \"text\", \"A\"\nsetMember\n"
                     "push \"msg\"\ngetVariable\ntrace\n"
                     "push \"t\"\ngetVariable\npush \"_x\"\ngetMember\ntrace\nstop")});
  b.showFrame().end();
  auto p = load(b);
  ASSERT_TRUE(p);
  std::string log;
  p->scriptHooks().trace = [&](const std::string& s) { log += s + "|"; };
  EXPECT_EQ(pixel(*p, 7, 12), 0x008000u) << "the first frame's script set the variable before it was drawn";
  // With msg set to "A" there is one glyph, so the second glyph position at x 17 is still empty.
  EXPECT_EQ(pixel(*p, 17, 12), 0xFFFFFFu);
  EXPECT_EQ(pixel(*p, 7, 42), 0x008000u);
  p->step();
  // msg became "AA", so a second glyph now fills x 17.
  EXPECT_EQ(pixel(*p, 17, 12), 0x008000u);
  p->step();
  EXPECT_EQ(pixel(*p, 17, 12), 0xFFFFFFu) << "the text written shows, and its variable follows";
  // The traces, frame by frame, are "first" before and after, t.text after msg became "AA", then
  // msg after t.text was written, and t._x.
  EXPECT_EQ(log, "AA|AA|AA|A|0|") << "a field gives its first text to a variable that does not exist";
}

TEST(PlayerScripts, CreateTextFieldMakesAFieldScriptsStyleAndRemove) {
  SwfBuilder b = stage(2);
  // The arguments are name, depth, x, y, width and height, so f covers 10..60 × 60..80.
  b.doAction({script(call("_root", "createTextField", {"\"f\"", "5", "10", "60", "50", "20"}) + "pop\n" +
                     "push \"f\"\ngetVariable\npush \"background\", true\nsetMember\n"
                     "push \"f\"\ngetVariable\npush \"backgroundColor\", 16711680\nsetMember\n"
                     "push \"f\"\ngetVariable\npush \"textColor\", 65280\nsetMember\n"
                     "push \"f\"\ngetVariable\npush \"htmlText\", \"<b>a&amp;b</b>\"\nsetMember\n"
                     "push \"f\"\ngetVariable\npush \"text\"\ngetMember\ntrace\n"
                     "push \"f\"\ngetVariable\npush \"textColor\"\ngetMember\ntrace\n"
                     "push \"f\"\ngetVariable\npush \"_width\"\ngetMember\ntrace\n"
                     "push \"f\"\ngetVariable\npush \"_name\"\ngetMember\ntrace\n"
                     "push \"f\"\ngetVariable\ntypeof\ntrace")});
  b.showFrame();
  b.doAction({script(call("f", "removeTextField", {}) + "pop\npush \"f\"\ngetVariable\ntypeof\ntrace\nstop")});
  b.showFrame().end();
  auto p = load(b);
  ASSERT_TRUE(p);
  std::string log;
  p->scriptHooks().trace = [&](const std::string& s) { log += s + "|"; };
  EXPECT_EQ(pixel(*p, 30, 70), 0xFF0000u) << "its background";
  // (30, 90) is below the field's 20-pixel height.
  EXPECT_EQ(pixel(*p, 30, 90), 0xFFFFFFu);
  p->step();
  // After removeTextField on frame 2 the background is gone, and typeof f becomes undefined.
  EXPECT_EQ(pixel(*p, 30, 70), 0xFFFFFFu);
  EXPECT_EQ(log, "<b>a&amp;b</b>|65280|50|f|object|undefined|")
      << "htmlText on a field that is not HTML is its text as written";
}

// Frame 3's "GotoFrame(1); Play" runs before frame 3 is drawn: the movie goes back to frame 2
// each time it reaches 3, so after the red first frame it stays green.
TEST(PlayerScripts, TheCorpusLoopGoesBackBeforeItsLastFrameIsDrawn) {
  const std::string path = std::string(TL_CORPUS_DIR) + "/freehep/fhll_avm1_gotoandplay_v5.swf";
  auto loaded = swf::Player::loadFile(path);
  // The test is skipped, not failed, when the corpus file cannot be loaded.
  if (!loaded.ok()) GTEST_SKIP() << "corpus movie not available: " << path;
  auto p = std::move(loaded).value();
  swf::View v;
  v.width = 40;
  v.height = 40;
  auto colour = [&] {
    swf::render::Surface s;
    p->draw(s, v);
    // The colour is sampled at the centre of the 40 × 40 view.
    std::uint32_t c = s.row(20)[20];
    int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, bl = c & 0xFF;
    // The movie's own shades: a clear lead of one channel names the colour.
    if (r > 150 && r > 2 * g && r > 2 * bl) return 'R';
    if (g > 100 && g > 2 * r && g > 2 * bl) return 'G';
    if (bl > 150 && bl > 2 * r && bl > 2 * g) return 'B';
    ADD_FAILURE() << std::hex << c;
    return '?';
  };
  std::string seen(1, colour());
  for (int i = 0; i < 8; ++i) {
    p->step();
    seen += colour();
  }
  EXPECT_EQ(seen, "RGGGGGGGG");
  // Frame index 1 is the movie's second frame, where each goto lands, and it keeps playing.
  EXPECT_EQ(p->currentFrame(), 1u);
  EXPECT_TRUE(p->isPlaying());
}

}  // namespace

namespace {

TEST(PlayerScripts, TheWindowsPointsMapToStagePixelsUnderScaleAndZoom) {
  // The four values are taken as xmin, xmax, ymin, ymax; 2000 × 1000 units make a 100 × 50-pixel
  // stage.
  swf::Rect stage{0, 2000, 0, 1000};  // 100 x 50 pixels
  struct Case {
    swf::ScaleMode mode;
    double zoom;
    // Worked cases for a 200 × 200 view. ShowAll scales by 2 to 200 × 100 with 50-pixel bars, so
    // (0,50) maps to (0,0). ExactFit scales x by 2 and y by 4. NoScale centres the stage at offset
    // (50, 75). Zoom 2 gives scale 4 about the centre, so view x 0 maps to 50 − 100/4 = 25.
    double viewX, viewY, stageX, stageY;
  } cases[] = {
      {swf::ScaleMode::ShowAll, 1, 100, 100, 50, 25},    // 200 x 200 view: scale 2, bars above and below
      {swf::ScaleMode::ShowAll, 1, 0, 50, 0, 0},
      {swf::ScaleMode::ExactFit, 1, 200, 200, 100, 50},
      {swf::ScaleMode::NoScale, 1, 50, 75, 0, 0},
      {swf::ScaleMode::ShowAll, 2, 100, 100, 50, 25},    // zoom keeps the centre
      {swf::ScaleMode::ShowAll, 2, 0, 100, 25, 25},
  };
  for (const Case& c : cases) {
    swf::View v;
    v.width = v.height = 200;
    v.scaleMode = c.mode;
    v.zoom = c.zoom;
    double x = -1, y = -1;
    ASSERT_TRUE(swf::viewToStage(stage, v, c.viewX, c.viewY, x, y));
    EXPECT_NEAR(x, c.stageX, 1e-6) << static_cast<int>(c.mode) << " zoom " << c.zoom;
    EXPECT_NEAR(y, c.stageY, 1e-6) << static_cast<int>(c.mode) << " zoom " << c.zoom;
  }
  swf::View empty;
  double x, y;
  // A default View with no size cannot be mapped, so the call reports failure.
  EXPECT_FALSE(swf::viewToStage(stage, empty, 0, 0, x, y));
}

}  // namespace
