// JPEG fixtures for the decoder tests, made by libjpeg's own encoder: complete JPEGs, and the
// tables and the image apart (a movie's JPEGTables and its DefineBits data).
#pragma once

#include <cstdio>  // jpeglib.h uses FILE and size_t without including what declares them
#include <cstdlib>
#include <utility>

#include <jpeglib.h>

#include "codec_fixture.h"

namespace codectest {

enum class JpegInput { Rgb, Gray, AdobeCmyk };

struct Encoding {
  const char* name;
  int quality;
  JpegInput input;
  int lumaH, lumaV;  // luma sampling factors: 2x2 is 4:2:0, 2x1 is 4:2:2, 1x1 is 4:4:4
  bool progressive;
  bool arithmetic;
  double minPsnr;  // of the decoded picture against the source
};

// A compressor writing into memory. A grey picture takes the source's blue channel. CMYK takes
// the colour as the inks with K at full, which Adobe's inverted inks read back as the colour.
class JpegEncoder {
 public:
  JpegEncoder(const Picture& p, const Encoding& e) : picture_(p), input_(e.input) {
    c_.err = jpeg_std_error(&err_);
    jpeg_create_compress(&c_);
    c_.image_width = static_cast<JDIMENSION>(p.width);
    c_.image_height = static_cast<JDIMENSION>(p.height);
    c_.input_components = components();
    c_.in_color_space = input_ == JpegInput::Gray ? JCS_GRAYSCALE
                        : input_ == JpegInput::Rgb ? JCS_RGB
                                                   : JCS_CMYK;
    jpeg_set_defaults(&c_);  // writes the Adobe marker for CMYK
    jpeg_set_quality(&c_, e.quality, TRUE);
    if (input_ != JpegInput::Gray) {
      c_.comp_info[0].h_samp_factor = e.lumaH;
      c_.comp_info[0].v_samp_factor = e.lumaV;
    }
    if (e.progressive) jpeg_simple_progression(&c_);
    c_.arith_code = e.arithmetic;
  }
  ~JpegEncoder() { jpeg_destroy_compress(&c_); }
  JpegEncoder(const JpegEncoder&) = delete;
  JpegEncoder& operator=(const JpegEncoder&) = delete;

  // One complete JPEG.
  Bytes complete() {
    startOutput();
    jpeg_start_compress(&c_, TRUE);
    writeRows();
    jpeg_finish_compress(&c_);
    return takeOutput();
  }
  // The tables alone, as JPEGTables holds them, then the image without its tables.
  std::pair<Bytes, Bytes> split() {
    startOutput();
    jpeg_write_tables(&c_);  // ends its own output
    Bytes tables = takeOutput();
    startOutput();
    jpeg_start_compress(&c_, FALSE);
    writeRows();
    jpeg_finish_compress(&c_);
    return {tables, takeOutput()};
  }

 private:
  int components() const {
    return input_ == JpegInput::Gray ? 1 : input_ == JpegInput::Rgb ? 3 : 4;
  }
  void startOutput() {
    buffer_ = nullptr;
    size_ = 0;
    jpeg_mem_dest(&c_, &buffer_, &size_);
  }
  Bytes takeOutput() {
    Bytes out(buffer_, buffer_ + size_);
    std::free(buffer_);
    return out;
  }
  void writeRows() {
    const int n = components();
    std::vector<JSAMPLE> row(static_cast<std::size_t>(picture_.width) * n);
    for (int y = 0; y < picture_.height; ++y) {
      for (int x = 0; x < picture_.width; ++x) {
        const std::uint32_t c = picture_.at(x, y);
        JSAMPLE* out = &row[static_cast<std::size_t>(x) * n];
        if (input_ == JpegInput::Gray) {
          out[0] = static_cast<JSAMPLE>(channel(c, 0));
          continue;
        }
        out[0] = static_cast<JSAMPLE>(channel(c, 16));
        out[1] = static_cast<JSAMPLE>(channel(c, 8));
        out[2] = static_cast<JSAMPLE>(channel(c, 0));
        if (n == 4) out[3] = 255;
      }
      JSAMPROW rows[1] = {row.data()};
      jpeg_write_scanlines(&c_, rows, 1);
    }
  }

  const Picture& picture_;
  JpegInput input_;
  jpeg_compress_struct c_{};
  jpeg_error_mgr err_{};
  unsigned char* buffer_ = nullptr;
  unsigned long size_ = 0;
};

}  // namespace codectest
