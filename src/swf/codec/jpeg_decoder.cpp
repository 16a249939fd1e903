#include "swf/codec/jpeg_decoder.h"

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstddef>
#include <cstdio>  // jpeglib.h uses FILE and size_t without including what declares them
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "base/byte_reader.h"
#include "swf/codec/gif_decoder.h"
#include "swf/codec/jpeg_stream.h"
#include "swf/codec/png_decoder.h"

namespace swf::codec {
namespace {

// A progressive JPEG may have any number of scans, each a pass over the whole picture; real ones
// have about ten. More than this is a file built to make us spin.
constexpr int kMaxScans = 256;

// The library reports a fatal error by calling error_exit, which must not return. Ours jumps back
// to the setjmp in the one function that made the call. Those functions (readHeader, readPixels)
// hold nothing with a destructor, so the jump skips no cleanup; the decompressor itself is owned
// by a Decompressor outside them and destroyed normally.
struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void onError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}
void onMessage(j_common_ptr, int) {}  // warnings (corrupt data the library recovers from): quiet

struct ProgressMonitor {
  jpeg_progress_mgr pub;
  ErrorManager* err;
};

void onProgress(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor) return;
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->input_scan_number > kMaxScans) {
    auto* progress = reinterpret_cast<ProgressMonitor*>(cinfo->progress);
    std::snprintf(progress->err->message, sizeof progress->err->message, "more than %d scans",
                  kMaxScans);
    std::longjmp(progress->err->jump, 1);
  }
}

class Decompressor {
 public:
  Decompressor() {
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = onError;
    err.pub.emit_message = onMessage;
    err.message[0] = '\0';
    progress.pub.progress_monitor = onProgress;
    progress.err = &err;
  }
  ~Decompressor() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;

  jpeg_decompress_struct cinfo{};
  ErrorManager err{};
  ProgressMonitor progress{};
  bool created = false;
};

bool readHeader(Decompressor& d, const std::uint8_t* bytes, std::size_t size, long memoryCap) {
  if (setjmp(d.err.jump)) return false;
  jpeg_create_decompress(&d.cinfo);
  d.created = true;
  d.cinfo.mem->max_memory_to_use = memoryCap;
  d.cinfo.progress = &d.progress.pub;
  jpeg_mem_src(&d.cinfo, bytes, static_cast<unsigned long>(size));
  jpeg_read_header(&d.cinfo, TRUE);
  return true;
}

// Adobe's CMYK JPEGs store the inks inverted; others store them as they are.
std::uint32_t cmykToArgb(const JSAMPLE* p, bool inverted) {
  std::uint32_t c = p[0], m = p[1], y = p[2], k = p[3];
  if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
  return packArgb(255, (c * k + 127) / 255, (m * k + 127) / 255, (y * k + 127) / 255);
}

// Decodes the picture into `pixels` (width x height, already checked and allocated). CMYK goes
// through `cmykRow` (4 bytes a pixel), everything else straight into the pixels as BGRA.
bool readPixels(Decompressor& d, std::uint32_t* pixels, JSAMPLE* cmykRow) {
  if (setjmp(d.err.jump)) return false;
  jpeg_start_decompress(&d.cinfo);
  const JDIMENSION width = d.cinfo.output_width;
  while (d.cinfo.output_scanline < d.cinfo.output_height) {
    std::uint32_t* row = pixels + std::size_t{d.cinfo.output_scanline} * width;
    if (cmykRow) {
      JSAMPROW rows[1] = {cmykRow};
      if (jpeg_read_scanlines(&d.cinfo, rows, 1) != 1) break;
      const bool inverted = d.cinfo.saw_Adobe_marker;
      for (JDIMENSION x = 0; x < width; ++x) row[x] = cmykToArgb(cmykRow + 4 * x, inverted);
    } else {
      JSAMPROW rows[1] = {reinterpret_cast<JSAMPROW>(row)};
      if (jpeg_read_scanlines(&d.cinfo, rows, 1) != 1) break;
    }
  }
  jpeg_finish_decompress(&d.cinfo);
  return true;
}

ImageResult libraryError(const Decompressor& d) {
  return {ImageError::Corrupt, std::string("JPEG: ") + d.err.message};
}

