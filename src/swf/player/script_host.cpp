#include "swf/player/script_host.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <climits>
#include <iterator>
#include <numbers>

#include "swf/avm1/data_loads.h"
#include "swf/format/bit_reader.h"
#include "swf/format/records.h"
#include "swf/player/button_instance.h"
#include "swf/player/movie_sound.h"
#include "swf/player/script_sound.h"
#include "swf/player/script_clock.h"
#include "swf/player/text_field.h"
#include "swf/render/renderer.h"

namespace swf {

namespace {

constexpr double kTwips = 20;
constexpr int kScriptDepthBase = kFirstScriptDepth;  // list depth of script depth 0
// Jobs one entry into the movie may run: what a runaway chain of gotos and new clips queues
// ends here.
constexpr std::size_t kMaxJobsPerRun = 1u << 16;
constexpr std::uint16_t kDoInitAction = 59, kExportAssets = 56;

// Clip event flags as a 32-bit little-endian number.
enum : std::uint32_t {
  kEvLoad = 0x01, kEvEnterFrame = 0x02, kEvUnload = 0x04, kEvMouseMove = 0x08,
  kEvMouseDown = 0x10, kEvMouseUp = 0x20, kEvKeyDown = 0x40, kEvKeyUp = 0x80,
  kEvData = 0x100, kEvPress = 0x400, kEvRelease = 0x800, kEvReleaseOutside = 0x1000,
  kEvRollOver = 0x2000, kEvRollOut = 0x4000, kEvDragOver = 0x8000, kEvDragOut = 0x10000,
  kEvKeyPress = 0x20000,
};

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool startsWith(const std::string& s, const char* prefix) {
  return lower(s.substr(0, std::char_traits<char>::length(prefix))) == prefix;
}

std::optional<render::Matrix> invert(const render::Matrix& m) {
  double det = m.a * m.d - m.b * m.c;
  if (!(std::fabs(det) > 1e-12)) return std::nullopt;
  render::Matrix r;
  r.a = m.d / det;
  r.b = -m.b / det;
  r.c = -m.c / det;
  r.d = m.a / det;
  r.tx = -(r.a * m.tx + r.c * m.ty);
  r.ty = -(r.b * m.tx + r.d * m.ty);
  return r;
}

// A matrix's linear part as scripts see it: scales in percent, signed so that a mirror shows
// as a negative x scale, and the turn of each axis in radians (they differ when skewed).
struct ScaleAndTurn {
  double xScale, yScale, xTurn, yTurn;
};

ScaleAndTurn decompose(const render::Matrix& m) {
  const bool mirrored = m.a * m.d - m.b * m.c < 0;
  return {std::hypot(m.a, m.b) * (mirrored ? -100 : 100), std::hypot(m.c, m.d) * 100,
          mirrored ? std::atan2(-m.b, -m.a) : std::atan2(m.b, m.a), std::atan2(-m.c, m.d)};
}

void compose(render::Matrix& m, const ScaleAndTurn& t) {
  m.a = t.xScale / 100 * std::cos(t.xTurn);
  m.b = t.xScale / 100 * std::sin(t.xTurn);
  m.c = -t.yScale / 100 * std::sin(t.yTurn);
  m.d = t.yScale / 100 * std::cos(t.yTurn);
}

// Degrees in (-180, 180], as _rotation reads.
double normalizedDegrees(double degrees) {
  degrees = std::fmod(degrees, 360);
  if (degrees > 180) degrees -= 360;
  else if (degrees <= -180) degrees += 360;
  return degrees;
}

// The values a script set, while the matrix is still the one they made.
const DisplayObject::ScriptedScale* keptScale(const DisplayObject* h) {
  if (!h || !h->scriptedScale) return nullptr;
  const DisplayObject::ScriptedScale& s = *h->scriptedScale;
  const render::Matrix& m = h->matrix;
  return m.a == s.a && m.b == s.b && m.c == s.c && m.d == s.d ? &s : nullptr;
}

// Key.getCode() numbers to the key numbers of button conditions.
std::uint8_t buttonKeyOf(int code, int ascii) {
  switch (code) {
    case 37: return 1;  case 39: return 2;  case 36: return 3;  case 35: return 4;
    case 45: return 5;  case 46: return 6;  case 8: return 8;   case 13: return 13;
    case 38: return 14; case 40: return 15; case 33: return 16; case 34: return 17;
    case 9: return 18;  case 27: return 19;
  }
  return ascii >= 32 && ascii < 128 ? static_cast<std::uint8_t>(ascii) : 0;
}

// The handler a button object answers a state change with.
const char* buttonHandlerOf(std::uint16_t condition) {
  switch (condition) {
    case kOverUpToOverDown: return "onPress";
    case kOverDownToOverUp: return "onRelease";
    case kOutDownToIdle: return "onReleaseOutside";
    case kIdleToOverUp: return "onRollOver";
    case kOverUpToIdle: return "onRollOut";
    case kOverDownToOutDown: return "onDragOut";
    case kOutDownToOverDown: return "onDragOver";
  }
  return nullptr;
}

}  // namespace

ScriptHost::ScriptHost(PlayerContext& context, int swfVersion, avm1::Limits limits)
    : context_(context), version_(swfVersion) {
  seedRandom(freshRandomSeed());
  vm_ = std::make_unique<avm1::Vm>(*this, swfVersion, limits);
  sound_ = std::make_unique<ScriptSound>(
      context_, [this](const MovieSource& s) -> const std::map<std::string, std::uint16_t>& { return exportsOf(s); });
  empty_.showFrameCount = 1;
  empty_.frames.resize(1);
}

const std::map<std::string, std::uint16_t>& ScriptHost::exportsOf(const MovieSource& source) {
  if (source.exports) return *source.exports;
  source.exports.emplace();
  source.exportNames.emplace();
  for (const Tag& t : source.movie.tags) {
    if (t.code != kExportAssets) continue;
    BitReader r(source.movie.payload(t));
    std::uint16_t count = r.u16();
    for (std::uint16_t i = 0; i < count && !r.overrun(); ++i) {
      std::uint16_t id = r.u16();
      std::string name = readString(r);
      if (r.overrun()) continue;
      source.exports->emplace(lower(name), id);
      source.exportNames->emplace(id, name);
    }
  }
  return *source.exports;
}

ScriptHost::~ScriptHost() {
  // Shared objects are written when the movie ends, as a flush would.
  try {
    avm1::FlushSharedObjects(*vm_);
  } catch (...) {
  }
}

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
  if (!(scriptDepth == scriptDepth)) scriptDepth = 0;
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
    if (DisplayObject* h = t->holder()) hold = h->sprite;
  }
  const Movie& movie = t->source().movie;
  const auto& data = movie.data;
  if (start > end || end > data.size()) return;
  vm_->runActions(clip, std::span<const std::uint8_t>(data).subspan(start, end - start), movie.header.version);
}

void ScriptHost::runInitActions(TimelineInstance& movieRoot, std::uint32_t frame) {
  // DoInitAction of a movie's frame: once per character, before the frame's own actions.
  const MovieSource& source = movieRoot.source();
  const Movie& movie = source.movie;
  if (frame >= movie.frames.size()) return;
  const Frame& f = movie.frames[frame];
  const std::uint32_t id = movieRoot.id();
  for (std::uint32_t i = f.firstTag; i < f.firstTag + f.tagCount && i < movie.tags.size(); ++i) {
    const Tag& t = movie.tags[i];
    if (t.code != kDoInitAction || t.length < 2) continue;
    auto p = movie.payload(t);
    std::uint16_t character = static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    if (!source.initDone.insert(character).second) continue;
    if (!context_.clips.count(id)) return;
    runCode(id, t.payloadOffset() + 2, t.end());
  }
}

void ScriptHost::runFrameActions(std::uint32_t clip, std::uint32_t frame) {
  TimelineInstance* timeline = find(clip);
  if (!timeline) return;
  if (timeline->movieRoot()) {
    runInitActions(*timeline, frame);
    timeline = find(clip);
    if (!timeline) return;
  }
  if (frame >= timeline->tags().frames.size()) return;
  // Copies: a script may end the timeline whose tags these are.
  std::vector<Tag> actions = timeline->tags().frames[frame].actionTags;
  for (const Tag& t : actions) {
    if (!context_.clips.count(clip)) return;
    runCode(clip, t.payloadOffset(), t.end());
  }
}

