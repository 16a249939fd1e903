// swfrender MOVIE OUT.png [--frame N] [--size WxH]
// swfrender MOVIE --audio OUT.wav
//
// Draws picture N (1-based, default 1: what a viewer sees N - 1 frame intervals after the
// movie loaded, stops, gotos, loops and scripts played as the player plays them) of an SWF movie
// at W x H pixels (default: the stage size), the whole stage in view, on the movie's background
// colour (white when it sets none), and writes it as a PNG file. On any failure it prints one
// line saying why and exits with status 1 (2 for a wrong command line).
// With --audio it writes the movie's sound instead, as the player mixes it playing from the
// first frame to the last once, its scripts' sounds included: a 44,100 Hz stereo 16-bit WAV
// file.
// Text in device fonts is drawn in the machine's fonts through FreeType (WenQuanYi Zen Hei).
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "base/file_io.h"
#include "base/png_writer.h"
#include "base/wav_writer.h"
#include "swf/fonts/freetype_outlines.h"
#include "swf/player/frame_export.h"
#include "swf/player/soundtrack_export.h"

namespace {

int fail(int status, const std::string& why) {
  std::fprintf(stderr, "swfrender: %s\n", why.c_str());
  return status;
}

bool parseNumber(const std::string& s, long long max, long long& out) {
  if (s.empty() || s.size() > 9) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  out = std::stoll(s);
  return out >= 1 && out <= max;
}

int run(int argc, char** argv) {
  const char* usage = "usage: swfrender MOVIE OUT.png [--frame N] [--size WxH] | swfrender MOVIE --audio OUT.wav";
  std::string movie, out, audio;
  swf::FrameRequest request;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--frame" && i + 1 < argc) {
      long long n;
      if (!parseNumber(argv[++i], 1 << 30, n)) return fail(2, "--frame wants a frame number from 1");
      request.frame = static_cast<std::uint32_t>(n);
    } else if (a == "--size" && i + 1 < argc) {
      std::string s = argv[++i];
      auto x = s.find('x');
      long long w, h;
      if (x == std::string::npos || !parseNumber(s.substr(0, x), swf::kMaxExportSide, w) ||
          !parseNumber(s.substr(x + 1), swf::kMaxExportSide, h))
        return fail(2, "--size wants WxH, each from 1 to " + std::to_string(swf::kMaxExportSide));
      request.width = static_cast<int>(w);
      request.height = static_cast<int>(h);
    } else if (a == "--audio" && i + 1 < argc) {
      audio = argv[++i];
    } else if (!a.empty() && a[0] == '-') {
      return fail(2, "unknown option " + a + "; " + usage);
    } else if (movie.empty()) {
      movie = a;
    } else if (out.empty()) {
      out = a;
    } else {
      return fail(2, usage);
    }
  }
  if (movie.empty() || (out.empty() == audio.empty())) return fail(2, usage);

  swf::PlayerOptions options;
  if (auto fonts = swf::FreeTypeOutlines::openDefault())
    options.systemFonts = std::make_shared<swf::GlyphOutlineCache>(fonts);
  auto player = swf::Player::loadFile(movie, options);
  if (!player) return fail(1, "cannot load " + movie + ": " + player.error().message);
  if (!audio.empty()) {
    const std::vector<std::int16_t> samples = swf::exportSoundtrack(**player);
    std::vector<std::uint8_t> wav = base::EncodeWav(samples, 2, 44100);
    if (wav.empty()) return fail(1, "the soundtrack is too long for a WAV file");
    if (!WriteFileAtomically(audio, std::string_view(reinterpret_cast<const char*>(wav.data()), wav.size())))
      return fail(1, "cannot write " + audio);
    return 0;
  }
  auto picture = swf::exportFrame(**player, request);
  if (!picture) return fail(1, picture.error().message);
  const swf::render::Surface& s = picture.value();
  std::vector<std::uint8_t> png = base::EncodePng(s.width(), s.height(), swf::toRgba(s));
  if (png.empty()) return fail(1, "cannot encode the picture");
  if (!WriteFileAtomically(out, std::string_view(reinterpret_cast<const char*>(png.data()), png.size())))
    return fail(1, "cannot write " + out);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    return fail(1, e.what());
  }
}
