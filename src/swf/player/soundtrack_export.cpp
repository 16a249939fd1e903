#include "swf/player/soundtrack_export.h"

#include <chrono>
#include <cmath>
#include <optional>

#include "swf/sound/sound_mixer.h"

namespace swf {

namespace {

// The output asks for sound in pieces this long; the player advances after each one, as it does
// behind a sound device.
constexpr std::size_t kPiece = sound::kMixRate / 100;

}  // namespace

std::vector<std::int16_t> exportSoundtrack(Player& player) {
  player.setLoop(false);
  player.play();
  // Attached before the first frame's scripts run, so that what they start is heard.
  player.setSoundOutput(true);
  player.settle();
  const std::uint32_t last = std::max<std::uint32_t>(player.totalFrames(), 1) - 1;
  const double fps = player.clock().framesPerSecond();
  const auto frameSamples = static_cast<std::uint64_t>(std::llround(sound::kMixRate / fps));
  // Bounded whatever the movie does: four times its length at its frame rate, and a minute.
  const std::uint64_t most = (last + 1) * frameSamples * 4 + 60ull * sound::kMixRate;
  const auto pieceTime = std::chrono::nanoseconds(1'000'000'000ll * kPiece / sound::kMixRate);
  std::vector<std::int16_t> out;
  std::uint64_t mixed = 0;
  std::optional<std::uint64_t> lastShownAt;
  while (mixed < most) {
    if (player.currentFrame() >= last && !lastShownAt) lastShownAt = mixed;
    // The last frame lasts its interval, or while the stream it belongs to still sounds.
    if (lastShownAt && mixed >= *lastShownAt + frameSamples &&
        !player.sound().streamLead(0))
      break;
    out.resize(out.size() + kPiece * 2);
    player.mix(out.data() + mixed * 2, kPiece);
    mixed += kPiece;
    // A stop on the way does not end the soundtrack: the frames play on as they would when the
    // viewer pressed play again.
    if (!player.isPlaying() && player.currentFrame() < last) player.play();
    player.advance(pieceTime);
  }
  player.setSoundOutput(false);
  return out;
}

}  // namespace swf
