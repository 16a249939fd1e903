// The bitmaps of real movies in the shared corpus: every JPEG of the ffmpeg movies decodes, and
// the first matches what ffmpeg itself decodes from the same movie; FreeHEP's JPEG-with-alpha and
// lossless bitmaps decode. A small tag scan of our own finds the bitmaps.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "codec_fixture.h"
#include "swf/codec/jpeg_decoder.h"
#include "swf/codec/lossless_decoder.h"

namespace {

using codectest::Bytes;
using swf::codec::ImageResult;

// The body spans point into the Movie's data vector, so they hold only while that vector is
// neither resized nor copied into another Movie.
struct Tag {
  unsigned code;
  std::span<const std::uint8_t> body;
};

// The movie's uncompressed bytes (FWS, or CWS inflated) and its top-level tags.
struct Movie {
  Bytes data;
  std::vector<Tag> tags;
};

Movie readMovie(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Movie m;
  // A file shorter than the 8-byte header gives an empty movie with no tags.
  if (file.size() < 8) return m;
  if (file[0] == 'C') {
    // Bytes 4 to 7 give the little-endian uncompressed length, header included: 0x00001000 makes a
    // 4096-byte buffer with 4088 bytes for the inflated body.
    uLongf size = file[4] | file[5] << 8 | file[6] << 16 | std::uint32_t{file[7]} << 24;
    m.data.assign(file.begin(), file.begin() + 8);
    // The max keeps a stated length under 8 from making the body size below wrap around.
    m.data.resize(std::max<uLongf>(size, 8));
    uLongf body = m.data.size() - 8;
    // uncompress sets body to the bytes it wrote, and the resize keeps just those.
    uncompress(m.data.data() + 8, &body, file.data() + 8, static_cast<uLong>(file.size() - 8));
    m.data.resize(8 + body);
  } else {
    m.data = std::move(file);
  }
  // The frame RECT's first 5 bits give the field width nbits, and the RECT takes 5 + 4 * nbits
  // bits rounded up to bytes; 4 bytes of frame rate and count follow. For nbits 15 that is (65 +
  // 7) / 8 = 9 bytes, so tags start at 8 + 9 + 4 = 21.
  const unsigned nbits = m.data.size() > 8 ? m.data[8] >> 3 : 0;
  std::size_t pos = 8 + (5 + 4 * nbits + 7) / 8 + 4;
  while (pos + 2 <= m.data.size()) {
    // A tag header is 16 bits little-endian: the top 10 bits are the code and the low 6 the
    // length, where 0x3F means a 32-bit length follows.
    const unsigned head = m.data[pos] | m.data[pos + 1] << 8;
    pos += 2;
    std::size_t length = head & 0x3F;
    if (length == 0x3F) {
      if (pos + 4 > m.data.size()) break;
      length = m.data[pos] | m.data[pos + 1] << 8 | m.data[pos + 2] << 16 | std::size_t{m.data[pos + 3]} << 24;
      pos += 4;
    }
    // A length past the end stops the scan instead of reading beyond the buffer.
    if (length > m.data.size() - pos) break;
    m.tags.push_back({head >> 6, std::span<const std::uint8_t>(m.data).subspan(pos, length)});
    pos += length;
    // Code 0 is the End tag.
    if (head >> 6 == 0) break;
  }
  return m;
}

// Tag codes from the SWF format for DefineBitsJPEG2, DefineBitsJPEG3 and DefineBitsLossless2.
constexpr unsigned kDefineBitsJpeg2 = 21, kDefineBitsJpeg3 = 35, kDefineBitsLossless2 = 36;

// ffmpeg's decode of the movie's first picture as BGRA, or nothing when ffmpeg is not there.
std::vector<std::uint32_t> ffmpegFirstFrame(const std::filesystem::path& movie, std::size_t pixels) {
  // ffmpeg writes its first video frame as raw BGRA to standard output, and its errors go to
  // /dev/null. Anything other than exactly pixels four-byte values gives an empty result.
  const std::string command = "ffmpeg -v error -i '" + movie.string() +
                              "' -frames:v 1 -f rawvideo "
                              "-pix_fmt bgra - 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {};
  std::vector<std::uint32_t> out(pixels);
  const std::size_t got = std::fread(out.data(), 4, pixels, pipe);
  pclose(pipe);
  if (got != pixels) return {};
  return out;
}

std::filesystem::path corpusDir() { return TL_CORPUS_DIR; }

TEST(CodecCorpus, FfmpegMoviesDecodeLikeFfmpeg) {
  const std::filesystem::path dir = corpusDir() / "ffmpeg";
  // Without the corpus the test is skipped, not failed.
  if (!std::filesystem::exists(dir)) GTEST_SKIP() << "no corpus at " << dir;
  // command -v asks the shell whether ffmpeg is on the PATH.
  const bool haveFfmpeg = std::system("command -v ffmpeg >/dev/null 2>&1") == 0;
  std::vector<std::filesystem::path> movies;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("mjpeg_", 0) == 0 && e.path().extension() == ".swf") movies.push_back(e.path());
  }
  // Sorting makes the order of the printed lines the same on every run.
  std::sort(movies.begin(), movies.end());
  ASSERT_FALSE(movies.empty());

  for (const auto& path : movies) {
    SCOPED_TRACE(path.filename().string());
    const Movie movie = readMovie(path);
    std::size_t pictures = 0;
    std::optional<swf::codec::Image> first;
    for (const Tag& t : movie.tags) {
      if (t.code != kDefineBitsJpeg2) continue;
      // subspan(2) skips the character id, and the empty second argument means no alpha.
      ImageResult r = swf::codec::decodeJpegTagImage(t.body.subspan(2), {});  // after the id
      ASSERT_TRUE(r.ok()) << "picture " << pictures << ": " << r.message();
      if (!first) first = std::move(r).value();
      ++pictures;
    }
    // Each of these movies must yield more than 10 pictures.
    ASSERT_GT(pictures, 10u);
    if (!haveFfmpeg) {
      std::printf("%s: %zu pictures decoded; ffmpeg is not installed, no comparison\n",
                  path.filename().c_str(), pictures);
      continue;
    }
    // Only the first picture is compared, and the size of the frame to read comes from our decode.
    const std::vector<std::uint32_t> reference = ffmpegFirstFrame(path, first->pixels.size());
    ASSERT_FALSE(reference.empty()) << "ffmpeg gave no frame of " << first->width << "x" << first->height;
    const double db = codectest::psnr(*first, reference);
    std::printf("%s: %zu pictures decoded, first %dx%d, PSNR against ffmpeg %.2f dB\n",
                path.filename().c_str(), pictures, first->width, first->height, db);
    // A PSNR of 35 dB is the least accepted closeness to ffmpeg's frame.
    EXPECT_GE(db, 35.0);
  }
  // The skip comes at the end, so the decode checks still ran before the test is reported as
  // skipped.
  if (!haveFfmpeg) GTEST_SKIP() << "ffmpeg is not installed: pictures decoded but not compared";
}

