// The script host: geometry of clips (properties, bounds, hit tests, points between spaces), drawing
// from scripts, colour, and dragging.
#include "swf/player/script_host.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <climits>
#include <iterator>
#include <numbers>

#include "swf/avm1/data_loads.h"
#include "swf/format/bit_reader.h"
#include "swf/format/records.h"
#include "swf/player/button_instance.h"
#include "swf/player/movie_sound.h"
#include "swf/player/script_sound.h"
#include "swf/player/script_clock.h"
#include "swf/player/text_field.h"
#include "swf/render/renderer.h"
#include "swf/player/script_host_detail.h"

namespace swf {

using namespace script_detail;

// --- geometry ---

void ScriptHost::grow(Dictionary& d, render::Bounds& b, bool& any, const DisplayObject& object,
                      const render::Matrix& outer, unsigned nesting) {
  // Deeper levels add nothing, which bounds the recursion through nested sprites.
  if (nesting > context_.maxNesting) return;
  render::Matrix m = outer * object.matrix;
  auto addBox = [&](const render::Bounds& box, const render::Matrix& mm) { growByBox(b, any, box, mm); };
  // A sprite adds its drawing's box and then each child, looked up in the sprite's own movie
  // dictionary. A shape adds its bounds. A button adds only the records shown in its current
  // state, each through its record matrix.
  if (object.sprite) {
    if (const ClipDrawing* drawing = object.sprite->drawing(); drawing && !drawing->empty())
      addBox(drawing->shape().bounds, m);
    Dictionary& inside = object.sprite->source().dictionary;
    for (auto& [depth, inner] : object.sprite->displayList()) grow(inside, b, any, inner, m, nesting + 1);
  } else if (const render::Shape* s = d.shape(object.characterId)) {
    addBox(s->bounds, m);
  } else if (const ButtonDefinition* bd = d.button(object.characterId)) {
    for (const ButtonRecord& r : bd->records)
      if (r.states & object.buttonState)
        if (const render::Shape* s = d.shape(r.characterId)) addBox(s->bounds, m * r.matrix);
  }
}

// The result is in the pixels of `space`. An unknown space, or one whose stage matrix has no
// inverse, leaves toSpace as its default, which gives stage coordinates. Nothing to measure gives
// a default Rect.
avm1::Rect ScriptHost::bounds(avm1::ClipId clip, avm1::ClipId space) {
  if (ButtonInstance* button = findButton(clip)) {
    DisplayObject* h = button->holder();
    if (!h) return {};
    render::Matrix toSpace;
    if (TimelineInstance* s = find(space)) {
      if (auto inv = toStage(s).inverse()) toSpace = *inv;
    }
    render::Bounds b;
    bool any = false;
    grow(button->owner().source().dictionary, b, any, *h, toSpace * toStage(&button->owner()),
         button->owner().nesting() + 1);
    if (!any) return {};
    return {b.xmin / kTwips, b.ymin / kTwips, b.xmax / kTwips, b.ymax / kTwips};
  }
  TimelineInstance* t = find(clip);
  // A text field is only looked for when the id is not a timeline.
  if (TextField* f = t ? nullptr : findText(clip)) {
    // A text field's box, through its placement.
    DisplayObject* h = f->holder();
    if (!h) return {};
    render::Matrix toSpace;
    if (TimelineInstance* s = find(space)) {
      if (auto inv = toStage(s).inverse()) toSpace = *inv;
    }
    const render::Matrix m = toSpace * toStage(&f->owner()) * h->matrix;
    render::Bounds b;
    bool any = false;
    // Only the field's box is measured, not its glyphs.
    growByBox(b, any, f->record().bounds, m);
    return {b.xmin / kTwips, b.ymin / kTwips, b.xmax / kTwips, b.ymax / kTwips};
  }
  if (!t) return {};
  // The clip's content in stage twips, then into the space asked for.
  render::Matrix toSpace;
  if (TimelineInstance* s = find(space)) {
    if (auto inv = toStage(s).inverse()) toSpace = *inv;
  }
  render::Matrix m = toSpace * toStage(t);
  render::Bounds b;
  bool any = false;
  if (const ClipDrawing* drawing = t->drawing(); drawing && !drawing->empty())
    growByBox(b, any, drawing->shape().bounds, m);
  for (auto& [depth, object] : t->displayList()) grow(t->source().dictionary, b, any, object, m, t->nesting() + 1);
  if (!any) return {};
  return {b.xmin / kTwips, b.ymin / kTwips, b.xmax / kTwips, b.ymax / kTwips};
}

bool ScriptHost::shapeHit(Dictionary& d, std::uint16_t id, const render::Matrix& m, double x, double y) {
  const render::Shape* s = d.shape(id);
  return s && shapeHit(*s, m, x, y);
}

// One pixel is rendered with the point at its centre. For example, x = 200 twips gives shift.tx =
// -10 + 0.5, so stage pixel 10 lands on 0.5.
bool ScriptHost::shapeHit(const render::Shape& s, const render::Matrix& m, double x, double y) {
  // Drawn into one pixel whose centre is the point: a hit is where the shape really covers.
  render::Matrix shift;
  shift.a = shift.d = 1.0 / kTwips;
  shift.tx = -x / kTwips + 0.5;
  shift.ty = -y / kTwips + 0.5;
  render::Surface probe;
  probe.resize(1, 1);
  render::Renderer renderer;
  render::ColorTransform opaque;
  // Alpha multiplier 0 plus offset 255 makes every covered pixel fully opaque whatever the fill's
  // alpha, so only coverage decides.
  opaque.ma = 0;
  opaque.aa = 255;
  renderer.drawShape(probe, s, shift * m, opaque);
  // The pixel's top byte must reach 128, so an edge pixel counts only when at least half covered.
  return (probe.row(0)[0] >> 24) >= 128;
}

bool ScriptHost::spriteHit(const TimelineInstance& sprite, const render::Matrix& m, double x, double y,
                           unsigned nesting) {
  if (const ClipDrawing* drawing = sprite.drawing(); drawing && !drawing->empty())
    if (shapeHit(drawing->shape(), m, x, y)) return true;
  Dictionary& d = sprite.source().dictionary;
  for (auto& [depth, inner] : sprite.displayList())
    if (inner.clipDepth == 0 && objectHit(d, inner, m, x, y, nesting + 1)) return true;
  return false;
}

bool ScriptHost::objectHit(Dictionary& d, const DisplayObject& object, const render::Matrix& outer, double x,
                           double y, unsigned nesting) {
  // Invisible objects are never hit, nor is any content inside them.
  if (!object.visible || nesting > context_.maxNesting) return false;
  render::Matrix m = outer * object.matrix;
  if (object.sprite) return spriteHit(*object.sprite, m, x, y, nesting);
  if (const ButtonDefinition* b = d.button(object.characterId)) {
    for (std::size_t i = 0; i < b->records.size(); ++i) {
      const ButtonRecord& r = b->records[i];
      // Only records in the button's hit state count. A record with an instantiated sprite,
      // matched by its record index in buttonSprites, is tested as a sprite; otherwise it is
      // tested as a shape.
      if (!(r.states & kButtonHit)) continue;
      const render::Matrix rm = m * r.matrix;
      auto sprite = std::find_if(object.buttonSprites.begin(), object.buttonSprites.end(),
                                 [&](const auto& e) { return e.first == i; });
      if (sprite != object.buttonSprites.end()) {
        if (spriteHit(*sprite->second, rm, x, y, nesting)) return true;
      } else if (shapeHit(d, r.characterId, rm, x, y)) {
        return true;
      }
    }
    return false;
  }
  return shapeHit(d, object.characterId, m, x, y);
}

bool ScriptHost::hitTestPoint(avm1::ClipId clip, double stageX, double stageY, bool shape) {
  TimelineInstance* t = find(clip);
  if (!t) return false;
  // Without the shape flag, the test is against the stage-space bounding box, edges included.
  if (!shape) {
    avm1::Rect r = bounds(clip, 0);
    return stageX >= r.xMin && stageX <= r.xMax && stageY >= r.yMin && stageY <= r.yMax;
  }
  render::Matrix m = toStage(t);
  if (const ClipDrawing* drawing = t->drawing(); drawing && !drawing->empty())
    if (shapeHit(drawing->shape(), m, stageX * kTwips, stageY * kTwips)) return true;
  for (auto& [depth, object] : t->displayList())
    if (objectHit(t->source().dictionary, object, m, stageX * kTwips, stageY * kTwips, t->nesting() + 1)) return true;
  return false;
}

// An unknown clip leaves x and y unchanged. Pixels go to twips, through the clip's stage matrix,
// and back to pixels.
void ScriptHost::localToGlobal(avm1::ClipId clip, double& x, double& y) {
  TimelineInstance* t = find(clip);
  if (!t) return;
  render::Matrix m = toStage(t);
  double px = x * kTwips, py = y * kTwips;
  x = (m.a * px + m.c * py + m.tx) / kTwips;
  y = (m.b * px + m.d * py + m.ty) / kTwips;
}

void ScriptHost::globalToLocal(avm1::ClipId clip, double& x, double& y) {
  TimelineInstance* t = find(clip);
  if (!t) return;
  auto inv = toStage(t).inverse();
  // A matrix without an inverse, such as one scaled to zero, leaves the point unchanged.
  if (!inv) return;
  double px = x * kTwips, py = y * kTwips;
  x = (inv->a * px + inv->c * py + inv->tx) / kTwips;
  y = (inv->b * px + inv->d * py + inv->ty) / kTwips;
}

std::optional<render::Point> ScriptHost::mouseInParentOf(TimelineInstance& t) {
  auto inv = toStage(t.parent()).inverse();
  if (!inv) return std::nullopt;
  // mouseX_ and mouseY_ are used in twips here and by clipUnder.
  return inv->apply({static_cast<float>(mouseX_), static_cast<float>(mouseY_)});
}

void ScriptHost::startDrag(avm1::ClipId clip, bool lockCenter, const std::optional<avm1::Rect>& limits) {
  TimelineInstance* t = find(clip);
  if (!t || !t->holder()) return;
  const auto mouse = mouseInParentOf(*t);
  if (!mouse) return;
  // The offset and the bounds are in the parent's space, so a parent that moves or scales
  // carries the drag along instead of making it jump.
  DisplayObject* h = t->holder();
  dragClip_ = clip;
  lastDragged_ = clip;
  // Keeping the offset stops the clip from jumping to the pointer; lockCenter puts its origin
  // under the pointer instead.
  dragDx_ = lockCenter ? 0 : h->matrix.tx - mouse->x;
  dragDy_ = lockCenter ? 0 : h->matrix.ty - mouse->y;
  dragLimits_.reset();
  // Any non-finite limit drops the limits entirely. Reversed limits are put in order: xMin 100 and
  // xMax 0 become 0 to 2000 twips.
  if (limits && std::isfinite(limits->xMin) && std::isfinite(limits->yMin) && std::isfinite(limits->xMax) &&
      std::isfinite(limits->yMax)) {
    dragLimits_ = avm1::Rect{std::min(limits->xMin, limits->xMax) * kTwips, std::min(limits->yMin, limits->yMax) * kTwips,
                             std::max(limits->xMin, limits->xMax) * kTwips, std::max(limits->yMin, limits->yMax) * kTwips};
  }
  dropTarget_.clear();
  // This runs once now, so the position and _droptarget are current before the next pointer move.
  updateDrag();
}

void ScriptHost::updateDrag() {
  TimelineInstance* t = find(dragClip_);
  if (!t || !t->holder()) return;
  const auto mouse = mouseInParentOf(*t);
  if (!mouse) return;
  DisplayObject* h = t->holder();
  double x = mouse->x + dragDx_, y = mouse->y + dragDy_;
  if (dragLimits_) {
    x = std::clamp(x, dragLimits_->xMin, dragLimits_->xMax);
    y = std::clamp(y, dragLimits_->yMin, dragLimits_->yMax);
  }
  // The position is only written and counted as a change when it really moves, so a still pointer
  // does not mark a redraw each frame.
  if (h->matrix.tx != static_cast<float>(x) || h->matrix.ty != static_cast<float>(y)) {
    h->matrix.tx = static_cast<float>(x);
    h->matrix.ty = static_cast<float>(y);
    h->transformedByScript = true;
    ++context_.changes;
  }
  // What lies under the pointer, the dragged clip left out: its _droptarget.
  std::uint32_t under = 0;
  // Levels are tried from the last entry back and the root last; the first clip found wins.
  for (auto it = levels_.rbegin(); it != levels_.rend() && !under; ++it)
    under = clipUnder(*it->second, render::Matrix{}, dragClip_);
  if (!under && root_) under = clipUnder(*root_, render::Matrix{}, dragClip_);
  dropTarget_ = under ? vm_->slashPath(under) : std::string();
}

// Objects are tried from the top depth down. Invisible objects, masks, non-sprites and the
// excluded clip are skipped, along with everything inside them. The deepest sprite under the
// pointer is returned.
std::uint32_t ScriptHost::clipUnder(TimelineInstance& t, const render::Matrix& outer, std::uint32_t exclude) {
  if (t.nesting() > context_.maxNesting) return 0;
  auto& list = t.displayList();
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    const DisplayObject& object = it->second;
    if (!object.visible || object.clipDepth || !object.sprite || object.sprite->id() == exclude) continue;
    if (!objectHit(t.source().dictionary, object, outer, mouseX_, mouseY_, t.nesting() + 1)) continue;
    if (std::uint32_t inner = clipUnder(*object.sprite, outer * object.matrix, exclude)) return inner;
    return object.sprite->id();
  }
  return 0;
}

