// The Sorenson H.263 movies of the corpus that ffmpeg wrote (one VideoFrame per frame), drawn
// by the player against ffmpeg's own decode of the same frames, and the same frames reached by
// gotos in every order. ffmpeg, the program, is the oracle of this test only.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "picture_psnr.h"
#include "swf/player/frame_export.h"
#include "swf/player/player.h"

namespace {

namespace fs = std::filesystem;

// ffmpeg's picture of video frame `index` (0-based) as RGB bytes; empty when it gives none.
std::vector<std::uint8_t> ffmpegFrame(const fs::path& movie, std::uint32_t index, const fs::path& out) {
  const std::string command = "ffmpeg -loglevel error -y -i '" + movie.string() + "' -vf 'select=eq(n\\," +
                              std::to_string(index) + ")' -frames:v 1 -f rawvideo -pix_fmt rgb24 '" +
                              out.string() + "' </dev/null";
  if (std::system(command.c_str()) != 0) return {};
  std::ifstream in(out, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using picture_test::psnr;

std::vector<std::uint8_t> drawn(swf::Player& player) {
  swf::View view;
  view.width = static_cast<int>(player.movie().header.frameRect.width() / 20);
  view.height = static_cast<int>(player.movie().header.frameRect.height() / 20);
  swf::render::Surface surface;
  player.draw(surface, view);
  return swf::toRgba(surface);
}

std::vector<fs::path> sorensonMovies() {
  std::vector<fs::path> movies;
  const fs::path dir = fs::path(TL_CORPUS_DIR) / "ffmpeg";
  if (!fs::exists(dir)) return movies;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() == ".swf" && (name.rfind("flv1_", 0) == 0 || name.rfind("avm2_flv1_", 0) == 0))
      movies.push_back(entry.path());
  }
  return movies;
}

TEST(VideoCorpus, SorensonMoviesMatchFfmpegAtFirstTenthAndLastFrame) {
  const std::vector<fs::path> movies = sorensonMovies();
  if (movies.empty()) GTEST_SKIP() << "no corpus";
  if (std::system("ffmpeg -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ffmpeg to compare with";
  const fs::path out = fs::temp_directory_path() / ("tl_video_frame_" + std::to_string(::getpid()) + ".rgb");
  for (const fs::path& movie : movies) {
    SCOPED_TRACE(movie.filename().string());
    auto player = swf::Player::loadFile(movie.string());
    ASSERT_TRUE(player.ok()) << player.error().message;
    const std::uint32_t last = (*player)->totalFrames() - 1;
    // Played there, frame after frame.
    std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> played;
    for (std::uint32_t frame : {0u, 9u, last}) {
      while ((*player)->currentFrame() < frame) (*player)->step();
      ASSERT_EQ((*player)->currentFrame(), frame);
      std::vector<std::uint8_t> ours = drawn(**player);
      const std::vector<std::uint8_t> theirs = ffmpegFrame(movie, frame, out);
      ASSERT_EQ(theirs.size() / 3, ours.size() / 4) << "frame " << frame;
      const double db = psnr(ours, theirs);
      std::printf("PSNR %-40s frame %4u %6.2f dB against ffmpeg\n", movie.filename().c_str(), frame + 1, db);
      EXPECT_GE(db, 30) << "frame " << frame;
      played.emplace_back(frame, std::move(ours));
    }
    // Reached by gotos, backwards and forwards: the same pictures.
    for (std::size_t i : {2u, 0u, 1u, 2u, 1u}) {
      (*player)->gotoFrame(played[i].first);
      EXPECT_EQ(drawn(**player), played[i].second) << "goto frame " << played[i].first;
    }
  }
  fs::remove(out);
}

}  // namespace
