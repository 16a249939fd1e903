/*
 * Turns a movie's sound tags into mixer calls: event sounds from StartSound tags and button
 * transitions, a timeline's stream blocks, and sounds started or fed by scripts. Each movie seen
 * gets a Source holding its definitions, whose key fills the high bits of its mixer ids; decoded
 * event sounds are cached per source. The player thread decodes outside mutex_, then hands samples
 * and commands to the mixer under it. For streams, enterFrame decodes ahead of the shown frame and
 * records where each frame's samples end, and streamLead compares frames heard with frames shown.
 */
#include "swf/player/movie_sound.h"

#include <algorithm>
#include <cmath>

#include "swf/codec/sound_format.h"

namespace swf {

namespace {

// Stream blocks are queued this far ahead of the frame shown, so the output, which asks for a
// buffer at a time, always finds sound queued.
constexpr double kFeedAheadSeconds = 0.5;

// Kept between 1 and 120 so samples per frame stay finite: 44100 Hz at 24 fps gives 1837.5 per
// frame.
double rateOf(const Movie& movie) { return std::clamp(movie.header.frameRate, 1.0, 120.0); }

}  // namespace

// The own movie's source is made first and takes no key from the counter.
MovieSound::MovieSound(const Movie& movie) : movie_(movie), own_(sourceOf(movie)) {}

MovieSound::Source& MovieSound::sourceOf(const Movie& movie) {
  // try_emplace makes one entry per movie; later calls return it without reading the tags again.
  auto [it, added] = sources_.try_emplace(&movie);
  Source& source = it->second;
  if (!added) return source;
  source.movie = &movie;
  if (&movie != &movie_) {
    // Keys run 1 to 32767 and wrap: nextKey_ 32767 gives 32767 % 32767 + 1 = 1.
    source.key = nextKey_;
    nextKey_ = nextKey_ % 32767 + 1;  // 16 bits of character id below it, the sign kept clear
  }
  for (const Tag& t : movie.tags) {
    auto payload = movie.payload(t);
    if (t.code == tag::DefineSound) {
      // The first DefineSound of an id wins and soundOrder keeps that first order; for button
      // sounds the last record wins.
      if (auto d = readDefineSound(payload); d && source.soundTags.try_emplace(d->id, t).second)
        source.soundOrder.push_back(d->id);
    } else if (t.code == tag::DefineButtonSound) {
      if (auto b = readDefineButtonSound(payload)) source.buttonSounds.insert_or_assign(b->buttonId, *b);
    }
  }
  return source;
}

// Example: key 3 and id 7 give 3 << 16 | 7 = 196615.
int MovieSound::mixerId(const Movie& movie, std::uint16_t id) { return sourceOf(movie).key << 16 | id; }

void MovieSound::forgetMovie(const Movie& movie) {
  auto it = sources_.find(&movie);
  // The own movie's source stays, since own_ refers to it.
  if (it == sources_.end() || &it->second == &own_) return;
  {
    std::lock_guard lock(mutex_);
    // Its event sounds are stopped by the same ids mixerId gives, before the source and its tags
    // go.
    for (const auto& [id, tag] : it->second.soundTags) mixer_.stopSound(it->second.key << 16 | id);
  }
  sources_.erase(it);
}

void MovieSound::dropDecoded() {
  for (auto& [movie, source] : sources_) source.decoded.clear();
}

void MovieSound::note(const std::string& reason) {
  // Each reason is kept once, in the order first seen; empty reasons are ignored.
  if (!reason.empty() && std::find(reasons_.begin(), reasons_.end(), reason) == reasons_.end())
    reasons_.push_back(reason);
}

std::vector<std::string> MovieSound::silenceReasons() const {
  std::lock_guard lock(mutex_);
  return reasons_;
}

// Looks only at the own movie's buttons and makes no source.
const ButtonSoundRecord* MovieSound::buttonSounds(std::uint16_t buttonId) const {
  auto it = own_.buttonSounds.find(buttonId);
  return it == own_.buttonSounds.end() ? nullptr : &it->second;
}

const ButtonSoundRecord* MovieSound::buttonSounds(const Movie& movie, std::uint16_t buttonId) {
  Source& source = sourceOf(movie);
  auto it = source.buttonSounds.find(buttonId);
  return it == source.buttonSounds.end() ? nullptr : &it->second;
}

void MovieSound::setOutput(bool attached) {
  std::lock_guard lock(mutex_);
  attached_ = attached;
  // Detaching marks every stream not running, so entering the next frame restarts each stream.
  if (!attached) {
    mixer_.stopAll();
    for (auto& [id, s] : streams_) s.running = false;
  }
}

bool MovieSound::outputAttached() const {
  std::lock_guard lock(mutex_);
  return attached_;
}

void MovieSound::mix(std::int16_t* out, std::size_t frames) {
  std::lock_guard lock(mutex_);
  mixer_.mix(out, frames);
}

void MovieSound::setVolume(double gain) {
  std::lock_guard lock(mutex_);
  mixer_.setMasterVolume(std::clamp(gain, 0.0, 1.0));
}

void MovieSound::setOutputDelay(std::size_t frames) {
  std::lock_guard lock(mutex_);
  outputDelay_ = frames;
}

void MovieSound::silence() {
  std::lock_guard lock(mutex_);
  for (auto& [id, s] : streams_) {
    s.stoppedAt.reset();
    // A running stream remembers how far into its front frame it was heard, so a resume on that
    // frame skips what was played.
    if (s.running && s.startedInMixer) {
      const std::uint64_t played = notePlayed(id, s);
      // What the device holds can grow between two looks: never before the frame's start.
      if (!s.frameEnds.empty())
        s.stoppedAt = std::make_pair(s.frameEnds.front().frame, played > s.playedEnd ? played - s.playedEnd : 0);
    }
    s.running = false;
  }
  mixer_.stopAll();
}

void MovieSound::stopStream(int timeline) {
  std::lock_guard lock(mutex_);
  auto it = streams_.find(timeline);
  if (it == streams_.end()) return;
  // The stream's record stays, head included; forget erases it too.
  mixer_.streamClear(timeline);
  it->second.running = false;
}

void MovieSound::forget(int timeline) {
  std::lock_guard lock(mutex_);
  mixer_.streamClear(timeline);
  streams_.erase(timeline);
}

void MovieSound::enterFrame(int timeline, const Movie& movie, const TagTimeline& tags, std::uint32_t frame,
                            Entry how, bool playing) {
  // attached_ changes on this thread only, so it is read before the lock is taken.
  if (!attached_ || frame >= tags.frames.size()) return;
  // Everything is decoded before the lock is taken: event sounds, and the stream's blocks.
  std::vector<EventStart> events;
  Source& source = sourceOf(movie);
  const Frame& f = tags.frames[frame];
  // A resume re-enters the frame without starting its event sounds again.
  for (std::uint32_t i = f.firstTag; how != Entry::Resume && i < f.firstTag + f.tagCount && i < tags.tags.size(); ++i) {
    const Tag& t = tags.tags[i];
    if (t.code != tag::StartSound && t.code != tag::StartSound2) continue;
    // Event sounds are decoded here, outside the lock.
    if (auto record = readStartSound(t.code, movie.payload(t))) events.push_back(prepareEvent(source, *record));
  }
  Stream& s = streams_[timeline];  // streams are the player thread's own
  // The head is searched once per timeline, on first entry, and the result kept even when none was
  // found.
  if (!s.headSearched) findHead(s, movie, tags);
  // A jump discards where a stop left off, so a later resume starts that frame from its beginning.
  if (how == Entry::Jump) s.stoppedAt.reset();
  const bool streaming = s.head && playing;
  // Restarts on a jump or resume, or when the stream is not running; a running stream going to its
  // next frame only counts one more frame shown.
  const bool restart = streaming && (how != Entry::Next || !s.running);
  if (restart) {
    resetStream(s, frame, how == Entry::Resume);
  } else if (streaming) {
    ++s.framesShown;
  }
  if (streaming) {
    // Example: at 24 fps, ceil(24 * 0.5) = 12 frames past the shown one are decoded.
    const auto ahead = static_cast<std::uint32_t>(std::ceil(rateOf(movie_) * kFeedAheadSeconds));
    decodeAhead(s, frame, frame + ahead);
  }

  std::lock_guard lock(mutex_);
  for (const EventStart& e : events) startEvent(e, timeline);
  // Event sounds start even on a timeline with no stream head.
  if (!s.head) return;
  // Stopping clears what was queued and marks the stream not running, so playing again restarts
  // it.
  if (!playing) {
    if (s.running) mixer_.streamClear(timeline);
    s.running = false;
    return;
  }
  if (restart) {
    mixer_.streamClear(timeline);
    note(s.decoder->silenceReason());
  }
  handOver(timeline, s);
}

void MovieSound::findHead(Stream& s, const Movie& movie, const TagTimeline& tags) {
  s.headSearched = true;
  s.movie = &movie;
  s.tags = &tags;
  for (const Tag& t : tags.tags) {
    if (t.code != tag::SoundStreamHead && t.code != tag::SoundStreamHead2) continue;
    // The first head that reads is used; heads that fail to read are passed over.
    s.head = readSoundStreamHead(movie.payload(t));
    if (s.head) return;
  }
}

void MovieSound::resetStream(Stream& s, std::uint32_t frame, bool resume) {
  // A new decoder for each restart, so no decoder state carries over.
  s.decoder = std::make_unique<sound::StreamBlockDecoder>(s.head->fields, s.head->samplesPerBlock);
  s.running = true;
  s.fedToEnd = false;
  s.nextBlockFrame = frame;
  s.framesShown = 0;
  // The head's seek is applied only when the stream starts at frame 0.
  s.dropAtStart = frame == 0 && s.head->latencySeek > 0 ? static_cast<std::size_t>(s.head->latencySeek) : 0;
  // Playing on after a stop on the same frame: what was heard of it is not played again.
  s.heardAtStart = resume && s.stoppedAt && s.stoppedAt->first == frame ? static_cast<std::size_t>(s.stoppedAt->second) : 0;
  s.stoppedAt.reset();
  s.startedInMixer = false;
  s.startMixer = false;
  s.ready.clear();
}

void MovieSound::decodeAhead(Stream& s, std::uint32_t shownFrame, std::uint32_t throughFrame) {
  const TagTimeline& tags = *s.tags;
  std::vector<std::int16_t>& pcm = s.ready;
  pcm.clear();
  s.startMixer = false;
  frameSizes_.clear();
  std::uint32_t f = s.nextBlockFrame;
  const std::uint32_t firstFed = f;
  std::optional<std::uint32_t> firstBlock;
  // Decodes from the first frame not yet decoded through throughFrame, keeping in frameSizes_ each
  // frame's count of samples over all channels.
  for (; f <= throughFrame && f < tags.frames.size(); ++f) {
    const Frame& frame = tags.frames[f];
    const std::size_t before = pcm.size();
    for (std::uint32_t i = frame.firstTag; i < frame.firstTag + frame.tagCount && i < tags.tags.size(); ++i) {
      const Tag& t = tags.tags[i];
      if (t.code != tag::SoundStreamBlock) continue;
      auto payload = s.movie->payload(t);
      if (!firstBlock) firstBlock = f;
      s.decoder->decodeBlock(payload.data(), payload.size(), pcm);
    }
    frameSizes_.push_back(pcm.size() - before);
  }
  s.nextBlockFrame = f;
  // fedToEnd lets streamLead tell a finished sound from one that ran short.
  s.fedToEnd = f >= tags.frames.size();
  const std::size_t ch = static_cast<std::size_t>(s.decoder->channels());
  const double rate = s.decoder->sampleRate();
  std::size_t skipFrames = 0;  // fed frames before the first block: covered by the padding
  // Only the first batch that has sound sets the stream's origin; until a block is found nothing
  // is queued and the mixer stream is not started.
  if (!s.startedInMixer) {
    if (pcm.empty()) return;
    s.startMixer = true;
    s.startedInMixer = true;
    s.framesShown = 0;  // the sound's position 0 is the frame shown now
    s.framesPlayed = 0;
    s.queuedSamples = 0;
    s.playedEnd = 0;
    s.frameEnds.clear();
    // MP3 encoders put a delay before the sound; the head says how much of it to skip.
    const std::size_t drop = std::min(s.dropAtStart, frameSizes_[*firstBlock - firstFed] / ch);
    // The drop never reaches past the first block's frame, so a seek larger than it cannot eat
    // later frames.
    pcm.erase(pcm.begin(), pcm.begin() + static_cast<std::ptrdiff_t>(drop * ch));
    frameSizes_[*firstBlock - firstFed] -= drop * ch;
    s.dropAtStart = 0;
    // Frames before the first block are silent: the sound starts with its own frame.
    const auto perFrame = static_cast<std::size_t>(std::lround(rate / rateOf(movie_)));
    for (std::uint32_t silent = shownFrame; silent < *firstBlock; ++silent) {
      s.queuedSamples += perFrame;
      s.frameEnds.push_back({silent, s.queuedSamples});
    }
    // Silence for the frames from the shown one to the first block; shown 3 and first block 5 give
    // two frames of padding, whose ends the loop above recorded.
    pcm.insert(pcm.begin(), (*firstBlock - std::min(shownFrame, *firstBlock)) * perFrame * ch, 0);
    skipFrames = *firstBlock - firstFed;
  }
  // Each frame's end is the running total of samples per channel queued, which notePlayed compares
  // with the mixer's position.
  for (std::size_t i = skipFrames; i < frameSizes_.size(); ++i) {
    s.queuedSamples += frameSizes_[i] / ch;
    s.frameEnds.push_back({firstFed + static_cast<std::uint32_t>(i), s.queuedSamples});
  }
  // Example: heardAtStart 300 with the first frame ending at 1838 removes 300 samples per channel
  // and moves every end back by 300.
  if (s.heardAtStart > 0 && !s.frameEnds.empty() && s.frameEnds.front().end > 0) {
    // Less than the first frame: the picture still waits for the rest of it.
    const std::size_t heard = std::min<std::size_t>(s.heardAtStart, s.frameEnds.front().end - 1);
    pcm.erase(pcm.begin(), pcm.begin() + static_cast<std::ptrdiff_t>(std::min(heard * ch, pcm.size())));
    for (FrameEnd& e : s.frameEnds) e.end -= heard;
    s.queuedSamples -= heard;
  }
  // Used once: later batches of the same run skip nothing.
  s.heardAtStart = 0;
}

void MovieSound::handOver(int timeline, Stream& s) {
  const std::size_t ch = static_cast<std::size_t>(s.decoder->channels());
  // The mixer stream is started with the first batch of sound, at the decoder's rate and channel
  // count.
  if (s.startMixer) mixer_.streamStart(timeline, s.decoder->sampleRate(), static_cast<int>(ch));
  s.startMixer = false;
  // streamPush takes frames, hence the division by channels.
  if (!s.ready.empty()) mixer_.streamPush(timeline, s.ready.data(), s.ready.size() / ch);
  s.ready.clear();
}

std::uint64_t MovieSound::notePlayed(int timeline, Stream& s) {
  // A frame counts as heard once its last sample is played; frames without sound pass with
  // the frame before them.
  const std::uint64_t mixed = mixer_.streamPosition(timeline);
  // outputDelay_ is in mix-rate frames and is converted to the stream's rate: a stream at half the
  // mix rate counts a delay of 2048 as 1024.
  const auto delay = static_cast<std::uint64_t>(static_cast<double>(outputDelay_) * s.decoder->sampleRate() / sound::kMixRate);
  const std::uint64_t played = mixed > delay ? mixed - delay : 0;
  std::size_t done = 0;
  while (done < s.frameEnds.size() && s.frameEnds[done].end <= played) ++done;
  // playedEnd keeps the end of the last frame heard, which silence subtracts from the position.
  if (done > 0) s.playedEnd = s.frameEnds[done - 1].end;
  s.frameEnds.erase(s.frameEnds.begin(), s.frameEnds.begin() + static_cast<std::ptrdiff_t>(done));
  s.framesPlayed += static_cast<std::int64_t>(done);
  return played;
}

std::optional<std::int64_t> MovieSound::streamLead(int timeline) {
  std::lock_guard lock(mutex_);
  if (!attached_) return std::nullopt;
  auto it = streams_.find(timeline);
  if (it == streams_.end() || !it->second.running || !it->second.startedInMixer) return std::nullopt;
  Stream& s = it->second;
  if (s.fedToEnd && mixer_.streamQueued(timeline) == 0) return std::nullopt;   // the sound is over
  notePlayed(timeline, s);
  // Frames heard minus frames shown: positive when the sound leads the picture, negative when it
  // lags.
  return s.framesPlayed - s.framesShown;
}

std::shared_ptr<const sound::DecodedSound> MovieSound::decoded(Source& source, std::uint16_t id) {
  // Only the player's thread decodes, and never under the lock: the cache is its own.
  if (auto it = source.decoded.find(id); it != source.decoded.end()) return it->second;
  std::shared_ptr<const sound::DecodedSound> result;
  if (auto t = source.soundTags.find(id); t != source.soundTags.end()) {
    // Counts each decode made from this path.
    ++decodedOnStart_;
    result = decode(*source.movie, t->second);
  }
  source.decoded[id] = result;  // a sound that does not decode is not tried again
  return result;
}

std::shared_ptr<const sound::DecodedSound> MovieSound::decode(const Movie& movie, const Tag& defineSound) {
  auto d = readDefineSound(movie.payload(defineSound));
  if (!d) return nullptr;
  // Decoding runs unlocked; the lock is taken only to note a silence reason.
  auto r = sound::decodeDefineSound(d->fields, d->sampleCount, d->data.data(), d->data.size());
  std::lock_guard lock(mutex_);
  note(r.silenceReason);
  return r.sound;
}

void MovieSound::decodeEventSoundsAhead(const std::function<bool(std::size_t bytes)>& mayHold) {
  // Goes through the own movie's sounds in definition order; mayHold is asked each one's largest
  // size, and a refusal skips only that sound.
  for (std::uint16_t id : own_.soundOrder) {
    if (own_.decoded.count(id)) continue;
    const Tag& t = own_.soundTags.at(id);
    auto d = readDefineSound(movie_.payload(t));
    if (!d) continue;
    // What decoding gives at most: the tag's count of samples in each channel.
    const std::size_t bytes = static_cast<std::size_t>(d->sampleCount) * (d->fields.stereo ? 2 : 1) * sizeof(std::int16_t);
    if (!mayHold(bytes)) continue;
    // A sound that fails to decode is stored as null and not tried again here.
    own_.decoded[id] = decode(movie_, t);
  }
}

std::size_t MovieSound::decodedBytes() const {
  std::size_t n = 0;
  for (const auto& [movie, source] : sources_)
    for (const auto& [id, sound] : source.decoded)
      if (sound) n += sound->samples.size() * sizeof(std::int16_t);
  return n;
}

MovieSound::EventStart MovieSound::prepareEvent(Source& source, const StartSoundRecord& record) {
  EventStart e{record, source.key << 16 | record.soundId, nullptr};
  // Stop records and class-named sounds decode nothing; startEvent handles them by id or with a
  // note.
  if (record.className.empty() && !record.info.stop) e.sound = decoded(source, record.soundId);
  return e;
}

void MovieSound::startEvent(const EventStart& e, int group) {
  if (!e.record.className.empty()) {
    note("a sound named by class plays only with the movie's scripts");
    return;
  }
  if (e.record.info.stop) {
    mixer_.stopSound(e.mixerId);
    return;
  }
  if (e.sound) mixer_.startSound(e.mixerId, e.sound, e.record.info, group);
}

void MovieSound::buttonTransition(const Movie& movie, std::uint16_t buttonId, int change) {
  // change picks one of the four sound entries of the button's record; anything outside 0..3 is
  // ignored.
  if (!attached_ || change < 0 || change > 3) return;
  Source& source = sourceOf(movie);
  auto it = source.buttonSounds.find(buttonId);
  if (it == source.buttonSounds.end()) return;
  const ButtonSoundRecord::Entry& entry = it->second.sounds[static_cast<std::size_t>(change)];
  // A sound id of 0 means no sound for that transition.
  if (entry.soundId == 0) return;
  StartSoundRecord record;
  record.soundId = entry.soundId;
  record.info = entry.info;
  const EventStart e = prepareEvent(source, record);
  std::lock_guard lock(mutex_);
  startEvent(e, 0);  // a button's sound counts as the root's
}

std::shared_ptr<const sound::DecodedSound> MovieSound::eventSound(const Movie& movie, std::uint16_t id) {
  return decoded(sourceOf(movie), id);
}

bool MovieSound::startScriptSound(int id, std::shared_ptr<const sound::DecodedSound> sound,
                                  double offsetSeconds, int loops, int group, std::uint32_t handle) {
  if (!attached_ || !sound) return false;
  sound::SoundInfo info;
  if (offsetSeconds > 0) {
    // Seconds become a count of mix-rate samples, capped at 4e9 so the value fits the 32-bit
    // in-point.
    const double at = std::min(offsetSeconds * sound::kMixRate, 4e9);  // past the end: nothing plays
    info.inPoint = static_cast<std::uint32_t>(at);
  }
  // Loop counts below 1 play once, and those above 65535 are capped.
  info.loopCount = static_cast<std::uint16_t>(std::clamp(loops, 1, 65535));
  std::lock_guard lock(mutex_);
  return mixer_.startSound(id, std::move(sound), info, group, handle);
}

void MovieSound::stopEventSounds(std::optional<int> id, const std::function<bool(int group)>& inScope) {
  std::lock_guard lock(mutex_);
  mixer_.stopSounds(id, inScope);
}

std::vector<std::uint32_t> MovieSound::takeFinished() {
  std::lock_guard lock(mutex_);
  return mixer_.takeFinished();
}

std::optional<double> MovieSound::scriptSoundSeconds(std::uint32_t handle) const {
  std::lock_guard lock(mutex_);
  return mixer_.instanceSeconds(handle);
}

void MovieSound::setGroupGains(const sound::ChannelGains& others,
                               std::vector<std::pair<int, sound::ChannelGains>> groups) {
  std::lock_guard lock(mutex_);
  mixer_.setGroupGains(others, std::move(groups));
}

bool MovieSound::startFedSound(int key, double sampleRate, int channels, int group) {
  std::lock_guard lock(mutex_);
  // Refused while no output is attached, answering false.
  if (!attached_) return false;
  mixer_.streamStart(key, sampleRate, channels, group);
  return true;
}

void MovieSound::feedSound(int key, const std::int16_t* samples, std::size_t frames) {
  std::lock_guard lock(mutex_);
  mixer_.streamPush(key, samples, frames);
}

std::optional<std::uint64_t> MovieSound::fedSoundPlayed(int key) const {
  std::lock_guard lock(mutex_);
  // A key with no stream answers nothing rather than 0.
  if (!mixer_.hasStream(key)) return std::nullopt;
  return mixer_.streamPosition(key);
}

std::size_t MovieSound::fedSoundQueued(int key) const {
  std::lock_guard lock(mutex_);
  return mixer_.streamQueued(key);
}

void MovieSound::stopFedSound(int key) {
  std::lock_guard lock(mutex_);
  mixer_.streamClear(key);
}

}  // namespace swf