TEST(CodecCorpus, FreehepBitmapsDecode) {
  const std::filesystem::path dir = corpusDir() / "freehep";
  if (!std::filesystem::exists(dir)) GTEST_SKIP() << "no corpus at " << dir;
  const struct {
    const char* file;
    unsigned code;
  } movies[] = {{"fh_images_jpeg.swf", kDefineBitsJpeg3}, {"fh_images_lossless.swf", kDefineBitsLossless2}};
  for (const auto& m : movies) {
    SCOPED_TRACE(m.file);
    const Movie movie = readMovie(dir / m.file);
    int decoded = 0;
    for (const Tag& t : movie.tags) {
      if (t.code != m.code) continue;
      const std::span<const std::uint8_t> body = t.body.subspan(2);
      ImageResult r = swf::codec::ImageResult(swf::codec::ImageError::Corrupt, "not reached");
      if (t.code == kDefineBitsJpeg3) {
        // Splits the JPEG3 body into its JPEG data and its alpha data, which are decoded together.
        const auto fields = swf::codec::splitJpegAlphaFields(body, false);
        ASSERT_TRUE(fields.has_value());
        r = swf::codec::decodeJpegTagImage(fields->imageData, fields->alphaData);
      } else {
        // After the id, a lossless body holds a format byte and a little-endian width and height;
        // format 3 adds one colour-table size byte, so its pixel data starts at 6 instead of 5.
        const std::uint8_t format = body[0];
        const std::uint16_t width = static_cast<std::uint16_t>(body[1] | body[2] << 8);
        const std::uint16_t height = static_cast<std::uint16_t>(body[3] | body[4] << 8);
        const std::size_t header = format == 3 ? 6 : 5;
        r = swf::codec::decodeLossless(format, width, height, format == 3 ? body[5] : 0,
                                       body.subspan(header), true);
        if (r) {
          EXPECT_EQ(r->width, width);
          EXPECT_EQ(r->height, height);
        }
      }
      ASSERT_TRUE(r.ok()) << r.message();
      // Real pictures: neither empty nor a single colour.
      EXPECT_GT(r->width * r->height, 1);
      // If every pixel equalled the first, the count would equal the pixel total, so inequality
      // rules out a single colour.
      EXPECT_NE(std::count(r->pixels.begin(), r->pixels.end(), r->pixels[0]),
                static_cast<std::ptrdiff_t>(r->pixels.size()));
      std::printf("%s: bitmap %dx%d\n", m.file, r->width, r->height);
      ++decoded;
    }
    // Each of the two movies holds exactly four bitmaps of its tag type.
    EXPECT_EQ(decoded, 4);
  }
}

}  // namespace