// lastDragged_ and dropTarget_ keep their values after the drag ends.
void ScriptHost::stopDrag() { dragClip_ = 0; }

void ScriptHost::setMask(avm1::ClipId clip, avm1::ClipId mask) {
  TimelineInstance* t = find(clip);
  if (!t) return;
  // The old mask's count is lowered, but never below zero. Masking a clip with 0 or with itself
  // just clears its mask.
  if (TimelineInstance* old = find(t->maskedBy); old && old->masking > 0) --old->masking;
  t->maskedBy = 0;
  TimelineInstance* m = mask && mask != clip ? find(mask) : nullptr;
  if (m) {
    t->maskedBy = mask;
    ++m->masking;
  }
  ++context_.changes;
}

bool ScriptHost::cacheAsBitmap(avm1::ClipId clip) {
  const DisplayObject* h = holderOf(clip);
  return h && h->cacheAsBitmap;
}

void ScriptHost::setCacheAsBitmap(avm1::ClipId clip, bool cached) {
  DisplayObject* h = holderOf(clip);
  if (!h) return;  // the root is never drawn from a picture
  // From now on the script's word holds over the placement's flag.
  h->cacheAsBitmapByScript = true;
  if (h->cacheAsBitmap == cached) return;
  h->cacheAsBitmap = cached;
  ++context_.changes;
}

