// ffmpeg's soxr resampler at its highest precision as an oracle for tests: sound taken to
// 44,100 Hz by a resampler that is not ours. Tests only; the program never runs ffmpeg.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testsupport {

inline bool ffmpeg_installed() { return std::system("ffmpeg -hide_banner -version >/dev/null 2>&1") == 0; }

// Interleaved 16-bit samples at `rate` to 44,100 Hz; empty when ffmpeg failed.
inline std::vector<std::int16_t> soxr_to_44100(const std::vector<std::int16_t>& samples, double rate, int channels) {
  static int calls = 0;
  const auto dir = std::filesystem::temp_directory_path() /
                   ("tl_soxr_" + std::to_string(::getpid()) + "_" + std::to_string(++calls));
  std::filesystem::create_directories(dir);
  const auto in = dir / "in.raw", out = dir / "out.raw";
  {
    std::ofstream file(in, std::ios::binary);
    file.write(reinterpret_cast<const char*>(samples.data()),
               static_cast<std::streamsize>(samples.size() * sizeof(std::int16_t)));
  }
  const std::string command = "ffmpeg -hide_banner -loglevel error -f s16le -ar " +
                              std::to_string(static_cast<long>(rate)) + " -ac " + std::to_string(channels) +
                              " -i '" + in.string() +
                              "' -af aresample=44100:resampler=soxr:precision=28 -f s16le -y '" + out.string() + "'";
  std::vector<std::int16_t> result;
  if (std::system(command.c_str()) == 0) {
    std::ifstream file(out, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), {});
    result.resize(bytes.size() / 2);
    std::memcpy(result.data(), bytes.data(), result.size() * 2);
  }
  std::filesystem::remove_all(dir);
  return result;
}

}  // namespace testsupport
