// The player's memory budget: what one movie holds, and the movie's stop when it holds more
// than it may.
#include "swf/player/player.h"

namespace swf {

namespace {

std::size_t surfaceBytes(const render::Surface& s) {
  return static_cast<std::size_t>(s.width()) * static_cast<std::size_t>(s.height()) * sizeof(std::uint32_t);
}

}  // namespace

MemoryUse Player::measureMemory(bool countScriptsNow) const {
  MemoryUse use;
  use.bitmaps = dictionary_.bitmaps().decodedBytes();
  std::vector<Dictionary*> loaded;
  scripts_->loadedDictionaries(loaded);
  for (const Dictionary* d : loaded) use.bitmaps += d->bitmaps().decodedBytes();
  use.sounds = sound_->decodedBytes();
  for (const auto& layer : layers_) use.layers += surfaceBytes(*layer);
  for (const auto& layer : maskLayers_) use.layers += surfaceBytes(layer->mask) + surfaceBytes(layer->content);
  for (const auto& [id, picture] : pictures_) use.layers += surfaceBytes(picture.pixels);
  use.scripts = countScriptsNow ? scripts_->vm().heldBytes() : scripts_->vm().chargedBytes();
  return use;
}

MemoryUse Player::memoryUse() const { return measureMemory(true); }

bool Player::mayKeep(std::size_t bytes) {
  if (overBudget_) return false;
  const std::size_t budget = options_.memoryBudget;
  // What the scripts were charged may include what they dropped since: counted again before
  // the movie is stopped for it.
  if (measureMemory(false).total() + bytes <= budget || measureMemory(true).total() + bytes <= budget) return true;
  stopOverBudget();
  return false;
}

void Player::stopOverBudget() {
  overBudget_ = true;
  ++context_.changes;  // the picture becomes the bare stage
  stop();
  scripts_->vm().haltScripts("the movie went over its memory budget");
}

void Player::checkMemory() {
  if (!overBudget_) mayKeep(0);
  if (!overBudget_) return;
  dictionary_.bitmaps().dropAll();
  std::vector<Dictionary*> loaded;
  scripts_->loadedDictionaries(loaded);
  for (Dictionary* d : loaded) d->bitmaps().dropAll();
  sound_->dropDecoded();
  layers_.clear();
  maskLayers_.clear();
  pictures_.clear();
}

}  // namespace swf
