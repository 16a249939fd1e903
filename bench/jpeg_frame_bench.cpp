// jpeg_frame_bench [movie.swf]
//
// A frame of a JPEG music video (ffmpeg's mjpeg movies: one DefineBitsJPEG2 per frame under one
// id): the player's cost to show a new frame (step, decode the frame's picture, draw it into a
// view of the stage's size) over the cost of decoding the same pictures alone. Both walk the same
// frames in this run, alternating rounds, so a busy machine slows both alike. The ratio is what
// drawing and the player's bookkeeping add to the decoder.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "swf/player/bitmap_reader.h"
#include "swf/player/player.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1]
                                    : std::string(TL_CORPUS_DIR) +
                                          "/ffmpeg/mjpeg_mp3_320x240_12fps_10s.swf";
  auto loaded = swf::Player::loadFile(path);
  if (!loaded) {
    std::fprintf(stderr, "jpeg_frame_bench: %s: %s\n", path.c_str(), loaded.error().message.c_str());
    return 1;
  }
  swf::Player& player = **loaded;
  const swf::Movie& movie = player.movie();
  std::vector<swf::Tag> pictures;
  for (const swf::Frame& f : movie.frames)
    for (const swf::Tag& t : f.displayTags)
      if (swf::isBitmapTag(t.code)) pictures.push_back(t);
  if (pictures.empty()) {
    std::fprintf(stderr, "jpeg_frame_bench: %s holds no bitmaps\n", path.c_str());
    return 1;
  }
  const std::uint32_t frames = std::min<std::uint32_t>(player.totalFrames(), 24);
  swf::View view;
  view.width = static_cast<int>(std::lround(movie.header.frameRect.width() / 20.0));
  view.height = static_cast<int>(std::lround(movie.header.frameRect.height() / 20.0));
  swf::render::Surface surface;

  double best[2] = {1e9, 1e9};
  for (int round = 0; round < 10; ++round) {
    auto t0 = Clock::now();
    player.rewind();
    for (std::uint32_t i = 0; i < frames; ++i) {
      player.draw(surface, view);
      player.step();
    }
    best[0] = std::min(best[0], seconds(t0) / frames);

    t0 = Clock::now();
    std::size_t decoded = 0;
    for (std::uint32_t i = 0; i < frames; ++i) {
      const swf::Tag& t = pictures[i % pictures.size()];
      decoded += swf::readBitmap(t.code, movie.payload(t), {}).ok();
    }
    best[1] = std::min(best[1], seconds(t0) / frames);
    if (decoded != frames) std::fprintf(stderr, "jpeg_frame_bench: a picture did not decode\n");
  }
  std::printf("%s, %ux%u view, %u frames\n", path.c_str(), view.width, view.height, frames);
  std::printf("frame shown (step, decode, draw): %8.3f ms\n", best[0] * 1e3);
  std::printf("decode alone:                     %8.3f ms\n", best[1] * 1e3);
  std::printf("ratio: %.2f\n", best[0] / best[1]);
  return 0;
}
