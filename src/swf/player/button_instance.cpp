/*
 * Registers each button in the context's button map under an id drawn from the counter it shares
 * with clips, removes that entry on destruction, and finds its holder by scanning the owner's
 * display list.
 */
#include "swf/player/button_instance.h"

#include "swf/player/timeline_instance.h"

namespace swf {

ButtonInstance::ButtonInstance(PlayerContext& context, TimelineInstance& owner)
    : context_(context), owner_(owner), id_(context.nextClipId++) {
  context_.buttons[id_] = this;
}

ButtonInstance::~ButtonInstance() {
  context_.buttons.erase(id_);
  if (context_.scripts) context_.scripts->textFieldGone(id_);
}

DisplayObject* ButtonInstance::holder(std::int32_t* depth) const {
  for (auto& [d, object] : owner_.displayList()) {
    if (object.button.get() != this) continue;
    if (depth) *depth = d;
    return &object;
  }
  return nullptr;
}

}  // namespace swf