ImageResult decodeJoined(const std::vector<std::uint8_t>& stream, const ImageLimits& limits) {
  // The library's own buffers (a progressive JPEG keeps every coefficient of up to ten
  // components) get a cap in proportion to the picture's.
  const long memoryCap = static_cast<long>(
      std::min<std::uint64_t>(std::uint64_t{limits.maxPixels} * 24 + (16u << 20), LONG_MAX));
  Decompressor d;
  if (!readHeader(d, stream.data(), stream.size(), memoryCap)) return libraryError(d);

  const bool cmyk = d.cinfo.jpeg_color_space == JCS_CMYK || d.cinfo.jpeg_color_space == JCS_YCCK;
  d.cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;  // BGRA bytes: our 0xAARRGGBB
  d.cinfo.dct_method = JDCT_ISLOW;
  ImageResult image = allocateImage(d.cinfo.image_width, d.cinfo.image_height, limits);
  if (!image) return image;
  std::vector<JSAMPLE> cmykRow(cmyk ? std::size_t{d.cinfo.image_width} * 4 : 0);

  if (!readPixels(d, image->pixels.data(), cmyk ? cmykRow.data() : nullptr)) {
    return libraryError(d);
  }
  if (d.cinfo.output_width != d.cinfo.image_width ||
      d.cinfo.output_height != d.cinfo.image_height) {
    return {ImageError::Corrupt, "JPEG: output size differs from the header's"};
  }
  return image;
}

void applyAlphaPlane(Image& image, std::span<const std::uint8_t> alphaZlib) {
  std::vector<std::uint8_t> alpha(image.pixels.size());
  std::size_t written = 0;
  (void)inflateInto(alphaZlib, alpha, written);  // whatever it yields; the rest stays opaque
  for (std::size_t i = 0; i < written; ++i) {
    const std::uint32_t p = image.pixels[i];
    image.pixels[i] = premultiply(alpha[i], (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
}

}  // namespace

ImageResult decodeJpeg(std::span<const std::uint8_t> tables, std::span<const std::uint8_t> data,
                       const ImageLimits& limits) {
  std::optional<std::vector<std::uint8_t>> stream = joinJpegStreams(tables, data);
  if (!stream) return {ImageError::Corrupt, "JPEG: no frame header in the data"};
  return decodeJoined(*stream, limits);
}

ImageFormat sniffImageFormat(std::span<const std::uint8_t> data) {
  static constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (data.size() >= sizeof kPng && std::memcmp(data.data(), kPng, sizeof kPng) == 0) {
    return ImageFormat::Png;
  }
  if (data.size() >= 6 && std::memcmp(data.data(), "GIF8", 4) == 0 &&
      (data[4] == '7' || data[4] == '9') && data[5] == 'a') {
    return ImageFormat::Gif;
  }
  return ImageFormat::Jpeg;
}

ImageResult decodeJpegTagImage(std::span<const std::uint8_t> imageData,
                               std::span<const std::uint8_t> alphaZlib,
                               const ImageLimits& limits) {
  switch (sniffImageFormat(imageData)) {
    case ImageFormat::Png: return decodePng(imageData, limits);
    case ImageFormat::Gif: return decodeGif(imageData, limits);
    case ImageFormat::Jpeg: break;
  }
  ImageResult image = decodeJpeg({}, imageData, limits);
  if (image && !alphaZlib.empty()) applyAlphaPlane(image.value(), alphaZlib);
  return image;
}

std::optional<JpegAlphaFields> splitJpegAlphaFields(std::span<const std::uint8_t> body,
                                                    bool hasDeblocking) {
  const std::size_t header = hasDeblocking ? 6 : 4;
  if (body.size() < header) return std::nullopt;
  const std::uint32_t imageSize = base::le32(body.data());
  if (imageSize > body.size() - header) return std::nullopt;
  JpegAlphaFields fields;
  if (hasDeblocking) fields.deblocking = static_cast<std::uint16_t>(body[4] | body[5] << 8);
  fields.imageData = body.subspan(header, imageSize);
  fields.alphaData = body.subspan(header + imageSize);
  return fields;
}

}  // namespace swf::codec
