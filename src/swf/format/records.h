// The small records that many tags share: MATRIX, CXFORM (with and without alpha), RGB/RGBA,
// RECT and NUL-terminated strings. Each reads from a BitReader and leaves overrun() to the
// caller.
#pragma once

#include <string>

#include "swf/format/bit_reader.h"
#include "swf/render/shape.h"

namespace swf {

render::Matrix readMatrix(BitReader& r);
// `withAlpha`: CXFORMWITHALPHA; otherwise CXFORM, whose alpha stays untouched.
render::ColorTransform readColorTransform(BitReader& r, bool withAlpha);
render::Rgba readRgb(BitReader& r);
render::Rgba readRgba(BitReader& r);
render::Bounds readRect(BitReader& r);  // twips
// Bytes up to the NUL (which is consumed); all that is left when there is none.
std::string readString(BitReader& r);

}  // namespace swf
