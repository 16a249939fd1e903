// PNG pictures inside the JPEG tags: every colour type and bit depth, interlaced and not, with
// palettes and transparency. Fixtures are encoded here by libpng (its adaptive row filters
// exercise every filter type); decoded pixels must match the samples exactly.
#include <gtest/gtest.h>

#include <string>

#include "codec_fixture.h"
#include "swf/codec/jpeg_decoder.h"
#include "swf/codec/png_decoder.h"

#ifdef TL_HAVE_LIBPNG
#include <png.h>
#endif

namespace {

using codectest::Bytes;
using swf::codec::ImageError;
using swf::codec::ImageResult;

// A picture given as PNG samples (rows in PNG's own packed layout) and the pixels a decoder must
// produce from them.
struct PngFixture {
  // `colorType` uses PNG's codes (0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6 RGBA), and
  // `depth` is the bits per sample.
  int width = 0, height = 0, colorType = 0, depth = 0;
  bool interlaced = false;
  // Each row holds packed samples without a filter byte, which is the form png_write_image takes.
  std::vector<Bytes> rows;
  std::vector<std::uint8_t> palette;  // RGB triples
  Bytes paletteAlpha;                 // tRNS of a palette picture
  std::vector<unsigned> key;          // tRNS colour of a grey or RGB picture
  // Pixels in row-major order, premultiplied 0xAARRGGBB, and 0 wherever alpha is 0.
  std::vector<std::uint32_t> expected;
};

// Gives samples per pixel. Grey and palette pictures fall through to one sample, which is the grey
// level or the palette index.
int channelsOf(int colorType) {
  switch (colorType) {
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    default: return 1;
  }
}

// Writes sample `index` of a row. Sixteen-bit samples are big-endian. Smaller depths are packed
// from the most significant bit: at depth 2, index 5 starts at bit 10, so it is ORed into byte 1
// shifted left by 8 - 2 - 2 = 4. The OR relies on the row starting zeroed.
void putSample(Bytes& row, int index, int depth, unsigned v) {
  if (depth == 16) {
    row[2 * index] = static_cast<std::uint8_t>(v >> 8);
    row[2 * index + 1] = static_cast<std::uint8_t>(v);
  } else if (depth == 8) {
    row[index] = static_cast<std::uint8_t>(v);
  } else {
    const int bit = index * depth;
    row[bit / 8] = static_cast<std::uint8_t>(row[bit / 8] | v << (8 - depth - bit % 8));
  }
}

// Sixteen-bit samples keep their high byte. Smaller depths are scaled to 0..255, so a 2-bit 2
// becomes 2 * 255 / 3 = 170 and a 1-bit 1 becomes 255.
unsigned to8(unsigned v, int depth) {
  if (depth == 16) return v >> 8;
  return v * 255 / ((1u << depth) - 1);
}

// Builds the sample rows and, pixel by pixel, the pixel a decoder must produce from them. Because
// of that, `expected` follows the sample values written, including the keyed pixels.
PngFixture makeFixture(int colorType, int depth, bool interlaced, int width, int height, bool withTrns) {
  PngFixture f;
  f.width = width, f.height = height, f.colorType = colorType, f.depth = depth;
  f.interlaced = interlaced;
  // This is 1 at depth 1, 255 at depth 8 and 65535 at depth 16.
  const unsigned maxSample = (1u << depth) - 1;
  // The palette is capped at 13 entries, so depths 4 and 8 leave their index range partly unused.
  // Depth 1 gets 2 entries and depth 2 gets 4.
  const int paletteSize = colorType == 3 ? std::min(1 << depth, 13) : 0;
  for (int i = 0; i < paletteSize; ++i) {
    f.palette.insert(f.palette.end(), {static_cast<std::uint8_t>(i * 19), static_cast<std::uint8_t>(255 - i * 7),
                                       static_cast<std::uint8_t>(i * 40 % 256)});
    // The alpha list stops one entry short of the palette, so the last colour keeps the default
    // opaque alpha that the expected pixel derives for indices past the list.
    if (withTrns && i < paletteSize - 1) f.paletteAlpha.push_back(static_cast<std::uint8_t>(i * 23));
  }
  // The grey key is 3 reduced into range: 1 at depth 1, and 3 at every larger depth.
  if (withTrns && colorType == 0) f.key = {3 % (maxSample + 1)};
  if (withTrns && colorType == 2) f.key = {maxSample, 0, 5};

  const int channels = channelsOf(colorType);
  for (int y = 0; y < height; ++y) {
    // The row size is rounded up to whole bytes. At 37 one-bit grey samples that is 37 bits, hence
    // 5 bytes.
    Bytes row((static_cast<std::size_t>(width) * channels * depth + 7) / 8, 0);
    for (int x = 0; x < width; ++x) {
      // Sample values spread over the whole range, different in each channel: gradients with
      // some noise, so that the encoder's filters meet every case of their predictors.
      unsigned s[4];
      for (int c = 0; c < channels; ++c) {
        const unsigned noise = (static_cast<unsigned>(x) * 73856093u ^ static_cast<unsigned>(y) * 19349663u ^
                                static_cast<unsigned>(c) * 83492791u) % (maxSample / 8 + 2);
        // The modulo keeps each sample inside 0..maxSample. At depth 1 the step factor is 1 and
        // the noise is taken modulo 2.
        s[c] = (static_cast<unsigned>((x * (37 + 20 * c) + y * (11 + 3 * c) + c * 5)) * (maxSample / 15 + 1) + noise) %
               (maxSample + 1);
      }
      // Palette pictures overwrite the index so it cycles through every entry and never leaves the
      // palette.
      if (colorType == 3) s[0] = static_cast<unsigned>(x + 2 * y) % static_cast<unsigned>(paletteSize);
      // Every fifth diagonal takes the key, so both the keyed and unkeyed paths of the expected
      // pixel are met. A grey key has one channel, matching the one sample.
      if (!f.key.empty() && (x + y) % 5 == 0) {
        for (int c = 0; c < channels; ++c) s[c] = f.key[c];  // some pixels in the transparent colour
      }
      for (int c = 0; c < channels; ++c) putSample(row, x * channels + c, depth, s[c]);

      // Alpha starts opaque, and every branch below sets r, g and b.
      std::uint32_t a = 255, r, g, b;
      switch (colorType) {
        case 0:
          r = g = b = to8(s[0], depth);
          if (!f.key.empty() && s[0] == f.key[0]) a = 0;
          break;
        case 2:
          r = to8(s[0], depth), g = to8(s[1], depth), b = to8(s[2], depth);
          if (!f.key.empty() && s[0] == f.key[0] && s[1] == f.key[1] && s[2] == f.key[2]) a = 0;
          break;
        case 3:
          r = f.palette[3 * s[0]], g = f.palette[3 * s[0] + 1], b = f.palette[3 * s[0] + 2];
          if (s[0] < f.paletteAlpha.size()) a = f.paletteAlpha[s[0]];
          break;
        case 4:
          r = g = b = to8(s[0], depth), a = to8(s[1], depth);
          break;
        default:
          r = to8(s[0], depth), g = to8(s[1], depth), b = to8(s[2], depth), a = to8(s[3], depth);
      }
      // A fully transparent pixel is expected as 0, whatever its colour. Every other pixel is
      // premultiplied.
      f.expected.push_back(a == 0 ? 0 : codectest::premultiplied(a << 24 | r << 16 | g << 8 | b));
    }
    f.rows.push_back(std::move(row));
  }
  return f;
}

#ifdef TL_HAVE_LIBPNG
// This is libpng's write callback. It appends to the byte vector registered as the I/O pointer in
// `encodeWithLibpng`.
void appendOutput(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

Bytes encodeWithLibpng(const PngFixture& f) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng jumps back here on any error. The fixture then comes back empty, and the test has
  // already been marked failed.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    ADD_FAILURE() << "libpng could not encode the fixture";
    return {};
  }
  png_set_write_fn(png, &out, appendOutput, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(f.width), static_cast<png_uint_32>(f.height), f.depth,
               f.colorType, f.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Enabling every filter lets libpng choose per row, which is how the fixtures exercise each
  // filter type.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
  std::vector<png_color> palette;
  for (std::size_t i = 0; i + 2 < f.palette.size(); i += 3) {
    palette.push_back({f.palette[i], f.palette[i + 1], f.palette[i + 2]});
  }
  // Only palette fixtures fill `palette`, so other colour types carry no PLTE chunk.
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  if (!f.paletteAlpha.empty()) {
    png_set_tRNS(png, info, f.paletteAlpha.data(), static_cast<int>(f.paletteAlpha.size()), nullptr);
  }
  if (!f.key.empty()) {
    png_color_16 key{};
    if (f.colorType == 0) key.gray = static_cast<png_uint_16>(f.key[0]);
    else key.red = static_cast<png_uint_16>(f.key[0]), key.green = static_cast<png_uint_16>(f.key[1]),
         key.blue = static_cast<png_uint_16>(f.key[2]);
    // Grey and RGB transparency goes in as a key colour with no alpha list. Only the fields
    // matching the colour type are set.
    png_set_tRNS(png, info, nullptr, 0, &key);
  }
  png_write_info(png, info);
  std::vector<png_bytep> rows;
  // png_write_image takes non-const row pointers, hence the cast.
  for (const Bytes& r : f.rows) rows.push_back(const_cast<png_bytep>(r.data()));
  // When ADAM7 is set, png_write_image turns on libpng's interlace handling and splits the full
  // rows into passes itself.
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}
#endif

TEST(CodecPng, EveryColourTypeDepthAndInterlaceDecodes) {
#ifndef TL_HAVE_LIBPNG
  GTEST_SKIP() << "libpng (libpng-dev) is not installed to make the fixtures";
#else
  const struct {
    int colorType;
    std::vector<int> depths;
  } kinds[] = {{0, {1, 2, 4, 8, 16}}, {2, {8, 16}}, {3, {1, 2, 4, 8}}, {4, {8, 16}}, {6, {8, 16}}};
  for (const auto& kind : kinds) {
    for (int depth : kind.depths) {
      for (bool interlaced : {false, true}) {
        for (bool withTrns : {false, true}) {
          if (withTrns && (kind.colorType == 4 || kind.colorType == 6)) continue;  // alpha already
          // An odd size leaves partial blocks in every Adam7 pass; 3 x 2 leaves some passes empty.
          for (auto [w, h] : {std::pair{37, 19}, std::pair{3, 2}}) {
            SCOPED_TRACE("type " + std::to_string(kind.colorType) + " depth " + std::to_string(depth) +
                         (interlaced ? " interlaced" : "") + (withTrns ? " tRNS" : "") + " " +
                         std::to_string(w) + "x" + std::to_string(h));
            const PngFixture f = makeFixture(kind.colorType, depth, interlaced, w, h, withTrns);
            const Bytes png = encodeWithLibpng(f);
            const ImageResult r = swf::codec::decodeJpegTagImage(png, {});  // found by signature
            ASSERT_TRUE(r.ok()) << r.message();
            ASSERT_EQ(r->width, w);
            ASSERT_EQ(r->height, h);
            EXPECT_EQ(r->pixels, f.expected);
          }
        }
      }
    }
  }
#endif
}

// A minimal PNG assembled chunk by chunk, for the malformed cases.
Bytes chunk(const char* type, const Bytes& body) {
  // The chunk length is the body size, written big-endian in four bytes.
  Bytes out = {static_cast<std::uint8_t>(body.size() >> 24), static_cast<std::uint8_t>(body.size() >> 16),
               static_cast<std::uint8_t>(body.size() >> 8), static_cast<std::uint8_t>(body.size())};
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), body.begin(), body.end());
  out.insert(out.end(), {0, 0, 0, 0});  // CRC, not checked
  return out;
}
// Builds the 13-byte IHDR body: width and height big-endian, depth, colour type, compression 0,
// filter 0, then the interlace method.
Bytes ihdr(std::uint32_t w, std::uint32_t h, int depth, int colorType, int interlace = 0) {
  return chunk("IHDR", {static_cast<std::uint8_t>(w >> 24), static_cast<std::uint8_t>(w >> 16),
                        static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(w),
                        static_cast<std::uint8_t>(h >> 24), static_cast<std::uint8_t>(h >> 16),
                        static_cast<std::uint8_t>(h >> 8), static_cast<std::uint8_t>(h),
                        static_cast<std::uint8_t>(depth), static_cast<std::uint8_t>(colorType), 0, 0,
                        static_cast<std::uint8_t>(interlace)});
}
Bytes png(std::initializer_list<Bytes> chunks) {
  Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  for (const Bytes& c : chunks) out.insert(out.end(), c.begin(), c.end());
  return out;
}

