// Fast decoding of the layer III code books: a first-level table indexed by the next bits, with
// second-level tables for the longer words. Built once, shared, never changed afterwards.
#pragma once

#include <cstdint>

#include "swf/codec/mp3_bit_reader.h"

namespace swf::codec {

// Decodes one pair (x, y) of big values with book `table` (0..31), escape and sign bits
// included. Books that code nothing give zeros and read nothing.
void mp3DecodePair(Mp3BitReader& bits, int table, int& x, int& y);

// Decodes one quadruple of count-1 values (each -1, 0 or 1) with book A (0) or B (1).
void mp3DecodeQuad(Mp3BitReader& bits, int book, int out[4]);

}  // namespace swf::codec
