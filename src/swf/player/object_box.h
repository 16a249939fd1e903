// Where an object's drawing can land in the pixels of the surface it is drawn into: its shapes,
// text and the clips inside it, and what filters on it or inside it spread. An object drawn apart
// (filtered, blended, masked) gets a layer of this size rather than one of the whole view.
#pragma once

#include "swf/player/dictionary.h"
#include "swf/player/display_list.h"
#include "swf/render/shape_bounds.h"

namespace swf {

// `toPixels` maps the space the object is placed in to pixels, as Player::drawObject has it.
// The box is unbounded (infinite) where a filter can make the whole surface show.
render::PixelBox objectBox(Dictionary& dictionary, const DisplayObject& object, const render::Matrix& toPixels,
                           unsigned nesting, unsigned maxNesting);

// Filters measure in stage pixels: the scale of `toPixels` in surface pixels per stage pixel.
double filterScale(const render::Matrix& toPixels);

}  // namespace swf
