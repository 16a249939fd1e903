#include "swf/player/player.h"

#include <algorithm>
#include <cmath>

#include "swf/player/filter_list.h"
#include "swf/player/object_box.h"
#include "swf/player/text_field.h"
#include "swf/render/blend.h"

namespace swf {

namespace {

std::uint32_t opaque(std::uint32_t rrggbb) { return 0xFF000000u | (rrggbb & 0xFFFFFFu); }

// The view's background in one pass: `inside` where the rectangle [x0, x1) x [y0, y1) covers,
// `outside` elsewhere.
void fillBackground(render::Surface& s, double x0, double y0, double x1, double y1, std::uint32_t inside,
                    std::uint32_t outside) {
  auto clampTo = [](double v, int extent) {
    if (!(v == v)) return 0;
    return static_cast<int>(std::lround(std::clamp(v, 0.0, static_cast<double>(extent))));
  };
  int left = clampTo(x0, s.width()), right = clampTo(x1, s.width());
  int top = clampTo(y0, s.height()), bottom = clampTo(y1, s.height());
  if (right < left) right = left;
  for (int y = 0; y < s.height(); ++y) {
    std::uint32_t* row = s.row(y);
    if (y < top || y >= bottom) {
      std::fill(row, row + s.width(), outside);
      continue;
    }
    std::fill(row, row + left, outside);
    std::fill(row + left, row + right, inside);
    std::fill(row + right, row + s.width(), outside);
  }
}

}  // namespace

Player::Player(Movie movie, const PlayerOptions& options)
    : movie_(std::move(movie)),
      options_(options),
      dictionary_(movie_, options_.load, options_.shapes, options_.systemFonts.get()),
      sound_(std::make_unique<MovieSound>(movie_)),
      context_{movie_, dictionary_},
      clock_(movie_.header.frameRate, options_.maxCatchUp) {
  dictionary_.bitmaps().setBudget(options_.bitmapBudget);
  context_.maxNesting = options_.maxNesting;
  context_.maxInstances = options_.maxInstances;
  context_.maxTagsPerStep = options_.maxTagsPerStep;
  context_.sound = sound_.get();
  context_.loadOptions = options_.load;
  context_.shapeLimits = options_.shapes;
  context_.systemFonts = options_.systemFonts.get();
  // The scripts alone may never hold more than the whole movie may.
  options_.scripts.maxHeldBytes = std::min(options_.scripts.maxHeldBytes, options_.memoryBudget);
  dictionary_.bitmaps().setMemoryGate([this](std::size_t bytes) { return mayKeep(bytes); });
  scripts_ = std::make_unique<ScriptHost>(context_, movie_.header.version, options_.scripts);
  if (options_.randomSeed) scripts_->seedRandom(*options_.randomSeed);
  context_.scripts = scripts_.get();
  context_.hasScripts = movieHasScripts(movie_);
  root_ = std::make_unique<TimelineInstance>(context_, movie_, std::max(movie_.totalFrames(), 1u), 0);
  scripts_->setRoot(root_.get());
  root_->start();
}

Player::~Player() {
  root_.reset();
  context_.scripts = nullptr;
}

Result<std::unique_ptr<Player>> Player::load(std::span<const std::uint8_t> bytes,
                                             const PlayerOptions& options) {
  auto movie = loadMovie(bytes, options.load);
  if (!movie) return movie.error();
  return std::make_unique<Player>(std::move(movie).value(), options);
}

Result<std::unique_ptr<Player>> Player::loadFile(const std::string& path,
                                                 const PlayerOptions& options) {
  auto movie = loadMovieFile(path, options.load);
  if (!movie) return movie.error();
  return std::make_unique<Player>(std::move(movie).value(), options);
}

unsigned Player::advance(std::chrono::nanoseconds elapsed) {
  if (overBudget_) return 0;
  const double fps = clock_.framesPerSecond();
  if (auto lead = sound_->streamLead(0)) {
    // The stream leads: the picture runs to where the sound is, skipping the drawing of the
    // frames in between when it fell behind, and waits when it is ahead.
    clock_.reset();
    const auto most = static_cast<unsigned>(fps * 2) + 1;
    unsigned shown = 0;
    while (lead && *lead > 0 && shown < most) {
      step();
      ++shown;
      lead = sound_->streamLead(0);
    }
    return shown;
  }
  unsigned due = clock_.advance(elapsed);
  for (unsigned i = 0; i < due; ++i) step();
  return due;
}

void Player::setSoundOutput(bool attached) {
  const bool was = sound_->outputAttached();
  // Event sounds are decoded now, while nothing plays, so that a frame starting one costs
  // nothing; they may take up to half of what the movie may hold.
  if (attached && !was)
    sound_->decodeEventSoundsAhead([this](std::size_t bytes) {
      return !overBudget_ && measureMemory(true).total() + bytes <= options_.memoryBudget / 2;
    });
  sound_->setOutput(attached);
  // Attached to a movie already on a frame: that frame's sound starts now.
  if (attached && !was) root_->restartSound();
}

void Player::step() {
  if (overBudget_) return;
  settle();  // the first frame's actions, when nothing asked for the frame yet
  context_.tagsThisStep = 0;
  scripts_->beginFrame();
  framed_ = true;
  root_->step();
  scripts_->tickLevels();
  if (movie_.header.frameRate > 0) scripts_->tickNetStreams(1.0 / movie_.header.frameRate);
  scripts_->runQueue();
  scripts_->endFrame();
  checkMemory();
}

void Player::gotoFrame(std::uint32_t frame) {
  if (overBudget_) return;
  settle();
  context_.tagsThisStep = 0;
  if (context_.hasScripts) {
    // Scripts can tell objects apart: the move keeps what the target frame holds.
    scripts_->beginFrame();
    root_->gotoFrame(frame);
    scripts_->runQueue();
    return;
  }
  // Only the picture tells: it is the one playing from the first frame to the target shows.
  root_->rebuild(frame);
  root_->restartSound();
}

void Player::draw(render::Surface& target, const View& hostView) {
  scripts_->hostScaleMode(hostView.scaleMode);
  settle();
  const View view = scripts_->laidOut(hostView);
  // Every pixel is painted below: a target already of the view's size is not cleared first.
  if (target.width() != std::max(view.width, 0) || target.height() != std::max(view.height, 0))
    target.resize(view.width, view.height);
  const render::Matrix toView = stageToView(movie_.header.frameRect, view);
  viewMatrix_ = toView;
  originX_ = originY_ = 0;
  const Rect& r = movie_.header.frameRect;
  render::Point topLeft = toView.apply({static_cast<float>(r.xmin), static_cast<float>(r.ymin)});
  render::Point bottomRight = toView.apply({static_cast<float>(r.xmax), static_cast<float>(r.ymax)});
  fillBackground(target, topLeft.x, topLeft.y, bottomRight.x, bottomRight.y, opaque(view.stageColor),
                 opaque(view.outsideColor));
  if (overBudget_) return;
  ++drawings_;
  std::vector<Dictionary*>& loaded = loadedDictionaries_;
  scripts_->loadedDictionaries(loaded);
  dictionary_.bitmaps().beginDraw();
  for (Dictionary* d : loaded) {
    d->bitmaps().setMemoryGate([this](std::size_t bytes) { return mayKeep(bytes); });
    d->bitmaps().beginDraw();
  }
  // The root, then the levels above it.
  scripts_->levels(levels_);
  for (const TimelineInstance* level : levels_)
    drawSprite(target, *level, toView, render::ColorTransform{}, 0);
  dictionary_.bitmaps().endDraw();
  for (Dictionary* d : loaded) d->bitmaps().endDraw();
  std::erase_if(pictures_, [&](const auto& entry) { return entry.second.lastDraw != drawings_; });
  checkMemory();
}

void Player::drawSprite(render::Surface& target, const TimelineInstance& sprite, const render::Matrix& m,
                        const render::ColorTransform& c, unsigned nesting) {
  Dictionary& dictionary = sprite.source().dictionary;
  if (const ClipDrawing* drawing = sprite.drawing(); drawing && !drawing->empty())
    renderer_.drawShape(target, drawing->shape(), m, c, &dictionary.bitmaps());
  const DisplayList& inner = sprite.displayList();
  drawRange(target, dictionary, inner.begin(), inner.end(), m, c, nesting);
}

void Player::drawRange(render::Surface& target, Dictionary& dictionary, Iterator begin, Iterator end,
                       const render::Matrix& toPixels, const render::ColorTransform& color,
                       unsigned nesting) {
  for (Iterator it = begin; it != end;) {
    const auto& [depth, object] = *it;
    ++it;
    if (object.clipDepth == 0) {
      drawObject(target, dictionary, object, toPixels, color, nesting);
      continue;
    }
    // A mask takes the objects above it up to its clip depth.
    Iterator last = it;
    while (last != end && last->first <= object.clipDepth) ++last;
    drawMasked(target, dictionary, object, it, last, toPixels, color, nesting);
    it = last;
  }
}

void Player::drawObject(render::Surface& target, Dictionary& dictionary, const DisplayObject& object,
                        const render::Matrix& toPixels, const render::ColorTransform& color,
                        unsigned nesting) {
  if (object.visible) drawShown(target, dictionary, object, toPixels, color, nesting);
}

void Player::drawShown(render::Surface& target, Dictionary& dictionary, const DisplayObject& object,
                       const render::Matrix& toPixels, const render::ColorTransform& color,
                       unsigned nesting) {
  if (object.sprite && object.sprite.get() != unmasked_) {
    // A clip that a script made a mask is not drawn as itself; one given a mask shows through it.
    if (object.sprite->masking > 0 && !drawingMask_) return;
    if (object.sprite->maskedBy) {
      auto mask = context_.clips.find(object.sprite->maskedBy);
      if (mask != context_.clips.end() && mask->second->holder() && masksOpen_ < context_.maxNesting) {
        drawScriptMasked(target, dictionary, object, *mask->second, toPixels, color, nesting);
        return;
      }
    }
  }
  // Blend modes past normal (0 and 1 in the file) and layer (2), and filters, draw the object
  // apart first.
  const bool blended = object.blendMode > 2 && object.blendMode <= 14;
  const render::BlendMode mode =
      blended ? static_cast<render::BlendMode>(object.blendMode - 1) : render::BlendMode::Normal;
  if (object.sprite && (object.cacheAsBitmap || object.filters) && layersOpen_ < context_.maxNesting &&
      drawPicture(target, dictionary, object, toPixels, color, nesting, mode))
    return;
  if ((blended || object.filters) && layersOpen_ < context_.maxNesting) {
    drawLayered(target, dictionary, object, toPixels, color, nesting, mode);
    return;
  }
  drawContent(target, dictionary, object, toPixels, color, nesting);
}

void Player::drawLayered(render::Surface& target, Dictionary& dictionary, const DisplayObject& object,
                         const render::Matrix& toPixels, const render::ColorTransform& color,
                         unsigned nesting, render::BlendMode mode) {
  // The layer covers what the object and its filters can reach, within the target.
  const LayerRect r = layerRect(objectBox(dictionary, object, toPixels, nesting, context_.maxNesting), target);
  if (!r.empty()) {
    if (layers_.size() <= layersOpen_) layers_.push_back(std::make_unique<render::Surface>());
    render::Surface& layer = *layers_[layersOpen_];
    layer.resize(r.x1 - r.x0, r.y1 - r.y0);  // cleared to transparent
    const render::Matrix inLayer = toLayer(r) * toPixels;
    ++layersOpen_;
    enterLayer(r);
    drawContent(layer, dictionary, object, inLayer, color, nesting);
    leaveLayer(r);
    --layersOpen_;
    if (object.filters) applyFilters(layer, *object.filters, inLayer);
    render::compositeLayer(target, layer, mode, r.x0, r.y0);
  }
  // The alpha mode keeps of what lies below only what the layer covers: nothing outside it.
  if (mode == render::BlendMode::Alpha) clearOutside(target, r);
}

bool Player::drawPicture(render::Surface& target, Dictionary& dictionary, const DisplayObject& object,
                         const render::Matrix& toPixels, const render::ColorTransform& color, unsigned nesting,
                         render::BlendMode mode) {
  // Masks are drawn as plain white shapes, and a clip a script masks is drawn into its mask's layer.
  if (drawingMask_ || unmasked_) return false;
  bool cacheable = true;
  const std::uint64_t signature = pictureSignature(*object.sprite, nesting + 1, context_.maxNesting, cacheable);
  if (!cacheable) return false;
  const render::PixelBox box = objectBox(dictionary, object, toPixels, nesting, context_.maxNesting);
  if (box.empty()) return false;
  if (!(std::isfinite(box.x0) && std::isfinite(box.y0) && std::isfinite(box.x1) && std::isfinite(box.y1)))
    return false;
  const double x0 = std::floor(box.x0), y0 = std::floor(box.y0), x1 = std::ceil(box.x1), y1 = std::ceil(box.y1);
  // A picture of any size the view can show; beyond, the clip is drawn as it is each time.
  constexpr double kLargestSide = 4096;
  if (x1 - x0 > kLargestSide || y1 - y0 > kLargestSide || std::fabs(x0) > 1e6 || std::fabs(y0) > 1e6)
    return false;
  const bool inside = x0 >= 0 && y0 >= 0 && x1 <= target.width() && y1 <= target.height();
  // Filters spread what the target holds of the clip: one cut by its edge is filtered as cut.
  if (!object.cacheAsBitmap && !inside) return false;
  const LayerRect r{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1), static_cast<int>(y1)};
  const int width = r.x1 - r.x0, height = r.y1 - r.y0;
  const render::Matrix m = toPixels * object.matrix;
  const render::ColorTransform c = color * object.colorTransform;
  auto found = pictures_.find(object.sprite->id());
  if (found == pictures_.end() || !found->second.shows(signature, m, x0, y0, c, width, height)) {
    auto bytesOf = [](int w, int h) { return static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4; };
    const std::size_t had =
        found == pictures_.end() ? 0 : bytesOf(found->second.pixels.width(), found->second.pixels.height());
    const std::size_t bytes = bytesOf(width, height);
    // Pictures count against the movie's memory budget, as layers do.
    if (bytes > had && !mayKeep(bytes - had)) return false;
    if (found == pictures_.end()) found = pictures_.emplace(object.sprite->id(), ClipPicture{}).first;
    ClipPicture& picture = found->second;
    picture.pixels.resize(width, height);  // cleared to transparent
    const render::Matrix inPicture = toLayer(r) * toPixels;
    ++layersOpen_;
    enterLayer(r);
    drawContent(picture.pixels, dictionary, object, inPicture, color, nesting);
    leaveLayer(r);
    --layersOpen_;
    if (object.filters) applyFilters(picture.pixels, *object.filters, inPicture);
    picture.keep(signature, m, x0, y0, c);
  }
  found->second.lastDraw = drawings_;
  render::compositeLayer(target, found->second.pixels, mode, r.x0, r.y0);
  if (mode == render::BlendMode::Alpha) clearOutside(target, layerRect(box, target));
  return true;
}