void ScriptHost::stepping(TimelineInstance& timeline) {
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
    for (std::size_t i = queue_.size(); i > queueHead_ && queue_.size() - i < 64; --i)
      if (queue_[i - 1].clip == clip) at = i - 1;
    queue_.insert(queue_.begin() + static_cast<std::ptrdiff_t>(at), Job{Job::Kind::Construct, clip, h->characterId});
  }
  if (!handlers.empty()) {
    std::vector<ClipEvent> events;
    events.reserve(handlers.size());
    for (const ClipActionRecord& h : handlers) events.push_back({h.events, h.keyCode, h.offset, std::size_t{h.offset} + h.length});
    clipEvents_[clip] = std::move(events);
  }
  queue_.push_back({Job::Kind::Load, clip, 0});
}

void ScriptHost::removed(const std::shared_ptr<TimelineInstance>& sprite) {
  const std::uint32_t clip = sprite->id();
  if (dragClip_ == clip) dragClip_ = 0;
  if (!clipEvents_.count(clip) && !vm_->hasClipObject(clip)) return;  // nothing of it can run
  leaving_.push_back(sprite);
  queue_.push_back({Job::Kind::Unload, clip, 0});
}

void ScriptHost::runQueue() {
  if (queueHead_ >= queue_.size()) return;
  // Fields placed since give their text to variables that do not exist yet, before any script.
  syncTextFields();
  std::size_t ran = 0;
  while (queueHead_ < queue_.size()) {
    if (++ran > kMaxJobsPerRun) {
      queue_.clear();
      queueHead_ = 0;
      break;
    }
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
        if (context_.clips.count(job.clip) && vm_->hasClipObject(job.clip)) vm_->callClipMethod(job.clip, "onEnterFrame");
        break;
      case Job::Kind::Construct:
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
  vm_->clipRemoved(id);
}

void ScriptHost::runClipEvents(std::uint32_t clip, std::uint32_t flag, std::uint8_t keyCode) {
  auto it = clipEvents_.find(clip);
  if (it == clipEvents_.end()) return;
  std::vector<ClipEvent> events = it->second;
  for (const ClipEvent& e : events) {
    if (!(e.flags & flag)) continue;
    if (flag == kEvKeyPress && e.keyCode != keyCode) continue;
    if (!context_.clips.count(clip)) return;
    runCode(clip, e.start, e.end);
  }
}

void ScriptHost::beginFrame() { vm_->beginFrame(); }

void ScriptHost::endFrame() {
  if (dragClip_) updateDrag();  // the parent may have moved under the pointer
  vm_->runIntervals();
  runQueue();
  sound_->endFrame(*vm_);
  runQueue();
  syncTextFields();
  keepAlive_.clear();
  vm_->collectGarbage();
}

// --- the tree ---

avm1::ClipId ScriptHost::level(int n) {
  if (n == 0) return rootId();
  auto it = levels_.find(n);
  return it == levels_.end() ? 0 : it->second->id();
}

int ScriptHost::levelNumber(avm1::ClipId levelClip) {
  if (levelClip == rootId()) return 0;
  for (auto& [n, t] : levels_)
    if (t->id() == levelClip) return n;
  return -1;
}

void ScriptHost::tickLevels() {
  std::vector<std::shared_ptr<TimelineInstance>> running;
  for (auto& [n, t] : levels_) running.push_back(t);
  for (auto& t : running) t->step();
}

std::vector<const TimelineInstance*> ScriptHost::levels() const {
  std::vector<const TimelineInstance*> out;
  if (root_) out.push_back(root_);
  for (auto& [n, t] : levels_) out.push_back(t.get());
  return out;
}

std::vector<Dictionary*> ScriptHost::loadedDictionaries() const {
  std::vector<Dictionary*> out;
  for (auto& [id, t] : context_.clips) {
    if (t->ownMovie() || !t->movieRoot()) continue;
    Dictionary* d = &t->source().dictionary;
    if (std::find(out.begin(), out.end(), d) == out.end()) out.push_back(d);
  }
  return out;
}

avm1::ClipId ScriptHost::parent(avm1::ClipId clip) {
  if (TextField* f = findText(clip)) return f->owner().id();
  if (ButtonInstance* b = findButton(clip)) return b->owner().id();
  TimelineInstance* t = find(clip);
  return t && t->parent() ? t->parent()->id() : 0;
}

avm1::ClipId ScriptHost::child(avm1::ClipId clip, const std::string& name, bool caseSensitive) {
  TimelineInstance* t = find(clip);
  if (!t) return 0;
  std::string want = caseSensitive ? name : lower(name);
  for (auto& [depth, object] : t->displayList()) {
    if (!object.sprite && !object.text && !object.button) continue;
    if ((caseSensitive ? object.name : lower(object.name)) == want)
      return object.sprite ? object.sprite->id() : object.text ? object.text->id() : object.button->id();
  }
  return 0;
}

std::vector<std::pair<std::string, avm1::ClipId>> ScriptHost::children(avm1::ClipId clip) {
  std::vector<std::pair<std::string, avm1::ClipId>> out;
  TimelineInstance* t = find(clip);
  if (!t) return out;
  for (auto& [depth, object] : t->displayList()) {
    if (object.name.empty() || (!object.sprite && !object.text && !object.button)) continue;
    out.emplace_back(object.name, object.sprite ? object.sprite->id()
                                  : object.text ? object.text->id()
                                                : object.button->id());
  }
  return out;
}

bool ScriptHost::alive(avm1::ClipId clip) {
  return find(clip) != nullptr || findText(clip) != nullptr || findButton(clip) != nullptr;
}


render::Matrix ScriptHost::toStage(TimelineInstance* t) {
  render::Matrix m;
  for (unsigned guard = 0; t && guard < 64; ++guard) {
    if (DisplayObject* h = t->holder()) m = h->matrix * m;
    t = t->parent();
  }
  return m;
}

avm1::Value ScriptHost::getProperty(avm1::ClipId clip, avm1::ClipProperty p) {
  using P = avm1::ClipProperty;
  TimelineInstance* t = find(clip);
  if (!t && !findText(clip) && !findButton(clip)) return {};
  DisplayObject* h = holderOf(clip);
  render::Matrix m = h ? h->matrix : render::Matrix{};
  switch (p) {
    case P::X: return m.tx / kTwips;
    case P::Y: return m.ty / kTwips;
    case P::XScale: return keptScale(h) ? keptScale(h)->xScale : decompose(m).xScale;
    case P::YScale: return keptScale(h) ? keptScale(h)->yScale : decompose(m).yScale;
    case P::Rotation:
      return keptScale(h) ? keptScale(h)->rotation : normalizedDegrees(decompose(m).xTurn * 180 / std::numbers::pi);
    case P::Alpha: return h ? h->colorTransform.ma * 100.0 : 100.0;
    case P::Visible: return h ? h->visible : true;
    case P::Width: case P::Height: {
      avm1::Rect r = bounds(clip, parent(clip));
      return p == P::Width ? r.xMax - r.xMin : r.yMax - r.yMin;
    }
    case P::CurrentFrame: return t ? static_cast<double>(t->playhead().currentFrame() + 1) : 1.0;
    case P::TotalFrames: case P::FramesLoaded: return t ? static_cast<double>(t->playhead().frameCount()) : 1.0;
    case P::Name: return h ? h->name : std::string();
    case P::Target: return vm_->slashPath(clip);
    case P::DropTarget: return clip == lastDragged_ ? dropTarget_ : std::string();
    case P::Url: return hooks.movieUrl;
    case P::HighQuality: return 1;
    case P::FocusRect: return 1;
    case P::SoundBufTime: return 5;
    case P::Quality: return "HIGH";
    case P::XMouse: case P::YMouse: {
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
  if (!h) return;  // the root stays where the stage is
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
      s.a = m.a, s.b = m.b, s.c = m.c, s.d = m.d;
      h->scriptedScale = s;
      break;
    }
    case P::Alpha: if (finite) h->colorTransform.ma = static_cast<float>(n / 100); break;
    case P::Visible: h->visible = vm_->toBoolean(v); break;
    case P::Width: case P::Height: {
      avm1::Rect r = bounds(clip, parent(clip));
      double now = p == P::Width ? r.xMax - r.xMin : r.yMax - r.yMin;
      if (!finite || now <= 0) break;
      double k = n / now;
      if (p == P::Width) { m.a *= k; m.b *= k; } else { m.c *= k; m.d *= k; }
      break;
    }
    case P::Name: h->name = vm_->toString(v); break;
    default: return;
  }
  h->transformedByScript = true;
  ++context_.changes;
}

// --- timelines ---

void ScriptHost::gotoFrame(avm1::ClipId clip, std::uint32_t frame, bool play) {
  TimelineInstance* t = find(clip);
  if (!t) return;
  if (play) t->playhead().play(); else t->playhead().stop();
  t->gotoFrame(frame);
}

std::optional<std::uint32_t> ScriptHost::frameOfLabel(avm1::ClipId clip, const std::string& label) {
  TimelineInstance* t = find(clip);
  if (!t) return std::nullopt;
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
  if (TimelineInstance* t = find(clip)) gotoFrame(clip, t->playhead().currentFrame() + 1, false);
}
void ScriptHost::prevFrame(avm1::ClipId clip) {
  if (TimelineInstance* t = find(clip); t && t->playhead().currentFrame() > 0)
    gotoFrame(clip, t->playhead().currentFrame() - 1, false);
}

void ScriptHost::callFrame(avm1::ClipId clip, std::uint32_t frame) {
  TimelineInstance* t = find(clip);
  if (!t || frame >= t->tags().frames.size()) return;
  std::vector<Tag> actions = t->tags().frames[frame].actionTags;
  for (const Tag& tag : actions) runCode(clip, tag.payloadOffset(), tag.end());
}

// --- clips made by scripts ---

namespace {

// Objects that scripts make belong to them: the timeline never moves or removes them.
DisplayObject* putClip(TimelineInstance& parent, std::int32_t depth, DisplayObject object) {
  object.placedAt = 0;
  object.transformedByScript = true;
  return &parent.putObject(depth, std::move(object));
}

}  // namespace

avm1::ClipId ScriptHost::duplicateClip(avm1::ClipId source, const std::string& name, int depth) {
  TimelineInstance* t = find(source);
  if (!t || !t->parent()) return 0;
  DisplayObject* h = t->holder();
  if (!h) return 0;
  TimelineInstance& parent = *t->parent();
  DisplayObject copy = *h;
  copy.name = name;
  copy.buttonSprites.clear();
  copy.text.reset();
  copy.sprite = parent.instantiate(h->characterId);
  if (!copy.sprite) return 0;
  std::uint32_t id = copy.sprite->id();
  auto events = clipEvents_.find(source);
  std::vector<ClipEvent> copiedEvents;
  if (events != clipEvents_.end()) copiedEvents = events->second;
  putClip(parent, listDepth(depth), std::move(copy));
  if (!copiedEvents.empty()) clipEvents_[id] = std::move(copiedEvents);
  queue_.push_back({Job::Kind::Load, id, 0});
  return id;
}

avm1::ClipId ScriptHost::attachClip(avm1::ClipId parentId, const std::string& exportName,
                                    const std::string& name, int depth) {
  TimelineInstance* parent = find(parentId);
  if (!parent) return 0;
  const auto& exports = exportsOf(parent->source());
  auto e = exports.find(lower(exportName));
  if (e == exports.end()) return 0;
  DisplayObject object;
  object.characterId = e->second;
  object.name = name;
  object.sprite = parent->instantiate(e->second);
  if (!object.sprite) return 0;
  std::uint32_t id = object.sprite->id();
  putClip(*parent, listDepth(depth), std::move(object));
  // Its class, if one is registered, is given by attachMovie once the init object is applied.
  queue_.push_back({Job::Kind::Load, id, 0});
  return id;
}

avm1::ClipId ScriptHost::createEmptyClip(avm1::ClipId parentId, const std::string& name, int depth) {
  TimelineInstance* parent = find(parentId);
  if (!parent || parent->nesting() + 1 > context_.maxNesting ||
      context_.liveInstances >= context_.maxInstances)
    return 0;
  DisplayObject object;
  object.name = name;
  object.sprite = std::make_shared<TimelineInstance>(context_, empty_, 1, parent->nesting() + 1, parent);
  std::uint32_t id = object.sprite->id();
  putClip(*parent, listDepth(depth), std::move(object));
  return id;
}

avm1::ClipId ScriptHost::createTextField(avm1::ClipId parentId, const std::string& name, int depth,
                                         const avm1::Rect& r) {
  TimelineInstance* parent = find(parentId);
  if (!parent || context_.texts.size() >= context_.maxInstances) return 0;
  auto twips = [](double px) {
    return std::isfinite(px) ? static_cast<float>(std::clamp(px * kTwips, -1e7, 1e7)) : 0.0f;
  };
  EditText record;
  record.bounds = {0, 0, std::max(0.0f, twips(r.xMax - r.xMin)), std::max(0.0f, twips(r.yMax - r.yMin))};
  DisplayObject object;
  object.name = name;
  object.matrix.tx = twips(r.xMin);
  object.matrix.ty = twips(r.yMin);
  object.text = std::make_shared<TextField>(context_, *parent, std::move(record));
  const std::uint32_t id = object.text->id();
  putClip(*parent, listDepth(depth), std::move(object));
  return id;
}

namespace {

// Where a text field stands on its owner's list.
std::optional<std::int32_t> depthOfText(const TextField& f) {
  for (auto& [depth, object] : f.owner().displayList())
    if (object.text.get() == &f) return depth;
  return std::nullopt;
}

}  // namespace

void ScriptHost::removeClip(avm1::ClipId clip) {
  if (TextField* f = findText(clip)) {
    if (auto d = depthOfText(*f)) f->owner().removeObject(*d);
    return;
  }
  TimelineInstance* t = find(clip);
  if (!t || !t->parent() || !t->holder()) return;
  // Kept until the frame ends: the running script may belong to it.
  keepAlive_[clip] = t->holder()->sprite;
  t->parent()->removeObject(t->slot());
}

int ScriptHost::depth(avm1::ClipId clip) {
  if (ButtonInstance* b = findButton(clip)) {
    std::int32_t d = 0;
    return b->holder(&d) ? d - kScriptDepthBase : 0;
  }
  if (TextField* f = findText(clip)) {
    auto d = depthOfText(*f);
    return d ? *d - kScriptDepthBase : 0;
  }
  TimelineInstance* t = find(clip);
  if (!t || !t->holder()) return 0;
  return t->slot() - kScriptDepthBase;
}

void ScriptHost::swapDepths(avm1::ClipId clip, int newDepth) {
  TimelineInstance* t = find(clip);
  if (!t || !t->holder()) return;
  const std::int32_t to = listDepth(newDepth), from = t->slot();
  if (from == to) return;
  // Both objects now belong to scripts: the timeline no longer moves or removes them.
  auto& list = t->parent()->displayList();
  t->holder()->placedAt = 0;
  if (auto there = list.find(to); there != list.end()) there->second.placedAt = 0;
  t->parent()->moveObject(from, to);
}

avm1::ClipId ScriptHost::clipAtDepth(avm1::ClipId parentId, int d) {
  TimelineInstance* t = find(parentId);
  if (!t) return 0;
  auto it = t->displayList().find(listDepth(d));
  if (it == t->displayList().end()) return 0;
  if (it->second.sprite) return it->second.sprite->id();
  return it->second.text ? it->second.text->id() : 0;
}

int ScriptHost::nextHighestDepth(avm1::ClipId parentId) {
  TimelineInstance* t = find(parentId);
  if (!t || t->displayList().empty()) return 0;
  const std::int64_t next = std::int64_t{t->displayList().rbegin()->first} - kScriptDepthBase + 1;
  return static_cast<int>(std::clamp<std::int64_t>(next, 0, kHighestScriptDepth));
}

// --- geometry ---

void ScriptHost::grow(Dictionary& d, render::Bounds& b, bool& any, const DisplayObject& object,
                      const render::Matrix& outer, unsigned nesting) {
  if (nesting > context_.maxNesting) return;
  render::Matrix m = outer * object.matrix;
  auto addBox = [&](const render::Bounds& box, const render::Matrix& mm) {
    render::Point corners[4] = {{box.xmin, box.ymin}, {box.xmax, box.ymin}, {box.xmin, box.ymax}, {box.xmax, box.ymax}};
    for (auto c : corners) {
      render::Point q = mm.apply(c);
      if (!any) { b = {q.x, q.y, q.x, q.y}; any = true; continue; }
      b.xmin = std::min(b.xmin, q.x); b.ymin = std::min(b.ymin, q.y);
      b.xmax = std::max(b.xmax, q.x); b.ymax = std::max(b.ymax, q.y);
    }
  };
  if (object.sprite) {
    if (const ClipDrawing* drawing = object.sprite->drawing(); drawing && !drawing->empty())
      addBox(drawing->shape().bounds, m);
    Dictionary& inside = object.sprite->source().dictionary;
    for (auto& [depth, inner] : object.sprite->displayList()) grow(inside, b, any, inner, m, nesting + 1);
  } else if (const render::Shape* s = d.shape(object.characterId)) {
    addBox(s->bounds, m);
  } else if (const ButtonDefinition* bd = d.button(object.characterId)) {
    for (const ButtonRecord& r : bd->records)
      if (r.states & object.buttonState)
        if (const render::Shape* s = d.shape(r.characterId)) addBox(s->bounds, m * r.matrix);
  }
}

avm1::Rect ScriptHost::bounds(avm1::ClipId clip, avm1::ClipId space) {
  if (ButtonInstance* button = findButton(clip)) {
    DisplayObject* h = button->holder();
    if (!h) return {};
    render::Matrix toSpace;
    if (TimelineInstance* s = find(space)) {
      if (auto inv = invert(toStage(s))) toSpace = *inv;
    }
    render::Bounds b;
    bool any = false;
    grow(button->owner().source().dictionary, b, any, *h, toSpace * toStage(&button->owner()),
         button->owner().nesting() + 1);
    if (!any) return {};
    return {b.xmin / kTwips, b.ymin / kTwips, b.xmax / kTwips, b.ymax / kTwips};
  }
  TimelineInstance* t = find(clip);
  if (TextField* f = t ? nullptr : findText(clip)) {
    // A text field's box, through its placement.
    DisplayObject* h = f->holder();
    if (!h) return {};
    render::Matrix toSpace;
    if (TimelineInstance* s = find(space)) {
      if (auto inv = invert(toStage(s))) toSpace = *inv;
    }
    const render::Matrix m = toSpace * toStage(&f->owner()) * h->matrix;
    const render::Bounds& box = f->record().bounds;
    render::Bounds b;
    bool any = false;
    for (render::Point c : {render::Point{box.xmin, box.ymin}, render::Point{box.xmax, box.ymin},
                            render::Point{box.xmin, box.ymax}, render::Point{box.xmax, box.ymax}}) {
      render::Point q = m.apply(c);
      if (!any) { b = {q.x, q.y, q.x, q.y}; any = true; continue; }
      b.xmin = std::min(b.xmin, q.x); b.ymin = std::min(b.ymin, q.y);
      b.xmax = std::max(b.xmax, q.x); b.ymax = std::max(b.ymax, q.y);
    }
    return {b.xmin / kTwips, b.ymin / kTwips, b.xmax / kTwips, b.ymax / kTwips};
  }
  if (!t) return {};
  // The clip's content in stage twips, then into the space asked for.
  render::Matrix toSpace;
  if (TimelineInstance* s = find(space)) {
    if (auto inv = invert(toStage(s))) toSpace = *inv;
  }
  render::Matrix m = toSpace * toStage(t);
  render::Bounds b;
  bool any = false;
  if (const ClipDrawing* drawing = t->drawing(); drawing && !drawing->empty()) {
    const render::Bounds& box = drawing->shape().bounds;
    for (render::Point c : {render::Point{box.xmin, box.ymin}, render::Point{box.xmax, box.ymin},
                            render::Point{box.xmin, box.ymax}, render::Point{box.xmax, box.ymax}}) {
      render::Point q = m.apply(c);
      if (!any) { b = {q.x, q.y, q.x, q.y}; any = true; continue; }
      b.xmin = std::min(b.xmin, q.x); b.ymin = std::min(b.ymin, q.y);
      b.xmax = std::max(b.xmax, q.x); b.ymax = std::max(b.ymax, q.y);
    }
  }
  for (auto& [depth, object] : t->displayList()) grow(t->source().dictionary, b, any, object, m, t->nesting() + 1);
  if (!any) return {};
  return {b.xmin / kTwips, b.ymin / kTwips, b.xmax / kTwips, b.ymax / kTwips};
}

bool ScriptHost::shapeHit(Dictionary& d, std::uint16_t id, const render::Matrix& m, double x, double y) {
  const render::Shape* s = d.shape(id);
  return s && shapeHit(*s, m, x, y);
}

bool ScriptHost::shapeHit(const render::Shape& s, const render::Matrix& m, double x, double y) {
  // Drawn into one pixel whose centre is the point: a hit is where the shape really covers.
  render::Matrix shift;
  shift.a = shift.d = 1.0 / kTwips;
  shift.tx = -x / kTwips + 0.5;
  shift.ty = -y / kTwips + 0.5;
  render::Surface probe;
  probe.resize(1, 1);
  render::Renderer renderer;
  render::ColorTransform opaque;
  opaque.ma = 0;
  opaque.aa = 255;
  renderer.drawShape(probe, s, shift * m, opaque);
  return (probe.row(0)[0] >> 24) >= 128;
}

bool ScriptHost::spriteHit(const TimelineInstance& sprite, const render::Matrix& m, double x, double y,
                           unsigned nesting) {
  if (const ClipDrawing* drawing = sprite.drawing(); drawing && !drawing->empty())
    if (shapeHit(drawing->shape(), m, x, y)) return true;
  Dictionary& d = sprite.source().dictionary;
  for (auto& [depth, inner] : sprite.displayList())
    if (inner.clipDepth == 0 && objectHit(d, inner, m, x, y, nesting + 1)) return true;
  return false;
}

bool ScriptHost::objectHit(Dictionary& d, const DisplayObject& object, const render::Matrix& outer, double x,
                           double y, unsigned nesting) {
  if (!object.visible || nesting > context_.maxNesting) return false;
  render::Matrix m = outer * object.matrix;
  if (object.sprite) return spriteHit(*object.sprite, m, x, y, nesting);
  if (const ButtonDefinition* b = d.button(object.characterId)) {
    for (std::size_t i = 0; i < b->records.size(); ++i) {
      const ButtonRecord& r = b->records[i];
      if (!(r.states & kButtonHit)) continue;
      const render::Matrix rm = m * r.matrix;
      auto sprite = std::find_if(object.buttonSprites.begin(), object.buttonSprites.end(),
                                 [&](const auto& e) { return e.first == i; });
      if (sprite != object.buttonSprites.end()) {
        if (spriteHit(*sprite->second, rm, x, y, nesting)) return true;
      } else if (shapeHit(d, r.characterId, rm, x, y)) {
        return true;
      }
    }
    return false;
  }
  return shapeHit(d, object.characterId, m, x, y);
}

bool ScriptHost::hitTestPoint(avm1::ClipId clip, double stageX, double stageY, bool shape) {
  TimelineInstance* t = find(clip);
  if (!t) return false;
  if (!shape) {
    avm1::Rect r = bounds(clip, 0);
    return stageX >= r.xMin && stageX <= r.xMax && stageY >= r.yMin && stageY <= r.yMax;
  }
  render::Matrix m = toStage(t);
  if (const ClipDrawing* drawing = t->drawing(); drawing && !drawing->empty())
    if (shapeHit(drawing->shape(), m, stageX * kTwips, stageY * kTwips)) return true;
  for (auto& [depth, object] : t->displayList())
    if (objectHit(t->source().dictionary, object, m, stageX * kTwips, stageY * kTwips, t->nesting() + 1)) return true;
  return false;
}

void ScriptHost::localToGlobal(avm1::ClipId clip, double& x, double& y) {
  TimelineInstance* t = find(clip);
  if (!t) return;
  render::Matrix m = toStage(t);
  double px = x * kTwips, py = y * kTwips;
  x = (m.a * px + m.c * py + m.tx) / kTwips;
  y = (m.b * px + m.d * py + m.ty) / kTwips;
}

void ScriptHost::globalToLocal(avm1::ClipId clip, double& x, double& y) {
  TimelineInstance* t = find(clip);
  if (!t) return;
  auto inv = invert(toStage(t));
  if (!inv) return;
  double px = x * kTwips, py = y * kTwips;
  x = (inv->a * px + inv->c * py + inv->tx) / kTwips;
  y = (inv->b * px + inv->d * py + inv->ty) / kTwips;
}

std::optional<render::Point> ScriptHost::mouseInParentOf(TimelineInstance& t) {
  auto inv = invert(toStage(t.parent()));
  if (!inv) return std::nullopt;
  return inv->apply({static_cast<float>(mouseX_), static_cast<float>(mouseY_)});
}

void ScriptHost::startDrag(avm1::ClipId clip, bool lockCenter, const std::optional<avm1::Rect>& limits) {
  TimelineInstance* t = find(clip);
  if (!t || !t->holder()) return;
  const auto mouse = mouseInParentOf(*t);
  if (!mouse) return;
  // The offset and the bounds are in the parent's space, so a parent that moves or scales
  // carries the drag along instead of making it jump.
  DisplayObject* h = t->holder();
  dragClip_ = clip;
  lastDragged_ = clip;
  dragDx_ = lockCenter ? 0 : h->matrix.tx - mouse->x;
  dragDy_ = lockCenter ? 0 : h->matrix.ty - mouse->y;
  dragLimits_.reset();
  if (limits && std::isfinite(limits->xMin) && std::isfinite(limits->yMin) && std::isfinite(limits->xMax) &&
      std::isfinite(limits->yMax)) {
    dragLimits_ = avm1::Rect{std::min(limits->xMin, limits->xMax) * kTwips, std::min(limits->yMin, limits->yMax) * kTwips,
                             std::max(limits->xMin, limits->xMax) * kTwips, std::max(limits->yMin, limits->yMax) * kTwips};
  }
  dropTarget_.clear();
  updateDrag();
}

void ScriptHost::updateDrag() {
  TimelineInstance* t = find(dragClip_);
  if (!t || !t->holder()) return;
  const auto mouse = mouseInParentOf(*t);
  if (!mouse) return;
  DisplayObject* h = t->holder();
  double x = mouse->x + dragDx_, y = mouse->y + dragDy_;
  if (dragLimits_) {
    x = std::clamp(x, dragLimits_->xMin, dragLimits_->xMax);
    y = std::clamp(y, dragLimits_->yMin, dragLimits_->yMax);
  }
  if (h->matrix.tx != static_cast<float>(x) || h->matrix.ty != static_cast<float>(y)) {
    h->matrix.tx = static_cast<float>(x);
    h->matrix.ty = static_cast<float>(y);
    h->transformedByScript = true;
    ++context_.changes;
  }
  // What lies under the pointer, the dragged clip left out: its _droptarget.
  std::uint32_t under = 0;
  for (auto it = levels_.rbegin(); it != levels_.rend() && !under; ++it)
    under = clipUnder(*it->second, render::Matrix{}, dragClip_);
  if (!under && root_) under = clipUnder(*root_, render::Matrix{}, dragClip_);
  dropTarget_ = under ? vm_->slashPath(under) : std::string();
}

std::uint32_t ScriptHost::clipUnder(TimelineInstance& t, const render::Matrix& outer, std::uint32_t exclude) {
  if (t.nesting() > context_.maxNesting) return 0;
  auto& list = t.displayList();
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    const DisplayObject& object = it->second;
    if (!object.visible || object.clipDepth || !object.sprite || object.sprite->id() == exclude) continue;
    if (!objectHit(t.source().dictionary, object, outer, mouseX_, mouseY_, t.nesting() + 1)) continue;
    if (std::uint32_t inner = clipUnder(*object.sprite, outer * object.matrix, exclude)) return inner;
    return object.sprite->id();
  }
  return 0;
}

