/*
 * Carries out the Sound commands of a movie's scripts on the movie's mixer and keeps the state
 * they need from frame to frame. A command finds an exported sound through the owner's movie, then
 * starts it in the owner's clip group or stops sounds in the owner's scope; each started sound is
 * recorded in playing_ with its mixer handle, its script object and its length. Volume, pan and
 * transform are stored by owner and become fixed-point gains per group, made by composing each
 * timeline's chain of transforms with the movie's. endFrame checks playing_ against the mixer's
 * finished sounds, keeps positions so they can be read after a stop, and reports completions to
 * the VM.
 */
#include "swf/player/script_sound.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "swf/player/movie_sound.h"

namespace swf {

namespace {

// Export names are matched in lower case, so "Boom" and "BOOM" find the same sound; the cast to
// unsigned char keeps bytes above 127 valid for tolower.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A transform as a 2 x 2 matrix from the input channels to the speakers, volume included.
struct Matrix {
  double ll = 1, lr = 0, rl = 0, rr = 1;  // out left = ll * in left + lr * in right; right alike
};

// Every field is a percentage: volume 50 with ll 100 gives ll = 1 * 0.5 = 0.5, and the cross terms
// lr and rl are scaled by the same volume.
Matrix matrixOf(const avm1::SoundTransform& t) {
  const double v = t.volume / 100;
  return {t.ll / 100 * v, t.lr / 100 * v, t.rl / 100 * v, t.rr / 100 * v};
}

// `outer` applied to what `inner` gives.
Matrix compose(const Matrix& outer, const Matrix& inner) {
  // This is the matrix product outer x inner, and the order matters once there are cross terms: a
  // pan inside a swap of channels is not the same as a swap inside a pan.
  return {outer.ll * inner.ll + outer.lr * inner.rl, outer.ll * inner.lr + outer.lr * inner.rr,
          outer.rl * inner.ll + outer.rr * inner.rl, outer.rl * inner.lr + outer.rr * inner.rr};
}

sound::ChannelGains gainsOf(const Matrix& m) {
  // Up to sixteen times louder: a script may ask more than 100, not without bound.
  auto fixed = [](double v) {
    // The gains are 16.16 fixed point. 1.0 becomes 65536, a request of 20 is clamped to 16 and
    // becomes 1048576, and NaN or infinity becomes 0.
    return static_cast<std::int32_t>(std::lround(std::clamp(std::isfinite(v) ? v : 0.0, -16.0, 16.0) * 65536));
  };
  return {fixed(m.ll), fixed(m.lr), fixed(m.rl), fixed(m.rr)};
}

}  // namespace

ScriptSound::ScriptSound(PlayerContext& context, Exports exports)
    : context_(context), exports_(std::move(exports)) {}

// Owner 0 reads the main movie's exports. An empty name, a mixer that is not there, an owner clip
// that is gone, or an export that does not decode all give nothing.
std::optional<ScriptSound::Attached> ScriptSound::attached(avm1::ClipId owner, const std::string& linkage) {
  if (!context_.sound || linkage.empty()) return std::nullopt;
  const MovieSource* source = &context_.mainSource;
  if (owner) {
    auto it = context_.clips.find(owner);
    if (it == context_.clips.end()) return std::nullopt;
    source = &it->second->source();
  }
  const auto& exports = exports_(*source);
  auto e = exports.find(lower(linkage));
  if (e == exports.end()) return std::nullopt;
  auto decoded = context_.sound->eventSound(source->movie, e->second);
  if (!decoded) return std::nullopt;
  return Attached{context_.sound->mixerId(source->movie, e->second), std::move(decoded)};
}

std::optional<int> ScriptSound::groupOf(avm1::ClipId owner) const {
  // Owner 0 is the global Sound. An owner clip that no longer exists gives nothing, so start drops
  // the command.
  if (!owner) return kMovieGroup;
  auto it = context_.clips.find(owner);
  if (it == context_.clips.end()) return std::nullopt;
  return it->second->soundId();
}

// Each clip whose parent chain reaches the owner adds its group, the owner's own included. The
// list is taken now, so clips made later are outside it. Owner 0 matches every group.
std::function<bool(int)> ScriptSound::scopeOf(avm1::ClipId owner) const {
  if (!owner) return [](int) { return true; };
  std::vector<int> groups;
  for (const auto& [id, timeline] : context_.clips) {
    for (const TimelineInstance* t = timeline; t; t = t->parent()) {
      if (t->id() != owner) continue;
      groups.push_back(timeline->soundId());
      break;
    }
  }
  return [groups = std::move(groups)](int group) {
    return std::find(groups.begin(), groups.end(), group) != groups.end();
  };
}

void ScriptSound::command(const avm1::SoundCommand& c) {
  if (!context_.sound) return;
  switch (c.op) {
    case avm1::SoundOp::Attach:
      attached(c.owner, c.linkage);  // decoded now, not when it starts
      break;
    case avm1::SoundOp::Start: start(c); break;
    case avm1::SoundOp::Stop: stop(c); break;
    case avm1::SoundOp::StopAll:
      // Every sound stops now; a playing timeline's stream starts again at its next frame.
      notePositions();
      context_.sound->silence();
      playing_.clear();
      objectsChanged_ = true;
      break;
    case avm1::SoundOp::SetVolume:
    case avm1::SoundOp::SetPan:
    case avm1::SoundOp::SetTransform:
      // A transform for a clip that is gone is dropped. Owner 0, the movie, is always accepted.
      if (c.owner && !context_.clips.count(c.owner)) break;
      transforms_[c.owner] = c.transform;
      applyTransforms();
      break;
  }
}

void ScriptSound::start(const avm1::SoundCommand& c) {
  objectsChanged_ = true;  // the scripts hold the object for its sound, started or not
  auto sound = attached(c.owner, c.linkage);
  auto group = groupOf(c.owner);
  if (!sound || !group) return;
  // Frames over the sample rate, in milliseconds: 22050 frames at 44100 Hz gives 500 ms.
  const double durationMs = static_cast<double>(sound->sound->frames()) / sound->sound->sampleRate * 1000;
  const std::uint32_t handle = nextHandle_++;
  if (!context_.sound->startScriptSound(sound->id, sound->sound, c.number, c.loops, *group, handle)) return;
  playing_.push_back({handle, c.object, durationMs});
  // The start offset is given in seconds and is capped at the length, so start(2) on a 500 ms
  // sound reads 500.
  lastPositionMs_[c.object] = std::min(c.number * 1000, durationMs);
}

void ScriptSound::stop(const avm1::SoundCommand& c) {
  std::optional<int> only;
  if (!c.linkage.empty()) {
    auto sound = attached(c.owner, c.linkage);
    // An unknown name stops nothing and keeps the positions as they are.
    if (!sound) return;
    only = sound->id;
  }
  notePositions();
  context_.sound->stopEventSounds(only, scopeOf(c.owner));
  objectsChanged_ = true;  // the sounds stopped leave playing_ at the frame's end
}

void ScriptSound::notePositions() {
  for (const Playing& p : playing_)
    if (auto seconds = context_.sound->scriptSoundSeconds(p.handle)) lastPositionMs_[p.object] = *seconds * 1000;
}

avm1::SoundTransform ScriptSound::transform(avm1::ClipId owner) const {
  auto it = transforms_.find(owner);
  return it == transforms_.end() ? avm1::SoundTransform{} : it->second;
}

std::optional<double> ScriptSound::durationMs(avm1::ClipId owner, const std::string& linkage) {
  auto sound = attached(owner, linkage);
  if (!sound) return std::nullopt;
  return static_cast<double>(sound->sound->frames()) / sound->sound->sampleRate * 1000;
}

std::optional<double> ScriptSound::positionMs(std::uint32_t object) {
  if (!context_.sound) return std::nullopt;
  // The newest entry is searched first, so an object that was started again reports its latest
  // sound. If that sound is over, the loop breaks and the recorded position is used, not an older
  // play.
  for (auto p = playing_.rbegin(); p != playing_.rend(); ++p) {
    if (p->object != object) continue;
    if (auto seconds = context_.sound->scriptSoundSeconds(p->handle)) return *seconds * 1000;
    break;
  }
  auto it = lastPositionMs_.find(object);
  return it == lastPositionMs_.end() ? std::nullopt : std::optional<double>(it->second);
}

void ScriptSound::applyTransforms() {
  // Transforms of clips that were removed are dropped; the movie's entry, key 0, stays.
  std::erase_if(transforms_, [this](const auto& entry) { return entry.first && !context_.clips.count(entry.first); });
  const Matrix movie = matrixOf(transform(0));
  std::vector<std::pair<int, sound::ChannelGains>> groups;
  // Groups are built only when some clip carries a transform. Otherwise only the movie's gain is
  // set.
  if (transforms_.size() > (transforms_.count(0) ? 1u : 0u)) {
    // Each timeline's sounds go through its own transform and those of the clips around it.
    for (const auto& [id, timeline] : context_.clips) {
      Matrix chain;
      bool any = false;
      for (const TimelineInstance* t = timeline; t; t = t->parent()) {
        auto it = transforms_.find(t->id());
        if (it == transforms_.end()) continue;
        // The walk goes outward, so each outer transform is composed on the left of the chain
        // built so far.
        chain = compose(matrixOf(it->second), chain);
        any = true;
      }
      // A timeline with no transform anywhere on its chain gets no entry of its own.
      if (any) groups.emplace_back(timeline->soundId(), gainsOf(compose(movie, chain)));
    }
  }
  context_.sound->setGroupGains(gainsOf(movie), std::move(groups));
}

void ScriptSound::endFrame(avm1::Vm& vm) {
  if (!context_.sound) return;
  // Clips come and go: their sounds follow the transforms around them.
  if (transforms_.size() > (transforms_.count(0) ? 1u : 0u)) applyTransforms();
  // objectsChanged_ forces a pass after a stop even when nothing is left playing, so that stopped
  // sounds leave playing_ and their objects hear about it.
  if (playing_.empty() && !objectsChanged_) return;
  objectsChanged_ = false;
  const std::vector<std::uint32_t> finished = context_.sound->takeFinished();
  std::vector<std::uint32_t> completed, stillPlaying;
  // A finished sound records its full length and counts as completed. A sound the mixer no longer
  // reports was stopped, so it is dropped with no completion. Any other sound records where it is.
  std::erase_if(playing_, [&](const Playing& p) {
    if (std::find(finished.begin(), finished.end(), p.handle) != finished.end()) {
      lastPositionMs_[p.object] = p.durationMs;
      completed.push_back(p.object);
      return true;
    }
    auto seconds = context_.sound->scriptSoundSeconds(p.handle);
    if (!seconds) return true;  // stopped
    lastPositionMs_[p.object] = *seconds * 1000;
    stillPlaying.push_back(p.object);
    return false;
  });
  // The positions of objects the scripts let go are not kept.
  if (lastPositionMs_.size() > 1024) {
    std::erase_if(lastPositionMs_, [&](const auto& entry) {
      return std::find(stillPlaying.begin(), stillPlaying.end(), entry.first) == stillPlaying.end();
    });
  }
  avm1::SoundsFinished(vm, completed, stillPlaying);
}

}  // namespace swf
