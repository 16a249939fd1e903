// The SWF container: signature, version and FileLength, and the body behind them, stored plain
// (FWS), zlib-compressed (CWS) or LZMA-compressed (ZWS).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "swf/format/movie.h"
#include "swf/format/result.h"

namespace swf {

struct Container {
  Compression compression = Compression::None;
  std::uint8_t version = 0;
  std::uint32_t fileLength = 0;            // as stored
  std::uint32_t lzmaCompressedLength = 0;  // ZWS only, as stored
  // The uncompressed file image: the 8 bytes of signature, version and FileLength as in the
  // file, then the uncompressed body. Its size is what the data really holds; FileLength is not
  // trusted (only ZWS uses it, to know where a stream without end marker stops, capped).
  std::vector<std::uint8_t> image;
};

// `maxImage` caps the image's size; a body that would exceed it is a TooLarge error.
Result<Container> unpackContainer(std::span<const std::uint8_t> file, std::size_t maxImage);
// The same, taking an FWS file's bytes over instead of copying them.
Result<Container> unpackContainer(std::vector<std::uint8_t>&& file, std::size_t maxImage);

}  // namespace swf
