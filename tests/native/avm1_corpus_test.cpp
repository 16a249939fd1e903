// Frame actions of real movies made by other tools, run through the interpreter.
#include <string>

#include "avm1_script.h"
#include "swf/format/movie.h"

namespace avm1test {
namespace {

TEST(Avm1Corpus, TheLoopBackFrameGoesToItsSecondFrameAndPlays) {
  const std::string path = std::string(TL_CORPUS_DIR) + "/freehep/fhll_avm1_gotoandplay_v5.swf";
  auto movie = swf::loadMovieFile(path);
  if (!movie.ok()) GTEST_SKIP() << "corpus movie not available: " << path;
  ScriptRun r(movie->header.version);
  int blocks = 0;
  for (const swf::Tag& t : movie->tags) {
    if (t.code != swf::tag::DoAction) continue;
    ++blocks;
    EXPECT_TRUE(r.vm.runActions(1, movie->payload(t), movie->header.version)) << r.vm.lastProblem();
  }
  EXPECT_EQ(blocks, 1);
  EXPECT_EQ(r.host.logged(), "gotoAndStop  1|play ");
}

}  // namespace
}  // namespace avm1test
