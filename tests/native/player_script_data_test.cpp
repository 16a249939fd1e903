// What the player does for the data classes of scripts: text fetched into XML objects, movies
// fetched for a MovieClipLoader, shared objects in the movie's folder, the view's size for
// noScale movies, and text formats on fields.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "avm1_mini_script.h"
#include "base/file_io.h"
#include "player_movie_fixture.h"
#include "swf/player/player.h"
#include "swf_writer/swf_writer.h"

namespace {

using namespace player_movie;
using swfwrite::Place;
using swfwrite::SwfBuilder;
using swfwrite::Tags;

// MiniScript source is compiled to mnemonics, which script() then assembles with the end action.
swfwrite::Bytes program(const std::string& source) { return script(avm1test::MiniScript::compile(source)); }

// A player whose fetches are recorded and answered by the test, with its traces kept.
struct Session {
  // soFolder defaults to empty. The shared-object test's last block shows that flush then reports
  // false.
  explicit Session(const SwfBuilder& b, const std::string& soFolder = "") {
    auto loaded = swf::Player::load(b.fws());
    EXPECT_TRUE(loaded.ok());
    if (!loaded.ok()) return;
    player = std::move(loaded).value();
    swf::ScriptHooks& h = player->scriptHooks();
    h.movieFolder = "C:\\movies\\";
    h.movieUrl = "C:\\movies\\main.swf";
    // Both hooks capture `this`, so a Session must stay where it was built.
    h.fetch = [this](std::uint32_t ticket, const std::string& address) { requests.emplace_back(ticket, address); };
    h.trace = [this](const std::string& s) { log += s + "|"; };
    h.sharedObjectFolder = soFolder;
  }
  // nullopt delivers a failed load, which the XML and MovieClipLoader tests use to reach
  // onLoad(false) and onLoadError.
  void answer(std::size_t i, const std::optional<std::string>& bytes) {
    std::optional<std::vector<std::uint8_t>> v;
    if (bytes) v.emplace(bytes->begin(), bytes->end());
    player->deliver(requests.at(i).first, v);
  }
  // Returns the traces so far and empties the log, so each expectation sees only what happened
  // since the previous one.
  std::string taken() { return std::exchange(log, ""); }
  std::unique_ptr<swf::Player> player;
  std::vector<std::pair<std::uint32_t, std::string>> requests;
  std::string log;
};

// The appended stop() keeps the one-frame movie from looping and running its script again on later
// steps.
SwfBuilder oneFrame(const std::string& source, std::uint8_t version = 8) {
  SwfBuilder b = stage(1, version);
  b.doAction({program(source + "; stop();")});
  b.showFrame().end();
  return b;
}

TEST(PlayerScriptData, XmlLoadsThroughTheFetchHook) {
  Session s(oneFrame("x = new XML(); x.onLoad = function(ok) { trace(ok + \" \" + this.firstChild.nodeName); };"
                     "x.load(\"data.xml\"); y = new XML(); y.onLoad = function(ok) { trace(\"y \" + ok); }; y.load(\"none.xml\");"
                     "trace(new XML().load(\"C:\\\\elsewhere.xml\"))"));
  ASSERT_TRUE(s.player);
  // One step runs the script. Two loads become requests, while load of an absolute local path
  // returns false at once and requests nothing.
  s.player->step();
  EXPECT_EQ(s.taken(), "false|") << "an absolute local path is not the movie's to read";
  ASSERT_EQ(s.requests.size(), 2u);
  EXPECT_EQ(s.requests[0].second, "C:\\movies\\data.xml");
  // Answered in reverse order. Each onLoad fires inside deliver, in the order of delivery, not of
  // request.
  s.answer(1, std::nullopt);
  s.answer(0, std::string("<root><a/></root>"));
  EXPECT_EQ(s.taken(), "y false|true root|");
  s.answer(0, std::string("<again/>"));
  EXPECT_EQ(s.taken(), "") << "a ticket is answered once";
}

TEST(PlayerScriptData, MovieClipLoaderHearsInitAfterTheFirstFrame) {
  SwfBuilder child = stage(1, 8);
  child.doAction({program("trace(\"child frame\"); stop();")});
  child.showFrame().end();
  const swfwrite::Bytes childBytes = child.fws();

  SwfBuilder b = stage(1);
  Tags body;
  body.showFrame().end();
  b.defineSprite(2, 1, body);
  Place holder;
  holder.character = 2;
  holder.name = "holder";
  b.placeObject2(holder);
  b.doAction({program("l = new Object(); l.onLoadComplete = function(t) { trace(\"complete \" + t); };"
                      "l.onLoadInit = function(t) { trace(\"init \" + t); };"
                      "l.onLoadError = function(t, e) { trace(\"error \" + e); };"
                      "m = new MovieClipLoader(); m.addListener(l); m.loadClip(\"child.swf\", holder); m.loadClip(\"gone.swf\", holder);"
                      "stop();")});
  b.showFrame().end();
  Session s(b);
  ASSERT_TRUE(s.player);
  s.player->step();
  ASSERT_EQ(s.requests.size(), 2u);
  // The second loadClip's request fails first, and onLoadError receives the reason URLNotFound.
  s.answer(1, std::nullopt);
  EXPECT_EQ(s.taken(), "error URLNotFound|");
  s.answer(0, std::string(childBytes.begin(), childBytes.end()));
  // Within this one delivery: complete is heard, the child's first frame runs and traces, and only
  // then init.
  EXPECT_EQ(s.taken(), "complete _level0.holder|child frame|init _level0.holder|");
}

TEST(PlayerScriptData, SharedObjectsLiveInTheMoviesFolder) {
  // A folder per process keeps parallel runs apart. It is emptied first so no earlier run's files
  // are read.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("tl_so_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string folder = dir.string() + "/";
  {
    // flush writes game.sol at once and returns true. atEnd is only changed, never flushed, so its
    // file must appear only once this block destroys the Session and its player.
    Session s(oneFrame("so = SharedObject.getLocal(\"game\"); so.data.best = 42; trace(so.flush());"
                       "SharedObject.getLocal(\"atEnd\", \"/\").data.v = \"kept\""),
              folder);
    ASSERT_TRUE(s.player);
    s.player->step();
    EXPECT_EQ(s.taken(), "true|");
    EXPECT_TRUE(std::filesystem::exists(dir / "game.sol"));
    EXPECT_FALSE(std::filesystem::exists(dir / "atEnd.sol")) << "written when the movie ends";
  }
  EXPECT_TRUE(std::filesystem::exists(dir / "atEnd.sol"));
  {
    // A second player with the same folder reads back both values the first one kept.
    Session s(oneFrame("trace(SharedObject.getLocal(\"game\").data.best); trace(SharedObject.getLocal(\"atEnd\").data.v)"), folder);
    ASSERT_TRUE(s.player);
    s.player->step();
    EXPECT_EQ(s.taken(), "42|kept|");
  }
  {
    Session s(oneFrame("trace(SharedObject.getLocal(\"game\").flush())"));  // no folder: nothing kept
    ASSERT_TRUE(s.player);
    s.player->step();
    EXPECT_EQ(s.taken(), "false|");
  }
  std::filesystem::remove_all(dir);
}

TEST(PlayerScriptData, FolderNamesDifferPerMovieAndArePlain) {
  // Each name starts with the movie's file name, without extension, and '_'. The same file name
  // from a local path and from a web address still gives different names.
  const std::string a = swf::sharedObjectFolderName("C:\\games\\tank.swf");
  const std::string b = swf::sharedObjectFolderName("http://example.com/games/tank.swf?v=2");
  // The path holds non-ASCII bytes and a '..' segment; the name still comes from the last part,
  // and every name holds only letters, digits, '_' and '-'.
  const std::string c = swf::sharedObjectFolderName("C:\\\xD3\xCE\xCF\xB7\\..\\x.swf");
  EXPECT_EQ(a.rfind("tank_", 0), 0u);
  EXPECT_EQ(b.rfind("tank_", 0), 0u);
  EXPECT_NE(a, b);
  EXPECT_EQ(c.rfind("x_", 0), 0u);
  for (const std::string& name : {a, b, c})
    for (char ch : name) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '-') << name;
  // An empty address falls back to the prefix movie_.
  EXPECT_EQ(swf::sharedObjectFolderName("").rfind("movie_", 0), 0u);
}