void ScriptHost::stopDrag() { dragClip_ = 0; }

void ScriptHost::setMask(avm1::ClipId clip, avm1::ClipId mask) {
  TimelineInstance* t = find(clip);
  if (!t) return;
  if (TimelineInstance* old = find(t->maskedBy); old && old->masking > 0) --old->masking;
  t->maskedBy = 0;
  TimelineInstance* m = mask && mask != clip ? find(mask) : nullptr;
  if (m) {
    t->maskedBy = mask;
    ++m->masking;
  }
  ++context_.changes;
}

void ScriptHost::draw(avm1::ClipId clip, const avm1::DrawCommand& c) {
  TimelineInstance* t = find(clip);
  if (!t) return;
  t->editDrawing().apply(c);
  ++context_.changes;
}

avm1::ColorTransform ScriptHost::colorTransform(avm1::ClipId clip) {
  avm1::ColorTransform c;
  TimelineInstance* t = find(clip);
  DisplayObject* h = t ? t->holder() : nullptr;
  if (!h) return c;
  const render::ColorTransform& x = h->colorTransform;
  return {x.mr * 100.0, x.ar * 1.0, x.mg * 100.0, x.ag * 1.0, x.mb * 100.0, x.ab * 1.0, x.ma * 100.0, x.aa * 1.0};
}

