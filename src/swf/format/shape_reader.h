// DefineShape, DefineShape2, DefineShape3 and DefineShape4 read into the drawing layer's Shape:
// style arrays made global (a later array's styles follow the earlier ones), one Path per run
// of edges between style changes, coordinates in twips.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "swf/format/result.h"
#include "swf/model/shape.h"

namespace swf {

struct ShapeLimits {
  std::size_t maxEdges = 1u << 20;   // edges of one shape, all paths together
  std::size_t maxStyles = 1u << 16;  // fill styles, and line styles, of one shape
};

// `code` is the tag's code (2, 22, 32 or 83); `payload` starts with the character id.
// Malformed records end the shape where they start (what was read before is kept); only a
// payload too short for the header, or a shape beyond a limit, is an error.
Result<model::Shape> readShape(std::uint16_t code, std::span<const std::uint8_t> payload,
                                const ShapeLimits& limits = {});

// A bare SHAPE record (a font's glyph, a morph shape's edges): the fill and line index widths,
// then the records. Its paths refer to `fills` and `lines` styles, left default for the caller
// to fill in (a glyph has one fill; a morph shape's styles come from its own arrays).
Result<model::Shape> readShapeRecords(std::span<const std::uint8_t> record, std::size_t fills,
                                       std::size_t lines, const ShapeLimits& limits = {});

bool isShapeTag(std::uint16_t code);

}  // namespace swf