TEST(PlayerScriptData, NoScaleMoviesHearTheViewResize) {
  Session s(oneFrame("l = new Object(); l.onResize = function() { trace(Stage.width + \"x\" + Stage.height); };"
                     "Stage.addListener(l)"));
  ASSERT_TRUE(s.player);
  s.player->step();
  // Under the default scale mode, a resize reaches no listener.
  s.player->viewResized(300, 200);
  EXPECT_EQ(s.taken(), "") << "a scaled movie keeps its size";
  Session n(oneFrame("Stage.scaleMode = \"noScale\"; l = new Object(); l.onResize = function() { trace(Stage.width + \"x\" + Stage.height); };"
                     "Stage.addListener(l)"));
  ASSERT_TRUE(n.player);
  n.player->step();
  // Two resizes to the same size give one onResize, so only a change of size is reported.
  n.player->viewResized(300, 200);
  n.player->viewResized(300, 200);
  EXPECT_EQ(n.taken(), "300x200|");
}

TEST(PlayerScriptData, TextFormatChangesTheField) {
  Session s(oneFrame("_root.createTextField(\"t\", 1, 0, 0, 100, 20); f = new TextFormat(); f.size = 30; f.color = 0xFF0000;"
                     "f.align = \"center\"; f.font = \"SimSun\"; f.bold = true; t.setTextFormat(f); g = t.getTextFormat();"
                     "trace(g.size + \" \" + g.color + \" \" + g.align + \" \" + g.font + \" \" + g.bold + \" \" + g.italic);"
                     "trace(t.textColor)"));
  ASSERT_TRUE(s.player);
  s.player->step();
  // The colour reads back as 16711680, the decimal of 0xFF0000. italic is false because it was
  // never set, and the field's textColor follows the format's colour.
  EXPECT_EQ(s.taken(), "30 16711680 center SimSun true false|16711680|");
}

}  // namespace

