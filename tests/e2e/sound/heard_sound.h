#pragma once
// What a real sound device played, as the recorder of the test's PulseAudio server writes it
// (with_pulseaudio.sh): a raw file of 44,100 Hz stereo 16-bit frames, read while it grows.
// Positions are frames from the start of the recording.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace sound_e2e {

inline constexpr int kRate = 44100;

class HeardSound {
 public:
  // The recording the script started, or nothing when the tests run without one.
  static std::optional<HeardSound> FromEnvironment() {
    const char* path = std::getenv("TL_SOUND_CAPTURE");
    if (!path || !*path) return std::nullopt;
    return HeardSound(path);
  }

  std::uint64_t Frames() const {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExA(path_.c_str(), GetFileExInfoStandard, &data)) return 0;
    const std::uint64_t bytes = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
    return bytes / 4;
  }

  // The frames [from, to) as they are in the file now (fewer when it is shorter).
  std::vector<std::int16_t> Read(std::uint64_t from, std::uint64_t to) const {
    std::vector<std::int16_t> samples;
    HANDLE file = CreateFileA(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return samples;
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(from * 4);
    if (to > from && SetFilePointerEx(file, at, nullptr, FILE_BEGIN)) {
      samples.resize(static_cast<std::size_t>((to - from) * 2));
      DWORD got = 0;
      ReadFile(file, samples.data(), static_cast<DWORD>(samples.size() * 2), &got, nullptr);
      samples.resize(got / 2);
    }
    CloseHandle(file);
    return samples;
  }

  // Root mean square of both channels over [from, to); 0 for no frames.
  double Level(std::uint64_t from, std::uint64_t to) const {
    const std::vector<std::int16_t> samples = Read(from, to);
    if (samples.empty()) return 0;
    double sum = 0;
    for (std::int16_t s : samples) sum += static_cast<double>(s) * s;
    return std::sqrt(sum / static_cast<double>(samples.size()));
  }

  // The median of the levels of the 10 ms pieces of [from, to): a steady sound's level, which
  // a few short breaks in the recording (a busy machine) do not pull down.
  double SteadyLevel(std::uint64_t from, std::uint64_t to) const {
    const std::vector<std::int16_t> samples = Read(from, to);
    constexpr std::size_t kPiece = 2 * kRate / 100;
    std::vector<double> levels;
    for (std::size_t at = 0; at + kPiece <= samples.size(); at += kPiece) {
      double sum = 0;
      for (std::size_t i = at; i < at + kPiece; ++i) sum += static_cast<double>(samples[i]) * samples[i];
      levels.push_back(std::sqrt(sum / kPiece));
    }
    if (levels.empty()) return 0;
    std::nth_element(levels.begin(), levels.begin() + static_cast<std::ptrdiff_t>(levels.size() / 2), levels.end());
    return levels[levels.size() / 2];
  }

  // Waits until `frames` more frames than now were recorded (the recorder keeps time with the
  // sink); false after `timeoutMs`.
  bool WaitFor(std::uint64_t frames, DWORD timeoutMs = 10000) const {
    const std::uint64_t target = Frames() + frames;
    const DWORD start = GetTickCount();
    while (Frames() < target) {
      if (GetTickCount() - start > timeoutMs) return false;
      Sleep(20);
    }
    return true;
  }

 private:
  explicit HeardSound(std::string path) : path_(std::move(path)) {}
  std::string path_;
};

}  // namespace sound_e2e
