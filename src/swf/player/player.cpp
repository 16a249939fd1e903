#include "swf/player/player.h"

#include <algorithm>
#include <cmath>

namespace swf {

namespace {

std::uint32_t opaque(std::uint32_t rrggbb) { return 0xFF000000u | (rrggbb & 0xFFFFFFu); }

// Fills the part of the surface that the rectangle [x0, x1) x [y0, y1) covers.
void fillRect(render::Surface& s, double x0, double y0, double x1, double y1, std::uint32_t argb) {
  auto clampTo = [](double v, int extent) {
    if (!(v == v)) return 0;
    return static_cast<int>(std::lround(std::clamp(v, 0.0, static_cast<double>(extent))));
  };
  int left = clampTo(x0, s.width()), right = clampTo(x1, s.width());
  int top = clampTo(y0, s.height()), bottom = clampTo(y1, s.height());
  for (int y = top; y < bottom; ++y) std::fill(s.row(y) + left, s.row(y) + right, argb);
}

}  // namespace

Player::Player(Movie movie, const PlayerOptions& options)
    : movie_(std::move(movie)),
      options_(options),
      dictionary_(movie_, options_.load, options_.shapes),
      context_{movie_, dictionary_},
      clock_(movie_.header.frameRate, options_.maxCatchUp) {
  context_.maxNesting = options_.maxNesting;
  context_.maxInstances = options_.maxInstances;
  context_.maxTagsPerStep = options_.maxTagsPerStep;
  root_ = std::make_unique<TimelineInstance>(context_, movie_, std::max(movie_.totalFrames(), 1u), 0);
  root_->start();
}

Player::~Player() = default;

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
  unsigned due = clock_.advance(elapsed);
  for (unsigned i = 0; i < due; ++i) step();
  return due;
}

void Player::step() {
  context_.tagsThisStep = 0;
  root_->tick();
}

void Player::gotoFrame(std::uint32_t frame) {
  context_.tagsThisStep = 0;
  root_->seek(frame);
}

void Player::draw(render::Surface& target, const View& view) {
  target.resize(view.width, view.height);
  target.fill(opaque(view.outsideColor));
  const render::Matrix toView = stageToView(movie_.header.frameRect, view);
  const Rect& r = movie_.header.frameRect;
  render::Point topLeft = toView.apply({static_cast<float>(r.xmin), static_cast<float>(r.ymin)});
  render::Point bottomRight = toView.apply({static_cast<float>(r.xmax), static_cast<float>(r.ymax)});
  fillRect(target, topLeft.x, topLeft.y, bottomRight.x, bottomRight.y, opaque(view.stageColor));
  drawList(target, root_->displayList(), toView, render::ColorTransform{}, 0);
}

void Player::drawList(render::Surface& target, const DisplayList& list,
                      const render::Matrix& toPixels, const render::ColorTransform& color,
                      unsigned nesting) {
  for (const auto& [depth, object] : list) {
    // Masks are not drawn as pictures of their own; clipping by them comes with compositing.
    if (object.clipDepth != 0 || !object.visible) continue;
    const render::Matrix m = toPixels * object.matrix;
    const render::ColorTransform c = color * object.colorTransform;
    if (object.sprite) {
      if (nesting < context_.maxNesting)
        drawList(target, object.sprite->displayList(), m, c, nesting + 1);
      continue;
    }
    if (const render::Shape* shape = dictionary_.shape(object.characterId))
      renderer_.drawShape(target, *shape, m, c);
  }
}

}  // namespace swf
