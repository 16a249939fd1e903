// The program's sound output on a real device, opened and set as the program does through its
// services: it plays on wave-out device 0, at the volume the program sets on device 0, and what
// it pulls is heard soon after.
#include <windows.h>
#include <mmsystem.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

#include "heard_sound.h"
#include "app/services.h"
#include "playback/wave_output.h"

namespace {

using playback::WaveOutput;
using sound_e2e::HeardSound;
using sound_e2e::kRate;

constexpr double kToneLevel = 10000;  // amplitude of the test tone
constexpr double kPi = 3.14159265358979323846;

std::uint64_t NowUs() {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return static_cast<std::uint64_t>(now.QuadPart * 1000000 / frequency.QuadPart);
}

// A steady 441 Hz tone on both channels, silent until it is switched on; the time it was first
// pulled after that is kept.
struct Tone {
  std::atomic<bool> on{false};
  std::atomic<std::uint64_t> pulled{0};
  std::atomic<std::uint64_t> firstPulledUs{0};
  void Fill(std::int16_t* out, std::size_t frames) {
    const std::uint64_t at = pulled;
    const bool sounding = on;
    if (sounding && firstPulledUs == 0) firstPulledUs = NowUs();
    for (std::size_t i = 0; i < frames; ++i) {
      const double v = sounding ? kToneLevel * std::sin(2 * kPi * 441.0 * static_cast<double>(at + i) / kRate) : 0;
      out[2 * i] = out[2 * i + 1] = static_cast<std::int16_t>(v);
    }
    pulled = at + frames;
  }
};

// How long after the tone was first pulled its first sample reached the recording: the time
// from the mixer to the speaker, plus the recorder's own small delay.
double OnsetDelayMs(const HeardSound& heard, Tone& tone) {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> growth;  // (time, frames recorded)
  tone.on = false;
  Sleep(400);  // silence again on its way to the recording
  tone.firstPulledUs = 0;
  const std::uint64_t from = heard.Frames();
  tone.on = true;
  const std::uint64_t start = NowUs();
  while (NowUs() - start < 600000) {
    growth.emplace_back(NowUs(), heard.Frames());
    Sleep(2);
  }
  const std::vector<std::int16_t> samples = heard.Read(from, heard.Frames());
  std::size_t onset = 0;
  while (onset < samples.size() && std::abs(samples[onset]) < 100) ++onset;
  if (onset == samples.size()) return -1;
  const std::uint64_t onsetFrame = from + onset / 2;
  for (const auto& [time, frames] : growth)
    if (frames > onsetFrame) return (static_cast<double>(time) - static_cast<double>(tone.firstPulledUs)) / 1000.0;
  return -1;
}

// Breaks in a steady tone: runs of at least 1 ms (both channels) where it fell silent.
int Dropouts(const std::vector<std::int16_t>& samples) {
  int breaks = 0;
  std::size_t quiet = 0;
  for (std::size_t i = 0; i + 1 < samples.size(); i += 2) {
    quiet = std::abs(samples[i]) < 50 ? quiet + 1 : 0;
    if (quiet == kRate / 1000) ++breaks;
  }
  return breaks;
}

// The steady level of the next `seconds` of sound, leaving out the first 0.3 s, while the change
// before it travels through the device and the recorder.
double LevelOfNext(const HeardSound& heard, double seconds) {
  const std::uint64_t from = heard.Frames() + static_cast<std::uint64_t>(0.3 * kRate);
  const auto frames = static_cast<std::uint64_t>(seconds * kRate);
  if (!heard.WaitFor(frames)) return -1;
  return heard.SteadyLevel(from, from + frames - static_cast<std::uint64_t>(0.3 * kRate));
}

TEST(WaveOutput, PlaysOnDeviceZeroAtDeviceZerosVolumeWithLittleDelay) {
  const auto heard = HeardSound::FromEnvironment();
  if (!heard) GTEST_SKIP() << "no sound device of the test's own (run through with_pulseaudio.sh)";
  ASSERT_GT(waveOutGetNumDevs(), 0u);
  auto services = app::MakeRealServices();
  services->SetWaveOutVolume(0xFFFFFFFF);

  Tone tone;
  auto output = services->OpenSoundOutput([&](std::int16_t* out, std::size_t frames) { tone.Fill(out, frames); });
  ASSERT_TRUE(output);
  auto* wave = dynamic_cast<WaveOutput*>(output.get());
  ASSERT_TRUE(wave);
  EXPECT_EQ(wave->DeviceNumber(), 0u);

  ASSERT_TRUE(heard->WaitFor(kRate / 2)) << "the recorder records";
  // The delay depends on where in the device's queue the first tone buffer lands: several
  // onsets, and their median.
  std::vector<double> delays;
  for (int i = 0; i < 5; ++i) {
    const double delayMs = OnsetDelayMs(*heard, tone);
    EXPECT_GT(delayMs, 0.0) << "the tone was heard";
    delays.push_back(delayMs);
  }
  std::sort(delays.begin(), delays.end());
  std::printf("latency, pulled to recorded: %.0f, %.0f, %.0f, %.0f, %.0f ms (our own queue: %.0f ms)\n", delays[0],
              delays[1], delays[2], delays[3], delays[4],
              1000.0 * WaveOutput::kBuffers * WaveOutput::kBufferFrames / kRate);
  // A tone pulled lands behind what the output's buffers hold (at most the whole queue, once
  // the thread refills a buffer the device handed back), then passes Wine's mixer and the
  // recorder: about 70 ms on a quiet machine, up to about 120 ms while a full build runs beside
  // it, when the sound server lengthens its buffers. A queue gone wrong is far above this.
  const double queueMs = 1000.0 * WaveOutput::kBuffers * WaveOutput::kBufferFrames / kRate;
  EXPECT_LT(delays[2], queueMs + 200.0);

  const std::uint64_t steadyFrom = heard->Frames();
  const double full = LevelOfNext(*heard, 1.0);
  const int breaks = Dropouts(heard->Read(steadyFrom, heard->Frames()));
  std::printf("breaks in a second of steady tone: %d; the output ran dry %llu times\n", breaks,
              static_cast<unsigned long long>(wave->RanDry()));
  // Breaks in the recording while the output never ran dry come from further down (Wine's mixer
  // or the recorder on a busy machine); the output's own thread must keep up.
  EXPECT_EQ(wave->RanDry(), 0u) << "the output's thread fell behind";
  const double toneRms = kToneLevel / std::sqrt(2.0);
  std::printf("level at full volume: %.0f (the tone's own %.0f)\n", full, toneRms);
  EXPECT_NEAR(full, toneRms, toneRms * 0.05);

  struct Case {
    std::uint32_t word;
    double gain;
  };
  const Case cases[] = {{0x40004000, 0x4000 / 65535.0}, {0x7FFF7FFF, 0x7FFF / 65535.0}, {0, 0}};
  for (const Case& c : cases) {
    services->SetWaveOutVolume(c.word);
    const double level = LevelOfNext(*heard, 1.0);
    std::printf("volume word %08X: level %.0f, %.3f of full\n", static_cast<unsigned>(c.word), level, level / full);
    EXPECT_NEAR(level / full, c.gain, 0.03) << std::hex << c.word;
  }
  services->SetWaveOutVolume(0xFFFFFFFF);

  // Closing stops the pulling at once.
  output.reset();
  const std::uint64_t after = tone.pulled;
  Sleep(100);
  EXPECT_EQ(tone.pulled.load(), after);
}

}  // namespace