void ScriptHost::setColorTransform(avm1::ClipId clip, const avm1::ColorTransform& c) {
  TimelineInstance* t = find(clip);
  DisplayObject* h = t ? t->holder() : nullptr;
  if (!h) return;
  auto f = [](double v) { return std::isfinite(v) ? static_cast<float>(v) : 0.0f; };
  h->colorTransform = {f(c.ra / 100), f(c.ga / 100), f(c.ba / 100), f(c.aa / 100),
                       f(c.rb), f(c.gb), f(c.bb), f(c.ab)};
  ++context_.changes;
}

std::uint32_t ScriptHost::bytesLoaded(avm1::ClipId clip) { return bytesTotal(clip); }
std::uint32_t ScriptHost::bytesTotal(avm1::ClipId clip) {
  // Movies are played once wholly loaded: what is loaded is all there is.
  TimelineInstance* t = find(clip);
  const Movie& movie = t ? t->source().movie : context_.movie;
  return static_cast<std::uint32_t>(std::min<std::size_t>(movie.data.size(), UINT32_MAX));
}

// --- the outside world ---

void ScriptHost::getUrl(const std::string& url, const std::string&, avm1::UrlMethod, const std::string&) {
  // A movie opens web pages in the user's browser and nothing else: no scripts in a page,
  // no commands to the player.
  if (startsWith(url, "http://") || startsWith(url, "https://") || startsWith(url, "mailto:")) {
    if (hooks.openUrl) hooks.openUrl(url);
  }
}

