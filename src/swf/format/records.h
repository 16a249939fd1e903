// The small records that many tags share: MATRIX, CXFORM (with and without alpha), RGB/RGBA,
// RECT and NUL-terminated strings. Each reads from a BitReader and leaves overrun() to the
// caller.
#pragma once

#include <string>

#include "swf/format/bit_reader.h"
#include "swf/model/shape.h"

namespace swf {

model::Matrix readMatrix(BitReader& r);
// `withAlpha`: CXFORMWITHALPHA; otherwise CXFORM, whose alpha stays untouched.
model::ColorTransform readColorTransform(BitReader& r, bool withAlpha);
model::Rgba readRgb(BitReader& r);
model::Rgba readRgba(BitReader& r);
model::Bounds readRect(BitReader& r);  // twips
// Bytes up to the NUL (which is consumed); all that is left when there is none.
std::string readString(BitReader& r);

}  // namespace swf