void Player::drawContent(render::Surface& target, Dictionary& dictionary, const DisplayObject& object,
                         const render::Matrix& toPixels, const render::ColorTransform& color,
                         unsigned nesting) {
  const render::Matrix m = toPixels * object.matrix;
  const render::ColorTransform c = color * object.colorTransform;
  if (object.sprite) {
    if (nesting < context_.maxNesting) drawSprite(target, *object.sprite, m, c, nesting + 1);
    return;
  }
  if (object.text) {
    TextField& field = *object.text;
    const render::Shape box = field.box();
    if (!box.paths.empty()) renderer_.drawShape(target, box, m, c);
    const std::uint8_t version = field.owner().source().movie.header.version;
    renderer_.drawShape(target, field.layout(dictionary.textFonts(), version), m, c, &dictionary.bitmaps());
    if (auto caret = scripts_ ? scripts_->caret() : std::nullopt; caret && caret->field == &field) {
      const std::vector<CaretStop>& stops = field.caretStops();
      // One pixel wide, however the field is scaled.
      const double pixel = std::hypot(m.a, m.b);
      if (!stops.empty() && pixel > 1e-9)
        renderer_.drawShape(target, caretShape(stops[std::min(caret->index, stops.size() - 1)],
                                               static_cast<float>(1 / pixel), field.record().color), m, c);
    }
    return;
  }
  if (const ButtonDefinition* button = dictionary.button(object.characterId)) {
    drawButton(target, dictionary, *button, object, m, c, nesting);
    return;
  }
  if (dictionary.kind(object.characterId) == CharacterKind::Video) {
    drawVideo(target, dictionary, object, m, c);
    return;
  }
  if (const render::Shape* shape = dictionary.shape(object.characterId, object.ratio))
    renderer_.drawShape(target, *shape, m, c, &dictionary.bitmaps());
}

