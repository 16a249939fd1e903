// The filter list of a placement (PlaceObject3), as stored, read into the filters we draw: drop
// shadow, blur, glow and colour matrix. The others (bevel, gradient glow and bevel, convolution)
// are stepped over. Sizes come out in stage pixels; the caller scales them to its surface.
#pragma once

#include <cstdint>
#include <span>
#include <variant>
#include <vector>

#include "swf/render/filters.h"

namespace swf {

using Filter = std::variant<render::ShadowFilter, render::BlurFilter, render::GlowFilter,
                            render::ColorMatrixFilter>;

// The filters we draw, in list order. A list cut short keeps the filters read before the cut.
std::vector<Filter> readFilterList(std::span<const std::uint8_t> list);

// A placement's filters, read once when it is placed and shared by every object placed with
// them. An object that carries a list is drawn apart even when none of its filters is one we
// draw.
using FilterList = std::vector<Filter>;

// How far past the object's own pixels the filters can carry its picture, in the pixels of a
// surface `scale` of them per stage pixel; infinite when a colour matrix lets transparent
// pixels show.
double filterSpread(const FilterList& filters, double scale);

}  // namespace swf
