// resample_bench
//
// The mixer's band-limited resampling against linear interpolation, both measured in this run:
// the time to mix ten seconds of a sound at 22,050 Hz (stereo) and at 11,025 Hz (mono) to
// 44,100 Hz stereo, in pieces of 1,024 frames as the sound device asks. The baseline
// interpolates linearly between neighbouring frames and mixes like the mixer (the mixer's
// resampling before it was band-limited); a 44,100 Hz sound, which the mixer plays sample for
// sample, shows the cost of the mixing itself. Also printed: how many times faster than real
// time the band-limited mixing runs.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "swf/sound/sound_mixer.h"

namespace {

using swf::sound::DecodedSound;
using swf::sound::SoundMixer;
using Clock = std::chrono::steady_clock;

constexpr double kSeconds = 10;
constexpr std::size_t kPiece = 1024;

std::shared_ptr<const DecodedSound> tones(double rate, int channels) {
  auto s = std::make_shared<DecodedSound>();
  s->sampleRate = rate;
  s->channels = channels;
  const auto frames = static_cast<std::size_t>(rate * kSeconds);
  for (std::size_t f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c)
      s->samples.push_back(static_cast<std::int16_t>(9000 * std::sin(f * (0.05 + 0.03 * c)) + 3000 * std::sin(f * 0.7)));
  return s;
}

// The best of five runs of f, in seconds.
template <class F>
double best(F&& f) {
  double result = 1e30;
  for (int round = 0; round < 5; ++round) {
    const auto t0 = Clock::now();
    f();
    result = std::min(result, std::chrono::duration<double>(Clock::now() - t0).count());
  }
  return result;
}

std::int64_t sink = 0;  // keeps the work from being optimised away

double mixerSeconds(const std::shared_ptr<const DecodedSound>& sound) {
  return best([&] {
    SoundMixer mixer;
    mixer.startSound(1, sound, {});
    std::vector<std::int16_t> out(kPiece * 2);
    for (std::size_t done = 0; done < static_cast<std::size_t>(44100 * kSeconds); done += kPiece) {
      mixer.mix(out.data(), kPiece);
      sink += out[done % (kPiece * 2)];
    }
  });
}

// Linear interpolation in 32.32 fixed point into a 32-bit accumulator, then clamped: the
// mixer's former resampling.
double linearSeconds(const std::shared_ptr<const DecodedSound>& sound) {
  return best([&] {
    const std::size_t ch = static_cast<std::size_t>(sound->channels);
    const std::size_t frames = sound->frames();
    const auto step = static_cast<std::uint64_t>(std::llround(sound->sampleRate / 44100 * 4294967296.0));
    std::uint64_t position = 0;
    std::vector<std::int32_t> acc(kPiece * 2);
    std::vector<std::int16_t> out(kPiece * 2);
    const std::int16_t* data = sound->samples.data();
    for (std::size_t done = 0; done < static_cast<std::size_t>(44100 * kSeconds); done += kPiece) {
      std::fill(acc.begin(), acc.end(), 0);
      for (std::size_t f = 0; f < kPiece; ++f) {
        const std::size_t index = position >> 32;
        if (index >= frames) break;
        const std::size_t next = index + 1 < frames ? index + 1 : index;
        const auto frac = static_cast<std::int64_t>((position >> 16) & 0xffff);
        const std::int32_t left = data[index * ch] + static_cast<std::int32_t>(((data[next * ch] - data[index * ch]) * frac) >> 16);
        const std::int32_t right = ch == 2 ? data[index * ch + 1] + static_cast<std::int32_t>(((data[next * ch + 1] - data[index * ch + 1]) * frac) >> 16) : left;
        acc[2 * f] += left;
        acc[2 * f + 1] += right;
        position += step;
      }
      for (std::size_t i = 0; i < acc.size(); ++i) out[i] = static_cast<std::int16_t>(std::clamp(acc[i], -32768, 32767));
      sink += out[done % (kPiece * 2)];
    }
  });
}

}  // namespace

int main() {
  std::printf("mixing %.0f s of sound to 44,100 Hz stereo (best of 5)\n", kSeconds);
  std::printf("%-16s %12s %12s %8s %14s\n", "source", "band-limited", "linear", "ratio", "x real time");
  const struct {
    const char* name;
    double rate;
    int channels;
  } cases[] = {{"22050 Hz stereo", 22050, 2}, {"11025 Hz mono", 11025, 1}, {"44100 Hz stereo", 44100, 2}};
  for (const auto& c : cases) {
    const auto sound = tones(c.rate, c.channels);
    const double ours = mixerSeconds(sound);
    const double linear = linearSeconds(sound);
    std::printf("%-16s %9.2f ms %9.2f ms %8.2f %14.0f\n", c.name, ours * 1e3, linear * 1e3, ours / linear,
                kSeconds / ours);
  }
  return sink == 42 ? 1 : 0;
}
