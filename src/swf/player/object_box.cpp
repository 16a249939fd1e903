/*
 * Finds the pixel box an object's drawing can cover. spriteBox and objectBox call each other: a
 * sprite unites its own drawing with each visible child's box, one nesting level deeper each time,
 * so clips past maxNesting add nothing. Text fields, the button records of the shown state and
 * plain shapes add their drawn boxes, and filters then grow the result.
 */
#include "swf/player/object_box.h"

#include <cmath>

#include "swf/player/text_field.h"
#include "swf/player/timeline_instance.h"

namespace swf {

namespace {

render::PixelBox spriteBox(const TimelineInstance& sprite, const render::Matrix& m, unsigned nesting,
                           unsigned maxNesting) {
  render::PixelBox box;
  if (const ClipDrawing* drawing = sprite.drawing(); drawing && !drawing->empty())
    box.unite(render::drawnBox(drawing->shape(), m));
  Dictionary& inside = sprite.source().dictionary;
  for (const auto& [depth, child] : sprite.displayList()) {
    if (child.visible) box.unite(objectBox(inside, child, m, nesting, maxNesting));
  }
  return box;
}

}  // namespace

double filterScale(const render::Matrix& toPixels) {
  // The square root of the absolute determinant is the matrix's scale per axis. A matrix scaling
  // each axis by 1/20 gives sqrt(1/400) * 20 = 1 surface pixel per stage pixel.
  return std::sqrt(std::abs(toPixels.a * toPixels.d - toPixels.b * toPixels.c)) * 20;
}

render::PixelBox objectBox(Dictionary& dictionary, const DisplayObject& object, const render::Matrix& toPixels,
                           unsigned nesting, unsigned maxNesting) {
  const render::Matrix m = toPixels * object.matrix;
  render::PixelBox box;
  if (object.sprite) {
    if (nesting < maxNesting) box = spriteBox(*object.sprite, m, nesting + 1, maxNesting);
  } else if (object.text) {
    TextField& field = *object.text;
    box = render::drawnBox(field.box(), m);
    const std::uint8_t version = field.owner().source().movie.header.version;
    box.unite(render::drawnBox(field.layout(dictionary.textFonts(), version), m));
  } else if (const ButtonDefinition* button = dictionary.button(object.characterId)) {
    for (std::size_t i = 0; i < button->records.size(); ++i) {
      const ButtonRecord& r = button->records[i];
      // Only records whose state bits include the button's current state count.
      if (!(r.states & object.buttonState)) continue;
      const render::Matrix rm = m * r.matrix;
      bool sprite = false;
      // A record that has a live sprite is measured through that timeline instead of through the
      // dictionary's shape.
      for (const auto& [index, timeline] : object.buttonSprites) {
        if (index != i) continue;
        sprite = true;
        if (nesting < maxNesting) box.unite(spriteBox(*timeline, rm, nesting + 1, maxNesting));
      }
      if (!sprite) {
        if (const render::Shape* shape = dictionary.shape(r.characterId)) box.unite(render::drawnBox(*shape, rm));
      }
    }
  } else if (const render::Shape* shape = dictionary.shape(object.characterId, object.ratio)) {
    box = render::drawnBox(*shape, m);
  }
  // Filters on an object that draws nothing leave its box empty.
  if (object.filters && !box.empty()) {
    const double spread = filterSpread(*object.filters, filterScale(toPixels));
    // A spread that is not finite returns an unbounded box, so the caller covers the whole
    // surface.
    if (!std::isfinite(spread)) return {-HUGE_VAL, -HUGE_VAL, HUGE_VAL, HUGE_VAL};
    box = box.grown(spread);
  }
  return box;
}

}  // namespace swf