void Player::drawButton(render::Surface& target, Dictionary& dictionary, const ButtonDefinition& button,
                        const DisplayObject& object, const render::Matrix& toPixels,
                        const render::ColorTransform& color, unsigned nesting) {
  // The records of the state shown, from the lowest depth up (in a list kept between draws, so
  // drawing a button allocates nothing; a sprite inside takes its own part past `from`).
  std::vector<std::size_t>& order = buttonOrder_;
  const std::size_t from = order.size();
  for (std::size_t i = 0; i < button.records.size(); ++i)
    if (button.records[i].states & object.buttonState) order.push_back(i);
  // A stable insertion sort: a button has a few records, and std::stable_sort may allocate.
  for (std::size_t k = from + 1; k < order.size(); ++k) {
    for (std::size_t j = k; j > from && button.records[order[j - 1]].depth > button.records[order[j]].depth; --j)
      std::swap(order[j - 1], order[j]);
  }
  for (std::size_t k = from; k < order.size(); ++k) {
    const std::size_t i = order[k];
    const ButtonRecord& r = button.records[i];
    const render::Matrix m = toPixels * r.matrix;
    const render::ColorTransform c = color * r.colorTransform;
    auto sprite = std::find_if(object.buttonSprites.begin(), object.buttonSprites.end(),
                               [&](const auto& e) { return e.first == i; });
    if (sprite != object.buttonSprites.end()) {
      if (nesting < context_.maxNesting) drawSprite(target, *sprite->second, m, c, nesting + 1);
    } else if (const render::Shape* shape = dictionary.shape(r.characterId)) {
      renderer_.drawShape(target, *shape, m, c, &dictionary.bitmaps());
    }
  }
  order.resize(from);
}

