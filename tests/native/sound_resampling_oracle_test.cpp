// The mixer's resampling against a high-quality resampler: sweeps at 22,050 and 11,025 Hz,
// mono and stereo, taken to 44,100 Hz by the mixer and by ffmpeg's soxr at its highest
// precision, must agree to 60 dB. The sweeps stay below 75 % of the source's Nyquist frequency,
// where both filters are meant to be flat; the band just under Nyquist is each filter's own
// choice. Skipped when ffmpeg is not installed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "../support/ffmpeg_resampler.h"
#include "swf/sound/sound_mixer.h"

namespace {

using namespace swf::sound;

constexpr double kPi = 3.14159265358979323846;

// Logarithmic sweeps over `seconds`: up from 40 Hz on the left, down to it on the right (a
// mono sound has the left one), both to 75 % of the rate's Nyquist frequency.
std::shared_ptr<DecodedSound> sweeps(double rate, int channels, double seconds) {
  auto s = std::make_shared<DecodedSound>();
  s->sampleRate = rate;
  s->channels = channels;
  const double low = 40, high = 0.75 * rate / 2;
  const double k = std::log(high / low) / seconds;
  const auto frames = static_cast<std::size_t>(rate * seconds);
  for (std::size_t f = 0; f < frames; ++f) {
    const double t = double(f) / rate;
    const double up = 2 * kPi * low * (std::exp(k * t) - 1) / k;
    const double down = 2 * kPi * high * (1 - std::exp(-k * t)) / k;
    s->samples.push_back(static_cast<std::int16_t>(std::lround(12000 * std::sin(up))));
    if (channels == 2) s->samples.push_back(static_cast<std::int16_t>(std::lround(12000 * std::sin(down))));
  }
  return s;
}

struct OracleCase {
  double rate;
  int channels;
};

class ResamplingOracle : public ::testing::TestWithParam<OracleCase> {};

TEST_P(ResamplingOracle, MatchesSoxrTo60Decibels) {
  if (!testsupport::ffmpeg_installed()) GTEST_SKIP() << "ffmpeg is not installed";
  const OracleCase c = GetParam();
  const auto sound = sweeps(c.rate, c.channels, 2.0);
  const std::vector<std::int16_t> want = testsupport::soxr_to_44100(sound->samples, c.rate, c.channels);
  ASSERT_FALSE(want.empty()) << "ffmpeg resampled nothing";
  const std::size_t wantFrames = want.size() / static_cast<std::size_t>(c.channels);

  SoundMixer mixer;
  ASSERT_TRUE(mixer.startSound(1, sound, {}));
  std::vector<std::int16_t> ours(wantFrames * 2);
  for (std::size_t at = 0; at < wantFrames; at += 1000) mixer.mix(ours.data() + at * 2, std::min<std::size_t>(1000, wantFrames - at));

  // Both outputs are compared away from the sound's two ends, at the best alignment within a
  // few frames (the oracle may delay its output), each channel on its own.
  const std::size_t margin = 2000;
  for (int channel = 0; channel < c.channels; ++channel) {
    double best = -1e9;
    int bestShift = 0;
    for (int shift = -8; shift <= 8; ++shift) {
      double signal = 0, noise = 0;
      for (std::size_t f = margin; f + margin < wantFrames; ++f) {
        const double w = want[f * static_cast<std::size_t>(c.channels) + static_cast<std::size_t>(channel)];
        const double o = ours[2 * static_cast<std::size_t>(static_cast<std::int64_t>(f) + shift) + static_cast<std::size_t>(channel)];
        signal += w * w;
        noise += (w - o) * (w - o);
      }
      const double snr = 10 * std::log10(signal / std::max(noise, 1e-9));
      if (snr > best) best = snr, bestShift = shift;
    }
    EXPECT_GE(best, 60.0) << "channel " << channel << " at a shift of " << bestShift;
    EXPECT_EQ(bestShift, 0) << "the mixer delays nothing";
    std::printf("  %g Hz, channel %d: %.1f dB against soxr (shift %d)\n", c.rate, channel, best, bestShift);
  }
}

INSTANTIATE_TEST_SUITE_P(SlowRates, ResamplingOracle,
                         ::testing::Values(OracleCase{22050, 1}, OracleCase{22050, 2}, OracleCase{11025, 1},
                                           OracleCase{11025, 2}),
                         [](const auto& info) {
                           return std::to_string(static_cast<int>(info.param.rate)) + "_" +
                                  std::to_string(info.param.channels) + "ch";
                         });

}  // namespace
