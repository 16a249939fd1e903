// libFuzzer target over the image decoders: the JPEG layer with libjpeg-turbo (tables and data
// joined, alpha planes), PNG, GIF and the lossless bitmaps. The first byte picks the decoder:
//   0  decodeJpeg: bytes 1-2 (little-endian) say how many of the rest are the tables
//   1  splitJpegAlphaFields (byte 1 bit 0: with deblocking) then decodeJpegTagImage, which
//      also reaches PNG and GIF by signature
//   2  decodePng      3  decodeGif
//   4  decodeLossless: format, width (2), height (2), table size, alpha flag, then zlib data
// Built and run by `scripts/fuzz.sh image`.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "swf/codec/gif_decoder.h"
#include "swf/codec/jpeg_decoder.h"
#include "swf/codec/lossless_decoder.h"
#include "swf/codec/png_decoder.h"

namespace {

void require(bool ok) {
  if (!ok) std::abort();  // a decoded image broke an invariant: report it as a crash
}

// Every decoded image: the size it claims, within the limits, premultiplied.
void check(const swf::codec::ImageResult& r, const swf::codec::ImageLimits& limits) {
  if (!r.ok()) {
    require(!r.message().empty());
    return;
  }
  const swf::codec::Image& image = r.value();
  require(image.width > 0 && image.height > 0);
  require(std::uint64_t(image.width) * std::uint64_t(image.height) <= limits.maxPixels);
  require(image.pixels.size() == std::size_t(image.width) * std::size_t(image.height));
  for (std::uint32_t p : image.pixels) {
    const std::uint32_t a = p >> 24;
    require(((p >> 16) & 0xFF) <= a && ((p >> 8) & 0xFF) <= a && (p & 0xFF) <= a);
  }
}

std::uint16_t le16(std::span<const std::uint8_t> in, std::size_t at) {
  return static_cast<std::uint16_t>(in[at] | in[at + 1] << 8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::span<const std::uint8_t> input(data + 1, size - 1);
  swf::codec::ImageLimits limits;
  limits.maxPixels = 1u << 18;  // keep runs fast and within the fuzzer's memory limit
  switch (data[0] % 5) {
    case 0: {
      if (input.size() < 2) return 0;
      const std::span<const std::uint8_t> rest = input.subspan(2);
      const std::size_t split = std::min<std::size_t>(le16(input, 0), rest.size());
      check(swf::codec::decodeJpeg(rest.first(split), rest.subspan(split), limits), limits);
      break;
    }
    case 1: {
      if (input.empty()) return 0;
      const auto fields = swf::codec::splitJpegAlphaFields(input.subspan(1), input[0] & 1);
      if (!fields) return 0;
      require(fields->imageData.size() + fields->alphaData.size() < input.size());
      check(swf::codec::decodeJpegTagImage(fields->imageData, fields->alphaData, limits), limits);
      break;
    }
    case 2: check(swf::codec::decodePng(input, limits), limits); break;
    case 3: check(swf::codec::decodeGif(input, limits), limits); break;
    default: {
      if (input.size() < 7) return 0;
      const swf::codec::ImageResult r = swf::codec::decodeLossless(
          input[0], le16(input, 1), le16(input, 3), input[5], input.subspan(7), input[6] & 1, limits);
      check(r, limits);
      if (r) require(r->width == le16(input, 1) && r->height == le16(input, 3));
      break;
    }
  }
  return 0;
}