void Player::applyFilters(render::Surface& layer, const FilterList& filters, const render::Matrix& toPixels) {
  // Filter sizes are in stage pixels (20 twips); the layer is in view pixels.
  const auto scale = static_cast<float>(filterScale(toPixels));
  for (const Filter& f : filters) {
    if (auto* s = std::get_if<render::ShadowFilter>(&f)) {
      render::ShadowFilter v = *s;
      v.blurX *= scale;
      v.blurY *= scale;
      v.distance *= scale;
      render::applyShadow(layer, v, filterWork_);
    } else if (auto* b = std::get_if<render::BlurFilter>(&f)) {
      render::BlurFilter v = *b;
      v.blurX *= scale;
      v.blurY *= scale;
      render::applyBlur(layer, v, filterWork_);
    } else if (auto* g = std::get_if<render::GlowFilter>(&f)) {
      render::GlowFilter v = *g;
      v.blurX *= scale;
      v.blurY *= scale;
      render::applyGlow(layer, v, filterWork_);
    } else if (auto* m = std::get_if<render::ColorMatrixFilter>(&f)) {
      render::applyColorMatrix(layer, *m);
    }
  }
}

void Player::drawMasked(render::Surface& target, Dictionary& dictionary, const DisplayObject& mask,
                        Iterator begin, Iterator end, const render::Matrix& toPixels,
                        const render::ColorTransform& color, unsigned nesting) {
  if (masksOpen_ >= context_.maxNesting) return;  // masks inside masks without end
  // Nothing shows outside the mask's own shapes: its layers cover only them.
  const LayerRect r = layerRect(objectBox(dictionary, mask, toPixels, nesting, context_.maxNesting), target);
  if (r.empty()) return;
  if (maskLayers_.size() <= masksOpen_) maskLayers_.push_back(std::make_unique<MaskLayer>());
  MaskLayer& layer = *maskLayers_[masksOpen_];
  ++masksOpen_;
  enterLayer(r);
  const render::Matrix inLayer = toLayer(r) * toPixels;
  layer.mask.resize(r.x1 - r.x0, r.y1 - r.y0);  // cleared to transparent
  drawMaskPicture(layer.mask, dictionary, mask, inLayer, nesting);
  layer.content.resize(r.x1 - r.x0, r.y1 - r.y0);
  drawRange(layer.content, dictionary, begin, end, inLayer, color, nesting);
  leaveLayer(r);
  --masksOpen_;
  compositeMasked(target, layer, r.x0, r.y0);
}

