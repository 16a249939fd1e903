// Movies with scripts and buttons, played through the player: what the user sees and can do.
#include <gtest/gtest.h>

#include <string>

#include "action_assembler.h"
#include "swf/player/player.h"
#include "swf_writer/swf_writer.h"

namespace {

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

constexpr std::int32_t kPx = 20;
constexpr Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

SwfBuilder stage(std::uint16_t frames) {
  SwfBuilder b;
  b.version = 8;
  b.xmax = 100 * kPx;
  b.ymax = 100 * kPx;
  b.frameCount = frames;
  b.background(255, 255, 255);
  return b;
}

template <class T>
void defineRect(T& tags, std::uint16_t id, Rgba color, int x0, int y0, int x1, int y1) {
  ShapeBuilder s(3, Styles{{Fill::solid(color)}, {}});
  s.select(1, 0, 0).rectangle(x0 * kPx, y0 * kPx, x1 * kPx, y1 * kPx);
  tags.defineShape(id, s, x0 * kPx, x1 * kPx, y0 * kPx, y1 * kPx);
}

// Actions written by mnemonic, with the end action.
swfwrite::Bytes script(const std::string& source) { return AssembleActions(source + "\nend"); }

std::unique_ptr<swf::Player> load(const SwfBuilder& b, const swf::PlayerOptions& o = {}) {
  auto p = swf::Player::load(b.fws(), o);
  EXPECT_TRUE(p.ok()) << (p.ok() ? "" : p.error().message);
  return p.ok() ? std::move(p).value() : nullptr;
}

// The colour at a stage pixel of the drawn frame, 0xRRGGBB.
std::uint32_t pixel(swf::Player& p, int x, int y) {
  swf::View v;
  v.width = v.height = 100;
  v.stageColor = v.outsideColor = 0xFFFFFF;
  swf::render::Surface s;
  p.draw(s, v);
  return s.row(y)[x] & 0xFFFFFF;
}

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
  b.defineShape(4, hit, 20 * kPx, 60 * kPx, 20 * kPx, 60 * kPx);
  defineRect(b, 5, Rgba{128, 128, 128, 255}, 70, 70, 90, 90);
  b.defineButton2(10, {ButtonPart{1, 1, 1, {}}, ButtonPart{2, 2, 1, {}}, ButtonPart{4, 3, 1, {}}, ButtonPart{8, 4, 1, {}}},
                  {ButtonCondition{1u << 3, 0, script("play")}});
  b.place(10, 1).doAction({script("stop")}).showFrame();
  b.place(5, 2).doAction({script("stop")}).showFrame().end();
  return b;
}

TEST(PlayerScripts, APreloaderWaitsOnItsFirstFrameUntilItsButtonIsClicked) {
  auto p = load(preloader());
  ASSERT_TRUE(p);
  for (int i = 0; i < 5; ++i) p->step();
  EXPECT_EQ(p->currentFrame(), 0u);
  EXPECT_EQ(pixel(*p, 25, 50), 0xFF0000u) << "up state";
  EXPECT_EQ(p->cursor(), swf::Cursor::Arrow);

  p->mouseMove(25, 50);  // inside the triangle of the hit state
  EXPECT_EQ(p->cursor(), swf::Cursor::Hand);
  EXPECT_EQ(pixel(*p, 25, 50), 0x00FF00u) << "over state";
  p->mouseDown();
  EXPECT_EQ(pixel(*p, 25, 50), 0x0000FFu) << "down state";
  p->step();
  EXPECT_EQ(p->currentFrame(), 0u) << "a press alone does not play";
  p->mouseUp();
  p->step();
  p->step();
  EXPECT_EQ(p->currentFrame(), 1u);
  EXPECT_EQ(pixel(*p, 80, 80), 0x808080u);
}

