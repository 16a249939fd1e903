/*
 * Runs one timeline instance. moveTo() brings the frame placement state to a target frame by
 * applying tag frames; reconcile() then compares that state with the live display list depth by
 * depth, keeping, updating, replacing or removing objects; and scripts and the sound mixer are
 * told of the entered frame. step() ticks the playhead, moves accordingly, then steps the children
 * that were on the list before the move. All instances share one PlayerContext, which holds their
 * id tables, the instance and tag budgets, the change counter, and the rebuilding and muting flags
 * that rebuild() sets around its move.
 */
#include "swf/player/timeline_instance.h"

#include <algorithm>

#include "swf/player/button_instance.h"
#include "swf/player/video_instance.h"
#include "swf/player/movie_sound.h"
#include "swf/player/text_field.h"

namespace swf {

// Runs before the members are destroyed, so the mixer drops this movie's sounds while the movie
// still exists.
LoadedMovie::~LoadedMovie() {
  if (sound) sound->forgetMovie(movie);
}

// loaded_ comes from the argument or else from the parent, so every timeline of a loaded movie
// keeps it alive; only a parentless timeline with no loaded movie gets sound id 0.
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
  // liveInstances is the count that instantiate() checks against maxInstances.
  ++context_.liveInstances;
  context_.clips[id_] = this;
}

TimelineInstance::~TimelineInstance() {
  // The children go first, so that a script hears of them while their parent still exists.
  for (auto& [depth, object] : list_) {
    if (object.sprite) object.sprite->leaveList();
    for (auto& [record, sprite] : object.buttonSprites) sprite->leaveList();
  }
  list_.clear();
  context_.clips.erase(id_);
  if (context_.scripts) context_.scripts->gone(*this);
  if (context_.sound) context_.sound->forget(soundId_);
  --context_.liveInstances;
}

DisplayObject* TimelineInstance::holder() const {
  // slot_ can name a depth now held by another object, so the sprite pointer is compared as well.
  if (!parent_ || !onList_) return nullptr;
  auto it = parent_->list_.find(slot_);
  if (it == parent_->list_.end() || it->second.sprite.get() != this) return nullptr;
  return &it->second;
}

// shown_ starts at 0, so this move counts as going back and applies frame 0 to a cleared state.
void TimelineInstance::start() { moveTo(0, Move::Goto); }

void TimelineInstance::soundEnter(bool jumped) {
  // Frames replayed by a rebuild start no sound.
  if (context_.sound && !context_.rebuilding)
    context_.sound->enterFrame(soundId_, source_->movie, tags_, playhead_.currentFrame(),
                               jumped ? MovieSound::Entry::Jump : MovieSound::Entry::Next,
                               playhead_.isPlaying());
}

void TimelineInstance::runningChildren(std::vector<std::shared_ptr<TimelineInstance>>& out) const {
  for (auto& [depth, object] : list_) {
    if (object.sprite) out.push_back(object.sprite);
    for (auto& [record, sprite] : object.buttonSprites) out.push_back(sprite);
  }
}

void TimelineInstance::step() {
  if (scriptsOn()) context_.scripts->stepping(*this);
  // The children on the list now run their interval after this timeline moved; those its move
  // makes start on their first frame, those it removes are done.
  // Held on the player's list of running timelines (each step's children above its parent's),
  // which keeps its room from frame to frame.
  std::vector<std::shared_ptr<TimelineInstance>>& running = context_.running;
  // The vector is shared by all steps: children are appended above from, nested steps append above
  // them and trim back to their own mark, and resize(from) drops this step's part while keeping
  // capacity.
  const std::size_t from = running.size();
  // Taken before the tick, so children the move creates are not stepped this interval, and those
  // it removes fail the onList_ check below.
  runningChildren(running);
  const bool wasPlaying = playhead_.isPlaying();
  const Timeline::Move move = playhead_.tick();
  if (move == Timeline::Move::Next) {
    moveTo(playhead_.currentFrame(), Move::Next);
  } else if (move == Timeline::Move::Jump) {  // the wrap of a loop
    moveTo(playhead_.currentFrame(), Move::Goto);
  } else if (wasPlaying && !playhead_.isPlaying() && context_.sound) {
    // Halted by the timeline: its stream stops, unless it ran to its end and halted there,
    // when what is queued of the last frame plays out.
    const bool atEnd = !playhead_.loop() && playhead_.currentFrame() + 1 >= playhead_.frameCount();
    if (!atEnd) context_.sound->stopStream(soundId_);
  }
  for (std::size_t i = from; i < running.size(); ++i) {
    TimelineInstance* child = running[i].get();
    if (child->onList_ && child->parent_ == this) child->step();
  }
  running.resize(from);
}

