// The script host's streamed video: each NetStream's playback, fetched through the same hook as
// loadMovie (a file beside the movie or a web address; one that plays while it downloads when
// the host offers that), ticked once a frame; its sound handed to the movie's mixer as it is
// decoded and, while heard, the clock its picture follows; its events called on its script
// object; and placed videos that show it.
#include <algorithm>
#include <cmath>
#include <limits>

#include "swf/player/movie_sound.h"
#include "swf/player/script_host.h"
#include "swf/player/script_sound.h"
#include "swf/player/video_net_stream.h"

namespace swf {

namespace {

constexpr std::size_t kMaxNetStreams = 16;
// The mixer's streams of the NetStreams' sounds, below every timeline's (those count up from 0).
int soundKey(std::uint32_t stream) { return std::numeric_limits<int>::min() + static_cast<int>(stream); }
// How far the sound handed to the mixer runs ahead of what it played.
constexpr double kSoundLeadSeconds = 1.0;

avm1::Value toScript(avm1::Vm& vm, const flv::AmfValue& v) {
  using Type = flv::AmfValue::Type;
  switch (v.type) {
    case Type::Number:
    case Type::Date: return avm1::Value(v.number);
    case Type::Boolean: return avm1::Value(v.boolean);
    case Type::String: return avm1::Value(v.string);
    case Type::Null: return avm1::Value(static_cast<avm1::Object*>(nullptr));
    case Type::Undefined: return avm1::Value();
    case Type::Object: {
      avm1::Object* o = vm.newObject();
      for (const auto& [name, member] : v.members) vm.set(o, name, toScript(vm, member));
      return avm1::Value(o);
    }
    case Type::Array: {
      avm1::Object* a = vm.newArray();
      for (const flv::AmfValue& e : v.elements) a->elements.push_back(toScript(vm, e));
      return avm1::Value(a);
    }
  }
  return avm1::Value();
}

// A Video's deblocking property as the decoder's level (0 to 7; anything else is 0).
int deblockingLevel(double property) {
  return std::isfinite(property) ? static_cast<int>(std::clamp(property, 0.0, 7.0)) : 0;
}

}  // namespace

struct ScriptHost::NetStreamSlot {
  NetStreamPlayback playback;
  std::uint32_t ticket = 0;    // the load of the file it plays: deliveries of others are stale
  avm1::ClipId audioClip = 0;  // attachAudio: the clip whose sound group it plays in
  bool detached = false;       // its clip took another stream or none: silent until attached again
  std::uint32_t soundVersion = 0;
  bool soundOn = false;
  std::uint64_t soundFrom = 0, soundFed = 0;  // frames of the sound: where the mixer began, how far it has
};

VideoInstance* ScriptHost::findVideo(avm1::ClipId clip) {
  auto it = context_.videos.find(clip);
  return it == context_.videos.end() ? nullptr : it->second;
}

std::uint32_t ScriptHost::netStreamCreate() {
  if (netStreams_.size() >= kMaxNetStreams) return 0;
  const std::uint32_t stream = nextNetStream_++;
  netStreams_[stream] = std::make_shared<NetStreamSlot>();
  return stream;
}

void ScriptHost::netStreamCommand(std::uint32_t stream, const avm1::NetStreamCommand& c) {
  auto it = netStreams_.find(stream);
  if (it == netStreams_.end()) return;
  NetStreamPlayback& p = it->second->playback;
  switch (c.op) {
    case avm1::NetStreamOp::Play: {
      p.requested();
      PendingLoad load;
      load.netStream = stream;
      it->second->ticket = requestLoad(load, c.url, avm1::UrlMethod::None, {});
      if (!it->second->ticket) p.notFound();
      break;
    }
    case avm1::NetStreamOp::Pause: p.pause(true); break;
    case avm1::NetStreamOp::Resume: p.pause(false); break;
    case avm1::NetStreamOp::TogglePause: p.pause(std::nullopt); break;
    case avm1::NetStreamOp::Seek: p.seek(c.number); break;
    case avm1::NetStreamOp::Close: p.close(); break;
    case avm1::NetStreamOp::SetBufferTime: p.setBufferTime(c.number); break;
  }
  ++context_.changes;
}

void ScriptHost::deliverNetStream(std::uint32_t stream, std::uint32_t ticket,
                                  const std::optional<std::vector<std::uint8_t>>& bytes) {
  auto it = netStreams_.find(stream);
  if (it == netStreams_.end() || it->second->ticket != ticket) return;
  if (bytes) it->second->playback.open(*bytes);
  else it->second->playback.notFound();
  ++context_.changes;
}

void ScriptHost::deliverNetStreamPart(std::uint32_t stream, std::uint32_t ticket, std::span<const std::uint8_t> chunk,
                                      std::optional<std::uint64_t> total) {
  auto it = netStreams_.find(stream);
  if (it == netStreams_.end() || it->second->ticket != ticket) return;
  it->second->playback.append(chunk, total);
  ++context_.changes;
}

void ScriptHost::deliverNetStreamEnd(std::uint32_t stream, std::uint32_t ticket, bool complete) {
  auto it = netStreams_.find(stream);
  if (it == netStreams_.end() || it->second->ticket != ticket) return;
  it->second->playback.finish(complete);
  ++context_.changes;
}

avm1::NetStreamState ScriptHost::netStreamState(std::uint32_t stream) {
  auto it = netStreams_.find(stream);
  if (it == netStreams_.end()) return {};
  const NetStreamPlayback& p = it->second->playback;
  return {p.time(), p.bufferLength(), p.bufferTime(), static_cast<double>(p.bytesLoaded()),
          static_cast<double>(p.bytesTotal())};
}

void ScriptHost::attachAudio(avm1::ClipId clip, std::uint32_t stream) {
  for (auto& [id, slot] : netStreams_)
    if (slot->audioClip == clip && id != stream) {
      slot->audioClip = 0;
      slot->detached = true;
      ++slot->soundVersion;
    }
  auto it = netStreams_.find(stream);
  if (it == netStreams_.end()) return;
  it->second->audioClip = clip;
  it->second->detached = false;
  ++it->second->soundVersion;
}

void ScriptHost::updateNetStreamSound(std::uint32_t stream, NetStreamSlot& slot) {
  MovieSound* sound = context_.sound;
  if (!sound) return;
  const NetStreamPlayback& p = slot.playback;
  const int key = soundKey(stream);
  const sound::DecodedSound* audio = p.sound();
  const std::uint32_t version = p.soundVersion() * 2 + (slot.audioClip ? 1 : 0);
  const bool wanted =
      p.playing() && audio && !slot.detached && sound->outputAttached() && p.time() >= p.soundStart();
  if (slot.soundOn && (!wanted || version != slot.soundVersion)) {
    sound->stopFedSound(key);
    slot.soundOn = false;
  }
  if (wanted && !slot.soundOn) {
    const auto from = static_cast<std::uint64_t>(std::max(0.0, (p.time() - p.soundStart()) * audio->sampleRate));
    // Nothing is left to hear once the whole sound is there and the clock is past it.
    if (p.soundComplete() && from >= audio->frames()) return;
    int group = ScriptSound::kMovieGroup;
    if (slot.audioClip) {
      auto clip = context_.clips.find(slot.audioClip);
      if (clip != context_.clips.end()) group = clip->second->soundId();
    }
    slot.soundOn = sound->startFedSound(key, audio->sampleRate, audio->channels, group);
    slot.soundVersion = version;
    slot.soundFrom = slot.soundFed = from;
  }
  if (!slot.soundOn) return;
  // What arrived, handed over a little ahead of what is heard: the mixer's queue stays short
  // and the sound plays on without a gap while the file keeps coming.
  const std::uint64_t played = slot.soundFrom + sound->fedSoundPlayed(key).value_or(0);
  const std::uint64_t until =
      std::min<std::uint64_t>(audio->frames(), played + static_cast<std::uint64_t>(kSoundLeadSeconds * audio->sampleRate));
  if (until > slot.soundFed) {
    const auto channels = static_cast<std::size_t>(audio->channels);
    sound->feedSound(key, audio->samples.data() + slot.soundFed * channels, static_cast<std::size_t>(until - slot.soundFed));
    slot.soundFed = until;
  }
}

void ScriptHost::tickNetStreams(double seconds) {
  for (auto it = netStreams_.begin(); it != netStreams_.end();) {
    const std::uint32_t stream = it->first;
    std::shared_ptr<NetStreamSlot> slot = it->second;
    ++it;
    NetStreamPlayback& p = slot->playback;
    const std::uint64_t before = p.pictureVersion();
    // While its sound is heard the stream keeps to it; otherwise to the frames.
    std::optional<double> heard;
    if (slot->soundOn && context_.sound) {
      const int key = soundKey(stream);
      const std::optional<std::uint64_t> played = context_.sound->fedSoundPlayed(key);
      const sound::DecodedSound* audio = p.sound();
      if (!played || !audio) {
        slot->soundOn = false;  // stopped with the movie's sound
      } else if (p.soundComplete() && slot->soundFed >= audio->frames() && context_.sound->fedSoundQueued(key) == 0) {
        context_.sound->stopFedSound(key);  // heard to its end
        slot->soundOn = false;
      } else {
        heard = static_cast<double>(slot->soundFrom + *played) / audio->sampleRate;
      }
    }
    if (heard) p.setTime(p.soundStart() + *heard);
    else p.advance(seconds);
    updateNetStreamSound(stream, *slot);
    if (p.pictureVersion() != before) ++context_.changes;
    std::vector<NetStreamEvent> events = p.takeEvents();
    if (events.empty()) continue;
    avm1::Object* object = avm1::NetStreamObject(*vm_, stream);
    if (!object) continue;
    for (const NetStreamEvent& e : events) {
      switch (e.kind) {
        case NetStreamEvent::Kind::Status: {
          avm1::Object* info = vm_->newObject();
          vm_->set(info, "code", avm1::Value(e.code));
          vm_->set(info, "level", avm1::Value(e.level));
          vm_->callMethod(object, "onStatus", {avm1::Value(info)});
          break;
        }
        case NetStreamEvent::Kind::MetaData:
          vm_->callMethod(object, "onMetaData", {toScript(*vm_, e.data)});
          break;
        case NetStreamEvent::Kind::CuePoint:
          vm_->callMethod(object, "onCuePoint", {toScript(*vm_, e.data)});
          break;
      }
    }
  }
}

void ScriptHost::videoAttach(avm1::ClipId video, std::uint32_t stream) {
  if (VideoInstance* v = findVideo(video)) {
    v->stream = netStreams_.count(stream) ? stream : 0;
    v->clearedAt.reset();
    if (v->stream) netStreams_[v->stream]->playback.setDeblocking(deblockingLevel(v->deblocking));
    ++context_.changes;
  }
}

void ScriptHost::videoClear(avm1::ClipId video) {
  VideoInstance* v = findVideo(video);
  if (!v) return;
  auto it = netStreams_.find(v->stream);
  v->clearedAt = it == netStreams_.end() ? 0 : it->second->playback.pictureVersion();
  ++context_.changes;
}

const codec::Image* ScriptHost::streamPicture(const VideoInstance& video) const {
  auto it = netStreams_.find(video.stream);
  if (it == netStreams_.end()) return nullptr;
  const NetStreamPlayback& p = it->second->playback;
  if (video.clearedAt && *video.clearedAt == p.pictureVersion()) return nullptr;
  return p.picture();
}

std::optional<avm1::Value> ScriptHost::videoGet(avm1::ClipId video, const std::string& name) {
  VideoInstance* v = findVideo(video);
  if (!v) return std::nullopt;
  if (name == "width" || name == "height") {
    // The size of the stream's pictures; 0 until one is shown.
    const codec::Image* picture = streamPicture(*v);
    const int size = picture ? (name == "width" ? picture->width : picture->height) : 0;
    return avm1::Value(static_cast<double>(size));
  }
  if (name == "smoothing") return avm1::Value(v->smoothing.value_or(false));
  if (name == "deblocking") return avm1::Value(v->deblocking);
  return std::nullopt;
}

void ScriptHost::videoSet(avm1::ClipId video, const std::string& name, const avm1::Value& value) {
  VideoInstance* v = findVideo(video);
  if (!v) return;
  if (name == "smoothing") {
    v->smoothing = vm_->toBoolean(value);
  } else if (name == "deblocking") {
    v->deblocking = vm_->toNumber(value);
    auto it = netStreams_.find(v->stream);
    if (it != netStreams_.end()) it->second->playback.setDeblocking(deblockingLevel(v->deblocking));
  }
  ++context_.changes;
}

}  // namespace swf
