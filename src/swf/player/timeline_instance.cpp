#include "swf/player/timeline_instance.h"

#include <algorithm>

#include "swf/format/place_object.h"
#include "swf/player/bitmap_reader.h"
#include "swf/player/movie_sound.h"
#include "swf/player/text_field.h"

namespace swf {

TimelineInstance::TimelineInstance(PlayerContext& context, const TagTimeline& tags,
                                   std::uint32_t frameCount, unsigned nesting,
                                   TimelineInstance* parent, std::shared_ptr<LoadedMovie> loaded)
    : context_(context),
      loaded_(loaded ? std::move(loaded) : parent ? parent->loaded_ : nullptr),
      source_(loaded_ ? &loaded_->source : &context.mainSource),
      tags_(tags),
      // Frame actions are the scripts' business: the playhead itself only plays.
      playhead_(frameCount),
      nesting_(nesting),
      soundId_(!parent && !loaded_ ? 0 : context.nextSoundId++),
      parent_(parent),
      id_(context.nextClipId++) {
  ++context_.liveInstances;
  context_.clips[id_] = this;
}

TimelineInstance::~TimelineInstance() {
  // The children go first, so that a script hears of them while their parent still exists.
  list_.clear();
  context_.clips.erase(id_);
  if (context_.scripts) context_.scripts->gone(*this);
  if (context_.sound) context_.sound->forget(soundId_);
  --context_.liveInstances;
}

DisplayObject* TimelineInstance::holder() const {
  if (!parent_) return nullptr;
  for (auto& [depth, object] : parent_->list_)
    if (object.sprite.get() == this) return &object;
  return nullptr;
}

void TimelineInstance::jump(std::uint32_t frame) {
  // Objects that stand at the same depth with the same character before and after the jump
  // stay the same objects (a running sprite keeps its frame and its script state); clips made
  // by scripts stay where they are.
  DisplayList before = std::move(list_);
  list_.clear();
  seek(frame);
  for (auto& [depth, old] : before) {
    auto now = list_.find(depth);
    if (now == list_.end()) {
      if (old.scripted && depth >= kFirstScriptDepth) list_.emplace(depth, std::move(old));
      continue;
    }
    if (now->second.characterId != old.characterId) continue;
    if (old.scripted) now->second = std::move(old);
    else if (old.sprite && now->second.sprite) now->second.sprite = std::move(old.sprite);
    else if (old.text && now->second.text) now->second.text = std::move(old.text);
    else if (!old.sprite && !old.buttonSprites.empty()) {
      now->second.buttonState = old.buttonState;
      now->second.buttonSprites = std::move(old.buttonSprites);
    }
  }
  jumped_ = true;
}

void TimelineInstance::start() {
  apply(0);
  soundEnter(true);
}

void TimelineInstance::soundEnter(bool jumped) {
  // The mixer knows the player's own movie's sounds only.
  if (context_.sound && !context_.rebuilding && !loaded_)
    context_.sound->enterFrame(soundId_, tags_, playhead_.currentFrame(),
                               jumped ? MovieSound::Entry::Jump : MovieSound::Entry::Next,
                               playhead_.isPlaying());
}

void TimelineInstance::tick() {
  const bool wasPlaying = playhead_.isPlaying();
  jumped_ = false;
  if (context_.scripts && !context_.scriptsMuted && playhead_.takePendingActions()) {
    context_.scripts->runFrame(*this, playhead_.currentFrame());
    if (jumped_) {
      jumped_ = false;
      return;
    }
  }
  Timeline::Move move = playhead_.tick();
  if (move == Timeline::Move::None && wasPlaying && !playhead_.isPlaying() && context_.sound) {
    // Halted by the timeline: its stream stops, unless it ran to its end and halted there,
    // when what is queued of the last frame plays out.
    const bool atEnd = !playhead_.loop() && playhead_.currentFrame() + 1 >= playhead_.frameCount();
    if (!atEnd) context_.sound->stopStream(soundId_);
  }
  if (move == Timeline::Move::Jump) {
    seek(playhead_.currentFrame());
    // The jump's target runs its actions at the next interval, as a seek leaves it.
    return;
  }
  tickChildren();
  if (jumped_) {  // a child's script moved this timeline; the list is built for its frame
    jumped_ = false;
    return;
  }
  if (move == Timeline::Move::Next) {
    apply(playhead_.currentFrame());
    ++context_.changes;
    soundEnter(false);
  }
}

void TimelineInstance::seek(std::uint32_t frame) {
  playhead_.gotoFrame(frame);
  std::uint32_t target = playhead_.currentFrame();
  // Rebuilding runs no script: only what the tags place counts.
  bool wasMuted = context_.scriptsMuted;
  context_.scriptsMuted = true;
  list_.clear();
  ++context_.changes;
  const bool outerRebuild = context_.rebuilding;
  context_.rebuilding = true;
  for (std::uint32_t f = 0; f <= target; ++f) {
    if (f > 0) tickChildren();
    apply(f);
  }
  context_.scriptsMuted = wasMuted;
  context_.rebuilding = outerRebuild;
  if (!outerRebuild) restartSound();
}

void TimelineInstance::restartSound() {
  soundEnter(true);
  for (auto& [depth, object] : list_)
    if (object.sprite) object.sprite->restartSound();
}

void TimelineInstance::tickChildren() {
  // A child's scripts may change this list (remove, jump, duplicate): tick the children there
  // were, each kept alive while it runs.
  std::vector<std::shared_ptr<TimelineInstance>> children;
  for (auto& [depth, object] : list_) {
    if (object.sprite) children.push_back(object.sprite);
    for (auto& [record, sprite] : object.buttonSprites) children.push_back(sprite);
  }
  for (auto& child : children)
    if (child->parent_ == this) child->tick();
}

void TimelineInstance::apply(std::uint32_t frame) {
  if (frame >= tags_.frames.size()) return;
  for (const Tag& t : tags_.frames[frame].displayTags) {
    if (context_.tagsThisStep >= context_.maxTagsPerStep) return;
    ++context_.tagsThisStep;
    applyTag(t);
  }
}

void TimelineInstance::applyTag(const Tag& t) {
  std::span<const std::uint8_t> payload = source_->movie.payload(t);
  switch (t.code) {
    case tag::PlaceObject:
    case tag::PlaceObject2:
    case tag::PlaceObject3:
      if (auto record = readPlaceObject(t.code, payload)) {
        place(*record);
        if (t.code != tag::PlaceObject && context_.scripts && !context_.scriptsMuted)
          context_.scripts->placed(*this, record->depth, t.code, payload);
      }
      break;
    case tag::RemoveObject:
    case tag::RemoveObject2:
      if (auto depth = readRemoveObject(t.code, payload)) {
        if (list_.erase(*depth)) ++context_.changes;
      }
      break;
    case tag::FreeCharacter:
      if (payload.size() >= 2)
        source_->dictionary.release(static_cast<std::uint16_t>(payload[0] | (payload[1] << 8)));
      break;
    default:
      // Definitions are found by the dictionary; a bitmap id may be defined again later on.
      if (isBitmapTag(t.code)) source_->dictionary.bitmaps().define(t);
      break;
  }
}

std::shared_ptr<TimelineInstance> TimelineInstance::instantiate(std::uint16_t characterId) {
  if (source_->dictionary.kind(characterId) != CharacterKind::Sprite) return nullptr;
  // A sprite that places itself, directly or through others, stops here: the deepest copy is
  // placed without a timeline and draws nothing.
  if (nesting_ + 1 > context_.maxNesting || context_.liveInstances >= context_.maxInstances)
    return nullptr;
  const SpriteTimeline* sprite = source_->dictionary.sprite(characterId);
  if (!sprite) return nullptr;
  auto instance = std::make_shared<TimelineInstance>(context_, *sprite,
                                                     std::max<std::uint32_t>(sprite->totalFrames(), 1),
                                                     nesting_ + 1, this);
  instance->start();
  return instance;
}

std::shared_ptr<TextField> TimelineInstance::makeTextField(std::uint16_t characterId) {
  const EditText* record = source_->dictionary.editText(characterId);
  if (!record) return nullptr;
  return std::make_shared<TextField>(context_, *this, *record);
}

void TimelineInstance::showButtonState(std::uint16_t depth, std::uint8_t state) {
  auto it = list_.find(depth);
  if (it == list_.end()) return;
  it->second.buttonState = state;
  startButtonSprites(it->second);
  ++context_.changes;
}

void TimelineInstance::startButtonSprites(DisplayObject& object) {
  const ButtonDefinition* button = source_->dictionary.button(object.characterId);
  if (!button) {
    object.buttonSprites.clear();
    return;
  }
  // Sprites of records shown both before and after keep running; the others start anew.
  std::vector<std::pair<std::size_t, std::shared_ptr<TimelineInstance>>> running;
  const std::uint8_t wanted = static_cast<std::uint8_t>(object.buttonState | kButtonHit);
  for (std::size_t i = 0; i < button->records.size(); ++i) {
    const ButtonRecord& r = button->records[i];
    if (!(r.states & wanted) || source_->dictionary.kind(r.characterId) != CharacterKind::Sprite) continue;
    auto kept = std::find_if(object.buttonSprites.begin(), object.buttonSprites.end(),
                             [&](const auto& e) { return e.first == i; });
    if (kept != object.buttonSprites.end()) {
      running.push_back(std::move(*kept));
    } else if (auto sprite = instantiate(r.characterId)) {
      running.emplace_back(i, std::move(sprite));
    }
  }
  object.buttonSprites = std::move(running);
}

void TimelineInstance::place(const PlaceRecord& r) {
  auto existing = list_.find(r.depth);
  DisplayObject* object = nullptr;
  if (r.move) {
    if (existing == list_.end()) return;  // nothing there to modify
    object = &existing->second;
    if (r.characterId && *r.characterId != object->characterId) {
      object->characterId = *r.characterId;
      object->sprite = instantiate(*r.characterId);
      object->text = makeTextField(*r.characterId);
      object->buttonState = kButtonUp;
      startButtonSprites(*object);
    }
  } else {
    if (!r.characterId) return;
    DisplayObject fresh;
    fresh.characterId = *r.characterId;
    list_.insert_or_assign(r.depth, std::move(fresh));
    object = &list_[r.depth];
    object->sprite = instantiate(*r.characterId);
    object->text = makeTextField(*r.characterId);
    startButtonSprites(*object);
  }
  // A move leaves what a script set on the object alone.
  if (r.matrix && !(r.move && object->scripted)) object->matrix = *r.matrix;
  if (r.colorTransform && !(r.move && object->scripted)) object->colorTransform = *r.colorTransform;
  if (r.ratio) object->ratio = *r.ratio;
  if (r.name) object->name = *r.name;
  if (r.clipDepth) object->clipDepth = *r.clipDepth;
  if (r.blendMode) object->blendMode = *r.blendMode;
  if (r.filters) object->filters = *r.filters;
  if (r.cacheAsBitmap) object->cacheAsBitmap = *r.cacheAsBitmap;
  if (r.visible) object->visible = *r.visible;
  ++context_.changes;
}

}  // namespace swf