namespace {

constexpr std::size_t kMaxPendingLoads = 16;
constexpr std::size_t kMaxLevels = 32;
constexpr std::size_t kMaxVariablesBytes = 1u << 20;

bool isWebAddress(const std::string& s) { return startsWith(s, "http://") || startsWith(s, "https://"); }

}  // namespace

std::optional<std::string> resolveLoadAddress(const std::string& movieFolder, const std::string& movieUrl,
                                              const std::string& url) {
  if (url.empty()) return std::nullopt;
  if (isWebAddress(url) || startsWith(url, "file:")) return url;
  // Any other scheme ("javascript:", "mailto:", "ftp://"...) is not ours to fetch; a drive
  // letter ("C:") is an absolute local path, which a movie may not reach.
  const std::size_t colon = url.find(':');
  if (colon != std::string::npos && url.find_first_of("/\\?") > colon) return std::nullopt;
  if (isWebAddress(movieUrl)) {
    std::string base = movieUrl.substr(0, movieUrl.find_first_of("?#"));
    if (url[0] == '/') {
      const std::size_t host = base.find('/', base.find("://") + 3);
      return (host == std::string::npos ? base : base.substr(0, host)) + url;
    }
    return base.substr(0, base.rfind('/') + 1) + url;
  }
  if (movieFolder.empty() || url[0] == '/' || url[0] == '\\') return std::nullopt;
  std::string path = url.substr(0, url.find('?'));
  for (char& c : path)
    if (c == '/') c = '\\';  // '/' is never the second byte of a GBK character
  return movieFolder + path;
}

