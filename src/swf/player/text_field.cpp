/*
 * Keeps one edit text's record, its box colours and a cached layout, and registers the field in
 * the player context's text table under a fresh id for its lifetime. edit() is the one path for
 * changing the record: it marks the cached layout stale and counts a screen change, so the next
 * layout() call lays the text out again and refills caretStops_.
 */
#include "swf/player/text_field.h"

#include "swf/player/timeline_instance.h"

namespace swf {

TextField::TextField(PlayerContext& context, TimelineInstance& owner, EditText record)
    : context_(context), owner_(owner), id_(context.nextClipId++), record_(std::move(record)) {
  border = background = record_.border;
  context_.texts[id_] = this;
}

TextField::~TextField() {
  context_.texts.erase(id_);
  if (context_.scripts) context_.scripts->textFieldGone(id_);
}

// Searches the owner's display list linearly for the object whose text pointer is this field.
DisplayObject* TextField::holder() const {
  for (auto& [depth, object] : owner_.displayList())
    if (object.text.get() == this) return &object;
  return nullptr;
}

EditText& TextField::edit() {
  laidOut_ = false;
  ++context_.changes;
  return record_;
}

const render::Shape& TextField::layout(const TextFonts& fonts, std::uint8_t swfVersion) {
  if (!laidOut_) {
    layout_ = layoutEditText(record_, fonts, swfVersion, &caretStops_);
    laidOut_ = true;
  }
  return layout_;
}

render::Shape TextField::box() const {
  render::Shape s;
  if (!border && !background) return s;
  const render::Bounds& b = record_.bounds;
  s.bounds = b;
  // Splits a 0xRRGGBB colour into opaque RGBA.
  auto rgb = [](std::uint32_t c) {
    return render::Rgba{static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                        static_cast<std::uint8_t>(c), 255};
  };
  render::Path p;
  if (background) {
    render::FillStyle fill;
    fill.color = rgb(backgroundColor);
    s.fills.push_back(fill);
    p.fill0 = 1;
  }
  if (border) {
    render::LineStyle line;
    line.width = 20;
    line.color = rgb(borderColor);
    s.lines.push_back(line);
    p.line = 1;
  }
  // One closed outline around the bounds, using the fill and line styles pushed above.
  p.start = {b.xmin, b.ymin};
  for (render::Point q : {render::Point{b.xmax, b.ymin}, render::Point{b.xmax, b.ymax},
                          render::Point{b.xmin, b.ymax}, render::Point{b.xmin, b.ymin}})
    p.segments.push_back({{}, q, false});
  s.paths.push_back(std::move(p));
  return s;
}

}  // namespace swf
