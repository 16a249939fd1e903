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
  // A NetStream attached by a script shows instead of the embedded frames.
  const bool streamed = object.video && object.video->stream;
  const codec::Image* picture =
      streamed ? scripts_->streamPicture(*object.video) : videos.picture(object.characterId, object.ratio);
  if (!picture || picture->pixels.empty()) return;
  const bool smooth = object.video && object.video->smoothing ? *object.video->smoothing : stream->smoothing;
  renderer_.drawShape(target, videoQuad_.show(*picture, stream->width, stream->height, smooth), m, c, &videoQuad_);
}

}  // namespace swf
