// libmpg123 as an independent decoder of the same MP3 bytes, for tests and benchmarks only.
#pragma once

#include <mpg123.h>

#include <cstdint>
#include <vector>

namespace testsupport {

struct Mpg123Output {
  bool ok = false;
  int channels = 0;
  long rate = 0;
  std::vector<std::int16_t> pcm;  // interleaved
};

// Decodes a whole stream frame by frame, without gapless trimming, so its output lines up
// with ours sample for sample.
inline Mpg123Output mpg123_decode_all(const std::vector<std::uint8_t>& mp3) {
  Mpg123Output out;
#if MPG123_API_VERSION < 46
  mpg123_init();
#endif
  int err = 0;
  mpg123_handle* h = mpg123_new(nullptr, &err);
  if (!h) return out;
  mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  mpg123_param(h, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
  mpg123_format_none(h);
  static const long kRates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
  for (long r : kRates) mpg123_format(h, r, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  if (mpg123_open_feed(h) != MPG123_OK || mpg123_feed(h, mp3.data(), mp3.size()) != MPG123_OK) {
    mpg123_delete(h);
    return out;
  }
  for (;;) {
    off_t num = 0;
    unsigned char* audio = nullptr;
    size_t bytes = 0;
    const int rc = mpg123_decode_frame(h, &num, &audio, &bytes);
    if (rc == MPG123_NEW_FORMAT) {
      int enc = 0;
      mpg123_getformat(h, &out.rate, &out.channels, &enc);
      continue;
    }
    if (rc != MPG123_OK) break;
    const auto* s = reinterpret_cast<const std::int16_t*>(audio);
    out.pcm.insert(out.pcm.end(), s, s + bytes / 2);
  }
  mpg123_delete(h);
  out.ok = true;
  return out;
}

}  // namespace testsupport
