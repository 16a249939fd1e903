// swf_load_bench [corpus dir]
//
// For every movie of the corpus (MANIFEST.tsv order): the engine's load time (swf::loadMovie
// from bytes in memory: container, header, tag walk, frames) over the time plain zlib takes to
// inflate the same movie, both measured in this run. For a CWS file the baseline inflates its
// own stream; for FWS and ZWS files it inflates a zlib copy of the uncompressed body made before
// timing. A ratio near 1 on CWS files means the tag walk costs little beside decompression.
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "swf/format/movie.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

Bytes readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Seconds per call of f: the best of 5 rounds, each long enough (~20 ms) to time reliably.
template <class F>
double timePerCall(F&& f) {
  int reps = 1;
  while (true) {
    auto t0 = Clock::now();
    for (int i = 0; i < reps; ++i) f();
    double s = std::chrono::duration<double>(Clock::now() - t0).count();
    if (s > 0.02 || reps >= (1 << 20)) break;
    reps *= 2;
  }
  double best = 1e30;
  for (int round = 0; round < 5; ++round) {
    auto t0 = Clock::now();
    for (int i = 0; i < reps; ++i) f();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count() / reps);
  }
  return best;
}

// Inflates a zlib stream into out (sized to the expected output); returns the bytes written.
std::size_t inflateInto(const Bytes& z, Bytes& out) {
  z_stream zs{};
  inflateInit(&zs);
  zs.next_in = const_cast<Bytef*>(z.data());
  zs.avail_in = static_cast<uInt>(z.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  inflate(&zs, Z_FINISH);
  std::size_t n = zs.total_out;
  inflateEnd(&zs);
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path dir = argc > 1 ? argv[1] : TL_CORPUS_DIR;
  std::ifstream manifest(dir / "MANIFEST.tsv");
  if (!manifest) {
    std::fprintf(stderr, "swf_load_bench: no %s\n", (dir / "MANIFEST.tsv").string().c_str());
    return 1;
  }
#if defined(__SANITIZE_ADDRESS__)
  std::printf("note: this build runs the engine under AddressSanitizer while zlib is not "
              "instrumented; ratios are higher than in a release build\n");
#endif
  std::printf("%-64s %4s %9s %11s %11s %7s\n", "movie", "sig", "bytes", "engine_us", "zlib_us",
              "ratio");
  std::string line;
  std::getline(manifest, line);  // column names
  double logSum = 0;
  int count = 0;
  while (std::getline(manifest, line)) {
    const std::string rel = line.substr(0, line.find('\t'));
    if (rel.empty()) continue;
    const Bytes file = readFile(dir / rel);
    auto loaded = swf::loadMovie(file);
    if (!loaded.ok()) {
      std::printf("%-64s load error: %s\n", rel.c_str(), loaded.error().message.c_str());
      continue;
    }
    const Bytes& image = loaded->data;

    // The baseline's input: the file's own zlib stream, or a zlib copy of the body.
    Bytes z;
    if (file[0] == 'C') {
      z.assign(file.begin() + 8, file.end());
    } else {
      uLongf n = compressBound(static_cast<uLong>(image.size() - 8));
      z.resize(n);
      compress2(z.data(), &n, image.data() + 8, static_cast<uLong>(image.size() - 8), 6);
      z.resize(n);
    }
    Bytes out(image.size());
    if (inflateInto(z, out) != image.size() - 8) {
      std::printf("%-64s baseline inflate gave a different size\n", rel.c_str());
      continue;
    }

    const double engine = timePerCall([&] {
      auto m = swf::loadMovie(file);
      if (!m.ok()) std::abort();
    });
    const double zlib = timePerCall([&] { inflateInto(z, out); });
    const double ratio = engine / zlib;
    logSum += std::log(ratio);
    ++count;
    std::printf("%-64s %4.3s %9zu %11.1f %11.1f %7.2f\n", rel.c_str(),
                reinterpret_cast<const char*>(file.data()), file.size(), engine * 1e6,
                zlib * 1e6, ratio);
  }
  if (count) std::printf("geometric mean of ratios over %d movies: %.2f\n", count, std::exp(logSum / count));
  return 0;
}
