// libFuzzer target over the movie engine: container (FWS/CWS/ZWS with our LZMA decoder),
// header, tag walk, frame actions, the timeline, CheckSwfHeader, and the player: every frame
// played with its scripts and drawn at a small size, with mouse and keys from the input's
// bytes, then seeks.
// Built and run by scripts/fuzz.sh (clang++ -fsanitize=fuzzer,address,undefined).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "swf/format/check_swf_header.h"
#include "swf/format/movie.h"
#include "swf/player/player.h"
#include "swf/player/timeline.h"

namespace {

void require(bool ok) {
  if (!ok) std::abort();  // an invariant of a loaded movie broke: report it as a crash
}

// Drives the timeline with the input's last bytes as commands.
void driveTimeline(swf::Timeline t, std::span<const std::uint8_t> commands) {
  for (std::uint8_t c : commands) {
    switch (c % 8) {
      case 0: t.play(); break;
      case 1: t.stop(); break;
      case 2: t.forward(); break;
      case 3: t.rewind(); break;
      case 4: t.gotoFrame(c * 37u); break;
      case 5: t.setLoop(c & 0x80); break;
      default: t.tick(); break;
    }
    require(t.currentFrame() < t.frameCount());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  (void)swf::CheckSwfHeaderBytes(input);

  swf::LoadOptions options;
  options.maxUncompressed = 32u << 20;  // keep runs fast and within the fuzzer's memory limit
  auto movie = swf::loadMovie(input, options);
  if (!movie.ok()) {
    require(!movie.error().message.empty());
    return 0;
  }
  const swf::Movie& m = *movie;
  require(m.data.size() <= options.maxUncompressed);
  require(!m.tags.empty() && m.tags.back().code == swf::tag::End);
  for (const swf::Tag& t : m.tags) require(t.end() <= m.data.size() && t.offset >= 8);
  require(m.showFrameCount <= m.frames.size() && m.frames.size() <= m.showFrameCount + 1u);
  for (const swf::Frame& f : m.frames) {
    require(std::size_t{f.firstTag} + f.tagCount <= m.tags.size());
    for (const swf::Tag& t : f.displayTags) require(m.payload(t).size() == t.length);
  }
  swf::Timeline t = swf::timelineOf(m);
  require(t.frameCount() == (m.totalFrames() ? m.totalFrames() : 1u));
  driveTimeline(std::move(t), input.last(std::min<std::size_t>(size, 64)));

  // The player: tighter budgets than a real movie needs keep each input fast.
  swf::PlayerOptions po;
  po.load = options;
  po.shapes.maxEdges = 1u << 16;
  po.maxInstances = 256;
  po.maxTagsPerStep = 1u << 14;
  po.scripts.instructionsPerRun = 20'000;
  po.scripts.instructionsPerFrame = 60'000;
  po.scripts.millisecondsPerRun = 200;
  po.scripts.millisecondsPerFrame = 400;
  po.scripts.maxObjects = 20'000;
  po.scripts.maxStringBytes = 1u << 16;
  po.scripts.maxArrayLength = 1u << 12;
  swf::Player player(swf::Movie(m), po);
  const std::span<const std::uint8_t> inputs = input.first(std::min<std::size_t>(size, 256));
  swf::View view;
  view.width = 48;
  view.height = 36;
  swf::render::Surface surface;
  const std::uint32_t frames = std::min<std::uint32_t>(std::max(player.totalFrames(), 1u), 64);
  for (std::uint32_t i = 0; i < frames; ++i) {
    player.draw(surface, view);
    require(surface.width() == 48 && surface.height() == 36);
    // Input between frames: the mouse over the stage, presses, keys.
    if (i < inputs.size()) {
      const std::uint8_t c = inputs[i];
      player.mouseMove((c & 0x0F) * 40.0, (c >> 4) * 30.0);
      if (c & 1) player.mouseDown();
      if (c & 2) player.mouseUp();
      if (c & 4) player.keyDown(c & 0x7F, c & 0x7F);
      if (c & 8) player.keyUp(c & 0x7F);
    }
    player.step();
    require(player.currentFrame() < std::max(player.totalFrames(), 1u));
  }
  player.gotoFrame(frames / 2);
  player.draw(surface, view);
  player.gotoFrame(0);
  view.scaleMode = swf::ScaleMode::NoScale;
  view.zoom = 8;
  player.draw(surface, view);
  return 0;
}