namespace {

// Where a red 10×10 square at the stage's top left lands in a 300×200 view: its first red
// pixel and its width.
struct SquareInView {
  // -1 means no red pixel was found; width then stays 0.
  int x = -1, y = -1, width = 0;
};

// Black outside the stage tells the stage from the margin. Rows are scanned top-down for the first
// red pixel, then the red run to its right is counted.
SquareInView drawSquare(swf::Player& player, swf::ScaleMode hostMode) {
  swf::View v;
  v.width = 300;
  v.height = 200;
  v.scaleMode = hostMode;
  v.stageColor = 0xFFFFFF;
  v.outsideColor = 0x000000;
  swf::render::Surface s;
  player.draw(s, v);
  SquareInView found;
  // `found.x < 0` stops the outer loop once the inner one has broken on a find.
  for (int y = 0; y < 200 && found.x < 0; ++y)
    for (int x = 0; x < 300; ++x)
      if ((s.row(y)[x] & 0xFFFFFF) == 0xFF0000) {
        found.x = x;
        found.y = y;
        break;
      }
  if (found.x >= 0)
    while (found.x + found.width < 300 && (s.row(found.y)[found.x + found.width] & 0xFFFFFF) == 0xFF0000) ++found.width;
  return found;
}

}  // namespace

TEST(PlayerScriptData, StageScaleModeAndAlignLayTheStageOutInTheView) {
  struct Case {
    const char* script;
    swf::ScaleMode hostMode;
    const char* readBack;
    SquareInView square;
  };
  // The 100×100 stage sits in a 300×200 view. showAll scales by 200/100 = 2 and centres at
  // (300-200)/2 = 50, so the square is 20 wide at x 50. noScale centres the unscaled stage at
  // (100, 50), and BR puts it at (200, 100). exactFit stretches 3× across, giving width 30 at 0. A
  // known mode set by the script overrides the host's, and mode and align are read
  // case-insensitively.
  const Case cases[] = {
      {"", swf::ScaleMode::ShowAll, "showAll,", {50, 0, 20}},                // twice the size, centred
      {"Stage.scaleMode = \"noScale\"", swf::ScaleMode::ShowAll, "noScale,", {100, 50, 10}},
      {"Stage.scaleMode = \"NOSCALE\"; Stage.align = \"lt\"", swf::ScaleMode::ShowAll, "noScale,TL", {0, 0, 10}},
      {"Stage.scaleMode = \"noScale\"; Stage.align = \"BR\"", swf::ScaleMode::ShowAll, "noScale,BR", {200, 100, 10}},
      {"Stage.align = \"L\"", swf::ScaleMode::ShowAll, "showAll,L", {0, 0, 20}},
      {"Stage.align = \"T\"", swf::ScaleMode::ExactFit, "exactFit,T", {0, 0, 30}},  // stretched: nothing to align
      {"Stage.scaleMode = \"exactFit\"", swf::ScaleMode::NoScale, "exactFit,", {0, 0, 30}},
      {"Stage.scaleMode = \"zoom\"", swf::ScaleMode::ShowAll, "showAll,", {50, 0, 20}},  // unknown: no change
      {"Stage.scaleMode = \"showAll\"", swf::ScaleMode::ExactFit, "showAll,", {50, 0, 20}},
  };
  for (const Case& c : cases) {
    SwfBuilder b = stage(1);
    defineRect(b, 1, swfwrite::Rgba{255, 0, 0, 255}, 0, 0, 10, 10);
    b.place(1, 1);
    b.doAction({program(std::string(c.script) + "; trace(Stage.scaleMode + \",\" + Stage.align); stop();")});
    b.showFrame().end();
    Session s(b);
    ASSERT_TRUE(s.player);
    drawSquare(*s.player, c.hostMode);  // the first draw runs the frame's script
    EXPECT_EQ(s.taken(), std::string(c.readBack) + "|") << c.script;
    // The second draw is the one measured, after the script has set the mode.
    const SquareInView square = drawSquare(*s.player, c.hostMode);
    EXPECT_EQ(square.x, c.square.x) << c.script;
    EXPECT_EQ(square.y, c.square.y) << c.script;
    EXPECT_EQ(square.width, c.square.width) << c.script;
  }
}