void Player::drawScriptMasked(render::Surface& target, Dictionary& dictionary, const DisplayObject& object,
                              TimelineInstance& mask, const render::Matrix& toPixels,
                              const render::ColorTransform& color, unsigned nesting) {
  // The mask lies where its own parents put it on the stage, whatever the masked clip's place:
  // from the view into the surface being drawn.
  const render::Matrix maskToPixels =
      render::Matrix{1, 0, 0, 1, -originX_, -originY_} * viewMatrix_ * scripts_->parentToStage(mask);
  Dictionary& maskDictionary = mask.parent()->source().dictionary;
  const LayerRect r =
      layerRect(objectBox(maskDictionary, *mask.holder(), maskToPixels, nesting, context_.maxNesting), target);
  if (r.empty()) return;
  if (maskLayers_.size() <= masksOpen_) maskLayers_.push_back(std::make_unique<MaskLayer>());
  MaskLayer& layer = *maskLayers_[masksOpen_];
  ++masksOpen_;
  const render::Matrix shift = toLayer(r);
  enterLayer(r);
  layer.mask.resize(r.x1 - r.x0, r.y1 - r.y0);
  drawMaskPicture(layer.mask, maskDictionary, *mask.holder(), shift * maskToPixels, nesting);
  layer.content.resize(r.x1 - r.x0, r.y1 - r.y0);
  const TimelineInstance* outer = unmasked_;
  unmasked_ = object.sprite.get();
  drawShown(layer.content, dictionary, object, shift * toPixels, color, nesting);
  unmasked_ = outer;
  leaveLayer(r);
  --masksOpen_;
  compositeMasked(target, layer, r.x0, r.y0);
}

