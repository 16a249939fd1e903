// Drawing a placed video: the picture of the frame its placement's ratio names, through the
// same renderer paths as a bitmap-filled shape (matrix, colour transform, and whatever layer a
// mask, blend or filter put it in).
#include "swf/player/player.h"

namespace swf {

void Player::drawVideo(render::Surface& target, Dictionary& dictionary, const DisplayObject& object,
                       const render::Matrix& m, const render::ColorTransform& c) {
  VideoStreams& videos = dictionary.videos();
  const VideoStreamRecord* stream = videos.stream(object.characterId);
  if (!stream) return;
  const codec::Image* picture = videos.picture(object.characterId, object.ratio);
  if (!picture || picture->pixels.empty()) return;
  renderer_.drawShape(target, videoQuad_.show(*picture, stream->width, stream->height, stream->smoothing), m, c,
                      &videoQuad_);
}

}  // namespace swf
