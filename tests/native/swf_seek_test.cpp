// Seeking gives what playing gives: for our fixtures and every movie of the corpus, the picture
// after GotoFrame(N) equals the picture after playing from the first frame to N.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "seek_check.h"
#include "swf/player/player.h"
#include "swf_writer/swf_writer.h"

namespace {

using swftest::expectSeekEqualsPlay;
using swfwrite::Matrix;
using swfwrite::Place;
using swfwrite::Rgba;

TEST(Seek, FixturesSeekToWhatPlayingShows) {
  // A root without scripts whose sprites arrive, run and leave at different frames.
  swfwrite::SwfBuilder b;
  b.xmax = b.ymax = 2000;
  b.frameCount = 12;
  for (std::uint16_t id : {1, 2}) {
    swfwrite::ShapeBuilder s(3, swfwrite::Styles{{swfwrite::Fill::solid(Rgba{std::uint8_t(id * 100), 0, 0})}, {}});
    s.select(1, 0, 0).rectangle(0, 0, 200, 200);
    b.defineShape(id, s, 0, 200, 0, 200);
  }
  swfwrite::Tags walker;
  for (int f = 0; f < 5; ++f) {
    Place p;
    p.depth = 1;
    p.matrix = Matrix::translate(f * 300, 0);
    if (f == 0) p.character = 1; else p.move = true;
    walker.placeObject2(p);
    walker.showFrame();
  }
  walker.end();
  b.defineSprite(10, 5, walker);
  for (int f = 0; f < 12; ++f) {
    Place p;
    p.depth = static_cast<std::uint16_t>(1 + f % 3);
    p.character = f % 4 == 3 ? 2 : 10;
    p.matrix = Matrix::translate(0, f * 120);
    if (f % 5 == 4) b.removeObject2(static_cast<std::uint16_t>(1 + (f + 1) % 3));
    b.placeObject2(p);
    b.showFrame();
  }
  b.end();
  EXPECT_EQ(expectSeekEqualsPlay(b.fws(), "sprites"), 12);
}

TEST(Seek, CorpusMoviesSeekToWhatPlayingShows) {
  const std::filesystem::path dir = TL_CORPUS_DIR;
  if (!std::filesystem::exists(dir)) GTEST_SKIP() << "no corpus at " << dir;
  int movies = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (entry.path().extension() != ".swf") continue;
    auto movie = swf::loadMovieFile(entry.path().string());
    if (!movie.ok()) continue;
    SCOPED_TRACE(entry.path().string());
    std::vector<std::uint8_t> bytes(movie->data);  // the uncompressed image loads as FWS
    bytes[0] = 'F';
    EXPECT_GT(expectSeekEqualsPlay(bytes, entry.path().filename().string()), 0);
    ++movies;
  }
  EXPECT_GT(movies, 20);
}

}  // namespace