void TimelineInstance::gotoFrame(std::uint32_t frame) {
  // Clamped here too, so that the comparison with shown_ uses the frame actually reached.
  const std::uint32_t target = std::min(frame, playhead_.frameCount() - 1);
  if (target == shown_) return;
  moveTo(target, Move::Goto);
}

void TimelineInstance::rebuild(std::uint32_t frame) {
  const std::uint32_t target = std::min(frame, playhead_.frameCount() - 1);
  // The previous flags are restored rather than cleared, so a rebuild inside another leaves the
  // outer one's flags set.
  const bool outerRebuild = context_.rebuilding, wasMuted = context_.scriptsMuted;
  context_.rebuilding = true;
  context_.scriptsMuted = true;
  moveTo(target, Move::Rebuild);
  context_.scriptsMuted = wasMuted;
  context_.rebuilding = outerRebuild;
}

void TimelineInstance::moveTo(std::uint32_t target, Move how) {
  // The tags still allowed this step; applyFrameTags spends from budget, and the amount spent is
  // written back to tagsThisStep below.
  std::size_t budget = context_.maxTagsPerStep > context_.tagsThisStep ? context_.maxTagsPerStep - context_.tagsThisStep : 0;
  const Movie& movie = source_->movie;
  // The kept room is taken while this move runs: a script that moves this timeline again from
  // within (frameEntered) gets room of its own.
  std::vector<std::int32_t> touched;
  // Swapping takes the kept vector's capacity and leaves touchedRoom_ empty for a nested move.
  touched.swap(touchedRoom_);
  touched.clear();
  // Going back, staying or rebuilding replays from frame 0 on a cleared state: shown_ 5 to target
  // 3 applies frames 0 to 3. Going forward applies only the new frames, 6 to 8 for target 8, and
  // records the depths they touch.
  const bool fromStart = how == Move::Rebuild || target <= shown_;
  if (fromStart) {
    stateNodes_.clear(state_);
    for (std::uint32_t f = 0; f <= target; ++f)
      if (!applyFrameTags(state_, stateNodes_, movie, tags_, f, source_->dictionary, nullptr, budget)) break;
  } else {
    for (std::uint32_t f = shown_ + 1; f <= target; ++f)
      if (!applyFrameTags(state_, stateNodes_, movie, tags_, f, source_->dictionary, &touched, budget)) break;
  }
  // Applying stops once applyFrameTags returns false.
  context_.tagsThisStep = context_.maxTagsPerStep - budget;
  shown_ = target;
  // Keeps the playhead's frame in step with what is shown; this playhead was built without
  // actions, so its pending flag makes no action run.
  playhead_.gotoFrame(target);
  // This timeline's actions go before those of the children the move makes.
  if (how != Move::Rebuild && scriptsOn()) context_.scripts->frameEntered(*this, target);
  // Only what the move changes on the list counts as a change of the picture: a frame that
  // repeats the last (a loop of one frame, frames without tags) leaves the picture as it was.
  reconcile(fromStart ? nullptr : &touched, how);
  touchedRoom_.swap(touched);
  // Goto and Rebuild reach the mixer as a jump, Next as the next frame.
  soundEnter(how != Move::Next);
}

void TimelineInstance::reconcile(const std::vector<std::int32_t>* depths, Move how) {
  std::vector<std::int32_t> all;
  all.swap(depthsRoom_);
  all.clear();
  if (depths) {
    all = *depths;
  } else {
    // Timeline-placed objects on the list plus every depth in the state, sorted and made unique
    // since a depth is usually in both; script objects (placedAt 0) are skipped here and left
    // alone in reconcileDepth.
    for (auto& [depth, object] : list_)
      if (object.placedAt) all.push_back(depth);
    for (auto& [depth, placement] : state_) all.push_back(depth);
  }
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  for (std::int32_t depth : all) reconcileDepth(depth, how);
  depthsRoom_.swap(all);
}

