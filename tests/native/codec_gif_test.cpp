// GIF pictures inside the JPEG tags: the first frame with its colour table and transparent
// colour, placed on the logical screen. Fixtures are encoded here by giflib, whose LZW fills the
// code table and clears it again on pictures this noisy.
#include <gtest/gtest.h>

#include <string>

#include "codec_fixture.h"
#include "swf/codec/gif_decoder.h"
#include "swf/codec/jpeg_decoder.h"

#ifdef TL_HAVE_GIFLIB
#include <gif_lib.h>
#endif

namespace {

using codectest::Bytes;
using swf::codec::ImageError;
using swf::codec::ImageResult;

struct Frame {
  int left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
  int colours = 256;       // of the frame's own table when `localTable`, else of the global one
  bool localTable = false;
  int transparent = -1;
};

std::uint32_t tableColour(int i, bool local) {
  const std::uint32_t r = static_cast<std::uint32_t>(i * 7 % 256), g = static_cast<std::uint32_t>(255 - i);
  const std::uint32_t b = local ? 255u - r : static_cast<std::uint32_t>(i * 31 % 256);
  return 0xFF000000u | r << 16 | g << 8 | b;
}

// Index of a frame's pixel: noise with some runs, so codes of every length occur.
int indexAt(int x, int y, int colours) {
  const unsigned h = static_cast<unsigned>(x) * 2654435761u ^ static_cast<unsigned>(y) * 40503u;
  return static_cast<int>(((x / 3 + y) % 5 == 0 ? y : h >> 7) % static_cast<unsigned>(colours));
}

#ifdef TL_HAVE_GIFLIB
int appendOutput(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

ColorMapObject* makeTable(int colours, bool local) {
  int size = 2;
  while (size < colours) size *= 2;
  std::vector<GifColorType> c(static_cast<std::size_t>(size));
  for (int i = 0; i < size; ++i) {
    const std::uint32_t argb = tableColour(i, local);
    c[static_cast<std::size_t>(i)] = {static_cast<GifByteType>(argb >> 16), static_cast<GifByteType>(argb >> 8),
                                      static_cast<GifByteType>(argb)};
  }
  return GifMakeMapObject(size, c.data());
}

// A GIF of `screenW` x `screenH` with `frame`, then a second frame that must be ignored.
Bytes encodeWithGiflib(int screenW, int screenH, const Frame& frame) {
  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, appendOutput, &error);
  EGifSetGifVersion(gif, true);
  ColorMapObject* global = makeTable(frame.localTable ? 4 : frame.colours, false);
  EGifPutScreenDesc(gif, screenW, screenH, 8, 0, global);
  if (frame.transparent >= 0) {
    GraphicsControlBlock gcb{};
    gcb.TransparentColor = frame.transparent;
    GifByteType ext[4];
    const std::size_t n = EGifGCBToExtension(&gcb, ext);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), ext);
  }
  EGifPutExtension(gif, COMMENT_EXT_FUNC_CODE, 5, "hello");
  ColorMapObject* local = frame.localTable ? makeTable(frame.colours, true) : nullptr;
  EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, frame.interlaced, local);
  std::vector<GifPixelType> line(static_cast<std::size_t>(frame.width));
  auto putRow = [&](int y) {
    for (int x = 0; x < frame.width; ++x) line[static_cast<std::size_t>(x)] = static_cast<GifPixelType>(indexAt(x, y, frame.colours));
    EGifPutLine(gif, line.data(), frame.width);
  };
  if (frame.interlaced) {  // giflib takes the rows in the order the file stores them
    const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (int y = start[pass]; y < frame.height; y += step[pass]) putRow(y);
  } else {
    for (int y = 0; y < frame.height; ++y) putRow(y);
  }
  // A second frame. It repeats the local table: giflib loses its copy of the first one otherwise.
  EGifPutImageDesc(gif, 0, 0, 1, 1, false, local);
  GifPixelType one = 1;
  EGifPutLine(gif, &one, 1);
  EGifCloseFile(gif, &error);
  GifFreeMapObject(global);
  if (local) GifFreeMapObject(local);
  return out;
}
#endif

std::vector<std::uint32_t> expectedScreen(int screenW, int screenH, const Frame& f) {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(screenW) * screenH, 0);
  for (int y = 0; y < f.height; ++y) {
    for (int x = 0; x < f.width; ++x) {
      if (f.left + x >= screenW || f.top + y >= screenH) continue;
      const int i = indexAt(x, y, f.colours);
      out[static_cast<std::size_t>(f.top + y) * screenW + f.left + x] = i == f.transparent ? 0 : tableColour(i, f.localTable);
    }
  }
  return out;
}