void ScriptHost::draw(avm1::ClipId clip, const avm1::DrawCommand& c) {
  TimelineInstance* t = find(clip);
  if (!t) return;
  t->editDrawing().apply(c);
  ++context_.changes;
}

avm1::ColorTransform ScriptHost::colorTransform(avm1::ClipId clip) {
  avm1::ColorTransform c;
  TimelineInstance* t = find(clip);
  DisplayObject* h = t ? t->holder() : nullptr;
  if (!h) return c;
  const render::ColorTransform& x = h->colorTransform;
  // Multipliers are given as percents and offsets as they are.
  return {x.mr * 100.0, x.ar * 1.0, x.mg * 100.0, x.ag * 1.0, x.mb * 100.0, x.ab * 1.0, x.ma * 100.0, x.aa * 1.0};
}

void ScriptHost::setColorTransform(avm1::ClipId clip, const avm1::ColorTransform& c) {
  TimelineInstance* t = find(clip);
  DisplayObject* h = t ? t->holder() : nullptr;
  if (!h) return;
  auto f = [](double v) { return std::isfinite(v) ? static_cast<float>(v) : 0.0f; };
  // Percents go back to multipliers, for example 50 to 0.5; NaN or infinite values become 0.
  h->colorTransform = {f(c.ra / 100), f(c.ga / 100), f(c.ba / 100), f(c.aa / 100),
                       f(c.rb), f(c.gb), f(c.bb), f(c.ab)};
  ++context_.changes;
}

std::uint32_t ScriptHost::bytesLoaded(avm1::ClipId clip) { return bytesTotal(clip); }
std::uint32_t ScriptHost::bytesTotal(avm1::ClipId clip) {
  // Movies are played once wholly loaded: what is loaded is all there is.
  TimelineInstance* t = find(clip);
  // An unknown clip falls back to the main movie, and the size is capped at UINT32_MAX.
  const Movie& movie = t ? t->source().movie : context_.movie;
  return static_cast<std::uint32_t>(std::min<std::size_t>(movie.data.size(), UINT32_MAX));
}

}  // namespace swf