// Filter 1 (Sub) adds the pixel to the left and filter 2 (Up) adds the pixel above. So 5,5,5 plus
// 10,20,30 gives 15,25,35, and 1,1,1 under 10,20,30 gives 11,21,31.
TEST(CodecPng, HandMadePicturesDecode) {
  // 2 x 2 RGB, rows filtered Sub and Up by hand; an unknown chunk and a cut-off CRC are fine.
  const Bytes raw = {1, 10, 20, 30, 5, 5, 5,   // Sub: (10,20,30) (15,25,35)
                     2, 1, 1, 1, 0, 0, 0};     // Up:  (11,21,31) (15,25,35)
  // The stream is compressed once, then cut after three bytes. That leaves the two-byte zlib
  // header and one deflate byte in the first IDAT, so the decoder must join chunks before
  // inflating.
  const Bytes idat = codectest::zlibCompress(raw);
  const Bytes data = png({ihdr(2, 2, 8, 2), chunk("tEXt", {'a', 0, 'b'}),
                          chunk("IDAT", Bytes(idat.begin(), idat.begin() + 3)),  // split over two IDATs
                          chunk("IDAT", Bytes(idat.begin() + 3, idat.end())), chunk("IEND", {})});
  const ImageResult r = swf::codec::decodePng(data);
  ASSERT_TRUE(r.ok()) << r.message();
  // 0x0A141E is (10, 20, 30) at full alpha.
  EXPECT_EQ(r->pixels, (std::vector<std::uint32_t>{0xFF0A141E, 0xFF0F1923, 0xFF0B151F, 0xFF0F1923}));
}

