#pragma once
// The movie's sound device: it plays 44,100 Hz stereo 16-bit sound that it pulls from a source,
// a short buffer at a time, on a thread of its own. The program's is waveOut device 0
// (WaveOutput); tests capture the samples instead.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace playback {

inline constexpr int kSoundRate = 44100;

class SoundOutput {
 public:
  // Fills `frames` stereo frames (interleaved) at `out`. Called on the output's thread only,
  // and never again once the output is destroyed.
  using Source = std::function<void(std::int16_t* out, std::size_t frames)>;
  // How a control opens its device: nothing when there is none.
  using Opener = std::function<std::unique_ptr<SoundOutput>(Source)>;

  virtual ~SoundOutput() = default;
  // Makes `change` (the movie stops, jumps or plays on) and drops what was pulled and not yet
  // heard, with no pulling in between: nothing pulled before the change is heard after it, and
  // nothing pulled after it is dropped. Pulling goes on.
  virtual void Flush(const std::function<void()>& change) = 0;
  // Frames pulled from the source and not yet heard.
  virtual std::size_t PendingFrames() const = 0;
};

}  // namespace playback
