/*
 * Keeps one shape, a four-edge rectangle filled by one clipped bitmap fill, and serves as that
 * fill's bitmap source. The constructor fixes the fill and sizes the path; show() then rewrites
 * bounds, corners, smoothing and matrix in place for each picture, and bitmap() answers for the
 * picture id only once show() has set pixels.
 */
#include "swf/player/video_quad.h"

namespace swf {

namespace {
constexpr std::uint16_t kPictureId = 1;
}

VideoQuad::VideoQuad() {
  render::FillStyle fill;
  fill.kind = render::FillKind::Bitmap;
  fill.bitmapId = kPictureId;
  fill.bitmapRepeat = false;
  shape_.fills.push_back(fill);
  render::Path path;
  path.fill1 = 1;  // inside, on the right of a clockwise walk in y-down space
  path.segments.resize(4);
  shape_.paths.push_back(path);
}

const render::Shape& VideoQuad::show(const codec::Image& picture, int width, int height, bool smooth) {
  view_ = {picture.pixels.data(), picture.width, picture.height};
  const float w = static_cast<float>(width) * 20, h = static_cast<float>(height) * 20;
  shape_.bounds = {0, 0, w, h};
  render::FillStyle& fill = shape_.fills[0];
  fill.bitmapSmooth = smooth;
  // Picture pixels to twips, stretched to the video's size.
  fill.matrix = {picture.width ? w / picture.width : 20.0, 0, 0, picture.height ? h / picture.height : 20.0, 0, 0};
  render::Path& path = shape_.paths[0];
  path.start = {0, 0};
  path.segments[0].to = {w, 0};
  path.segments[1].to = {w, h};
  path.segments[2].to = {0, h};
  path.segments[3].to = {0, 0};
  return shape_;
}

const render::BitmapView* VideoQuad::bitmap(std::uint16_t id) const {
  return id == kPictureId && view_.pixels ? &view_ : nullptr;
}

}  // namespace swf
