// MP3 decoding time of our decoder over libmpg123's on the same streams, as a ratio (ours /
// mpg123's; below 1 is faster). A benchmark, not a test: build/release/mp3_bench [corpus dir].
// Streams: the soundtracks of a few corpus movies when the corpus is there, and our fixtures.
#include <mpg123.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../tests/support/swf_stream_blocks.h"
#include "swf/codec/mp3_decoder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads the whole file as raw bytes; the default-constructed iterator marks the end of the stream.
Bytes read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Returns samples decoded (a checksum keeps the work from being optimised away).
long long decode_ours(const Bytes& mp3, long long& checksum) {
  // The decoder and its output buffer are static, so their setup stays out of the timed runs;
  // reset() clears what the previous call left behind, so every run starts from the same state.
  static swf::codec::Mp3Decoder decoder;
  decoder.reset();
  static std::int16_t pcm[swf::codec::Mp3Decoder::kMaxPcmSamples];
  long long samples = 0;
  // The walk starts at the first frame found and ends once pos reaches the end of the stream.
  std::size_t pos = swf::codec::findMp3Frame(mp3.data(), mp3.size());
  while (pos < mp3.size()) {
    const auto r = decoder.decodeFrame(mp3.data() + pos, mp3.size() - pos, pcm);
    // A last frame cut short ends the stream.
    if (r.status == swf::codec::Mp3Status::NeedMoreData) break;
    // On a bad or free-format header, resynchronise by searching again from the next byte rather
    // than stopping.
    if (r.status == swf::codec::Mp3Status::BadHeader || r.status == swf::codec::Mp3Status::FreeFormat) {
      pos = swf::codec::findMp3Frame(mp3.data(), mp3.size(), pos + 1);
      continue;
    }
    // Counts samples over all channels, as mpg123's count below does: a stereo frame of 1152
    // samples adds 2304.
    samples += r.samples * r.header.channels;
    checksum += pcm[r.samples / 2];
    pos += r.consumed;
  }
  return samples;
}

long long decode_mpg123(const Bytes& mp3, long long& checksum) {
  int err = 0;
  mpg123_handle* h = mpg123_new(nullptr, &err);
  // Gapless mode is turned off so mpg123 keeps every decoded sample, as this decoder does, and the
  // counts can be compared.
  mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  mpg123_param(h, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
  // Only signed 16-bit output at the MPEG sample rates is allowed, so mpg123 decodes into the same
  // format as ours.
  mpg123_format_none(h);
  for (long r : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
    mpg123_format(h, r, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  // Feed mode with the whole stream given at once; decoding pulls frames until mpg123 stops
  // returning MPG123_OK.
  mpg123_open_feed(h);
  mpg123_feed(h, mp3.data(), mp3.size());
  long long samples = 0;
  for (;;) {
    off_t num = 0;
    unsigned char* audio = nullptr;
    size_t bytes = 0;
    const int rc = mpg123_decode_frame(h, &num, &audio, &bytes);
    // The first call reports the stream's format instead of a frame; decoding simply goes on.
    if (rc == MPG123_NEW_FORMAT) continue;
    if (rc != MPG123_OK) break;
    // Two bytes per 16-bit value, interleaved over the channels.
    samples += static_cast<long long>(bytes / 2);
    if (bytes) checksum += reinterpret_cast<const std::int16_t*>(audio)[bytes / 4];
  }
  mpg123_delete(h);
  return samples;
}

// Processor time of the best run: the machine is shared, and wall time counts the others' work.
template <typename F>
double best_seconds(F&& run, int repeats) {
  double best = 1e9;
  for (int i = 0; i < repeats; ++i) {
    // std::clock counts processor time, not wall time.
    const std::clock_t start = std::clock();
    run();
    best = std::min(best, double(std::clock() - start) / CLOCKS_PER_SEC);
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
#if MPG123_API_VERSION < 46
  mpg123_init();
#endif
  const std::filesystem::path corpus = argc > 1 ? argv[1] : TL_CORPUS_DIR;
  std::vector<std::pair<std::string, Bytes>> streams;
  for (const char* name : {"ffmpeg/flv1_mp3_550x400_24fps_10s.swf", "ffmpeg/mjpeg_mp3_128x96_12fps_60s.swf",
                           "ffmpeg/flv1_mp3_160x120_12fps_60s.swf"}) {
    if (std::filesystem::exists(corpus / name))
      streams.emplace_back(name, testsupport::stream_mp3_of_movie(read_file(corpus / name)));
  }
  for (const char* name : {"mpeg1_44k_vbr.mp3", "mpeg1_44k_joint.mp3", "mpeg2_22k_joint.mp3"}) {
    Bytes one = read_file(std::filesystem::path(TL_FIXTURE_DIR) / "mp3" / name);
    Bytes many;
    // Twenty copies of the short fixture make a stream of about ten seconds.
    for (int i = 0; i < 20; ++i) many.insert(many.end(), one.begin(), one.end());  // 10 s
    streams.emplace_back(std::string(name) + " x20", many);
  }
  double total_ours = 0, total_ref = 0;
  std::printf("%-42s %10s %10s %8s\n", "stream", "ours ms", "mpg123 ms", "ratio");
  for (const auto& [name, mp3] : streams) {
    long long sum_ours = 0, sum_ref = 0, n_ours = 0, n_ref = 0;
    const double ours = best_seconds([&] { n_ours = decode_ours(mp3, sum_ours); }, 15);
    const double ref = best_seconds([&] { n_ref = decode_mpg123(mp3, sum_ref); }, 15);
    std::printf("%-42s %10.2f %10.2f %8.2f%s\n", name.c_str(), ours * 1e3, ref * 1e3, ours / ref,
                n_ours == n_ref ? "" : "  (sample counts differ)");
    total_ours += ours;
    total_ref += ref;
  }
  // Totals over totals, so the longer streams weigh more in this ratio.
  std::printf("%-42s %10.2f %10.2f %8.2f\n", "all", total_ours * 1e3, total_ref * 1e3, total_ours / total_ref);
  return 0;
}