std::uint32_t ScriptHost::requestLoad(const PendingLoad& load, const std::string& url, avm1::UrlMethod method,
                                      const std::string& query) {
  if (!hooks.fetch || pending_.size() >= kMaxPendingLoads) return 0;
  std::optional<std::string> address = resolveLoadAddress(hooks.movieFolder, hooks.movieUrl, url);
  if (!address) return 0;
  // Variables go along in the address of a web request; a file has no use for them.
  if (method != avm1::UrlMethod::None && !query.empty() && isWebAddress(*address))
    *address += (address->find('?') == std::string::npos ? "?" : "&") + query;
  const std::uint32_t ticket = nextTicket_++;
  pending_[ticket] = load;
  hooks.fetch(ticket, *address);
  return ticket;
}

void ScriptHost::loadMovie(avm1::ClipId target, int level, const std::string& url, avm1::UrlMethod method,
                           const std::string& variables) {
  if (!target && level < 0) return;
  requestLoad({false, target, level}, url, method, variables);
}

void ScriptHost::loadVariables(avm1::ClipId target, const std::string& url, avm1::UrlMethod method,
                               const std::string& variables) {
  if (!target) return;
  requestLoad({true, target, 0}, url, method, variables);
}

void ScriptHost::deliver(std::uint32_t ticket, const std::optional<std::vector<std::uint8_t>>& bytes) {
  auto it = pending_.find(ticket);
  if (it == pending_.end()) return;
  const PendingLoad load = it->second;
  pending_.erase(it);
  if (load.data) return deliverData(ticket, bytes);
  if (load.clipLoader) return deliverClip(ticket, load, bytes);
  if (!bytes) return;  // a load that failed changes nothing
  if (load.variables) installVariables(load.target, *bytes);
  else installMovie(load.target, load.level, *bytes);
}

void ScriptHost::installVariables(avm1::ClipId target, const std::vector<std::uint8_t>& bytes) {
  TimelineInstance* t = find(target);
  if (!t) return;
  std::string text(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), kMaxVariablesBytes)));
  // The text is in the movie's own encoding: the ANSI code page before version 6, UTF-8 from
  // 6 on, where a byte-order mark may lead (or the code page, when scripts set useCodepage).
  text = avm1::DecodeLoadedText(*vm_, std::move(text));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  vm_->setUrlEncodedVariables(target, text);
  if (!find(target)) return;
  runClipEvents(target, kEvData);
  if (find(target)) vm_->callClipMethod(target, "onData");
  ++context_.changes;
}

bool ScriptHost::installMovie(avm1::ClipId target, int level, std::vector<std::uint8_t> bytes) {
  TimelineInstance* t = target ? find(target) : nullptr;
  if (target && !t) return false;  // the clip went away meanwhile
  // Into level 0, or into the root itself: the movie replaces the player's.
  if ((!target && level == 0) || (t && t == root_)) {
    if (!swf::loadMovie(bytes, context_.loadOptions).ok()) return false;
    replacement_ = std::move(bytes);
    return true;
  }
  auto parsed = swf::loadMovie(bytes, context_.loadOptions);
  if (!parsed) return false;
  auto loaded = std::make_shared<LoadedMovie>(std::move(parsed).value(), context_.loadOptions, context_.shapeLimits,
                                              context_.systemFonts);
  const std::uint32_t frames = std::max<std::uint32_t>(loaded->movie.totalFrames(), 1);
  if (context_.liveInstances >= context_.maxInstances) return false;
  if (!target || !t->holder()) {
    // A level (named by number, or by its root).
    if (t) {
      const int n = levelNumber(t->id());
      if (n <= 0) return false;
      level = n;
    }
    auto old = levels_.find(level);
    if (old == levels_.end() && levels_.size() >= kMaxLevels) return false;
    auto root = std::make_shared<TimelineInstance>(context_, loaded->movie, frames, 0, nullptr, loaded);
    if (old != levels_.end()) keepAlive_[old->second->id()] = old->second;
    levels_[level] = root;
    root->start();
    ++context_.changes;
    return true;
  }
  // Into a clip: the clip keeps its place, name and depth; the movie is what it plays now.
  TimelineInstance* parent = t->parent();
  if (!parent || parent->nesting() + 1 > context_.maxNesting) return false;
  auto root = std::make_shared<TimelineInstance>(context_, loaded->movie, frames, parent->nesting() + 1, parent, loaded);
  DisplayObject* h = t->holder();
  keepAlive_[t->id()] = h->sprite;
  root->setSlot(t->slot());
  t->leaveList();
  h->sprite = root;
  root->start();
  ++context_.changes;
  return true;
}

void ScriptHost::unloadMovie(avm1::ClipId target, int level) {
  TimelineInstance* t = target ? find(target) : nullptr;
  if (target && !t) return;
  if (t && !t->holder() && t != root_) {
    level = levelNumber(t->id());
    t = nullptr;
  }
  if (!t && level > 0) {
    auto it = levels_.find(level);
    if (it == levels_.end()) return;
    keepAlive_[it->second->id()] = it->second;  // its scripts may be running
    levels_.erase(it);
    ++context_.changes;
    return;
  }
  if (!t || t == root_) {
    if (level != 0 && t != root_) return;
    // Level 0 emptied: nothing shows and the root stops.
    std::vector<std::int32_t> depths;
    for (auto& [depth, object] : root_->displayList()) {
      if (object.sprite) keepAlive_[object.sprite->id()] = object.sprite;
      depths.push_back(depth);
    }
    for (std::int32_t depth : depths) root_->removeObject(depth);
    root_->playhead().stop();
    ++context_.changes;
    return;
  }
  // A clip: it stays, empty.
  DisplayObject* h = t->holder();
  auto empty = std::make_shared<TimelineInstance>(context_, empty_, 1, t->nesting(), t->parent());
  keepAlive_[t->id()] = h->sprite;
  empty->setSlot(t->slot());
  t->leaveList();
  h->sprite = empty;
  empty->start();
  ++context_.changes;
}

double ScriptHost::stageWidth() { return context_.movie.header.frameRect.width() / kTwips; }
double ScriptHost::stageHeight() { return context_.movie.header.frameRect.height() / kTwips; }

double ScriptHost::timeMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
}

void ScriptHost::seedRandom(std::uint64_t seed) {
  // splitmix64 spreads any seed, 0 included, over a state the generator can leave.
  seed += 0x9E3779B97F4A7C15ull;
  seed = (seed ^ (seed >> 30)) * 0xBF58476D1CE4E5B9ull;
  seed = (seed ^ (seed >> 27)) * 0x94D049BB133111EBull;
  seed ^= seed >> 31;
  random_ = seed ? seed : 0x9E3779B97F4A7C15ull;
}

std::uint32_t ScriptHost::randomBits() {
  // xorshift64*: enough for games and effects.
  random_ ^= random_ >> 12;
  random_ ^= random_ << 25;
  random_ ^= random_ >> 27;
  return static_cast<std::uint32_t>((random_ * 0x2545F4914F6CDD1Dull) >> 32);
}

double ScriptHost::dateNowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

double ScriptHost::localOffsetMs(double utcMs) {
  const double offset = hooks.localOffsetMs ? hooks.localOffsetMs(utcMs) : systemLocalOffsetMs(utcMs);
  // No zone lies a day or more from UTC; anything else is a broken answer.
  return std::isfinite(offset) && std::fabs(offset) < 86400000.0 ? offset : 0;
}

// --- text fields ---

namespace {

// The text an HTML text shows, without its tags: <br> and the end of a paragraph break the line.
std::string plainOfHtml(const std::string& html) {
  std::string out;
  for (std::size_t i = 0; i < html.size(); ++i) {
    if (html[i] == '<') {
      std::size_t close = html.find('>', i);
      if (close == std::string::npos) break;
      const std::string tag = lower(html.substr(i + 1, close - i - 1));
      if (tag == "br" || tag == "br/" || tag == "br /" || tag == "/p") out += '\r';
      i = close;
      continue;
    }
    if (html[i] == '&') {
      static const std::pair<const char*, char> entities[] = {
          {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&nbsp;", ' '}};
      bool matched = false;
      for (auto [name, c] : entities) {
        const std::size_t n = std::char_traits<char>::length(name);
        if (lower(html.substr(i, n)) == name) {
          out += c;
          i += n - 1;
          matched = true;
          break;
        }
      }
      if (matched) continue;
    }
    out += html[i];
  }
  if (!out.empty() && out.back() == '\r') out.pop_back();
  return out;
}

std::string escapeHtml(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '&') out += "&amp;";
    else out += c;
  }
  return out;
}

}  // namespace