TEST(PlayerScriptData, PointerFollowsTheScriptsLayoutUntilTheHostChoosesAScaleMode) {
  Session s(oneFrame("Stage.scaleMode = \"noScale\"; Stage.align = \"TL\""));
  ASSERT_TRUE(s.player);
  swf::View v;
  v.width = 300;
  v.height = 200;
  v.scaleMode = swf::ScaleMode::ShowAll;
  swf::render::Surface surface;
  s.player->draw(surface, v);
  double x = 0, y = 0;
  // With noScale and TL from the script, view and stage pixels coincide, although the host's view
  // asks for showAll.
  ASSERT_TRUE(s.player->viewToStage(v, 5, 7, x, y));
  EXPECT_DOUBLE_EQ(x, 5);
  EXPECT_DOUBLE_EQ(y, 7);
  // The window's menu picks a mode: the host's stands again (twice the size, centred; the
  // alignment the script set stays).
  s.player->hostScaleModeChosen();
  // showAll now scales by 2, and with TL still set the stage starts at the view's left edge: view
  // (10, 10) / 2 gives stage (5, 5).
  ASSERT_TRUE(s.player->viewToStage(v, 10, 10, x, y));
  EXPECT_DOUBLE_EQ(x, 5);
  EXPECT_DOUBLE_EQ(y, 5);
}
