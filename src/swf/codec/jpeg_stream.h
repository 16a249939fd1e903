// Turns the JPEG data that movies carry into the one well-formed JPEG stream that libjpeg reads.
// Movies split and pad their JPEGs in ways the library does not accept:
//  - a movie's shared JPEGTables (quantisation and Huffman tables in a stream of their own, SOI
//    ... EOI) apply to every DefineBits image, which holds only the frame (SOI ... EOI);
//  - DefineBitsJPEG2 data often holds the tables and the frame as two streams back to back;
//  - old tools put an erroneous FF D9 FF D8 (EOI SOI) in front of the data;
//  - ffmpeg writes an empty image, FF D8 FF D9, before each real one.
// All of these are the same fault: an EOI (and SOI) before the image's frame has begun. So the
// walk below reads marker by marker across tables and data, drops every SOI and every EOI that
// comes before the first scan, and ends the stream at the first EOI after it. Marker segments are
// skipped by their length, so bytes inside them (an EXIF thumbnail, say) are never mistaken for
// markers.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace swf::codec {

// The merged stream (SOI, the segments of tables then data, the scans, EOI), or nothing when the
// data holds no frame header (SOFn) at all. A stream cut short is returned as far as it goes,
// ended with EOI, and left to the library to judge.
std::optional<std::vector<std::uint8_t>> joinJpegStreams(std::span<const std::uint8_t> tables,
                                                         std::span<const std::uint8_t> data);

}  // namespace swf::codec
