// The bitmaps of the JPEG family of tags, decoded with libjpeg-turbo: baseline, progressive and
// arithmetic-coded JPEGs, greyscale, colour at any subsampling, CMYK. Since version 8 the same
// tags may hold a PNG or a GIF instead; those are told apart by their signatures.
//
// The caller passes the tag's fields, not the tag:
//   DefineBits       decodeJpeg(jpegTables, imageData)
//   DefineBitsJPEG2  decodeJpegTagImage(imageData, {})
//   DefineBitsJPEG3  splitJpegAlphaFields(bodyAfterId, false), then
//                    decodeJpegTagImage(fields.imageData, fields.alphaData)
//   DefineBitsJPEG4  the same with `true`: the deblocking filter strength is read and returned;
//                    we draw without deblocking.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "swf/codec/image.h"

namespace swf::codec {

// A JPEG whose tables may sit apart in `tables` (a movie's JPEGTables; empty when there are none
// or `data` is complete). Errors of the library end this decode only. Opaque result.
ImageResult decodeJpeg(std::span<const std::uint8_t> tables, std::span<const std::uint8_t> data,
                       const ImageLimits& limits = {});

enum class ImageFormat : std::uint8_t { Jpeg, Png, Gif };
ImageFormat sniffImageFormat(std::span<const std::uint8_t> data);

// The picture of DefineBitsJPEG2/3/4: JPEG, PNG or GIF by signature. `alphaZlib` is the zlib
// compressed alpha plane of DefineBitsJPEG3/4 (one byte per pixel; empty for opaque). It applies
// to JPEG data only: PNG and GIF carry their own transparency. An alpha plane that is corrupt or
// shorter than the picture leaves the pixels it does not cover opaque.
ImageResult decodeJpegTagImage(std::span<const std::uint8_t> imageData,
                               std::span<const std::uint8_t> alphaZlib,
                               const ImageLimits& limits = {});

// The fields of DefineBitsJPEG3 and DefineBitsJPEG4 after the character id: UI32 size of the
// image data, for JPEG4 a UI16 deblocking strength (8.8 fixed point), the image data, and the
// zlib alpha plane up to the end. Nothing when the size points beyond the body.
struct JpegAlphaFields {
  std::span<const std::uint8_t> imageData;
  std::span<const std::uint8_t> alphaData;
  std::uint16_t deblocking = 0;
};
std::optional<JpegAlphaFields> splitJpegAlphaFields(std::span<const std::uint8_t> body,
                                                    bool hasDeblocking);

}  // namespace swf::codec
