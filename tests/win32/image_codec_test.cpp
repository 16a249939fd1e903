// The JPEG decoder in the Windows build: libjpeg-turbo cross-built with its SIMD code, linked
// statically. Pictures encoded here by the same library decode back through our JPEG layer.
#include <gtest/gtest.h>

#include "../native/jpeg_encoder.h"
#include "swf/codec/jpeg_decoder.h"

namespace {

using codectest::JpegInput;

TEST(ImageCodec, JpegDecodesWithTheCrossBuiltLibrary) {
  const codectest::Encoding encodings[] = {
      {"baseline 4:2:0", 90, JpegInput::Rgb, 2, 2, false, false, 32},
      {"progressive 4:2:0", 90, JpegInput::Rgb, 2, 2, true, false, 32},
      {"baseline 4:4:4", 95, JpegInput::Rgb, 1, 1, false, false, 42},
  };
  const codectest::Picture source = codectest::testPicture(203, 121);
  for (const codectest::Encoding& e : encodings) {
    SCOPED_TRACE(e.name);
    codectest::Bytes data = {0xFF, 0xD8, 0xFF, 0xD9};  // as ffmpeg writes it
    const codectest::Bytes jpeg = codectest::JpegEncoder(source, e).complete();
    data.insert(data.end(), jpeg.begin(), jpeg.end());
    const swf::codec::ImageResult r = swf::codec::decodeJpegTagImage(data, {});
    ASSERT_TRUE(r.ok()) << r.message();
    ASSERT_EQ(r->width, source.width);
    ASSERT_EQ(r->height, source.height);
    EXPECT_GE(codectest::psnr(r.value(), source.argb), e.minPsnr);
  }
}

}  // namespace