std::optional<avm1::Value> ScriptHost::textFieldGet(avm1::ClipId clip, const std::string& name) {
  TextField* f = findText(clip);
  if (!f) return std::nullopt;
  if ((name == "text" || name == "htmltext" || name == "length") && f->variableBound) {
    // The field shows its variable as it is now, not as it was at the last frame's end.
    const std::uint32_t owner = f->owner().id();
    const std::string variable = f->record().variable;
    std::optional<std::string> value = vm_->clipVariableText(owner, variable);
    if (!(f = findText(clip))) return avm1::Value();
    std::string shown = value.value_or(std::string());
    if (shown != f->record().text) f->edit().text = std::move(shown);
  }
  const EditText& r = f->record();
  auto rgb = [](render::Rgba c) { return static_cast<double>((c.r << 16) | (c.g << 8) | c.b); };
  if (name == "text") return avm1::Value(r.html ? plainOfHtml(r.text) : r.text);
  if (name == "htmltext") return avm1::Value(r.text);
  if (name == "html") return avm1::Value(r.html);
  if (name == "textcolor") return avm1::Value(rgb(r.color));
  if (name == "variable") return r.variable.empty() ? avm1::Value::null() : avm1::Value(r.variable);
  if (name == "multiline") return avm1::Value(r.multiline);
  if (name == "wordwrap") return avm1::Value(r.wordWrap);
  if (name == "password") return avm1::Value(r.password);
  if (name == "border") return avm1::Value(f->border);
  if (name == "background") return avm1::Value(f->background);
  if (name == "bordercolor") return avm1::Value(static_cast<double>(f->borderColor));
  if (name == "backgroundcolor") return avm1::Value(static_cast<double>(f->backgroundColor));
  if (name == "length") {
    const std::string plain = r.html ? plainOfHtml(r.text) : r.text;
    return avm1::Value(static_cast<double>(avm1::CharCount(plain, vm_->encoding())));
  }
  return std::nullopt;
}

bool ScriptHost::textFieldSet(avm1::ClipId clip, const std::string& name, const avm1::Value& v) {
  TextField* f = findText(clip);
  if (!f) return false;
  auto color = [&] {
    const double n = vm_->toNumber(v);
    return std::isfinite(n) ? static_cast<std::uint32_t>(static_cast<std::int64_t>(n)) & 0xFFFFFF : 0u;
  };
  if (name == "text" || name == "htmltext") {
    std::string text = vm_->toString(v);
    if (f->record().html && name == "text") text = escapeHtml(text);
    if (text == f->record().text) return true;
    f->edit().text = text;
    // A bound variable follows what a script writes into its field.
    if (!f->record().variable.empty()) {
      const std::string variable = f->record().variable;
      const std::uint32_t owner = f->owner().id();
      vm_->setClipVariable(owner, variable, avm1::Value(text));
    }
    return true;
  }
  if (name == "textcolor") {
    const std::uint32_t c = color();
    f->edit().color = {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                       static_cast<std::uint8_t>(c), 255};
    return true;
  }
  if (name == "variable") {
    f->edit().variable = v.isUndefined() || v.isNull() ? std::string() : vm_->toString(v);
    f->variableBound = false;
    return true;
  }
  if (name == "html") { f->edit().html = vm_->toBoolean(v); return true; }
  if (name == "multiline") { f->edit().multiline = vm_->toBoolean(v); return true; }
  if (name == "wordwrap") { f->edit().wordWrap = vm_->toBoolean(v); return true; }
  if (name == "password") { f->edit().password = vm_->toBoolean(v); return true; }
  if (name == "border") { f->border = vm_->toBoolean(v); ++context_.changes; return true; }
  if (name == "background") { f->background = vm_->toBoolean(v); ++context_.changes; return true; }
  if (name == "bordercolor") { f->borderColor = color(); ++context_.changes; return true; }
  if (name == "backgroundcolor") { f->backgroundColor = color(); ++context_.changes; return true; }
  return name == "length";  // read-only
}

void ScriptHost::syncTextFields() {
  std::vector<std::uint32_t> bound;
  for (auto& [id, f] : context_.texts)
    if (!f->record().variable.empty()) bound.push_back(id);
  for (std::uint32_t id : bound) {
    // Reading a variable may run a script (a getter), which may remove fields: look each up again.
    TextField* f = findText(id);
    if (!f) continue;
    const std::uint32_t owner = f->owner().id();
    const std::string variable = f->record().variable;
    std::optional<std::string> value = vm_->clipVariableText(owner, variable);
    if (!(f = findText(id))) continue;
    if (!f->variableBound) {
      f->variableBound = true;
      // A field whose variable does not exist yet gives it its first text.
      if (!value) {
        const std::string text = f->record().text;
        vm_->setClipVariable(owner, variable, avm1::Value(text));
        continue;
      }
    }
    std::string shown = value.value_or(std::string());
    if (shown != f->record().text) f->edit().text = std::move(shown);
  }
}

void ScriptHost::trace(const std::string& text) {
  if (hooks.trace) hooks.trace(text);
}

// --- input ---

bool ScriptHost::pressableHit(Dictionary& d, const DisplayObject& object, const render::Matrix& outer, double x,
                              double y, unsigned nesting) {
  // A clip whose hitArea names another clip is pressed where that clip is.
  if (object.sprite && vm_->hasClipObject(object.sprite->id())) {
    const avm1::Value area = vm_->get(vm_->clipObject(object.sprite->id()), "hitArea");
    if (avm1::Object* o = area.asObject()) {
      const avm1::ClipId c = vm_->clipOf(o);
      if (c && find(c) && c != object.sprite->id()) return hitTestPoint(c, x / kTwips, y / kTwips, true);
    }
  }
  return objectHit(d, object, outer, x, y, nesting);
}

bool ScriptHost::disabledByScript(std::uint32_t id) {
  if (!vm_->hasClipObject(id)) return false;
  const avm1::Value v = vm_->get(vm_->clipObject(id), "enabled");
  return !v.isUndefined() && !vm_->toBoolean(v);
}

bool ScriptHost::handCursor(const Target& target) {
  std::uint32_t id = target.timeline;
  if (target.isButton) {
    TimelineInstance* t = find(target.timeline);
    auto it = t ? t->displayList().find(target.depth) : DisplayList::iterator{};
    if (!t || it == t->displayList().end() || !it->second.button) return true;
    id = it->second.button->id();
  }
  if (!vm_->hasClipObject(id)) return true;
  const avm1::Value v = vm_->get(vm_->clipObject(id), "useHandCursor");
  return v.isUndefined() || vm_->toBoolean(v);
}

bool ScriptHost::hasHandlers(std::uint32_t clip) {
  auto ev = clipEvents_.find(clip);
  if (ev != clipEvents_.end())
    for (const ClipEvent& e : ev->second)
      if (e.flags & (kEvPress | kEvRelease | kEvReleaseOutside | kEvRollOver | kEvRollOut)) return true;
  avm1::Object* o = vm_->clipObject(clip);
  if (!o) return false;
  for (const char* name : {"onPress", "onRelease", "onRollOver", "onRollOut", "onReleaseOutside", "onDragOver",
                           "onDragOut"}) {
    avm1::Value v = vm_->get(o, name);
    if (v.asObject() && v.asObject()->kind == avm1::ObjectKind::Function) return true;
  }
  return false;
}

