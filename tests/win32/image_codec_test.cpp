// The JPEG decoder in the Windows build: libjpeg-turbo cross-built with its SIMD code, linked
// statically. A picture encoded here by the same library decodes back through our JPEG layer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "../native/codec_fixture.h"
#include "swf/codec/jpeg_decoder.h"

namespace {

codectest::Bytes encode(const codectest::Picture& p, bool progressive) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = static_cast<JDIMENSION>(p.width);
  c.image_height = static_cast<JDIMENSION>(p.height);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 90, TRUE);
  if (progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  std::vector<JSAMPLE> row(static_cast<std::size_t>(p.width) * 3);
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      for (int k = 0; k < 3; ++k) row[3 * x + k] = static_cast<JSAMPLE>(codectest::channel(p.at(x, y), 16 - 8 * k));
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  codectest::Bytes out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

TEST(ImageCodec, JpegDecodesWithTheCrossBuiltLibrary) {
  const codectest::Picture source = codectest::testPicture(203, 121);
  for (bool progressive : {false, true}) {
    SCOPED_TRACE(progressive ? "progressive" : "baseline");
    codectest::Bytes data = {0xFF, 0xD8, 0xFF, 0xD9};  // as ffmpeg writes it
    const codectest::Bytes jpeg = encode(source, progressive);
    data.insert(data.end(), jpeg.begin(), jpeg.end());
    const swf::codec::ImageResult r = swf::codec::decodeJpegTagImage(data, {});
    ASSERT_TRUE(r.ok()) << r.message();
    ASSERT_EQ(r->width, source.width);
    ASSERT_EQ(r->height, source.height);
    EXPECT_GE(codectest::psnr(r.value(), source.argb), 32.0);
  }
}

}  // namespace