void TimelineInstance::reconcileDepth(std::int32_t depth, Move how) {
  auto live = list_.find(depth);
  if (live != list_.end() && live->second.placedAt == 0) return;  // a script's object holds it
  auto want = state_.find(depth);
  if (want == state_.end()) {
    if (live != list_.end()) remove(live);
    return;
  }
  if (live != list_.end()) {
    // The same placing tag and character keeps the object, with its playhead and children; a
    // rebuild always makes the object anew.
    if (how != Move::Rebuild && live->second.placedAt == want->second.placedAt &&
        live->second.characterId == want->second.characterId) {
      if (update(live->second, want->second)) ++context_.changes;
      return;
    }
    remove(live);
  }
  create(depth, want->second, how);
}

bool TimelineInstance::update(DisplayObject& object, const Placement& p) {
  // Computed before assigning, so the caller learns whether the picture changed. Transforms and
  // cacheAsBitmap set by scripts, an empty placement name and an unset visibility leave the
  // object's values alone.
  const bool changed = (!object.transformedByScript &&
                        (object.matrix != p.matrix || object.colorTransform != p.colorTransform)) ||
                       object.ratio != p.ratio || (!p.name.empty() && object.name != p.name) ||
                       object.clipDepth != p.clipDepth || object.blendMode != p.blendMode ||
                       object.filters != p.filters ||
                       (!object.cacheAsBitmapByScript && object.cacheAsBitmap != p.cacheAsBitmap) ||
                       (p.visible && object.visible != *p.visible);
  if (!object.transformedByScript) {
    object.matrix = p.matrix;
    object.colorTransform = p.colorTransform;
  }
  object.ratio = p.ratio;
  if (!p.name.empty()) object.name = p.name;
  object.clipDepth = p.clipDepth;
  object.blendMode = p.blendMode;
  object.filters = p.filters;
  if (!object.cacheAsBitmapByScript) object.cacheAsBitmap = p.cacheAsBitmap;
  if (p.visible) object.visible = *p.visible;
  return changed;
}

void TimelineInstance::create(std::int32_t depth, const Placement& p, Move how) {
  DisplayObject fresh;
  fresh.characterId = p.characterId;
  fresh.placedAt = p.placedAt;
  // The result is ignored: a new object always counts as a change.
  update(fresh, p);
  DisplayObject& object = insertObject(depth, std::move(fresh));
  ++context_.changes;
  // The sprite is made after the object is on the list and gets its slot, so its holder() finds
  // it.
  object.sprite = instantiate(p.characterId);
  if (object.sprite) object.sprite->setSlot(depth);
  object.text = makeTextField(p.characterId);
  if (source_->dictionary.kind(p.characterId) == CharacterKind::Button)
    object.button = std::make_shared<ButtonInstance>(context_, *this);
  if (source_->dictionary.kind(p.characterId) == CharacterKind::Video)
    object.video = std::make_shared<VideoInstance>(context_, *this);
  startButtonSprites(depth, object);
  // Clip events are registered only for sprites the timeline places, and only while scripts are on
  // and not muted.
  if (object.sprite && scriptsOn()) context_.scripts->placed(*object.sprite, p.clipActions);
  if (how == Move::Rebuild) {
    // Placed on an earlier frame: its sprites have run since, as they would have while playing.
    const std::uint32_t age = shown_ > p.placedFrame ? shown_ - p.placedFrame : 0;
    std::vector<std::shared_ptr<TimelineInstance>> sprites;
    if (object.sprite) sprites.push_back(object.sprite);
    for (auto& [record, sprite] : object.buttonSprites) sprites.push_back(sprite);
    for (auto& sprite : sprites)
      for (std::uint32_t i = 0; i < age && context_.tagsThisStep < context_.maxTagsPerStep; ++i) sprite->step();
  }
}

DisplayObject& TimelineInstance::insertObject(std::int32_t depth, DisplayObject object) {
  if (auto it = list_.find(depth); it != list_.end()) {
    it->second = std::move(object);
    return it->second;
  }
  // Reuses a node that remove() gave back when there is one, so placing allocates nothing once
  // warm.
  if (spareObjects_.empty()) return list_.emplace(depth, std::move(object)).first->second;
  DisplayList::node_type node = std::move(spareObjects_.back());
  spareObjects_.pop_back();
  node.key() = depth;
  node.mapped() = std::move(object);
  return list_.insert(std::move(node)).position->second;
}