TEST(CodecPng, BadPicturesAreRefused) {
  // Seven bytes make one row of a 2 x 1 RGB picture: filter byte 0, then two three-byte pixels.
  const Bytes oneRow = codectest::zlibCompress({0, 1, 2, 3, 4, 5, 6});  // 2 x 1 RGB, unfiltered
  const Bytes& rows = oneRow;
  // Filter type 9 lies outside PNG's five types, 0 to 4.
  const Bytes badFilter = codectest::zlibCompress({9, 1, 2, 3, 4, 5, 6});
  swf::codec::ImageLimits small;
  // The 2 x 1 picture has two pixels, one beyond this cap.
  small.maxPixels = 1;
  const struct {
    const char* name;
    Bytes data;
    swf::codec::ImageLimits limits;
    ImageError error;
  } cases[] = {
      {"no signature", Bytes{0x89, 'P', 'N', 'G'}, {}, ImageError::Corrupt},
      {"no IHDR first", png({chunk("IDAT", oneRow), ihdr(2, 1, 8, 2)}), {}, ImageError::Corrupt},
      {"IHDR cut short", png({chunk("IHDR", {0, 0, 0, 2})}), {}, ImageError::Corrupt},
      {"RGB at 4 bits", png({ihdr(2, 1, 4, 2), chunk("IDAT", oneRow)}), {}, ImageError::Corrupt},
      {"colour type 5", png({ihdr(2, 1, 8, 5), chunk("IDAT", oneRow)}), {}, ImageError::Corrupt},
      {"interlace method 2", png({ihdr(2, 1, 8, 2, 2), chunk("IDAT", oneRow)}), {}, ImageError::Corrupt},
      {"palette picture without PLTE", png({ihdr(2, 1, 8, 3), chunk("IDAT", oneRow)}), {}, ImageError::Corrupt},
      {"image data ends early", png({ihdr(2, 2, 8, 2), chunk("IDAT", oneRow)}), {}, ImageError::Truncated},
      {"no image data", png({ihdr(2, 1, 8, 2), chunk("IEND", {})}), {}, ImageError::Truncated},
      {"bad zlib", png({ihdr(2, 1, 8, 2), chunk("IDAT", {1, 2, 3, 4})}), {}, ImageError::Corrupt},
      {"unknown row filter", png({ihdr(2, 1, 8, 2), chunk("IDAT", badFilter)}), {}, ImageError::Corrupt},
      {"zero height", png({ihdr(2, 0, 8, 2), chunk("IDAT", rows)}), {}, ImageError::Corrupt},
      {"beyond a lowered cap", png({ihdr(2, 1, 8, 2), chunk("IDAT", oneRow)}), small, ImageError::TooLarge},
      {"a lying size is refused before any allocation",
       png({ihdr(0x7FFFFFFF, 0x7FFFFFFF, 16, 6), chunk("IDAT", rows)}), {}, ImageError::TooLarge},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A 2 x 2 header with only one row of data must give Truncated, and 0x7FFFFFFF squared must be
    // refused as TooLarge from the header alone.
    const ImageResult r = swf::codec::decodePng(c.data, c.limits);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), c.error) << r.message();
  }
}

}  // namespace
