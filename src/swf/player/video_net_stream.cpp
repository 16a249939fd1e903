#include "swf/player/video_net_stream.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "swf/codec/video_deblock.h"

namespace swf {

NetStreamPlayback::NetStreamPlayback(const codec::VideoLimits& limits) : limits_(limits) {}
NetStreamPlayback::~NetStreamPlayback() = default;

void NetStreamPlayback::status(const char* code, const char* level) {
  NetStreamEvent e;
  e.code = code;
  e.level = level;
  events_.push_back(std::move(e));
}

std::vector<NetStreamEvent> NetStreamPlayback::takeEvents() {
  std::vector<NetStreamEvent> out;
  out.swap(events_);
  return out;
}

void NetStreamPlayback::requested() {
  close();
  state_ = State::Waiting;
}

void NetStreamPlayback::notFound() {
  state_ = State::Stopped;
  ended_ = true;
  status("NetStream.Play.StreamNotFound", "error");
}

void NetStreamPlayback::open(std::vector<std::uint8_t> bytes) {
  if (state_ != State::Waiting || !bytes_.empty()) return;  // closed meanwhile
  if (bytes.size() > kMaxFileBytes) bytes.resize(kMaxFileBytes);
  // The whole file: taken as it is rather than copied.
  bytes_.swap(bytes);
  append({}, bytes_.size());
  finish(true);
}

void NetStreamPlayback::append(std::span<const std::uint8_t> chunk, std::optional<std::uint64_t> total) {
  if (state_ == State::Idle || ended_ || (state_ == State::Stopped && !started_)) return;
  if (total) total_ = total;
  const std::size_t room = kMaxFileBytes - bytes_.size();
  if (chunk.size() > room) chunk = chunk.first(room);
  // The file's size, when the server told it (and it is not huge), is reserved once; otherwise
  // the buffer grows by doubling, so the bytes move only a logarithmic number of times.
  constexpr std::uint64_t kMaxReserve = 32u << 20;
  if (total_ && bytes_.capacity() < *total_ && *total_ <= kMaxReserve) bytes_.reserve(static_cast<std::size_t>(*total_));
  bytes_.insert(bytes_.end(), chunk.begin(), chunk.end());
  if (!header_) {
    static constexpr std::uint8_t kSignature[3] = {'F', 'L', 'V'};
    const std::size_t n = std::min<std::size_t>(bytes_.size(), 3);
    if (!std::equal(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(n), kSignature)) {
      bytes_.clear();
      return notFound();
    }
    if (bytes_.size() < 9) return;
    header_ = flv::readHeader(bytes_);
    if (!header_) {
      bytes_.clear();
      return notFound();
    }
    readAt_ = std::uint64_t{header_->dataOffset} + 4;
    state_ = State::Playing;
    started_ = true;
    buffering_ = true;
    time_ = 0;
    ++soundVersion_;
    status("NetStream.Play.Start");
  }
  index();
  checkBuffer();
  catchUp();
}

void NetStreamPlayback::finish(bool complete) {
  if (state_ == State::Idle || ended_) return;
  if (!started_) {
    // Nothing that reads as FLV came: a missing file, or a header cut short.
    bytes_.clear();
    return notFound();
  }
  ended_ = true;
  if (!complete) {
    // What arrived plays on from where it was; the stream ends at the end of it.
    status("NetStream.Play.Failed", "error");
  }
  checkBuffer();
  catchUp();
}

void NetStreamPlayback::index() {
  flv::TagReader reader(bytes_, readAt_);
  const std::size_t firstNew = video_.size();
  while (auto tag = reader.next()) {
    readAt_ = reader.position();
    lastMs_ = std::max(lastMs_, tag->timeMs);
    const auto at = static_cast<std::size_t>(tag->body.data() - bytes_.data());
    if (tag->type == flv::TagType::Video) {
      const auto v = flv::readVideoData(tag->body);
      if (!v || v->frameType == 5 || !codec::isKnownVideoCodec(v->codecId)) continue;  // commands, AVC
      if (!codecId_) {
        codecId_ = v->codecId;
        decoder_ = codec::VideoDecoder::create(static_cast<codec::VideoCodec>(codecId_), codec::Vp6CropByte::Leading, limits_);
        if (decoder_) codec::setVideoDeblocking(*decoder_, deblocking_);
      }
      if (v->codecId != codecId_) continue;
      video_.push_back({tag->timeMs, tag->offset, v->key(), at + 1, v->packet.size()});
    } else if (tag->type == flv::TagType::Script) {
      scripts_.push_back({tag->timeMs, at, tag->body.size()});
    } else if (const auto a = flv::readAudioData(tag->body)) {
      if (!audio_) audio_ = std::make_unique<FlvAudioDecoder>(kMaxSoundSamples);
      audio_->feed(*a, tag->timeMs);
      lastAudioMs_ = tag->timeMs;
    }
  }
  // Tags are meant to come in time order; a file that says otherwise plays in file order.
  for (std::size_t i = std::max<std::size_t>(firstNew, 1); i < video_.size(); ++i)
    video_[i].timeMs = std::max(video_[i].timeMs, video_[i - 1].timeMs);
}

double NetStreamPlayback::arrivedMs() const {
  if (ended_) return std::numeric_limits<double>::infinity();
  double ms = lastMs_;
  // The sound is heard to its last sample: while it is still coming (its tags keep up with the
  // others), the buffer holds no more than it.
  const sound::DecodedSound* s = sound();
  if (s && std::uint64_t{lastAudioMs_} + 1000 >= lastMs_)
    ms = std::min(ms, audio_->startMs() + 1000.0 * static_cast<double>(s->frames()) / s->sampleRate);
  return ms;
}

double NetStreamPlayback::bufferLength() const {
  if (state_ != State::Playing && state_ != State::Paused) return 0;
  return std::max(0.0, std::min(static_cast<double>(lastMs_), arrivedMs()) / 1000.0 - time_);
}

void NetStreamPlayback::setBufferTime(double seconds) {
  bufferTime_ = seconds > 0 ? seconds : 0;
  checkBuffer();
}

void NetStreamPlayback::checkBuffer() {
  if (!buffering_ || (state_ != State::Playing && state_ != State::Paused)) return;
  const double ahead = arrivedMs() / 1000.0 - time_;
  if (!ended_ && !(ahead > 0 && ahead >= bufferTime_)) return;
  buffering_ = false;
  ++soundVersion_;  // the sound goes on from the clock
  status("NetStream.Buffer.Full");
}

std::size_t NetStreamPlayback::keyFrameBefore(std::uint32_t ms) const {
  std::size_t key = 0;
  for (std::size_t i = 0; i < video_.size() && video_[i].timeMs <= ms; ++i)
    if (video_[i].key) key = i;
  return key;
}

void NetStreamPlayback::decodeFrom(std::size_t key, std::size_t through) {
  if (!decoder_) return;
  for (std::size_t i = key; i <= through && i < video_.size(); ++i)
    if (decoder_->decode(bytesAt(video_[i].at, video_[i].size), video_[i].key, picture_) == codec::VideoStatus::Ok) {
      hasPicture_ = true;
      ++pictureVersion_;
    }
  nextVideo_ = through + 1;
}

void NetStreamPlayback::catchUp() {
  if (state_ != State::Playing && state_ != State::Paused) return;
  // To the nearest millisecond, so that times summed from frame intervals land on the tags'.
  const auto now = static_cast<std::uint32_t>(std::min(std::floor(time_ * 1000.0 + 0.5), 4294967295.0));
  std::size_t due = nextVideo_;
  while (due < video_.size() && video_[due].timeMs <= now) ++due;
  if (due > nextVideo_) decodeFrom(nextVideo_, due - 1);
  while (nextScript_ < scripts_.size() && scripts_[nextScript_].timeMs <= now) {
    const ScriptPacket& packet = scripts_[nextScript_++];
    auto data = flv::readScriptData(bytesAt(packet.at, packet.size));
    if (!data) continue;
    NetStreamEvent e;
    if (data->name == "onMetaData") {
      e.kind = NetStreamEvent::Kind::MetaData;
      // Its key frame table, when a tool wrote one, is where seeks land.
      if (const flv::AmfValue* frames = data->value.member("keyframes")) {
        const flv::AmfValue* times = frames->member("times");
        const flv::AmfValue* places = frames->member("filepositions");
        if (times && places && times->elements.size() == places->elements.size()) {
          keyTable_.clear();
          for (std::size_t i = 0; i < times->elements.size(); ++i)
            keyTable_.emplace_back(times->elements[i].number, static_cast<std::uint64_t>(std::max(0.0, places->elements[i].number)));
        }
      }
    } else if (data->name == "onCuePoint") {
      e.kind = NetStreamEvent::Kind::CuePoint;
    } else {
      continue;
    }
    e.data = std::move(data->value);
    events_.push_back(std::move(e));
  }
  if (state_ != State::Playing || buffering_) return;
  if (ended_) {
    if (now >= lastMs_ && nextVideo_ >= video_.size() && nextScript_ >= scripts_.size()) {
      state_ = State::Stopped;
      status("NetStream.Buffer.Flush");
      status("NetStream.Play.Stop");
      status("NetStream.Buffer.Empty");
    }
  } else if (time_ * 1000.0 + 0.5 >= arrivedMs()) {
    // Played all that arrived: the clock waits until the buffer fills again.
    buffering_ = true;
    status("NetStream.Buffer.Empty");
  }
}

void NetStreamPlayback::advance(double seconds) {
  if (!playing() || !(seconds > 0)) return;
  // Not past what arrived: the picture there is the last one until more comes.
  time_ = std::min(time_ + seconds, std::max(time_, arrivedMs() / 1000.0));
  catchUp();
}

void NetStreamPlayback::setTime(double seconds) {
  if (!playing() || !(seconds >= time_)) return;
  time_ = std::min(seconds, std::max(time_, arrivedMs() / 1000.0));
  catchUp();
}

void NetStreamPlayback::pause(std::optional<bool> paused) {
  const bool want = paused.value_or(state_ != State::Paused);
  if (want && state_ == State::Playing) {
    state_ = State::Paused;
    status("NetStream.Pause.Notify");
  } else if (!want && state_ == State::Paused) {
    state_ = State::Playing;
    ++soundVersion_;
    status("NetStream.Unpause.Notify");
  }
}

void NetStreamPlayback::seek(double seconds) {
  if (state_ != State::Playing && state_ != State::Paused && state_ != State::Stopped) return;
  if (!started_) return;
  // Only within what has arrived: a web file is not fetched from the middle.
  if (!std::isfinite(seconds) || seconds < 0 || seconds * 1000 > std::min(static_cast<double>(lastMs_), arrivedMs())) {
    status("NetStream.Seek.InvalidTime", "error");
    return;
  }
  const auto ms = static_cast<std::uint32_t>(seconds * 1000);
  std::size_t key = keyFrameBefore(ms);
  // The file's own table, when there is one, names the key frame's place.
  for (auto it = keyTable_.rbegin(); it != keyTable_.rend(); ++it) {
    if (it->first > seconds) continue;
    auto found = std::find_if(video_.begin(), video_.end(), [&](const VideoPacket& v) { return v.offset == it->second; });
    if (found != video_.end() && found->key) key = static_cast<std::size_t>(found - video_.begin());
    break;
  }
  time_ = video_.empty() ? seconds : video_[key].timeMs / 1000.0;
  if (decoder_) decoder_->reset();
  if (!video_.empty()) decodeFrom(key, key);
  // Script data from the landing time on is handed over again as it comes.
  const double landedMs = time_ * 1000;
  nextScript_ = static_cast<std::size_t>(
      std::find_if(scripts_.begin(), scripts_.end(), [&](const ScriptPacket& s) { return s.timeMs > landedMs; }) -
      scripts_.begin());
  if (state_ == State::Stopped) state_ = State::Playing;
  ++soundVersion_;
  status("NetStream.Seek.Notify");
  checkBuffer();
}

void NetStreamPlayback::setDeblocking(int level) {
  deblocking_ = level;
  if (decoder_) codec::setVideoDeblocking(*decoder_, level);
}

void NetStreamPlayback::close() {
  state_ = State::Idle;
  started_ = buffering_ = ended_ = false;
  std::vector<std::uint8_t>().swap(bytes_);
  total_.reset();
  header_.reset();
  readAt_ = 0;
  video_.clear();
  scripts_.clear();
  audio_.reset();
  keyTable_.clear();
  decoder_.reset();
  hasPicture_ = false;
  nextVideo_ = nextScript_ = 0;
  lastMs_ = lastAudioMs_ = 0;
  codecId_ = 0;
  time_ = 0;
  ++soundVersion_;
}

}  // namespace swf
