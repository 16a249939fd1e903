// A small decoder of raw LZMA (LZMA1) streams, as SWF's ZWS container holds them: 5 bytes of
// properties (lc/lp/pb byte, dictionary size) and the range-coded data, without the 8-byte size
// field of the .lzma "alone" format. Portable, no allocation in the inner loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace swf::lzma {

enum class Status : std::uint8_t {
  Done,            // the output limit was reached, or the stream's end marker was found
  InputExhausted,  // the input ended first; out holds what was decoded
  Corrupt,         // the data is invalid (a distance before the start of the output, ...)
  BadProperties,   // the properties are invalid (lc/lp/pb byte of 225 or more)
};

// Decodes `in` with the 5 property bytes `props` and appends at most `outLimit` bytes to `out`
// (which should be empty: match distances refer to everything in it). `out` grows as needed, so
// a lying limit allocates nothing it does not fill.
Status decode(std::span<const std::uint8_t> props, std::span<const std::uint8_t> in,
              std::size_t outLimit, std::vector<std::uint8_t>& out);

}  // namespace swf::lzma
