// DefineMorphShape and DefineMorphShape2: a start and an end shape with the same edges and
// styles, and the shape in between for a placing ratio (0 the start, 65535 the end).
#pragma once

#include <cstdint>
#include <span>

#include "swf/format/result.h"
#include "swf/format/shape_reader.h"
#include "swf/model/shape.h"

namespace swf {

struct MorphShape {
  model::Shape start;  // bounds, styles and paths at ratio 0
  model::Shape end;    // bounds, styles and edges at ratio 65535 (paths carry no styles)
};

bool isMorphTag(std::uint16_t code);  // 46, 84

Result<MorphShape> readMorphShape(std::uint16_t code, std::span<const std::uint8_t> payload,
                                  const ShapeLimits& limits = {});

// The shape at `ratio`: points, colours, widths, gradient stops and matrices interpolated.
// Edges of the end shape pair with the start's in order; a straight edge paired with a curve
// is a curve with its control point half way.
model::Shape morphAt(const MorphShape& morph, std::uint16_t ratio);

}  // namespace swf
