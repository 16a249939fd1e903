// Frame 1 of every vector movie of the corpus, drawn as swfrender draws it, against the
// picture that comes with it (NAME.frame1.png: the same drawing by another renderer, on
// white). Prints the PSNR of each movie; the floor applies to movies whose content we draw.
#include <gtest/gtest.h>

#ifdef TL_HAVE_CAIRO
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <filesystem>
#include <map>

#include "swf/player/frame_export.h"

namespace {

// PSNR over the RGB channels of two same-sized pictures (straight RGBA vs cairo's ARGB32).
double psnr(const std::vector<std::uint8_t>& ours, cairo_surface_t* theirs) {
  const int w = cairo_image_surface_get_width(theirs), h = cairo_image_surface_get_height(theirs);
  const int stride = cairo_image_surface_get_stride(theirs);
  const unsigned char* data = cairo_image_surface_get_data(theirs);
  double sum = 0;
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      std::uint32_t p = row[x];
      unsigned a = p >> 24;
      // On white, as the picture was made.
      auto onWhite = [a](unsigned c) { return c + (255 - a); };
      const std::uint8_t* o = &ours[(static_cast<std::size_t>(y) * w + x) * 4];
      double dr = double(o[0]) - onWhite((p >> 16) & 0xFF), dg = double(o[1]) - onWhite((p >> 8) & 0xFF),
             db = double(o[2]) - onWhite(p & 0xFF);
      sum += dr * dr + dg * dg + db * db;
    }
  }
  double mse = sum / (3.0 * w * h);
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

TEST(CorpusRender, VectorMoviesDrawCloseToTheirReferencePictures) {
  const std::filesystem::path dir = std::filesystem::path(TL_CORPUS_DIR) / "freehep";
  if (!std::filesystem::exists(dir)) GTEST_SKIP() << "no corpus at " << dir;
  // Movies whose frame 1 we draw, with floors a little under what they measure (the static
  // text of fhll_font_text_v5 from its embedded font included). Not held to one: fh_text, whose
  // text is shapes that the reference draws as hinted glyphs (18 dB, though they look alike).
  // The strokes stay near 20 dB: hairlines are drawn at least one pixel wide. The smoothed
  // bitmap fill measures 27.8 dB: the reference blends the enlarged checker's edges over a
  // slightly different width.
  const std::map<std::string, double> floors = {
      {"fh_fills", 45},       {"fh_linear_gradients", 40},           {"fh_strokes", 20},
      {"fh_transforms", 28},  {"fhll_anim_48frames_24fps_fws", 32},  {"fh_clip", 30},
      {"fh_bitmap_fill", 26}, {"fh_images_jpeg", 37},  {"fh_images_lossless", 40},
      {"fhll_gradients_shape4_cws", 25}, {"fhll_avm1_gotoandplay_v5", 25},
      {"fhll_font_text_v5", 42},
  };
  int compared = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".swf") continue;
    const std::string name = entry.path().stem().string();
    const std::filesystem::path reference = dir / (name + ".frame1.png");
    if (!std::filesystem::exists(reference)) continue;
    cairo_surface_t* png = cairo_image_surface_create_from_png(reference.string().c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS) << reference;
    auto player = swf::Player::loadFile(entry.path().string());
    ASSERT_TRUE(player.ok()) << name << ": " << player.error().message;
    swf::FrameRequest request;
    request.width = cairo_image_surface_get_width(png);
    request.height = cairo_image_surface_get_height(png);
    auto picture = swf::exportFrame(**player, request);
    ASSERT_TRUE(picture.ok()) << name;
    cairo_surface_flush(png);
    double db = psnr(swf::toRgba(picture.value()), png);
    cairo_surface_destroy(png);
    std::printf("PSNR %-34s %6.2f dB\n", name.c_str(), db);
    auto floor = floors.find(name);
    if (floor != floors.end()) {
      EXPECT_GE(db, floor->second) << name;
    }
    ++compared;
  }
  EXPECT_GE(compared, 13);
}

// The JPEG movies that ffmpeg writes (one picture per frame under one id), frame 1 against
// ffmpeg's own decode of the same movie: the same JPEG data, so only the decoders' rounding
// differs. ffmpeg is an oracle of this test only.
TEST(CorpusRender, FfmpegJpegMoviesMatchFfmpegsOwnDecode) {
  const std::filesystem::path dir = std::filesystem::path(TL_CORPUS_DIR) / "ffmpeg";
  if (!std::filesystem::exists(dir)) GTEST_SKIP() << "no corpus at " << dir;
  if (std::system("ffmpeg -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ffmpeg to compare with";
  const std::filesystem::path out =
      std::filesystem::temp_directory_path() / ("tl_ffmpeg_frame_" + std::to_string(::getpid()) + ".png");
  int compared = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().stem().string();
    if (entry.path().extension() != ".swf" || name.rfind("mjpeg_", 0) != 0) continue;
    const std::string command = "ffmpeg -loglevel error -y -i '" + entry.path().string() +
                                "' -frames:v 1 '" + out.string() + "' </dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    cairo_surface_t* png = cairo_image_surface_create_from_png(out.string().c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS) << name;
    auto player = swf::Player::loadFile(entry.path().string());
    ASSERT_TRUE(player.ok()) << name;
    swf::FrameRequest request;
    request.width = cairo_image_surface_get_width(png);
    request.height = cairo_image_surface_get_height(png);
    auto picture = swf::exportFrame(**player, request);
    ASSERT_TRUE(picture.ok()) << name;
    cairo_surface_flush(png);
    const double db = psnr(swf::toRgba(picture.value()), png);
    cairo_surface_destroy(png);
    std::printf("PSNR %-34s %6.2f dB against ffmpeg\n", name.c_str(), db);
    EXPECT_GE(db, 50) << name;  // 66-76 dB measured
    ++compared;
  }
  std::filesystem::remove(out);
  EXPECT_GE(compared, 5);
}

}  // namespace
#endif
