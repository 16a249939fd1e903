// The JPEG layer: SWF's ways of splitting and padding JPEG data, decoded through libjpeg-turbo.
// Fixtures are encoded here with the library's own encoder; a decode must equal the library's
// plain decode of the equivalent complete JPEG exactly, and the source picture within a PSNR.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <jpeglib.h>

#include "codec_fixture.h"
#include "jpeg_encoder.h"
#include "swf/codec/jpeg_decoder.h"
#include "swf/codec/jpeg_stream.h"

namespace {

using codectest::Bytes;
using codectest::Encoding;
using codectest::JpegEncoder;
using codectest::JpegInput;
using codectest::Picture;
using swf::codec::Image;
using swf::codec::ImageError;
using swf::codec::ImageResult;

const Encoding kEncodings[] = {
    {"baseline 4:2:0", 90, JpegInput::Rgb, 2, 2, false, false, 32},
    {"baseline 4:2:2", 90, JpegInput::Rgb, 2, 1, false, false, 34},
    {"baseline 4:4:4", 95, JpegInput::Rgb, 1, 1, false, false, 42},
    {"baseline 4:1:1", 90, JpegInput::Rgb, 4, 1, false, false, 30},
    {"baseline 4:4:0", 90, JpegInput::Rgb, 1, 2, false, false, 34},
    {"progressive 4:2:0", 90, JpegInput::Rgb, 2, 2, true, false, 32},
    {"progressive 4:4:4", 95, JpegInput::Rgb, 1, 1, true, false, 42},
    {"greyscale", 90, JpegInput::Gray, 1, 1, false, false, 45},
    {"greyscale progressive", 90, JpegInput::Gray, 1, 1, true, false, 45},
    {"arithmetic 4:2:0", 90, JpegInput::Rgb, 2, 2, false, true, 32},
};

Picture sourceFor(const Encoding& e) {
  Picture p = codectest::testPicture(67, 45);  // not a whole number of blocks either way
  if (e.input == JpegInput::Gray) {
    for (std::uint32_t& c : p.argb) {
      const std::uint32_t y = (codectest::channel(c, 16) * 77 + codectest::channel(c, 8) * 150 +
                               codectest::channel(c, 0) * 29) >> 8;
      c = 0xFF000000u | y << 16 | y << 8 | y;
    }
  }
  return p;
}

// The library's plain decode of a complete JPEG, as opaque 0xFFRRGGBB.
std::vector<std::uint32_t> libraryDecode(const Bytes& jpeg) {
  jpeg_decompress_struct d{};
  jpeg_error_mgr err{};
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, jpeg.data(), jpeg.size());
  jpeg_read_header(&d, TRUE);
  d.out_color_space = JCS_RGB;
  jpeg_start_decompress(&d);
  std::vector<std::uint32_t> out;
  std::vector<JSAMPLE> row(std::size_t{d.output_width} * 3);
  while (d.output_scanline < d.output_height) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&d, rows, 1);
    for (JDIMENSION x = 0; x < d.output_width; ++x) {
      out.push_back(0xFF000000u | std::uint32_t{row[3 * x]} << 16 | std::uint32_t{row[3 * x + 1]} << 8 |
                    row[3 * x + 2]);
    }
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  return out;
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

const Bytes kSoiEoi = {0xFF, 0xD8, 0xFF, 0xD9};       // ffmpeg's empty image
const Bytes kErroneousHeader = {0xFF, 0xD9, 0xFF, 0xD8};  // old tools' EOI SOI

void expectDecodesTo(const ImageResult& r, const Picture& source,
                     const std::vector<std::uint32_t>& reference) {
  ASSERT_TRUE(r.ok()) << r.message();
  ASSERT_EQ(r->width, source.width);
  ASSERT_EQ(r->height, source.height);
  EXPECT_EQ(r->pixels, reference);
}

TEST(CodecJpeg, EveryEncodingAndWrappingDecodesLikeTheLibrary) {
  for (const Encoding& e : kEncodings) {
    SCOPED_TRACE(e.name);
    const Picture source = sourceFor(e);
    const Bytes full = JpegEncoder(source, e).complete();
    const auto [tables, abbreviated] = JpegEncoder(source, e).split();
    const std::vector<std::uint32_t> reference = libraryDecode(full);
    const ImageResult ours = swf::codec::decodeJpegTagImage(full, {});
    ASSERT_TRUE(ours.ok()) << ours.message();
    ASSERT_EQ(ours->pixels.size(), source.argb.size());
    EXPECT_GE(codectest::psnr(ours.value(), source.argb), e.minPsnr);

    // DefineBitsJPEG2 and its writers' variants.
    const struct {
      const char* name;
      Bytes data;
    } jpeg2[] = {
        {"complete", full},
        {"tables and image as two streams", concat({tables, abbreviated})},
        {"erroneous header first", concat({kErroneousHeader, full})},
        {"ffmpeg's empty image first", concat({kSoiEoi, full})},
        {"empty image, header and split tables", concat({kSoiEoi, kErroneousHeader, tables, abbreviated})},
        {"trailing bytes after the image", concat({full, kSoiEoi, Bytes{1, 2, 3}})},
    };
    for (const auto& v : jpeg2) {
      SCOPED_TRACE(v.name);
      expectDecodesTo(swf::codec::decodeJpegTagImage(v.data, {}), source, reference);
    }
    // DefineBits with the movie's JPEGTables, plain and with the erroneous header on either part.
    expectDecodesTo(swf::codec::decodeJpeg(tables, abbreviated), source, reference);
    expectDecodesTo(swf::codec::decodeJpeg(concat({kErroneousHeader, tables}),
                                           concat({kErroneousHeader, abbreviated})),
                    source, reference);
    expectDecodesTo(swf::codec::decodeJpeg({}, full), source, reference);  // empty JPEGTables
  }
}