TEST(PlayerScripts, TheButtonAnswersOnlyWhereItsHitShapeIsNotItsBounds) {
  auto p = load(preloader());
  ASSERT_TRUE(p);
  p->step();
  p->mouseMove(55, 25);  // inside the square's bounds, outside the triangle
  EXPECT_EQ(p->cursor(), swf::Cursor::Arrow);
  EXPECT_EQ(pixel(*p, 55, 25), 0xFF0000u);
  p->mouseDown();
  p->mouseUp();
  p->step();
  p->step();
  EXPECT_EQ(p->currentFrame(), 0u);
  // Rolling over and out again brings back the up state.
  p->mouseMove(25, 50);
  EXPECT_EQ(pixel(*p, 25, 50), 0x00FF00u);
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
  auto x = [&] { return p->displayList().at(1).matrix.tx / kPx; };
  p->step();
  p->step();
  EXPECT_EQ(x(), 0);
  p->keyDown(39, 0);
  p->step();
  p->step();
  p->step();
  EXPECT_EQ(x(), 15);
  p->keyUp(39);
  p->step();
  EXPECT_EQ(x(), 15);
  EXPECT_EQ(pixel(*p, 17, 5), 0x0000FFu);
  EXPECT_EQ(pixel(*p, 5, 5), 0xFFFFFFu);
}

TEST(PlayerScripts, AScriptThatLoopsForeverIsAbandonedAndTheMovieGoesOn) {
  SwfBuilder b = stage(2);
  defineRect(b, 1, kGreen, 0, 0, 100, 100);
  b.doAction({script("loop:\njump loop")}).showFrame();
  b.place(1, 1).doAction({script("stop")}).showFrame().end();
  swf::PlayerOptions o;
  o.scripts.instructionsPerRun = 200'000;
  auto p = load(b, o);
  ASSERT_TRUE(p);
  p->step();
  p->step();
  EXPECT_EQ(p->currentFrame(), 1u);
  EXPECT_EQ(pixel(*p, 50, 50), 0x00FF00u);
}

TEST(PlayerScripts, InitActionsRunFirstThenFrameScriptsThenClipEvents) {
  SwfBuilder b = stage(1);
  Tags body;
  body.showFrame().end();
  b.defineSprite(2, 1, body);
  b.doInitAction(2, script("push \"init\"\ntrace"));
  Place clip;
  clip.character = 2;
  clip.name = "c";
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
  EXPECT_EQ(log, "enterFrame|") << "init and frame actions run once on a one-frame movie that stops";
}

TEST(PlayerScripts, ScriptsMakeMoveAndRemoveClips) {
  SwfBuilder b = stage(1);
  defineRect(b, 1, kRed, 0, 0, 10, 10);
  Tags body;
  body.place(1, 1).showFrame().end();
  b.defineSprite(2, 1, body);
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
  EXPECT_EQ(log, "40|");
  EXPECT_EQ(pixel(*p, 45, 5), 0xFF0000u);
  EXPECT_EQ(pixel(*p, 45, 65), 0xFF0000u);
  EXPECT_EQ(pixel(*p, 5, 5), 0xFFFFFFu);
}

TEST(PlayerScripts, TheCorpusLoopShowsRedOnceThenGreenAndBlueInTurn) {
  const std::string path = std::string(TL_CORPUS_DIR) + "/freehep/fhll_avm1_gotoandplay_v5.swf";
  auto loaded = swf::Player::loadFile(path);
  if (!loaded.ok()) GTEST_SKIP() << "corpus movie not available: " << path;
  auto p = std::move(loaded).value();
  swf::View v;
  v.width = 40;
  v.height = 40;
  auto colour = [&] {
    swf::render::Surface s;
    p->draw(s, v);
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
  EXPECT_EQ(seen, "RGBGBGBGB");
}

}  // namespace

namespace {

TEST(PlayerScripts, TheWindowsPointsMapToStagePixelsUnderScaleAndZoom) {
  swf::Rect stage{0, 2000, 0, 1000};  // 100 x 50 pixels
  struct Case {
    swf::ScaleMode mode;
    double zoom;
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
  EXPECT_FALSE(swf::viewToStage(stage, empty, 0, 0, x, y));
}

}  // namespace
