// The mixer on generated tones: frequency and level after resampling from every rate a movie
// uses (against another resampler in sound_resampling_oracle_test.cpp), envelopes, loops with
// in and out points, clipping, the sound-info flags, streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "swf/sound/sound_mixer.h"

namespace {

using namespace swf::sound;

constexpr double kPi = 3.14159265358979323846;

std::shared_ptr<DecodedSound> tone(double rate, int channels, double seconds, double left_hz, double right_hz,
                                   double amplitude) {
  auto s = std::make_shared<DecodedSound>();
  s->sampleRate = rate;
  s->channels = channels;
  const auto frames = static_cast<std::size_t>(rate * seconds);
  for (std::size_t f = 0; f < frames; ++f) {
    const double t = double(f) / rate;
    s->samples.push_back(static_cast<std::int16_t>(std::lround(amplitude * std::sin(2 * kPi * left_hz * t))));
    if (channels == 2)
      s->samples.push_back(static_cast<std::int16_t>(std::lround(amplitude * std::sin(2 * kPi * right_hz * t))));
  }
  return s;
}

std::shared_ptr<DecodedSound> constant(double rate, std::size_t frames, std::int16_t value) {
  auto s = std::make_shared<DecodedSound>();
  s->sampleRate = rate;
  s->samples.assign(frames, value);
  return s;
}

std::vector<std::int16_t> mix(SoundMixer& mixer, std::size_t frames, std::size_t chunk = 1024) {
  std::vector<std::int16_t> out(frames * 2);
  for (std::size_t at = 0; at < frames; at += chunk) mixer.mix(out.data() + at * 2, std::min(chunk, frames - at));
  return out;
}

// Frequency from rising zero crossings between the first and the last one.
double frequency(const std::vector<std::int16_t>& stereo, int channel, std::size_t from, std::size_t to) {
  std::size_t first = 0, last = 0, count = 0;
  for (std::size_t f = from + 1; f < to; ++f) {
    if (stereo[2 * (f - 1) + channel] < 0 && stereo[2 * f + channel] >= 0) {
      if (!count) first = f;
      last = f;
      ++count;
    }
  }
  return count < 2 ? 0 : double(count - 1) * kMixRate / double(last - first);
}

// Amplitude of the component at `hz` (Goertzel), so that resampling images do not count.
double amplitude_at(const std::vector<std::int16_t>& stereo, int channel, std::size_t from, std::size_t to, double hz) {
  double re = 0, im = 0;
  for (std::size_t f = from; f < to; ++f) {
    const double phase = 2 * kPi * hz * double(f) / kMixRate;
    re += stereo[2 * f + channel] * std::cos(phase);
    im += stereo[2 * f + channel] * std::sin(phase);
  }
  return 2 * std::hypot(re, im) / double(to - from);
}

double rms(const std::vector<std::int16_t>& stereo, int channel, std::size_t from, std::size_t to) {
  double sum = 0;
  for (std::size_t f = from; f < to; ++f) sum += double(stereo[2 * f + channel]) * stereo[2 * f + channel];
  return std::sqrt(sum / double(to - from));
}

struct RateCase {
  double rate;
  int channels;
};

class MixerResampling : public ::testing::TestWithParam<RateCase> {};

TEST_P(MixerResampling, KeepsFrequencyAndLevel) {
  const RateCase c = GetParam();
  SoundMixer mixer;
  ASSERT_TRUE(mixer.startSound(1, tone(c.rate, c.channels, 1.0, 440, 660, 12000), {}));
  const auto out = mix(mixer, 40000);
  const double right_hz = c.channels == 2 ? 660 : 440;
  EXPECT_NEAR(frequency(out, 0, 2000, 38000), 440, 440 * 0.002);
  EXPECT_NEAR(frequency(out, 1, 2000, 38000), right_hz, right_hz * 0.002);
  // The band-limited resampling keeps the level of a tone well inside the source's band.
  const double tolerance = 0.003;
  EXPECT_NEAR(amplitude_at(out, 0, 2000, 38000, 440), 12000, 12000 * tolerance);
  EXPECT_NEAR(amplitude_at(out, 1, 2000, 38000, right_hz), 12000, 12000 * tolerance);
}

INSTANTIATE_TEST_SUITE_P(EveryRate, MixerResampling,
                         ::testing::Values(RateCase{5512.5, 1}, RateCase{11025, 2}, RateCase{22050, 1},
                                           RateCase{44100, 2}, RateCase{8000, 1}, RateCase{12000, 2},
                                           RateCase{16000, 1}, RateCase{24000, 2}, RateCase{32000, 1},
                                           RateCase{48000, 2}, RateCase{5512.5, 2}, RateCase{22050, 2}),
                         [](const auto& info) {
                           return std::to_string(static_cast<int>(info.param.rate * 10)) + "_" +
                                  std::to_string(info.param.channels) + "ch";
                         });

TEST(Mixer, EnvelopeLevelsFollowTheirPointsPerChannel) {
  SoundMixer mixer;
  SoundInfo info;
  // Left rises from silence to full over the first second, right stays at half; positions are
  // 44.1 kHz samples even though the sound is at 22,050 Hz.
  info.envelope = {{0, 0, 16384}, {44100, 32768, 16384}};
  ASSERT_TRUE(mixer.startSound(1, tone(22050, 1, 1.2, 1000, 1000, 20000), info));
  const auto out = mix(mixer, 50000);
  for (double at : {0.25, 0.5, 0.75}) {
    const auto from = static_cast<std::size_t>(at * 44100) - 441, to = from + 882;
    EXPECT_NEAR(amplitude_at(out, 0, from, to, 1000), 20000 * at, 20000 * 0.03) << at;
    EXPECT_NEAR(amplitude_at(out, 1, from, to, 1000), 10000, 10000 * 0.03) << at;
  }
  EXPECT_NEAR(amplitude_at(out, 0, 45000, 49000, 1000), 20000, 20000 * 0.02);  // held after the last point
}

TEST(Mixer, LoopsPlayTheInToOutPartEachTime) {
  SoundMixer mixer;
  SoundInfo info;
  info.inPoint = 200;    // 44.1 kHz samples: 100 frames of this 22,050 Hz sound
  info.outPoint = 1200;   // 600 frames
  info.loopCount = 3;
  auto ramp = std::make_shared<DecodedSound>();
  ramp->sampleRate = 22050;
  for (int i = 0; i < 2000; ++i) ramp->samples.push_back(static_cast<std::int16_t>(i * 10));
  ASSERT_TRUE(mixer.startSound(7, ramp, info));
  const auto out = mix(mixer, 4000, 300);
  // Each play lasts 1000 output frames and starts at the in point's value.
  for (int loop = 0; loop < 3; ++loop) {
    EXPECT_EQ(out[2 * (loop * 1000)], 1000) << loop;
    EXPECT_NEAR(out[2 * (loop * 1000 + 998)], 5990, 10) << loop;
  }
  EXPECT_EQ(out[2 * 3000], 0);
  EXPECT_EQ(out[2 * 3999 + 1], 0);
  EXPECT_FALSE(mixer.isPlaying(7));
  EXPECT_EQ(mixer.playingInstances(), 0u);
}

TEST(Mixer, ClipsInsteadOfWrappingAround) {
  SoundMixer mixer;
  for (int id = 1; id <= 3; ++id) mixer.startSound(id, constant(44100, 100, 20000), {});
  mixer.startSound(9, constant(44100, 50, -32768), {});
  mixer.startSound(10, constant(44100, 50, -32768), {});
  const auto out = mix(mixer, 100);
  EXPECT_EQ(out[0], -5536);        // 60000 - 65536, in range
  EXPECT_EQ(out[2 * 60], 32767);   // 60000: clipped, not wrapped to a negative value
  EXPECT_EQ(out[2 * 60 + 1], 32767);
  mixer.startSound(11, constant(44100, 10, -32768), {});
  mixer.startSound(12, constant(44100, 10, -32768), {});
  const auto low = mix(mixer, 10);
  EXPECT_EQ(low[0], -32768);
}

TEST(Mixer, SoundInfoFlagsAndStopping) {
  SoundMixer mixer;
  auto s = constant(44100, 44100, 1000);
  SoundInfo noMultiple;
  noMultiple.noMultiple = true;
  EXPECT_TRUE(mixer.startSound(3, s, {}));
  EXPECT_FALSE(mixer.startSound(3, s, noMultiple));
  EXPECT_TRUE(mixer.startSound(3, s, {}));   // plain starts do overlap
  EXPECT_TRUE(mixer.startSound(4, s, {}));
  EXPECT_EQ(mixer.playingInstances(), 3u);
  EXPECT_EQ(mix(mixer, 1)[0], 3000);
  SoundInfo stop;
  stop.stop = true;
  EXPECT_FALSE(mixer.startSound(3, s, stop));
  EXPECT_FALSE(mixer.isPlaying(3));
  EXPECT_TRUE(mixer.isPlaying(4));
  mixer.setMasterVolume(0.5);
  EXPECT_EQ(mix(mixer, 1)[0], 500);
  mixer.stopSound(4);
  EXPECT_EQ(mix(mixer, 1)[0], 0);
  SoundInfo empty_part;
  empty_part.inPoint = 500;
  empty_part.outPoint = 400;
  EXPECT_FALSE(mixer.startSound(5, s, empty_part));
  mixer.startSound(6, s, {});
  mixer.streamStart(1, 44100, 1);
  mixer.stopAll();
  EXPECT_EQ(mixer.playingInstances(), 0u);
  EXPECT_EQ(mix(mixer, 1)[0], 0);
}

TEST(Mixer, StreamPlaysBlocksInOrderAndReportsItsPosition) {
  SoundMixer mixer;
  mixer.streamStart(1, 22050, 2);
  const auto source = tone(22050, 2, 1.0, 500, 750, 10000);
  // Blocks of one frame of a 25 fps movie (882 source frames), pushed ahead of the mixing.
  std::size_t pushed = 0;
  std::vector<std::int16_t> out;
  while (pushed + 882 <= source->frames()) {
    mixer.streamPush(1, source->samples.data() + pushed * 2, 882);
    pushed += 882;
    const auto part = mix(mixer, 1764, 1764);
    out.insert(out.end(), part.begin(), part.end());
    EXPECT_LE(mixer.streamPosition(1), pushed);
    EXPECT_GE(mixer.streamPosition(1) + 2, pushed);   // nothing queued up behind
  }
  EXPECT_NEAR(frequency(out, 0, 1000, out.size() / 2 - 1000), 500, 1);
  EXPECT_NEAR(frequency(out, 1, 1000, out.size() / 2 - 1000), 750, 1.5);
  EXPECT_NEAR(rms(out, 0, 1000, out.size() / 2 - 1000), 10000 / std::sqrt(2.0), 150);
  // Dry: silence, and the position waits for more.
  const std::uint64_t before = mixer.streamPosition(1);
  const auto dry = mix(mixer, 500);
  EXPECT_EQ(dry[2 * 499], 0);
  EXPECT_LE(mixer.streamPosition(1), pushed);
  EXPECT_GE(mixer.streamPosition(1), before);
  mixer.streamClear(1);
  EXPECT_EQ(mixer.streamPosition(1), 0u);
  EXPECT_EQ(mixer.streamQueued(1), 0u);
}

}  // namespace