TEST(CodecJpeg, JoiningKeepsMarkerLookalikesInsideSegments) {
  // An application segment whose bytes look like EOI SOI must pass through untouched.
  const Encoding e = kEncodings[0];
  const Picture source = sourceFor(e);
  const Bytes full = JpegEncoder(source, e).complete();
  const Bytes app = {0xFF, 0xE5, 0x00, 0x08, 0xFF, 0xD9, 0xFF, 0xD8, 0xFF, 0xD9};
  const Bytes withApp = concat({Bytes(full.begin(), full.begin() + 2), app, Bytes(full.begin() + 2, full.end())});
  const auto joined = swf::codec::joinJpegStreams({}, withApp);
  ASSERT_TRUE(joined.has_value());
  EXPECT_EQ(*joined, withApp);
  expectDecodesTo(swf::codec::decodeJpegTagImage(withApp, {}), source, libraryDecode(full));
}

// A JPEG with its frame header's fields replaced: the precision byte and the two sizes.
Bytes withFrameHeader(Bytes jpeg, int precision, int height, int width) {
  for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      jpeg[i + 4] = static_cast<std::uint8_t>(precision);
      jpeg[i + 5] = static_cast<std::uint8_t>(height >> 8);
      jpeg[i + 6] = static_cast<std::uint8_t>(height);
      jpeg[i + 7] = static_cast<std::uint8_t>(width >> 8);
      jpeg[i + 8] = static_cast<std::uint8_t>(width);
      return jpeg;
    }
  }
  ADD_FAILURE() << "no SOF0";
  return jpeg;
}

TEST(CodecJpeg, BadDataEndsThisDecodeOnly) {
  const Encoding e = kEncodings[0];
  const Picture source = sourceFor(e);
  const Bytes full = JpegEncoder(source, e).complete();
  const auto [tables, abbreviated] = JpegEncoder(source, e).split();
  swf::codec::ImageLimits small;
  small.maxPixels = 1000;

  const struct {
    const char* name;
    Bytes tables, data;
    swf::codec::ImageLimits limits;
    ImageError error;
  } cases[] = {
      {"no data", {}, {}, {}, ImageError::Corrupt},
      {"only ffmpeg's empty image", {}, kSoiEoi, {}, ImageError::Corrupt},
      {"tables but no image", {}, tables, {}, ImageError::Corrupt},
      {"image without its tables", {}, abbreviated, {}, ImageError::Corrupt},
      {"cut inside the frame header", {}, Bytes(full.begin(), full.begin() + 170), {}, ImageError::Corrupt},
      {"12-bit samples", {}, withFrameHeader(full, 12, 45, 67), {}, ImageError::Corrupt},
      {"zero width", {}, withFrameHeader(full, 8, 45, 0), {}, ImageError::Corrupt},
      {"beyond the pixel cap", {}, withFrameHeader(full, 8, 60000, 60000), {}, ImageError::TooLarge},
      {"beyond a lowered cap", {}, full, small, ImageError::TooLarge},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ImageResult r = swf::codec::decodeJpeg(c.tables, c.data, c.limits);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), c.error) << r.message();
    EXPECT_FALSE(r.message().empty());
  }
}

TEST(CodecJpeg, ImageCutShortStillGivesThePictureSoFar) {
  const Encoding e = kEncodings[0];
  const Picture source = sourceFor(e);
  const Bytes full = JpegEncoder(source, e).complete();
  const ImageResult whole = swf::codec::decodeJpegTagImage(full, {});
  const ImageResult cut =
      swf::codec::decodeJpegTagImage(Bytes(full.begin(), full.begin() + full.size() * 3 / 4), {});
  ASSERT_TRUE(cut.ok()) << cut.message();
  ASSERT_EQ(cut->pixels.size(), whole->pixels.size());
  // The first rows are all there; the lost end is filled, not left as garbage.
  for (int x = 0; x < source.width; ++x) EXPECT_EQ(cut->pixel(x, 0), whole->pixel(x, 0));
  EXPECT_NE(cut->pixels, whole->pixels);
}

