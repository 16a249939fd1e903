/*
 * Connects the AVM1 interpreter to the player. Timelines report stepping, frame entries,
 * placements and removals; each report becomes a Job in queue_, and runQueue dispatches those jobs
 * in order to frame actions, clip-event handlers and clip methods in the VM. The host also answers
 * the VM's questions about the clip tree, reads and writes clip properties through each clip's
 * display object, and moves playheads. Clips are found through the id maps in context_. endFrame
 * sets the order within a frame: drag update, intervals, queue, sound, queue again, text fields,
 * then garbage collection.
 */
#include "swf/player/script_host.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <climits>
#include <iterator>
#include <numbers>

#include "base/byte_reader.h"
#include "swf/avm1/data_loads.h"
#include "swf/format/bit_reader.h"
#include "swf/format/records.h"
#include "swf/player/button_instance.h"
#include "swf/player/movie_sound.h"
#include "swf/player/script_sound.h"
#include "swf/player/script_clock.h"
#include "swf/player/text_field.h"
#include "swf/render/renderer.h"
#include "swf/player/script_host_detail.h"

namespace swf {

using namespace script_detail;

ScriptHost::ScriptHost(PlayerContext& context, int swfVersion, avm1::Limits limits)
    : context_(context), version_(swfVersion) {
  // The random sequence is seeded before the VM exists, so the VM's first draw already uses a
  // fresh seed.
  seedRandom(freshRandomSeed());
  vm_ = std::make_unique<avm1::Vm>(*this, swfVersion, limits);
  sound_ = std::make_unique<ScriptSound>(
      context_, [this](const MovieSource& s) -> const std::map<std::string, std::uint16_t>& { return exportsOf(s); });
  empty_.showFrameCount = 1;
  empty_.frames.resize(1);
}

// Parses the ExportAssets tags only once per source and caches the result on the source itself.
// exports maps the lower-cased name to a character id, and exportNames maps the id back to the
// name as written.
const std::map<std::string, std::uint16_t>& ScriptHost::exportsOf(const MovieSource& source) {
  // Both tables are emplaced before parsing, so a movie with no exports still counts as parsed and
  // is never scanned again.
  if (source.exports) return *source.exports;
  source.exports.emplace();
  source.exportNames.emplace();
  for (const Tag& t : source.movie.tags) {
    if (t.code != kExportAssets) continue;
    BitReader r(source.movie.payload(t));
    std::uint16_t count = r.u16();
    // The loop stops as soon as the reader runs past the tag, even if the declared count is
    // larger.
    for (std::uint16_t i = 0; i < count && !r.overrun(); ++i) {
      std::uint16_t id = r.u16();
      std::string name = readString(r);
      // A record cut off by the end of the tag is dropped rather than stored half read.
      if (r.overrun()) continue;
      // emplace keeps the first entry on a duplicate. With "Ball" as id 3 and then "ball" as id 7,
      // the name "ball" maps to 3, while id 7 still gets its own reverse entry.
      source.exports->emplace(lower(name), id);
      source.exportNames->emplace(id, name);
    }
  }
  return *source.exports;
}

ScriptHost::~ScriptHost() {
  // Shared objects are written when the movie ends, as a flush would.
  try {
    // A destructor must not throw, so any failure while writing the shared objects is swallowed.
    avm1::FlushSharedObjects(*vm_);
  } catch (...) {
  }
}

// The returned pointer points into the cached map, which is never rebuilt once made, so it stays
// valid as long as the source does.
const std::string* ScriptHost::exportNameOf(const MovieSource& source, std::uint16_t character) {
  exportsOf(source);
  auto it = source.exportNames->find(character);
  return it == source.exportNames->end() ? nullptr : &it->second;
}

void ScriptHost::sound(const avm1::SoundCommand& c) { sound_->command(c); }
avm1::SoundTransform ScriptHost::soundTransform(avm1::ClipId owner) { return sound_->transform(owner); }
std::optional<double> ScriptHost::soundDuration(avm1::ClipId owner, const std::string& linkage) {
  return sound_->durationMs(owner, linkage);
}
std::optional<double> ScriptHost::soundPosition(std::uint32_t object) { return sound_->positionMs(object); }

TimelineInstance* ScriptHost::find(avm1::ClipId clip) {
  auto it = context_.clips.find(clip);
  return it == context_.clips.end() ? nullptr : it->second;
}

TextField* ScriptHost::findText(avm1::ClipId clip) {
  auto it = context_.texts.find(clip);
  return it == context_.texts.end() ? nullptr : it->second;
}

// Videos are not searched here, so a video id gets nullptr, just as a level does.
DisplayObject* ScriptHost::holderOf(avm1::ClipId clip) {
  if (TimelineInstance* t = find(clip)) return t->holder();
  if (TextField* f = findText(clip)) return f->holder();
  if (ButtonInstance* b = findButton(clip)) return b->holder();
  return nullptr;
}

ButtonInstance* ScriptHost::findButton(avm1::ClipId clip) {
  auto it = context_.buttons.find(clip);
  return it == context_.buttons.end() ? nullptr : it->second;
}

std::int32_t ScriptHost::listDepth(double scriptDepth) {
  // Only NaN compares unequal to itself; NaN becomes depth 0.
  if (!(scriptDepth == scriptDepth)) scriptDepth = 0;
  // The value is truncated toward zero, clamped to the script range, and then shifted into the
  // list's script area. For example, -3.7 becomes -3 + kFirstScriptDepth, and infinities land on
  // the range's ends.
  return static_cast<std::int32_t>(std::clamp<double>(std::trunc(scriptDepth), kLowestScriptDepth, kHighestScriptDepth)) +
         kFirstScriptDepth;
}

// --- frames ---

void ScriptHost::runCode(std::uint32_t clip, std::size_t start, std::size_t end) {
  TimelineInstance* t = find(clip);
  if (!t) return;
  // Held while its code runs: a script may unload the very movie it belongs to.
  std::shared_ptr<TimelineInstance> hold;
  if (!t->ownMovie()) {
    // The shared_ptr keeps the loaded movie's timeline alive even if its own code removes it from
    // the list.
    if (DisplayObject* h = t->holder()) hold = h->sprite;
  }
  const Movie& movie = t->source().movie;
  const auto& data = movie.data;
  // An empty or out-of-range span runs nothing.
  if (start > end || end > data.size()) return;
  if (!t->ownMovie()) {
    // A loaded movie may be unloaded while functions of its scripts live on: they get a copy.
    vm_->runActions(clip, std::span<const std::uint8_t>(data).subspan(start, end - start), movie.header.version);
    return;
  }
  // The main movie's blocks are copied once and shared by every later run and the functions
  // they define.
  std::shared_ptr<const std::vector<std::uint8_t>>& block = codeBlocks_[start];
  // The cache is keyed by start offset alone. A block found at the same start with a different
  // length is replaced by a new copy.
  if (!block || block->size() != end - start)
    block = std::make_shared<const std::vector<std::uint8_t>>(data.begin() + static_cast<std::ptrdiff_t>(start),
                                                              data.begin() + static_cast<std::ptrdiff_t>(end));
  vm_->runActions(clip, block, 0, block->size(), movie.header.version);
}

void ScriptHost::runInitActions(TimelineInstance& movieRoot, std::uint32_t frame) {
  // DoInitAction of a movie's frame: once per character, before the frame's own actions.
  const MovieSource& source = movieRoot.source();
  const Movie& movie = source.movie;
  if (frame >= movie.frames.size()) return;
  const Frame& f = movie.frames[frame];
  const std::uint32_t id = movieRoot.id();
  // The range is also bounded by the tag count, in case the frame's tag range runs past the end of
  // the tag list.
  for (std::uint32_t i = f.firstTag; i < f.firstTag + f.tagCount && i < movie.tags.size(); ++i) {
    const Tag& t = movie.tags[i];
    // Only DoInitAction tags with room for the 2-byte character id are run.
    if (t.code != kDoInitAction || t.length < 2) continue;
    auto p = movie.payload(t);
    std::uint16_t character = base::le16(p.data());
    // initDone lives on the source, so a character's init code runs once for all instances of that
    // movie, not once per instance.
    if (!source.initDone.insert(character).second) continue;
    // An earlier init block may have removed the movie's root; nothing more runs once it has.
    if (!context_.clips.count(id)) return;
    // The code begins after the character id.
    runCode(id, t.payloadOffset() + 2, t.end());
  }
}

void ScriptHost::runFrameActions(std::uint32_t clip, std::uint32_t frame) {
  TimelineInstance* timeline = find(clip);
  if (!timeline) return;
  if (timeline->movieRoot()) {
    runInitActions(*timeline, frame);
    // The timeline is looked up again because init code may have removed it.
    timeline = find(clip);
    if (!timeline) return;
  }
  if (frame >= timeline->tags().frames.size()) return;
  // Copies: a script may end the timeline whose tags these are.
  std::vector<Tag> actions = timeline->tags().frames[frame].actionTags;
  for (const Tag& t : actions) {
    // Once an action removes the clip, its remaining action blocks are not run.
    if (!context_.clips.count(clip)) return;
    runCode(clip, t.payloadOffset(), t.end());
  }
}

void ScriptHost::stepping(TimelineInstance& timeline) {
  // EnterFrame jobs go to the end of the queue, so they run in the order the timelines stepped.
  queue_.push_back({Job::Kind::EnterFrame, timeline.id(), 0});
}

void ScriptHost::frameEntered(TimelineInstance& timeline, std::uint32_t frame) {
  const Frame* f = frame < timeline.tags().frames.size() ? &timeline.tags().frames[frame] : nullptr;
  // Only frames with something to run, or a movie's first timeline (its init actions).
  if ((f && !f->actionTags.empty()) || timeline.movieRoot()) queue_.push_back({Job::Kind::Frame, timeline.id(), frame});
}

void ScriptHost::placed(TimelineInstance& sprite, const std::vector<ClipActionRecord>& handlers) {
  const std::uint32_t clip = sprite.id();
  // A class registered for the sprite's export name (by the time scripts run) is constructed
  // before the sprite's first frame runs: ahead of the first job the sprite queued.
  if (const DisplayObject* h = sprite.holder(); h && exportNameOf(sprite.source(), h->characterId)) {
    std::size_t at = queue_.size();
    // Scans at most the last 64 unrun jobs for the earliest one of this clip. With queueHead_ 1
    // and this clip's jobs at indexes 2 and 4, at ends up as 2, so Construct runs before both. If
    // none is found, Construct is appended, which still puts it before the Load pushed below.
    for (std::size_t i = queue_.size(); i > queueHead_ && queue_.size() - i < 64; --i)
      if (queue_[i - 1].clip == clip) at = i - 1;
    queue_.insert(queue_.begin() + static_cast<std::ptrdiff_t>(at), Job{Job::Kind::Construct, clip, h->characterId});
  }
  if (!handlers.empty()) {
    std::vector<ClipEvent> events;
    events.reserve(handlers.size());
    // The end offset is summed in size_t, with the brace initialisation ruling out any narrowing
    // of the offset.
    for (const ClipActionRecord& h : handlers) events.push_back({h.events, h.keyCode, h.offset, std::size_t{h.offset} + h.length});
    // A later placement under the same id replaces the handlers recorded earlier.
    clipEvents_[clip] = std::move(events);
  }
  queue_.push_back({Job::Kind::Load, clip, 0});
}

void ScriptHost::removed(const std::shared_ptr<TimelineInstance>& sprite) {
  const std::uint32_t clip = sprite->id();
  if (dragClip_ == clip) dragClip_ = 0;
  // A clip with no handlers and no script object has nothing to run on unload, so it is neither
  // kept nor queued.
  if (!clipEvents_.count(clip) && !vm_->hasClipObject(clip)) return;  // nothing of it can run
  // leaving_ keeps the timeline alive until its Unload job has run, because runQueue skips ids no
  // longer found in context_.
  leaving_.push_back(sprite);
  queue_.push_back({Job::Kind::Unload, clip, 0});
}

void ScriptHost::runQueue() {
  // With no jobs waiting, even the text-field sync is skipped.
  if (queueHead_ >= queue_.size()) return;
  // Fields placed since give their text to variables that do not exist yet, before any script.
  syncTextFields();
  std::size_t ran = 0;
  // Jobs queued by the scripts during the run are appended and picked up by the same loop.
  while (queueHead_ < queue_.size()) {
    if (++ran > kMaxJobsPerRun) {
      // Past the limit, the remaining jobs are dropped rather than run in a later call.
      queue_.clear();
      queueHead_ = 0;
      break;
    }
    // The job is copied by value because running it may insert into queue_ and reallocate it.
    const Job job = queue_[queueHead_++];
    TimelineInstance* t = find(job.clip);
    if (!t) continue;
    // A clip that left its list meanwhile only hears of its unloading.
    if (job.kind != Job::Kind::Unload && t->parent() && !t->onList()) continue;
    switch (job.kind) {
      case Job::Kind::Frame:
        runFrameActions(job.clip, job.frame);
        break;
      case Job::Kind::EnterFrame:
        runClipEvents(job.clip, kEvEnterFrame);
        // The clip is checked again because its onClipEvent handlers may have removed it.
        if (context_.clips.count(job.clip) && vm_->hasClipObject(job.clip)) vm_->callClipMethod(job.clip, "onEnterFrame");
        break;
      case Job::Kind::Construct:
        // In a Construct job, frame carries the sprite's character id.
        if (const std::string* name = exportNameOf(t->source(), static_cast<std::uint16_t>(job.frame)))
          vm_->clipCreated(job.clip, *name);
        break;
      case Job::Kind::Load:
        runClipEvents(job.clip, kEvLoad);
        if (context_.clips.count(job.clip) && vm_->hasClipObject(job.clip)) vm_->callClipMethod(job.clip, "onLoad");
        break;
      case Job::Kind::Unload:
        runClipEvents(job.clip, kEvUnload);
        if (context_.clips.count(job.clip) && vm_->hasClipObject(job.clip)) vm_->callClipMethod(job.clip, "onUnload");
        break;
    }
  }
  queue_.clear();
  queueHead_ = 0;
  // The leaving timelines are released only after every queued Unload has had its turn.
  leaving_.clear();
  syncTextFields();  // what the scripts set shows in the frame about to be drawn
}

void ScriptHost::textFieldGone(std::uint32_t id) {
  formatExtras_.erase(id);
  vm_->clipRemoved(id);
}

void ScriptHost::gone(TimelineInstance& timeline) {
  std::uint32_t id = timeline.id();
  clipEvents_.erase(id);
  if (dragClip_ == id) dragClip_ = 0;
  // Drag state and handlers are forgotten together with the VM's object, so no later job or drag
  // refers to the id.
  vm_->clipRemoved(id);
}

// eventScratch_ works as a stack. This call appends its handlers at from, and a nested call from
// inside a handler appends above them and later trims back to its own from. Indexing, not
// iterators, keeps the loop valid when the vector grows.
void ScriptHost::runClipEvents(std::uint32_t clip, std::uint32_t flag, std::uint8_t keyCode) {
  auto it = clipEvents_.find(clip);
  if (it == clipEvents_.end()) return;
  // The handlers as they are now, even if one of them changes the clip's list: copied onto a
  // list kept between runs (a handler's run may copy its own above them).
  const std::size_t from = eventScratch_.size();
  eventScratch_.insert(eventScratch_.end(), it->second.begin(), it->second.end());
  for (std::size_t i = from; i < eventScratch_.size(); ++i) {
    // Each entry is copied out because runCode may reallocate eventScratch_.
    const ClipEvent e = eventScratch_[i];
    if (!(e.flags & flag)) continue;
    // Key-press handlers run only for the key code they were recorded with.
    if (flag == kEvKeyPress && e.keyCode != keyCode) continue;
    if (!context_.clips.count(clip)) break;
    runCode(clip, e.start, e.end);
  }
  eventScratch_.resize(from);
}

void ScriptHost::beginFrame() { vm_->beginFrame(); }

void ScriptHost::endFrame() {
  if (dragClip_) updateDrag();  // the parent may have moved under the pointer
  vm_->runIntervals();
  runQueue();
  // The sound step runs between two queue runs, so jobs queued during it still run this frame.
  sound_->endFrame(*vm_);
  runQueue();
  syncTextFields();
  // The timelines held by keepAlive_ are released only at the end of the frame.
  keepAlive_.clear();
  vm_->collectGarbageIfDue();
}

// --- the tree ---

avm1::ClipId ScriptHost::level(int n) {
  if (n == 0) return rootId();
  auto it = levels_.find(n);
  // An unused level number gives 0, the id of no clip.
  return it == levels_.end() ? 0 : it->second->id();
}

int ScriptHost::levelNumber(avm1::ClipId levelClip) {
  if (levelClip == rootId()) return 0;
  for (auto& [n, t] : levels_)
    if (t->id() == levelClip) return n;
  // -1 means the clip is not a level.
  return -1;
}

void ScriptHost::tickLevels() {
  // The pointers are copied first, so each level's movie stays alive while it steps even if
  // levels_ changes.
  std::vector<std::shared_ptr<TimelineInstance>> running;
  for (auto& [n, t] : levels_) running.push_back(t);
  for (auto& t : running) t->step();
}

void ScriptHost::levels(std::vector<const TimelineInstance*>& out) const {
  out.clear();
  if (root_) out.push_back(root_);
  // levels_ is ordered by number, so the movies come out from the lowest level up, after the root.
  for (auto& [n, t] : levels_) out.push_back(t.get());
}

void ScriptHost::loadedDictionaries(std::vector<Dictionary*>& out) const {
  out.clear();
  for (auto& [id, t] : context_.clips) {
    // Only roots of movies loaded into clips or levels count. The same source may back several
    // roots, so duplicates are skipped.
    if (t->ownMovie() || !t->movieRoot()) continue;
    Dictionary* d = &t->source().dictionary;
    if (std::find(out.begin(), out.end(), d) == out.end()) out.push_back(d);
  }
}

avm1::ClipId ScriptHost::parent(avm1::ClipId clip) {
  if (TextField* f = findText(clip)) return f->owner().id();
  if (ButtonInstance* b = findButton(clip)) return b->owner().id();
  if (VideoInstance* v = findVideo(clip)) return v->owner().id();
  TimelineInstance* t = find(clip);
  // A root or a level has no parent and gives 0.
  return t && t->parent() ? t->parent()->id() : 0;
}

avm1::ClipId ScriptHost::child(avm1::ClipId clip, const std::string& name, bool caseSensitive) {
  TimelineInstance* t = find(clip);
  if (!t) return 0;
  std::string want = caseSensitive ? name : lower(name);
  for (auto& [depth, object] : t->displayList()) {
    // Objects that are none of the four kinds, such as plain shapes, cannot be named targets.
    if (!object.sprite && !object.text && !object.button && !object.video) continue;
    // The first match in the list's iteration order wins.
    if ((caseSensitive ? object.name : lower(object.name)) == want)
      return object.sprite ? object.sprite->id()
             : object.text ? object.text->id()
             : object.button ? object.button->id()
                             : object.video->id();
  }
  return 0;
}

std::vector<std::pair<std::string, avm1::ClipId>> ScriptHost::children(avm1::ClipId clip) {
  std::vector<std::pair<std::string, avm1::ClipId>> out;
  TimelineInstance* t = find(clip);
  if (!t) return out;
  for (auto& [depth, object] : t->displayList()) {
    // Unnamed objects are left out, since scripts could not reach them by name.
    if (object.name.empty() || (!object.sprite && !object.text && !object.button && !object.video)) continue;
    out.emplace_back(object.name, object.sprite ? object.sprite->id()
                                  : object.text ? object.text->id()
                                  : object.button ? object.button->id()
                                                  : object.video->id());
  }
  return out;
}

bool ScriptHost::alive(avm1::ClipId clip) {
  return find(clip) != nullptr || findText(clip) != nullptr || findButton(clip) != nullptr ||
         findVideo(clip) != nullptr;
}


render::Matrix ScriptHost::toStage(TimelineInstance* t) {
  render::Matrix m;
  // Each holder's matrix is multiplied on the left, so the result is outermost × … × innermost.
  // The walk stops after 64 ancestors.
  for (unsigned guard = 0; t && guard < 64; ++guard) {
    if (DisplayObject* h = t->holder()) m = h->matrix * m;
    t = t->parent();
  }
  return m;
}

avm1::Value ScriptHost::getProperty(avm1::ClipId clip, avm1::ClipProperty p) {
  using P = avm1::ClipProperty;
  TimelineInstance* t = find(clip);
  // An id that is not a clip, text field or button gives an empty Value.
  if (!t && !findText(clip) && !findButton(clip)) return {};
  DisplayObject* h = holderOf(clip);
  // A root has no holder, so it reads as the identity matrix: _x 0, unrotated and unscaled.
  render::Matrix m = h ? h->matrix : render::Matrix{};
  switch (p) {
    case P::X: return m.tx / kTwips;
    case P::Y: return m.ty / kTwips;
    // keptScale is consulted before decomposing the matrix, so a scale or rotation a script set
    // reads back as set.
    case P::XScale: return keptScale(h) ? keptScale(h)->xScale : decompose(m).xScale;
    case P::YScale: return keptScale(h) ? keptScale(h)->yScale : decompose(m).yScale;
    case P::Rotation:
      return keptScale(h) ? keptScale(h)->rotation : normalizedDegrees(decompose(m).xTurn * 180 / std::numbers::pi);
    case P::Alpha: return h ? h->colorTransform.ma * 100.0 : 100.0;
    case P::Visible: return h ? h->visible : true;
    case P::Width: case P::Height: {
      // Size is measured in the parent's space, so the clip's own scale and rotation are included.
      avm1::Rect r = bounds(clip, parent(clip));
      return p == P::Width ? r.xMax - r.xMin : r.yMax - r.yMin;
    }
    // The playhead counts from 0, while scripts count frames from 1.
    case P::CurrentFrame: return t ? static_cast<double>(t->playhead().currentFrame() + 1) : 1.0;
    case P::TotalFrames: case P::FramesLoaded: return t ? static_cast<double>(t->playhead().frameCount()) : 1.0;
    case P::Name: return h ? h->name : std::string();
    case P::Target: return vm_->slashPath(clip);
    // _droptarget answers only for the clip dragged last, and gives "" for any other clip.
    case P::DropTarget: return clip == lastDragged_ ? dropTarget_ : std::string();
    case P::Url: return hooks.movieUrl;
    case P::HighQuality: return 1;
    case P::FocusRect: return 1;
    case P::SoundBufTime: return 5;
    case P::Quality: return "HIGH";
    case P::XMouse: case P::YMouse: {
      // The pointer is kept in twips; it is turned into pixels and then into the clip's local
      // space.
      double x = mouseX_ / kTwips, y = mouseY_ / kTwips;
      globalToLocal(clip, x, y);
      return p == P::XMouse ? x : y;
    }
  }
  return {};
}

void ScriptHost::setProperty(avm1::ClipId clip, avm1::ClipProperty p, const avm1::Value& v) {
  using P = avm1::ClipProperty;
  DisplayObject* h = holderOf(clip);
  // Properties of a clip with no holder are ignored.
  if (!h) return;  // the root stays where the stage is
  // Non-number values go through the VM's conversion, so "12" sets 12.
  double n = v.isNumber() ? v.asNumber() : vm_->toNumber(v);
  bool finite = std::isfinite(n);
  render::Matrix& m = h->matrix;
  switch (p) {
    case P::X: if (finite) m.tx = n * kTwips; break;
    case P::Y: if (finite) m.ty = n * kTwips; break;
    case P::XScale: case P::YScale: case P::Rotation: {
      if (!finite) break;
      // From what was set while it still holds (a zero scale leaves no turn in the matrix),
      // otherwise from the matrix; the skew between the axes is kept.
      constexpr double kRadians = std::numbers::pi / 180;
      DisplayObject::ScriptedScale s;
      ScaleAndTurn t = decompose(m);
      if (const DisplayObject::ScriptedScale* kept = keptScale(h)) {
        s = *kept;
        // The turns are rebuilt from the kept rotation, with the y axis offset by the kept skew.
        t = {s.xScale, s.yScale, s.rotation * kRadians, s.rotation * kRadians + s.skew};
      } else {
        s.xScale = t.xScale;
        s.yScale = t.yScale;
        s.rotation = normalizedDegrees(t.xTurn / kRadians);
        s.skew = t.yTurn - t.xTurn;
      }
      if (p == P::XScale) s.xScale = t.xScale = n;
      else if (p == P::YScale) s.yScale = t.yScale = n;
      else {
        s.rotation = normalizedDegrees(n);
        t.xTurn = s.rotation * kRadians;
        t.yTurn = t.xTurn + s.skew;
      }
      compose(m, t);
      // The matrix entries produced are stored beside the scale and rotation they came from.
      s.a = m.a, s.b = m.b, s.c = m.c, s.d = m.d;
      h->scriptedScale = s;
      break;
    }
    case P::Alpha: if (finite) h->colorTransform.ma = static_cast<float>(n / 100); break;
    case P::Visible: h->visible = vm_->toBoolean(v); break;
    case P::Width: case P::Height: {
      avm1::Rect r = bounds(clip, parent(clip));
      double now = p == P::Width ? r.xMax - r.xMin : r.yMax - r.yMin;
      // A zero or negative current size cannot be scaled from, so the set is ignored. For example,
      // a width of 50 set to 100 gives k = 2, doubling a and b.
      if (!finite || now <= 0) break;
      double k = n / now;
      if (p == P::Width) { m.a *= k; m.b *= k; } else { m.c *= k; m.d *= k; }
      break;
    }
    case P::Name: h->name = vm_->toString(v); break;
    // Any other property is read-only here and returns before the clip is marked as changed.
    default: return;
  }
  // Marks the object as set by a script and counts a change in the context.
  h->transformedByScript = true;
  ++context_.changes;
}

// --- timelines ---

void ScriptHost::gotoFrame(avm1::ClipId clip, std::uint32_t frame, bool play) {
  TimelineInstance* t = find(clip);
  if (!t) return;
  // Play or stop is set before the jump.
  if (play) t->playhead().play(); else t->playhead().stop();
  t->gotoFrame(frame);
}

std::optional<std::uint32_t> ScriptHost::frameOfLabel(avm1::ClipId clip, const std::string& label) {
  TimelineInstance* t = find(clip);
  if (!t) return std::nullopt;
  // Labels match without regard to case, the earliest frame wins, and the result counts from 0.
  std::string want = lower(label);
  const auto& frames = t->tags().frames;
  for (std::uint32_t i = 0; i < frames.size(); ++i)
    for (const std::string& l : frames[i].labels)
      if (lower(l) == want) return i;
  return std::nullopt;
}

bool ScriptHost::gotoLabel(avm1::ClipId clip, const std::string& label, bool play) {
  auto frame = frameOfLabel(clip, label);
  if (!frame) return false;
  gotoFrame(clip, *frame, play);
  return true;
}

void ScriptHost::play(avm1::ClipId clip) {
  if (TimelineInstance* t = find(clip)) t->playhead().play();
}
void ScriptHost::stop(avm1::ClipId clip) {
  if (TimelineInstance* t = find(clip)) t->playhead().stop();
}
void ScriptHost::nextFrame(avm1::ClipId clip) {
  // Stepping forward also stops the playhead, because gotoFrame is called with play false.
  if (TimelineInstance* t = find(clip)) gotoFrame(clip, t->playhead().currentFrame() + 1, false);
}
void ScriptHost::prevFrame(avm1::ClipId clip) {
  // At the first frame, prevFrame does nothing.
  if (TimelineInstance* t = find(clip); t && t->playhead().currentFrame() > 0)
    gotoFrame(clip, t->playhead().currentFrame() - 1, false);
}

void ScriptHost::callFrame(avm1::ClipId clip, std::uint32_t frame) {
  TimelineInstance* t = find(clip);
  // Runs the frame's actions at once, bypassing the queue and any init actions, and keeps the
  // playhead where it is.
  if (!t || frame >= t->tags().frames.size()) return;
  // The tags are copied because a script may remove the timeline they belong to.
  std::vector<Tag> actions = t->tags().frames[frame].actionTags;
  for (const Tag& tag : actions) runCode(clip, tag.payloadOffset(), tag.end());
}

}  // namespace swf