void TimelineInstance::remove(DisplayList::iterator it) {
  DisplayObject gone = std::move(it->second);
  // The node is kept for the next object placed; what it held went with `gone`.
  spareObjects_.push_back(list_.extract(it));
  // The object is off the list before any listener is told, so scripts hearing of the removal no
  // longer find it at that depth.
  ++context_.changes;
  for (auto& [record, sprite] : gone.buttonSprites) sprite->leaveList();
  if (gone.sprite) {
    gone.sprite->leaveList();
    if (context_.scripts) context_.scripts->removed(gone.sprite);
  }
}

DisplayObject& TimelineInstance::putObject(std::int32_t depth, DisplayObject object) {
  // What stood at the depth leaves through remove(), with its unload events; script objects take
  // no spare node.
  if (auto it = list_.find(depth); it != list_.end()) remove(it);
  DisplayObject& placed = list_.emplace(depth, std::move(object)).first->second;
  if (placed.sprite) placed.sprite->setSlot(depth);
  for (auto& [record, sprite] : placed.buttonSprites) sprite->setSlot(depth);
  ++context_.changes;
  return placed;
}

void TimelineInstance::removeObject(std::int32_t depth) {
  if (auto it = list_.find(depth); it != list_.end()) remove(it);
}

void TimelineInstance::moveObject(std::int32_t from, std::int32_t to) {
  auto source = list_.find(from);
  // Moving to an occupied depth swaps: from 3 to 7 puts the object that was at 7 on 3.
  if (source == list_.end() || from == to) return;
  DisplayObject moving = std::move(source->second);
  list_.erase(source);
  if (auto there = list_.find(to); there != list_.end()) {
    DisplayObject other = std::move(there->second);
    list_.erase(there);
    if (other.sprite) other.sprite->setSlot(from);
    list_.emplace(from, std::move(other));
  }
  if (moving.sprite) moving.sprite->setSlot(to);
  list_.emplace(to, std::move(moving));
  ++context_.changes;
}

void TimelineInstance::resumeSound() {
  if (context_.sound && !context_.rebuilding)
    context_.sound->enterFrame(soundId_, source_->movie, tags_, playhead_.currentFrame(), MovieSound::Entry::Resume,
                               playhead_.isPlaying());
}

void TimelineInstance::restartSound() {
  // Recurses into the sprites on the list; button sprites are not included.
  soundEnter(true);
  for (auto& [depth, object] : list_)
    if (object.sprite) object.sprite->restartSound();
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
  // The new timeline shows its first frame at once, before the caller puts it on a list.
  instance->start();
  return instance;
}

std::shared_ptr<TextField> TimelineInstance::makeTextField(std::uint16_t characterId) {
  const EditText* record = source_->dictionary.editText(characterId);
  if (!record) return nullptr;
  // The field gets its own copy of the dictionary's record.
  return std::make_shared<TextField>(context_, *this, *record);
}

void TimelineInstance::showButtonState(std::int32_t depth, std::uint8_t state) {
  auto it = list_.find(depth);
  if (it == list_.end()) return;
  it->second.buttonState = state;
  startButtonSprites(depth, it->second);
  // Counted as a change even when the state shown was already this one.
  ++context_.changes;
}

void TimelineInstance::startButtonSprites(std::int32_t depth, DisplayObject& object) {
  const ButtonDefinition* button = source_->dictionary.button(object.characterId);
  std::vector<std::pair<std::size_t, std::shared_ptr<TimelineInstance>>> running;
  if (button) {
    // Sprites of records shown both before and after keep running; the others start anew.
    const std::uint8_t wanted = static_cast<std::uint8_t>(object.buttonState | kButtonHit);
    for (std::size_t i = 0; i < button->records.size(); ++i) {
      const ButtonRecord& r = button->records[i];
      if (!(r.states & wanted) || source_->dictionary.kind(r.characterId) != CharacterKind::Sprite) continue;
      // Matches by record index; entries already moved into running are null and are skipped.
      auto kept = std::find_if(object.buttonSprites.begin(), object.buttonSprites.end(),
                               [&](const auto& e) { return e.first == i && e.second; });
      if (kept != object.buttonSprites.end()) {
        running.push_back(std::move(*kept));
      } else if (auto sprite = instantiate(r.characterId)) {
        sprite->setSlot(depth);
        running.emplace_back(i, std::move(sprite));
      }
    }
  }
  // Sprites not carried over leave the list; the moved-from entries are null.
  for (auto& [record, sprite] : object.buttonSprites)
    if (sprite) sprite->leaveList();
  object.buttonSprites = std::move(running);
}

}  // namespace swf
