// A soundtrack heard from its very start on a real device: in the first movie after the program
// starts, and again after seeking back to its first frame with the progress bar. The movie and
// ffmpeg's decoding of its soundtrack come from with_pulseaudio.sh (two chirps under changing
// levels, so that every moment of it differs from the next). The recording is compared with the
// decoding 10 ms piece by piece: at least 80 % of the first second's pieces must match where the
// soundtrack's start lands, and its first three seconds must have no break of 1 ms or more.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "e2e_steps.h"
#include "graphic_click.h"
#include "heard_sound.h"
#include "main_window_layout.h"
#include "player.h"
#include "polling.h"
#include "program_folder.h"

namespace {

using namespace tldriver;
using sound_e2e::HeardSound;
using sound_e2e::kRate;

constexpr char kMovie[] = "chirps";  // twelve seconds of 44.1 kHz stereo MP3
constexpr std::size_t kPiece = kRate / 100;               // 10 ms

// The folder with_pulseaudio.sh fills with the movie and its decoding; empty when there is none.
std::string References() {
  const char* folder = std::getenv("TL_SOUND_REFERENCES");
  return folder ? folder : "";
}

// The soundtrack as ffmpeg decodes it: 44.1 kHz stereo; empty when it is not there.
std::vector<std::int16_t> Reference(const std::string& name) {
  std::vector<std::int16_t> samples;
  const std::string path = References() + "\\" + name + ".raw";
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return samples;
  LARGE_INTEGER size{};
  GetFileSizeEx(file, &size);
  samples.resize(static_cast<std::size_t>(size.QuadPart / 2));
  DWORD got = 0;
  ReadFile(file, samples.data(), static_cast<DWORD>(samples.size() * 2), &got, nullptr);
  samples.resize(got / 2);
  CloseHandle(file);
  return samples;
}

double Dot(const std::int16_t* a, const std::int16_t* b, std::size_t samples) {
  double sum = 0;
  for (std::size_t i = 0; i < samples; ++i) sum += static_cast<double>(a[i]) * b[i];
  return sum;
}

struct Match {
  std::uint64_t startFrame = 0;  // where the soundtrack's first frame lands in the recording
  int pieces = 0;                // of the first second's 100, those heard as the soundtrack has them
  int dropouts = 0;              // breaks of at least 1 ms in its first three seconds
  double correlation = 0;        // of its first 100 ms with what was heard there
};

// RMS of both channels in blocks of kBlock frames.
constexpr std::size_t kBlock = kRate / 200;  // 5 ms
std::vector<double> Envelope(const std::int16_t* samples, std::size_t frames) {
  std::vector<double> out;
  for (std::size_t b = 0; (b + 1) * kBlock <= frames; ++b)
    out.push_back(std::sqrt(Dot(samples + 2 * b * kBlock, samples + 2 * b * kBlock, 2 * kBlock) / (2 * kBlock)));
  return out;
}

// Normalised correlation of two equally long runs, their means taken out.
double Correlation(const double* a, const double* b, std::size_t n) {
  double ma = 0, mb = 0;
  for (std::size_t i = 0; i < n; ++i) ma += a[i], mb += b[i];
  ma /= n, mb /= n;
  double ab = 0, aa = 0, bb = 0;
  for (std::size_t i = 0; i < n; ++i) {
    ab += (a[i] - ma) * (b[i] - mb);
    aa += (a[i] - ma) * (a[i] - ma);
    bb += (b[i] - mb) * (b[i] - mb);
  }
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

// The offset in `recording` within [low, high] where `window` frames of `reference` from
// `refAt` match best (normalised correlation), and that correlation.
std::pair<std::size_t, double> Place(const std::vector<std::int16_t>& recording, const std::vector<std::int16_t>& reference,
                                     std::size_t refAt, std::size_t window, std::size_t low, std::size_t high) {
  const std::int16_t* ref = reference.data() + 2 * refAt;
  const double refEnergy = Dot(ref, ref, 2 * window);
  std::pair<std::size_t, double> best{low, -1};
  for (std::size_t at = low; at <= high && (at + window) * 2 <= recording.size(); ++at) {
    const double energy = Dot(recording.data() + 2 * at, recording.data() + 2 * at, 2 * window);
    if (energy <= 0 || refEnergy <= 0) continue;
    const double score = Dot(recording.data() + 2 * at, ref, 2 * window) / std::sqrt(energy * refEnergy);
    if (score > best.second) best = {at, score};
  }
  return best;
}

// Finds where the soundtrack's start lands in the recording [from, from + span) and compares
// what follows with it. A second of the soundtrack's loudness from 1.5 s in (present even when
// the start is missing) places it roughly, 100 ms of samples from there place it to the frame;
// then the soundtrack's first 100 ms are sought up to 0.3 s before that place (a break on the
// way delays what follows it). The first second is compared piece by piece there, after the
// gain the volume puts on it; and over three seconds, every run of at least 1 ms where both
// channels fall silent while the soundtrack sounds is a dropout.
Match FindStart(const HeardSound& heard, const std::vector<std::int16_t>& reference, std::uint64_t from,
                std::uint64_t span) {
  Match best;
  const std::size_t windowAt = 3 * kRate / 2;
  const std::vector<std::int16_t> recording = heard.Read(from, from + span + 4 * kRate);
  const std::size_t recordedFrames = recording.size() / 2;
  if (recordedFrames < 4 * kRate) return best;
  const std::vector<double> refEnvelope = Envelope(reference.data() + 2 * windowAt, kRate);
  const std::vector<double> heardEnvelope = Envelope(recording.data(), recordedFrames);
  double bestScore = -1;
  std::size_t bestBlock = 0;
  for (std::size_t b = 0; b + refEnvelope.size() <= heardEnvelope.size() && b * kBlock < span + windowAt; ++b) {
    const double score = Correlation(heardEnvelope.data() + b, refEnvelope.data(), refEnvelope.size());
    if (score > bestScore) bestScore = score, bestBlock = b;
  }
  const std::size_t window = kRate / 10;
  const std::size_t rough = bestBlock * kBlock;
  const auto fine = Place(recording, reference, windowAt, window, rough > 2 * kBlock ? rough - 2 * kBlock : 0, rough + 2 * kBlock);
  if (fine.first < windowAt) return best;
  const std::size_t later = fine.first - windowAt;
  const std::size_t earliest = later > 3 * kRate / 10 ? later - 3 * kRate / 10 : 0;
  const auto placed = Place(recording, reference, 0, window, earliest, later + kRate / 20);
  const std::size_t start = placed.first;
  best.correlation = placed.second;
  best.startFrame = from + start;
  const std::size_t seconds = std::min<std::size_t>(3 * kRate, reference.size() / 2);
  if ((start + seconds) * 2 > recording.size()) return best;
  const std::int16_t* h = recording.data() + 2 * start;
  const double gain = Dot(h, reference.data(), 2 * kRate) / std::max(1.0, Dot(reference.data(), reference.data(), 2 * kRate));
  for (std::size_t p = 0; p < 100; ++p) {
    const std::int16_t* r = reference.data() + 2 * p * kPiece;
    const std::int16_t* o = h + 2 * p * kPiece;
    double signal = 0, noise = 0, level = 0;
    for (std::size_t i = 0; i < 2 * kPiece; ++i) {
      const double want = gain * r[i];
      signal += want * want;
      noise += (o[i] - want) * (o[i] - want);
      level += static_cast<double>(o[i]) * o[i];
    }
    const double wantRms = std::sqrt(signal / (2 * kPiece)), heardRms = std::sqrt(level / (2 * kPiece));
    if (wantRms < 30 ? heardRms < 60 : noise < 0.1 * signal) ++best.pieces;
  }
  std::size_t quiet = 0;
  for (std::size_t f = 0; f < seconds; ++f) {
    const bool silent = std::abs(h[2 * f]) < 50 && std::abs(h[2 * f + 1]) < 50;
    const std::size_t ms = kRate / 1000;
    const std::size_t at = f > ms ? f - ms : 0;
    const bool sounding = std::sqrt(Dot(reference.data() + 2 * at, reference.data() + 2 * at, 4 * ms) / (4 * ms)) > 500;
    quiet = silent && sounding ? quiet + 1 : 0;
    if (quiet == ms) ++best.dropouts;
  }
  return best;
}

class SoundtrackStart : public ::testing::Test {
 protected:
  void SetUp() override {
    heard_ = HeardSound::FromEnvironment();
    if (!heard_) GTEST_SKIP() << "no sound device of the test's own (run through with_pulseaudio.sh)";
    movie_ = References() + "\\" + kMovie + ".swf";
    reference_ = Reference(kMovie);
    if (reference_.size() < 2 * 8 * kRate || GetFileAttributesA(movie_.c_str()) == INVALID_FILE_ATTRIBUTES)
      GTEST_SKIP() << "no movie and decoding of its own (with_pulseaudio.sh makes them with ffmpeg)";
  }

  void Expect(const Match& m, const char* when) {
    std::printf("%s: soundtrack start at %.3f s of the recording, %d of 100 pieces of its first second heard "
                "as decoded, %d dropouts in three seconds (its first 100 ms found with correlation %.3f)\n",
                when, static_cast<double>(m.startFrame) / kRate, m.pieces, m.dropouts, m.correlation);
    EXPECT_GE(m.pieces, 80) << when;
    EXPECT_EQ(m.dropouts, 0) << when;
  }

  std::optional<HeardSound> heard_;
  std::string movie_;
  std::vector<std::int16_t> reference_;
};

TEST_F(SoundtrackStart, TheFirstSecondIsHeardFromItsStartWhenTheProgramStartsAndAfterASeek) {
  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  ASSERT_TRUE(folder.Write(e2e::kSettingsFile, e2e::kNotFirstRun));
  const std::uint64_t beforeStart = heard_->Frames();
  auto run = Player::Start(folder, {movie_});
  ASSERT_TRUE(run);
  HWND main_window = run->WaitForMainWindow();
  ASSERT_TRUE(main_window);
  // Once the sound comes, four seconds more; the soundtrack's start is sought before them.
  const bool sounding = PollUntil(20000, [&] {
    const std::uint64_t now = heard_->Frames();
    return now > beforeStart + kRate / 10 && heard_->Level(now - kRate / 10, now) > 300;
  });
  ASSERT_TRUE(sounding) << "the movie's sound never reached the device";
  ASSERT_TRUE(heard_->WaitFor(4 * kRate));
  Expect(FindStart(*heard_, reference_, beforeStart, heard_->Frames() - 4 * kRate - beforeStart), "at start");

  // Back to the first frame with the progress bar: the thumb is put there and released.
  HWND top_bar = FindChildWindowAt(main_window, e2e::kControlClass, e2e::kTopBarRect);
  ASSERT_TRUE(top_bar);
  HWND track = FindWindowExA(top_bar, nullptr, TRACKBAR_CLASSA, nullptr);
  ASSERT_TRUE(track) << "no progress bar";
  RECT thumb{};
  SendMessageA(track, TBM_SETPOS, TRUE, 0);
  SendMessageA(track, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  const std::uint64_t beforeSeek = heard_->Frames();
  ASSERT_TRUE(PostLeftClick(track, POINT{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2}));
  ASSERT_TRUE(heard_->WaitFor(5 * kRate));
  Expect(FindStart(*heard_, reference_, beforeSeek, kRate), "after a seek to the first frame");

  EXPECT_TRUE(run->CloseAndWait().has_value());
}

}  // namespace
