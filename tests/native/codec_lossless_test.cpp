// DefineBitsLossless and DefineBitsLossless2 bitmaps in each of their formats.
#include <gtest/gtest.h>

#include <string>

#include "codec_fixture.h"
#include "swf/codec/lossless_decoder.h"

namespace {

using codectest::Bytes;
using swf::codec::decodeLossless;
using swf::codec::ImageError;
using swf::codec::ImageResult;

// Appends 0xEE until the length is a multiple of four, so a five-index row grows to eight bytes.
// The filler is not a valid index into the three-entry table.
Bytes pad(Bytes row) {
  while (row.size() % 4) row.push_back(0xEE);  // padding is never read
  return row;
}

// Format 3 of a 5 x 2 picture: a table then rows of indices, each padded to 32 bits.
Bytes colourMapped(bool withAlpha) {
  // The raw layout is the table first, then two rows padded from 5 to 8 bytes each. That totals 9
  // + 16 = 25 bytes for RGB entries and 12 + 16 = 28 for RGBA.
  Bytes raw;
  // Entries are stored R, G, B, A. The fourth byte is copied only when `withAlpha` is set, so the
  // RGB table holds 9 bytes.
  const std::uint8_t table[3][4] = {{255, 0, 0, 255}, {0, 0, 255, 128}, {200, 100, 50, 100}};
  for (const auto& c : table) raw.insert(raw.end(), c, c + (withAlpha ? 4 : 3));
  // The second row's last index, 3, points past the three entries and is expected to decode as a
  // transparent 0.
  for (const Bytes& row : {Bytes{0, 1, 2, 1, 0}, Bytes{2, 2, 1, 0, 3}}) {
    const Bytes padded = pad(row);
    raw.insert(raw.end(), padded.begin(), padded.end());
  }
  return raw;
}

// With n = 3 on the 25-byte RGB picture, this cuts exactly the last row's three padding bytes and
// leaves 22.
Bytes withoutLast(Bytes b, std::size_t n) {
  b.resize(b.size() - n);
  return b;
}

// Each case is zlib-compressed before decoding, and a table size of 2 stands for three entries.
TEST(CodecLossless, EveryFormatDecodes) {
  // Brown is (200, 100, 50) at full alpha.
  const std::uint32_t red = 0xFFFF0000, blue = 0xFF0000FF, brown = 0xFFC86432;
  // In Lossless2 the table is premultiplied already: (0,0,255,128) has blue above alpha, so it
  // is clamped to 128; (200,100,50,100) likewise to (100,100,50).
  const std::uint32_t blue2 = 0x80000080, brown2 = 0x64646432;
  // Pixels are 16 bits big-endian, with five bits each for red, green and blue. 0x7C00 has red at
  // 31, giving 0xFF. 0x4210 has 16 in every channel, giving 0x84. Each three-pixel row takes 6
  // bytes padded to 8.
  const Bytes rgb15 = {0x7F, 0xFF, 0x7C, 0x00, 0x03, 0xE0, 0xEE, 0xEE,   // white, red, green, pad
                       0x00, 0x1F, 0x42, 0x10, 0x00, 0x00, 0xEE, 0xEE};  // blue, 16/16/16, black
  // The first byte of each pixel is ignored, so 0x00 and 0x7F both give opaque colours.
  const Bytes xrgb = {0x00, 1, 2, 3, 0x7F, 200, 100, 50};
  // Alpha 0x80 with red 0x80, green 0x40 and blue 0x90 decodes to 0x80804080.
  const Bytes argb = {0xFF, 1, 2, 3, 0x80, 0x80, 0x40, 0x90};  // the blue above alpha is clamped

  const struct {
    const char* name;
    std::uint8_t format;
    std::uint16_t width, height;
    std::uint8_t tableSize;  // entries less one, as stored
    Bytes raw;
    bool alpha;
    std::vector<std::uint32_t> expected;
  } cases[] = {
      {"colour-mapped RGB", 3, 5, 2, 2, colourMapped(false), false,
       {red, blue, brown, blue, red, brown, brown, blue, red, 0}},  // index 3 is beyond the table
      {"colour-mapped RGBA", 3, 5, 2, 2, colourMapped(true), true,
       {red, blue2, brown2, blue2, red, brown2, brown2, blue2, red, 0}},
      {"15-bit RGB", 4, 3, 2, 0, rgb15, false,
       {0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF848484, 0xFF000000}},
      {"32-bit XRGB", 5, 2, 1, 0, xrgb, false, {0xFF010203, 0xFFC86432}},
      {"32-bit premultiplied ARGB", 5, 1, 2, 0, argb, true, {0xFF010203, 0x80804080}},
      {"last row's padding left out", 3, 5, 2, 2,
       withoutLast(colourMapped(false), 3), false,
       {red, blue, brown, blue, red, brown, brown, blue, red, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The width and height are passed alongside the compressed data. The decoder must not infer
    // them from the data's length, as the padding case shows.
    const ImageResult r = decodeLossless(c.format, c.width, c.height, c.tableSize,
                                         codectest::zlibCompress(c.raw), c.alpha);
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_EQ(r->width, c.width);
    EXPECT_EQ(r->height, c.height);
    EXPECT_EQ(r->pixels, c.expected);
  }
}

// A width of 301 is odd, but format 5 uses four bytes per pixel, so each row is already 1204 bytes
// with no padding.
TEST(CodecLossless, LargePictureRoundTrips) {
  // A whole picture through format 5 with alpha, against the same colours premultiplied.
  const codectest::Picture p = codectest::testPicture(301, 77, true);
  Bytes raw;
  std::vector<std::uint32_t> expected;
  for (std::uint32_t c : p.argb) {
    const std::uint32_t pm = codectest::premultiplied(c);
    // Writes A, R, G, B in that order, most significant byte first, matching the expected
    // 0xAARRGGBB value.
    for (int shift : {24, 16, 8, 0}) raw.push_back(static_cast<std::uint8_t>(pm >> shift));
    expected.push_back(pm);
  }
  const ImageResult r = decodeLossless(5, 301, 77, 0, codectest::zlibCompress(raw), true);
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(r->pixels, expected);
}

TEST(CodecLossless, BadBitmapsAreRefused) {
  const Bytes good = codectest::zlibCompress(colourMapped(false));
  Bytes corrupt = good;
  // Zlib's header is two bytes, so byte 4 falls inside the deflate data. Flipping it must be
  // reported as Corrupt.
  corrupt[4] ^= 0xFF;
  swf::codec::ImageLimits small;
  // The 5 x 2 picture has 10 pixels, one more than this cap allows.
  small.maxPixels = 9;
  const struct {
    const char* name;
    std::uint8_t format;
    std::uint16_t width, height;
    Bytes data;
    swf::codec::ImageLimits limits;
    ImageError error;
  } cases[] = {
      {"data short of the last pixel", 3, 5, 3, good, {}, ImageError::Truncated},
      {"corrupt zlib", 3, 5, 2, corrupt, {}, ImageError::Corrupt},
      {"not zlib at all", 3, 5, 2, Bytes{1, 2, 3, 4, 5}, {}, ImageError::Corrupt},
      {"no data", 5, 1, 1, {}, {}, ImageError::Truncated},
      {"unknown format", 6, 5, 2, good, {}, ImageError::Unsupported},
      {"zero width", 3, 0, 2, good, {}, ImageError::Corrupt},
      {"beyond the pixel cap", 3, 5, 2, good, small, ImageError::TooLarge},
      {"a lying size is refused before any allocation", 5, 65535, 65535, good, {}, ImageError::TooLarge},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case passes a table size of 2 and no alpha. For the formats that use no table, only
    // the format, size and data matter.
    const ImageResult r = decodeLossless(c.format, c.width, c.height, 2, c.data, false, c.limits);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), c.error) << r.message();
  }
}

}  // namespace