std::optional<ScriptHost::Target> ScriptHost::targetAt(TimelineInstance& t, const render::Matrix& outer,
                                                       double x, double y) {
  if (t.nesting() > context_.maxNesting) return std::nullopt;
  auto& list = t.displayList();
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    const DisplayObject& object = it->second;
    if (!object.visible || object.clipDepth) continue;
    render::Matrix m = outer * object.matrix;
    if (object.sprite) {
      if (hasHandlers(object.sprite->id()) && !disabledByScript(object.sprite->id())) {
        if (pressableHit(t.source().dictionary, object, outer, x, y, t.nesting() + 1))
          return Target{object.sprite->id(), 0, false};
        continue;
      }
      if (auto inner = targetAt(*object.sprite, m, x, y)) return inner;
      continue;
    }
    if (t.source().dictionary.kind(object.characterId) == CharacterKind::Button &&
        !(object.button && disabledByScript(object.button->id())) &&
        objectHit(t.source().dictionary, object, outer, x, y, t.nesting() + 1))
      return Target{t.id(), it->first, true};
  }
  return std::nullopt;
}

void ScriptHost::runButton(const Target& target, std::uint16_t condition, std::uint8_t newState) {
  TimelineInstance* t = find(target.timeline);
  if (!t) return;
  auto it = t->displayList().find(target.depth);
  if (it == t->displayList().end()) return;
  const std::uint16_t buttonId = it->second.characterId;
  if (it->second.buttonState != newState) t->showButtonState(target.depth, newState);
  // The sounds of the four changes a button may give a sound to.
  if (context_.sound && t->ownMovie()) {
    constexpr std::uint16_t kSounded[4] = {kOverUpToIdle, kIdleToOverUp, kOverUpToOverDown, kOverDownToOverUp};
    for (int i = 0; i < 4; ++i)
      if (condition & kSounded[i]) context_.sound->buttonTransition(buttonId, i);
  }
  const std::uint32_t object = it->second.button ? it->second.button->id() : 0;
  if (const ButtonDefinition* b = t->source().dictionary.button(buttonId)) {
    std::vector<ButtonAction> actions = b->actions;
    for (const ButtonAction& a : actions) {
      if (!(a.conditions & condition)) continue;
      if (!context_.clips.count(target.timeline)) return;
      runCode(target.timeline, a.start, a.end);  // a button's actions act on its timeline
    }
  }
  // Handlers that scripts gave the button object.
  if (!object || !vm_->hasClipObject(object) || !context_.buttons.count(object)) return;
  if (const char* handler = buttonHandlerOf(condition)) vm_->callClipMethod(object, handler);
}

void ScriptHost::updateHover() {
  std::optional<Target> now;
  // The highest level lies on top.
  for (auto it = levels_.rbegin(); it != levels_.rend() && !now; ++it)
    now = targetAt(*it->second, render::Matrix{}, mouseX_, mouseY_);
  if (root_ && !now) now = targetAt(*root_, render::Matrix{}, mouseX_, mouseY_);
  cursor_ = now && handCursor(*now) ? Cursor::Hand : Cursor::Arrow;
  if (now == hover_) return;
  std::optional<Target> was = hover_;
  hover_ = now;
  bool pressing = mouseHeld_ && pressed_;
  if (was) {
    if (was->isButton) {
      if (pressing && *was == *pressed_) runButton(*was, kOverDownToOutDown, kButtonOver);
      else runButton(*was, kOverUpToIdle, kButtonUp);
    } else if (!pressing) {
      runClipEvents(was->timeline, kEvRollOut);
      vm_->callClipMethod(was->timeline, "onRollOut");
    } else if (*was == *pressed_) {
      runClipEvents(was->timeline, kEvDragOut);
      vm_->callClipMethod(was->timeline, "onDragOut");
    }
  }
  if (now) {
    if (now->isButton) {
      if (pressing && *now == *pressed_) runButton(*now, kOutDownToOverDown, kButtonDown);
      else if (!pressing) runButton(*now, kIdleToOverUp, kButtonOver);
    } else if (!pressing) {
      runClipEvents(now->timeline, kEvRollOver);
      vm_->callClipMethod(now->timeline, "onRollOver");
    } else if (*now == *pressed_) {
      runClipEvents(now->timeline, kEvDragOver);
      vm_->callClipMethod(now->timeline, "onDragOver");
    }
  }
}

void ScriptHost::callOnEveryClip(const char* method) {
  std::vector<std::uint32_t> clips;
  for (auto& [id, t] : context_.clips)
    if (vm_->hasClipObject(id)) clips.push_back(id);
  std::sort(clips.begin(), clips.end());
  for (std::uint32_t id : clips)
    if (context_.clips.count(id)) vm_->callClipMethod(id, method);
}

void ScriptHost::mouseMove(double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  mouseX_ = x * kTwips;
  mouseY_ = y * kTwips;
  if (dragClip_) updateDrag();
  std::vector<std::uint32_t> clips;
  for (auto& [id, events] : clipEvents_) clips.push_back(id);
  for (std::uint32_t id : clips) runClipEvents(id, kEvMouseMove);
  callOnEveryClip("onMouseMove");
  vm_->broadcast("Mouse", "onMouseMove");
  updateHover();
}

void ScriptHost::mouseDown() {
  mouseHeld_ = true;
  pressed_ = hover_;
  std::vector<std::uint32_t> clips;
  for (auto& [id, events] : clipEvents_) clips.push_back(id);
  for (std::uint32_t id : clips) runClipEvents(id, kEvMouseDown);
  callOnEveryClip("onMouseDown");
  vm_->broadcast("Mouse", "onMouseDown");
  if (pressed_) {
    if (pressed_->isButton) {
      runButton(*pressed_, kOverUpToOverDown, kButtonDown);
    } else {
      runClipEvents(pressed_->timeline, kEvPress);
      vm_->callClipMethod(pressed_->timeline, "onPress");
    }
  }
}

void ScriptHost::mouseUp() {
  mouseHeld_ = false;
  std::optional<Target> released = pressed_;
  pressed_.reset();
  std::vector<std::uint32_t> clips;
  for (auto& [id, events] : clipEvents_) clips.push_back(id);
  for (std::uint32_t id : clips) runClipEvents(id, kEvMouseUp);
  callOnEveryClip("onMouseUp");
  vm_->broadcast("Mouse", "onMouseUp");
  if (released) {
    bool inside = hover_ && *hover_ == *released;
    if (released->isButton) {
      if (inside) runButton(*released, kOverDownToOverUp, kButtonOver);
      else runButton(*released, kOutDownToIdle, kButtonUp);
    } else {
      runClipEvents(released->timeline, inside ? kEvRelease : kEvReleaseOutside);
      vm_->callClipMethod(released->timeline, inside ? "onRelease" : "onReleaseOutside");
    }
  }
  updateHover();
}

void ScriptHost::keyDown(int code, int ascii) {
  keysDown_.insert(code);
  lastKey_ = code;
  lastAscii_ = ascii;
  std::vector<std::uint32_t> clips;
  for (auto& [id, events] : clipEvents_) clips.push_back(id);
  std::uint8_t buttonKey = buttonKeyOf(code, ascii);
  for (std::uint32_t id : clips) {
    runClipEvents(id, kEvKeyDown);
    if (buttonKey) runClipEvents(id, kEvKeyPress, buttonKey);
  }
  vm_->broadcast("Key", "onKeyDown");
  if (!buttonKey) return;
  // Buttons that answer this key, wherever they are.
  std::vector<Target> buttons;
  for (auto& [id, t] : context_.clips)
    for (auto& [d, object] : t->displayList())
      if (t->source().dictionary.kind(object.characterId) == CharacterKind::Button) buttons.push_back({id, d, true});
  for (const Target& target : buttons) {
    TimelineInstance* t = find(target.timeline);
    if (!t) continue;
    auto it = t->displayList().find(target.depth);
    if (it == t->displayList().end()) continue;
    const ButtonDefinition* b = t->source().dictionary.button(it->second.characterId);
    if (!b) continue;
    std::vector<ButtonAction> actions = b->actions;
    for (const ButtonAction& a : actions)
      if (a.keyCode == buttonKey && context_.clips.count(target.timeline)) runCode(target.timeline, a.start, a.end);
  }
}

void ScriptHost::keyUp(int code) {
  keysDown_.erase(code);
  lastKey_ = code;
  std::vector<std::uint32_t> clips;
  for (auto& [id, events] : clipEvents_) clips.push_back(id);
  for (std::uint32_t id : clips) runClipEvents(id, kEvKeyUp);
  vm_->broadcast("Key", "onKeyUp");
}

}  // namespace swf
