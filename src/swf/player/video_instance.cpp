/*
 * Each instance takes the next clip id and stays in the context's videos map until destroyed.
 */
#include "swf/player/video_instance.h"

#include "swf/player/timeline_instance.h"

namespace swf {

VideoInstance::VideoInstance(PlayerContext& context, TimelineInstance& owner)
    : context_(context), owner_(owner), id_(context.nextClipId++) {
  context_.videos[id_] = this;
}

VideoInstance::~VideoInstance() { context_.videos.erase(id_); }

}  // namespace swf