TEST(CodecJpeg, EndlessProgressiveScansAreRefused) {
  // A progressive JPEG whose last scan repeats hundreds of times: each scan is a pass over the
  // whole picture, so such a file could keep the decoder busy for as long as it likes.
  const Encoding e = kEncodings[5];
  const Bytes full = JpegEncoder(sourceFor(e), e).complete();
  std::size_t lastScan = 0;
  for (std::size_t i = 0; i + 1 < full.size(); ++i)
    if (full[i] == 0xFF && full[i + 1] == 0xDA) lastScan = i;
  ASSERT_GT(lastScan, 0u);
  Bytes data(full.begin(), full.begin() + lastScan);
  for (int i = 0; i < 400; ++i) data.insert(data.end(), full.begin() + lastScan, full.end() - 2);
  data.insert(data.end(), {0xFF, 0xD9});
  const ImageResult r = swf::codec::decodeJpegTagImage(data, {});
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.message().find("scans"), std::string::npos) << r.message();
}

TEST(CodecJpeg, AlphaPlanePremultipliesTheColour) {
  const Encoding e = kEncodings[2];
  const Picture source = sourceFor(e);
  const Bytes jpeg = JpegEncoder(source, e).complete();
  const std::vector<std::uint32_t> opaque = libraryDecode(jpeg);
  Bytes alpha(source.argb.size());
  for (std::size_t i = 0; i < alpha.size(); ++i) alpha[i] = static_cast<std::uint8_t>(i * 37);

  auto expected = [&](std::size_t count) {
    std::vector<std::uint32_t> out = opaque;
    for (std::size_t i = 0; i < count; ++i) {
      out[i] = codectest::premultiplied((std::uint32_t{alpha[i]} << 24) | (opaque[i] & 0xFFFFFF));
    }
    return out;
  };
  const ImageResult full = swf::codec::decodeJpegTagImage(jpeg, codectest::zlibCompress(alpha));
  ASSERT_TRUE(full.ok()) << full.message();
  EXPECT_EQ(full->pixels, expected(alpha.size()));

  // A plane that ends early leaves the rest of the picture opaque.
  const Bytes half(alpha.begin(), alpha.begin() + alpha.size() / 2);
  const ImageResult partial = swf::codec::decodeJpegTagImage(jpeg, codectest::zlibCompress(half));
  ASSERT_TRUE(partial.ok()) << partial.message();
  EXPECT_EQ(partial->pixels, expected(half.size()));
}

TEST(CodecJpeg, AdobeCmykDecodesToRgb) {
  // Adobe's CMYK JPEGs hold the inks inverted: a stored (C, M, Y, K) is the colour
  // (C * K, M * K, Y * K) / 255. With K at full the stored inks are the colour itself.
  const Encoding e = {"CMYK", 95, JpegInput::AdobeCmyk, 1, 1, false, false, 40};
  const Picture source = codectest::testPicture(40, 24);
  const Bytes jpeg = JpegEncoder(source, e).complete();
  const ImageResult r = swf::codec::decodeJpegTagImage(jpeg, {});
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_GE(codectest::psnr(r.value(), source.argb), e.minPsnr);
}

TEST(CodecJpeg, AlphaTagFieldsSplit) {
  const Bytes jpeg3 = {3, 0, 0, 0, 0xA, 0xB, 0xC, 0x78, 0x9C};
  const auto f3 = swf::codec::splitJpegAlphaFields(jpeg3, false);
  ASSERT_TRUE(f3.has_value());
  EXPECT_EQ(Bytes(f3->imageData.begin(), f3->imageData.end()), (Bytes{0xA, 0xB, 0xC}));
  EXPECT_EQ(Bytes(f3->alphaData.begin(), f3->alphaData.end()), (Bytes{0x78, 0x9C}));

  const Bytes jpeg4 = {2, 0, 0, 0, 0x80, 0x01, 0xA, 0xB, 0x78};
  const auto f4 = swf::codec::splitJpegAlphaFields(jpeg4, true);
  ASSERT_TRUE(f4.has_value());
  EXPECT_EQ(f4->deblocking, 0x0180);  // 1.5 in 8.8 fixed point
  EXPECT_EQ(Bytes(f4->imageData.begin(), f4->imageData.end()), (Bytes{0xA, 0xB}));
  EXPECT_EQ(f4->alphaData.size(), 1u);

  EXPECT_FALSE(swf::codec::splitJpegAlphaFields(Bytes{6, 0, 0, 0, 1, 2, 3, 4, 5}, false));
  EXPECT_FALSE(swf::codec::splitJpegAlphaFields(Bytes{0xFF, 0xFF, 0xFF, 0xFF, 1}, false));
  EXPECT_FALSE(swf::codec::splitJpegAlphaFields(Bytes{0, 0, 0, 0, 1}, true));
}

}  // namespace