void Player::drawMaskPicture(render::Surface& into, Dictionary& dictionary, const DisplayObject& mask,
                             const render::Matrix& toPixels, unsigned nesting) {
  // The mask's shapes count by where they are, not by their colour: all opaque white, and
  // shown even when the mask itself is hidden.
  render::ColorTransform white;
  white.mr = white.mg = white.mb = white.ma = 0;
  white.ar = white.ag = white.ab = white.aa = 255;
  ++drawingMask_;
  drawShown(into, dictionary, mask, toPixels, white, nesting);
  --drawingMask_;
}

Player::LayerRect Player::layerRect(const render::PixelBox& box, const render::Surface& target) {
  // Whole pixels around the box, within the target; a box that is not finite covers it all.
  auto edge = [](double v, int extent, bool up) {
    if (!(v == v)) return up ? extent : 0;
    const double e = up ? std::ceil(v) : std::floor(v);
    return static_cast<int>(std::clamp(e, 0.0, static_cast<double>(extent)));
  };
  if (box.empty()) return {};
  return {edge(box.x0, target.width(), false), edge(box.y0, target.height(), false),
          edge(box.x1, target.width(), true), edge(box.y1, target.height(), true)};
}

void Player::clearOutside(render::Surface& target, const LayerRect& r) {
  for (int y = 0; y < target.height(); ++y) {
    std::uint32_t* row = target.row(y);
    if (y < r.y0 || y >= r.y1 || r.empty()) {
      std::fill(row, row + target.width(), 0u);
      continue;
    }
    std::fill(row, row + r.x0, 0u);
    std::fill(row + r.x1, row + target.width(), 0u);
  }
}

void Player::compositeMasked(render::Surface& target, const MaskLayer& layer, int dx, int dy) {
  for (int y = 0; y < layer.content.height(); ++y) {
    std::uint32_t* dst = target.row(y + dy) + dx;
    const std::uint32_t* cover = layer.mask.row(y);
    const std::uint32_t* src = layer.content.row(y);
    for (int x = 0; x < layer.content.width(); ++x) {
      const std::uint32_t m = cover[x] >> 24;
      const std::uint32_t s = src[x];
      if (m == 0 || s == 0) continue;
      // dst = src * m + dst * (1 - srcAlpha * m), per premultiplied channel
      const std::uint32_t keep = 255 * 255 - (s >> 24) * m;
      std::uint32_t out = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t sc = (s >> shift) & 0xFF, dc = (dst[x] >> shift) & 0xFF;
        const std::uint32_t v = (sc * m * 255 + dc * keep + 255 * 255 / 2) / (255 * 255);
        out |= std::min<std::uint32_t>(v, 255) << shift;
      }
      dst[x] = out;
    }
  }
}

}  // namespace swf
