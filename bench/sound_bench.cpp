// The player's processor time while playing a music video with its sound: the output asks
// for 10 ms of sound at a time, the player follows the sound and draws each new frame at the
// stage size. Printed against two baselines measured in the same run: decoding the soundtrack
// alone (the same stream blocks through the same decoder), and the movie's length (real time).
// A benchmark, not a test: build/release/sound_bench [movie].
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "swf/format/sound_tags.h"
#include "swf/player/player.h"
#include "swf/sound/sound_decode.h"

namespace {

double cpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

double playWithSound(const std::string& path, double& movieSeconds) {
  auto loaded = swf::Player::loadFile(path);
  if (!loaded) return -1;
  swf::Player& player = **loaded;
  player.setLoop(false);
  player.setSoundOutput(true);
  swf::View view{};
  const auto& r = player.movie().header.frameRect;
  view.width = static_cast<int>(std::clamp<std::int64_t>(r.width() / 20, 1, 2000));
  view.height = static_cast<int>(std::clamp<std::int64_t>(r.height() / 20, 1, 2000));
  swf::render::Surface surface;
  std::vector<std::int16_t> piece(441 * 2);
  std::uint64_t drawn = ~0ull;
  const std::uint32_t last = std::max<std::uint32_t>(player.totalFrames(), 1) - 1;
  const double start = cpuSeconds();
  std::uint64_t pieces = 0;
  while (player.currentFrame() < last && pieces < 100000) {
    player.mix(piece.data(), 441);
    ++pieces;
    player.advance(std::chrono::milliseconds(10));
    if (player.changes() != drawn) {
      player.draw(surface, view);
      drawn = player.changes();
    }
  }
  movieSeconds = pieces * 0.01;
  return cpuSeconds() - start;
}

double decodeOnly(const std::string& path) {
  auto movie = swf::loadMovieFile(path);
  if (!movie) return -1;
  const double start = cpuSeconds();
  std::optional<swf::sound::StreamBlockDecoder> decoder;
  std::vector<std::int16_t> pcm;
  for (const swf::Tag& t : movie->tags) {
    auto payload = movie->payload(t);
    if (t.code == swf::tag::SoundStreamHead || t.code == swf::tag::SoundStreamHead2) {
      if (auto head = swf::readSoundStreamHead(payload)) decoder.emplace(head->fields, head->samplesPerBlock);
    } else if (t.code == swf::tag::SoundStreamBlock && decoder) {
      pcm.clear();
      decoder->decodeBlock(payload.data(), payload.size(), pcm);
    }
  }
  return cpuSeconds() - start;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string movie = argc > 1 ? argv[1]
                                     : std::string(TL_CORPUS_DIR) + "/ffmpeg/flv1_mp3_550x400_24fps_10s.swf";
  if (!std::filesystem::exists(movie)) {
    std::printf("sound_bench: no movie at %s\n", movie.c_str());
    return 1;
  }
  // Best of three runs of each, alternating, so a busy machine slows both alike.
  double play = 1e9, decode = 1e9, seconds = 0;
  for (int run = 0; run < 3; ++run) {
    play = std::min(play, playWithSound(movie, seconds));
    decode = std::min(decode, decodeOnly(movie));
  }
  if (play < 0 || decode < 0) {
    std::printf("sound_bench: cannot load %s\n", movie.c_str());
    return 1;
  }
  std::printf("%s: %.2f s of movie\n", movie.c_str(), seconds);
  std::printf("  playing with sound: %.3f s of processor (%.1f%% of real time)\n", play, 100 * play / seconds);
  std::printf("  decoding the soundtrack alone: %.3f s (%.2f%% of real time)\n", decode, 100 * decode / seconds);
  std::printf("  ratio playing / decoding alone: %.1f\n", play / std::max(decode, 1e-6));
  return 0;
}