TEST(CodecGif, FirstFrameDecodes) {
#ifndef TL_HAVE_GIFLIB
  GTEST_SKIP() << "giflib (libgif-dev) is not installed to make the fixtures";
#else
  const struct {
    const char* name;
    int screenW, screenH;
    Frame frame;
  } cases[] = {
      {"256 colours, table filled and cleared", 211, 157, {0, 0, 211, 157}},
      {"interlaced", 97, 61, {0, 0, 97, 61, true}},
      {"interlaced, fewer rows than the passes", 9, 3, {0, 0, 9, 3, true}},
      {"two colours", 33, 7, {0, 0, 33, 7, false, 2}},
      {"transparent colour", 40, 30, {0, 0, 40, 30, false, 16, false, 5}},
      {"frame inside the screen, own table", 50, 40, {7, 5, 31, 22, false, 64, true}},
      {"frame beyond the screen", 20, 10, {12, 4, 30, 20, false, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes gif = encodeWithGiflib(c.screenW, c.screenH, c.frame);
    const ImageResult r = swf::codec::decodeJpegTagImage(gif, {});  // found by signature
    ASSERT_TRUE(r.ok()) << r.message();
    ASSERT_EQ(r->width, c.screenW);
    ASSERT_EQ(r->height, c.screenH);
    EXPECT_EQ(r->pixels, expectedScreen(c.screenW, c.screenH, c.frame));
  }
#endif
}

// A GIF assembled by hand: header, screen, global table of four colours, then `body`.
Bytes gif(std::uint16_t w, std::uint16_t h, bool globalTable, const Bytes& body) {
  Bytes out = {'G', 'I', 'F', '8', '9', 'a', static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8),
               static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(h >> 8),
               static_cast<std::uint8_t>(globalTable ? 0x81 : 0), 0, 0};
  if (globalTable) out.insert(out.end(), {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9});
  out.insert(out.end(), body.begin(), body.end());
  return out;
}
Bytes image(std::uint16_t w, std::uint16_t h, std::uint8_t codeSize, const Bytes& lzw) {
  Bytes out = {0x2C, 0, 0, 0, 0, static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8),
               static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(h >> 8), 0, codeSize,
               static_cast<std::uint8_t>(lzw.size())};
  out.insert(out.end(), lzw.begin(), lzw.end());
  out.insert(out.end(), {0, 0x3B});
  return out;
}

TEST(CodecGif, HandMadeCodesDecode) {
  // Minimum code size 2 (clear = 4, end = 5), codes of 3 bits, least significant bit first:
  // clear, 1, then 6 before it is defined (the KwKwK case: "1" + its own first index, "1 1"),
  // 2 (defines 7, which makes the codes 4 bits wide), end. Indices 1 1 1 2; the fifth pixel gets
  // nothing and stays transparent.
  // bits 100 001 110 010 0101 -> 0x8C 0x55
  const ImageResult r = swf::codec::decodeGif(gif(5, 1, true, image(5, 1, 2, {0x8C, 0x55})));
  ASSERT_TRUE(r.ok()) << r.message();
  const std::uint32_t g = 0xFF00FF00, b = 0xFF0000FF;
  EXPECT_EQ(r->pixels, (std::vector<std::uint32_t>{g, g, g, b, 0}));
}

TEST(CodecGif, BadPicturesAreRefused) {
  swf::codec::ImageLimits small;
  small.maxPixels = 10;
  const struct {
    const char* name;
    Bytes data;
    swf::codec::ImageLimits limits;
    ImageError error;
  } cases[] = {
      {"no signature", Bytes{'G', 'I', 'F', '7', '9', 'a', 0, 0, 0, 0, 0, 0, 0}, {}, ImageError::Corrupt},
      {"no image before the trailer", gif(4, 4, true, {0x3B}), {}, ImageError::Truncated},
      {"file ends in the screen", Bytes{'G', 'I', 'F', '8', '9', 'a', 4, 0, 4}, {}, ImageError::Corrupt},
      {"unknown block", gif(4, 4, true, {0x99}), {}, ImageError::Corrupt},
      {"no colour table", gif(2, 1, false, image(2, 1, 2, {0x4C})), {}, ImageError::Corrupt},
      {"LZW code size 0", gif(2, 1, true, image(2, 1, 0, {0x4C})), {}, ImageError::Corrupt},
      {"LZW code size 9", gif(2, 1, true, image(2, 1, 9, {0x4C})), {}, ImageError::Corrupt},
      {"beyond a lowered cap", gif(4, 4, true, image(4, 4, 2, {0x4C})), small, ImageError::TooLarge},
      {"a lying size is refused before any allocation", gif(65535, 65535, true, image(1, 1, 2, {0x4C})),
       {}, ImageError::TooLarge},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ImageResult r = swf::codec::decodeGif(c.data, c.limits);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), c.error) << r.message();
  }
}

}  // namespace
