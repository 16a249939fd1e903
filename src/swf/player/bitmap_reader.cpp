/*
 * Strips the two-byte character id and sends the rest of each bitmap tag to its decoder: JPEG with
 * the movie's shared tables, JPEG with optional alpha, or lossless data behind a header of format,
 * width and height.
 */
#include "swf/player/bitmap_reader.h"

#include "swf/codec/jpeg_decoder.h"
#include "swf/codec/lossless_decoder.h"

namespace swf {

bool isBitmapTag(std::uint16_t code) {
  switch (code) {
    case tag::DefineBits: case tag::DefineBitsLossless: case tag::DefineBitsJPEG2:
    case tag::DefineBitsJPEG3: case tag::DefineBitsLossless2: case tag::DefineBitsJPEG4:
      return true;
  }
  return false;
}

codec::ImageResult readBitmap(std::uint16_t code, std::span<const std::uint8_t> payload,
                              std::span<const std::uint8_t> jpegTables,
                              const codec::ImageLimits& limits) {
  if (payload.size() < 2) return {codec::ImageError::Truncated, "no character id"};
  const std::span<const std::uint8_t> body = payload.subspan(2);
  switch (code) {
    case tag::DefineBits:
      // DefineBits carries no tables of its own, so the movie's JPEGTables payload goes with it.
      return codec::decodeJpeg(jpegTables, body, limits);
    case tag::DefineBitsJPEG2:
      return codec::decodeJpegTagImage(body, {}, limits);
    case tag::DefineBitsJPEG3:
    case tag::DefineBitsJPEG4: {
      // JPEG3 and JPEG4 hold image and alpha as separate fields; the flag tells the splitter to
      // read the JPEG4 layout.
      auto fields = codec::splitJpegAlphaFields(body, code == tag::DefineBitsJPEG4);
      if (!fields) return {codec::ImageError::Truncated, "image size beyond the tag"};
      return codec::decodeJpegTagImage(fields->imageData, fields->alphaData, limits);
    }
    case tag::DefineBitsLossless:
    case tag::DefineBitsLossless2: {
      if (body.size() < 5) return {codec::ImageError::Truncated, "lossless header cut short"};
      const std::uint8_t format = body[0];
      // Width and height are little-endian 16-bit values; e.g. the bytes 40 01 give 320.
      const auto width = static_cast<std::uint16_t>(body[1] | (body[2] << 8));
      const auto height = static_cast<std::uint16_t>(body[3] | (body[4] << 8));
      std::size_t at = 5;
      std::uint8_t tableSize = 0;
      // Format 3 has an extra colour-table-size byte before its data.
      if (format == 3) {
        if (body.size() < 6) return {codec::ImageError::Truncated, "colour table size missing"};
        tableSize = body[5];
        at = 6;
      }
      // The last flag tells the decoder whether the tag is DefineBitsLossless2.
      return codec::decodeLossless(format, width, height, tableSize, body.subspan(at),
                                   code == tag::DefineBitsLossless2, limits);
    }
  }
  return {codec::ImageError::Unsupported, "not a bitmap tag"};
}

}  // namespace swf
