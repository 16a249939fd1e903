// What scripts load into a playing movie: variables from a text, other movies into clips and
// levels. The player asks its fetch hook and is handed the bytes later; nothing waits.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "action_assembler.h"
#include "player_movie_fixture.h"
#include "swf/player/player.h"
#include "swf_writer/swf_writer.h"

namespace {

using namespace player_movie;
using swfwrite::Fill;
using swfwrite::Place;
using swfwrite::Rgba;
using swfwrite::ShapeBuilder;
using swfwrite::Styles;
using swfwrite::SwfBuilder;
using swfwrite::Tags;


// A player of `b` whose loads are recorded, not fetched, and whose traces are kept.
struct Loading {
  // Failure is reported with EXPECT, not ASSERT, since a constructor cannot end the test. `player`
  // then stays null, which is why every test asserts on it first.
  explicit Loading(const SwfBuilder& b, const std::string& folder = "C:\\movies\\") {
    auto loaded = swf::Player::load(b.fws());
    EXPECT_TRUE(loaded.ok());
    if (!loaded.ok()) return;
    player = std::move(loaded).value();
    // Relative addresses resolve against these two values. The tests below therefore expect a name
    // like vars.txt to reach the fetch hook as the folder followed by that name.
    player->scriptHooks().movieFolder = folder;
    player->scriptHooks().movieUrl = folder + "main.swf";
    // The hook only records the ticket and address, so every load stays pending until the test
    // calls answer. The lambda captures `this`, so a Loading must not be copied or moved once
    // built.
    player->scriptHooks().fetch = [this](std::uint32_t ticket, const std::string& address) {
      requests.emplace_back(ticket, address);
    };
    // Every trace ends with '|', so "undefined|" means exactly one trace, and of undefined.
    player->scriptHooks().trace = [this](const std::string& s) { log += s + "|"; };
  }
  // Delivers the bytes under the ticket of the i-th recorded request; at() throws if that request
  // was never made. Answering one index twice delivers the same ticket twice.
  void answer(std::size_t i, const std::string& bytes) {
    player->deliver(requests.at(i).first, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  }
  std::unique_ptr<swf::Player> player;
  std::vector<std::pair<std::uint32_t, std::string>> requests;
  std::string log;
};

// The built movie's uncompressed bytes, as a string so answer can deliver them.
std::string bytesOf(const SwfBuilder& b) {
  const swfwrite::Bytes bytes = b.fws();
  return std::string(bytes.begin(), bytes.end());
}

TEST(PlayerLoading, VariablesArriveLaterFromAFileBesideTheMovie) {
  SwfBuilder b = stage(3);
  b.doAction({script("push \"vars.txt\", 1, \"_root\"\ngetVariable\npush \"loadVariables\"\ncallMethod\npop\n"
                     "push \"a\"\ngetVariable\ntrace")});
  b.showFrame();
  b.showFrame();
  b.doAction({script("push \"a\"\ngetVariable\ntrace\npush \"name\"\ngetVariable\ntrace\nstop")});
  b.showFrame().end();
  Loading l(b);
  ASSERT_TRUE(l.player);
  // One step runs frame 1: loadVariables is called with one argument on _root, and the trace right
  // after it finds no `a`.
  l.player->step();
  ASSERT_EQ(l.requests.size(), 1u);
  EXPECT_EQ(l.requests[0].second, "C:\\movies\\vars.txt");
  EXPECT_EQ(l.log, "undefined|") << "nothing waits for the file";
  // UTF-8 from version 6 on, with the byte-order mark an editor may write.
  l.answer(0, "\xEF\xBB\xBF" "a=1+2&name=%E4%BD%A0%26\r\n");
  // Two steps reach frame 3, whose script traces `a` and `name`. By then the text is parsed: the
  // byte-order mark is dropped, '+' turns into a space and each %XX escape into its byte, so %26
  // becomes '&'.
  l.player->step();
  l.player->step();
  EXPECT_EQ(l.log, "undefined|1 2|\xE4\xBD\xA0&|");
}

TEST(PlayerLoading, AMovieLoadedIntoAClipTakesItsPlaceAndUnloadingEmptiesIt) {
  SwfBuilder child = stage(1, 6);
  defineRect(child, 1, Rgba{255, 0, 0, 255}, 0, 0, 10, 10);
  child.place(1, 1).doAction({script("push \"child \"\npush \"_x\"\ngetVariable\nadd2\ntrace\nstop")});
  child.showFrame().end();

  SwfBuilder b = stage(1);
  defineRect(b, 1, Rgba{0, 0, 255, 255}, 0, 0, 10, 10);
  Tags body;
  body.place(1, 1).showFrame().end();
  b.defineSprite(2, 1, body);
  Place holder;
  holder.character = 2;
  holder.name = "holder";
  // The holder stands 50 pixels right of the stage's left edge, so pixel (55, 5) falls inside its
  // 10×10 rectangle.
  holder.matrix = swfwrite::Matrix::translate(50 * kPx, 0);
  b.placeObject2(holder);
  b.doAction({script("push \"child.swf\", 1, \"holder\"\ngetVariable\npush \"loadMovie\"\ncallMethod\npop\nstop")});
  b.showFrame().end();
  Loading l(b);
  ASSERT_TRUE(l.player);
  l.player->step();
  ASSERT_EQ(l.requests.size(), 1u);
  EXPECT_EQ(l.requests[0].second, "C:\\movies\\child.swf");
  EXPECT_EQ(pixel(*l.player, 55, 5), 0x0000FFu) << "the clip shows what it had until the movie comes";
  // Delivery alone replaces the clip's content, so the pixel is red before any step. The child's
  // script only traces on the next step.
  l.answer(0, bytesOf(child));
  EXPECT_EQ(pixel(*l.player, 55, 5), 0xFF0000u);
  l.player->step();
  EXPECT_EQ(l.log, "child 50|") << "its scripts run as the clip, where the clip stands";

  l.log.clear();
  // A second delivery on the same ticket must change nothing and start no new request.
  l.answer(0, bytesOf(child));
  EXPECT_EQ(l.log, "") << "a ticket is answered once";
  EXPECT_EQ(l.requests.size(), 1u);
}

TEST(PlayerLoading, LevelsStackAboveTheRootAndLevelZeroReplacesTheMovie) {
  SwfBuilder above = stage(1, 6);
  defineRect(above, 1, Rgba{0, 255, 0, 255}, 0, 0, 20, 20);
  above.place(1, 1).doAction({script("stop")}).showFrame().end();

  SwfBuilder b = stage(4);
  defineRect(b, 1, Rgba{0, 0, 255, 255}, 0, 0, 100, 100);
  // A _level3 target loads into a level, not a clip. An absolute address reaches the fetch hook
  // unchanged.
  b.place(1, 1).doAction({script("push \"http://example.com/above.swf\", \"_level3\"\ngetUrl2 0")});
  b.showFrame();
  b.doAction({script("push \"_level3\"\ngetVariable\ntypeof\ntrace")});
  b.showFrame();
  // An empty address for _level3 unloads that level. A load into _level0 requests a movie to take
  // the root's place.
  b.doAction({script("push \"\", \"_level3\"\ngetUrl2 0\npush \"next.swf\", \"_level0\"\ngetUrl2 0\nstop")});
  b.showFrame();
  b.showFrame().end();
  Loading l(b);
  ASSERT_TRUE(l.player);
  l.player->settle();  // the first frame's actions
  ASSERT_EQ(l.requests.size(), 1u);
  EXPECT_EQ(l.requests[0].second, "http://example.com/above.swf");
  // The level-3 movie's green 20×20 square draws over the root's blue 100×100 one, which still
  // shows outside it.
  l.answer(0, bytesOf(above));
  EXPECT_EQ(pixel(*l.player, 10, 10), 0x00FF00u);
  EXPECT_EQ(pixel(*l.player, 50, 50), 0x0000FFu);
  l.player->step();
  EXPECT_EQ(l.log, "movieclip|");
  l.player->step();
  EXPECT_EQ(pixel(*l.player, 10, 10), 0x0000FFu) << "level 3 unloaded";
  ASSERT_EQ(l.requests.size(), 2u);
  EXPECT_EQ(l.requests[1].second, "C:\\movies\\next.swf");
  // The _level0 request is still unanswered here, so there is nothing to take.
  EXPECT_FALSE(l.player->takeReplacement());
  l.answer(1, "not a movie");
  EXPECT_FALSE(l.player->takeReplacement()) << "what is not a movie replaces nothing";
}

TEST(PlayerLoading, LevelZeroHandsTheNewMovieToTheWindow) {
  SwfBuilder b = stage(1);
  b.doAction({script("push \"next.swf\", \"_level0\"\ngetUrl2 0\nstop")});
  b.showFrame().end();
  Loading l(b);
  ASSERT_TRUE(l.player);
  l.player->step();
  ASSERT_EQ(l.requests.size(), 1u);
  SwfBuilder nextMovie = stage(2);
  nextMovie.showFrame().showFrame().end();
  const std::string next = bytesOf(nextMovie);
  l.answer(0, next);
  // takeReplacement hands over the delivered bytes unchanged, once; the second call gets nothing.
  std::optional<std::vector<std::uint8_t>> replacement = l.player->takeReplacement();
  ASSERT_TRUE(replacement);
  EXPECT_EQ(std::string(replacement->begin(), replacement->end()), next);
  EXPECT_FALSE(l.player->takeReplacement());
}

TEST(PlayerLoading, AScriptThatLoadsWithoutEndHasOnlyAFewRequestsOnTheWay) {
  SwfBuilder b = stage(2);
  // The loop never ends by itself. instructionsPerRun bounds each run, so one step makes as many
  // requests as the player lets be pending at once.
  const swfwrite::Bytes forever = script(
      "loop:\npush \"v.txt\", 1, \"_root\"\ngetVariable\npush \"loadVariables\"\ncallMethod\npop\njump loop");
  b.doAction({forever}).showFrame();
  b.doAction({forever}).showFrame().end();
  swf::PlayerOptions o;
  o.scripts.instructionsPerRun = 100'000;
  auto loaded = swf::Player::load(b.fws(), o);
  ASSERT_TRUE(loaded.ok());
  auto p = std::move(loaded).value();
  std::vector<std::uint32_t> tickets;
  p->scriptHooks().movieFolder = "C:\\m\\";
  p->scriptHooks().fetch = [&](std::uint32_t ticket, const std::string&) { tickets.push_back(ticket); };
  p->step();
  // The test expects 16 pending requests at most. Later loadVariables calls in the same run make
  // none.
  EXPECT_EQ(tickets.size(), 16u);
  p->deliver(tickets[0], std::nullopt);  // a failed load frees its place
  p->step();
  // One freed place allows exactly one more request on the next step, although the loop calls
  // loadVariables many more times.
  EXPECT_EQ(tickets.size(), 17u);
}

TEST(PlayerLoading, AddressesResolveAgainstTheMoviesPlace) {
  struct Case {
    std::string folder, movie, url;
    std::optional<std::string> address;
  };
  // Relative names are joined to the folder with backslashes, and a query is dropped. Against a
  // web movie, a name resolves in the movie's directory, and a leading '/' resolves at the host's
  // root. A script scheme, an absolute local path, a network share, an empty address or a movie
  // with no place all give nothing.
  const Case cases[] = {
      {"C:\\m\\", "C:\\m\\a.swf", "b.swf", "C:\\m\\b.swf"},
      {"C:\\m\\", "C:\\m\\a.swf", "sub/b.txt?x=1", "C:\\m\\sub\\b.txt"},
      {"C:\\m\\", "C:\\m\\a.swf", "http://h.com/x.swf", "http://h.com/x.swf"},
      {"", "http://h.com/d/a.swf?q=1", "b.txt", "http://h.com/d/b.txt"},
      {"", "http://h.com/d/a.swf", "/v.txt", "http://h.com/v.txt"},
      {"C:\\m\\", "C:\\m\\a.swf", "javascript:alert(1)", std::nullopt},
      {"C:\\m\\", "C:\\m\\a.swf", "C:\\windows\\win.ini", std::nullopt},
      {"C:\\m\\", "C:\\m\\a.swf", "\\\\server\\share\\x.swf", std::nullopt},
      {"C:\\m\\", "C:\\m\\a.swf", "", std::nullopt},
      {"", "", "b.swf", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(swf::resolveLoadAddress(c.folder, c.movie, c.url), c.address) << c.url << " from " << c.movie;
}

}  // namespace
