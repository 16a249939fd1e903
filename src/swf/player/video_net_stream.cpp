#include "swf/player/video_net_stream.h"

#include <algorithm>
#include <cmath>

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
  status("NetStream.Play.StreamNotFound", "error");
}

void NetStreamPlayback::open(std::vector<std::uint8_t> bytes) {
  if (state_ != State::Waiting) return;  // closed meanwhile
  bytes_ = std::move(bytes);
  if (!flv::readHeader(bytes_)) {
    bytes_.clear();
    return notFound();
  }
  index();
  sound_ = decodeFlvAudio(bytes_, soundStartMs_, kMaxSoundSamples);
  state_ = State::Playing;
  time_ = 0;
  ++soundVersion_;
  status("NetStream.Play.Start");
  // The whole file is here: the buffer is as full as it gets.
  status("NetStream.Buffer.Full");
  catchUp();
}

void NetStreamPlayback::index() {
  const auto header = flv::readHeader(bytes_);
  flv::TagReader reader(bytes_, *header);
  while (auto tag = reader.next()) {
    lastMs_ = std::max(lastMs_, tag->timeMs);
    if (tag->type == flv::TagType::Video) {
      const auto v = flv::readVideoData(tag->body);
      if (!v || v->frameType == 5 || !codec::isKnownVideoCodec(v->codecId)) continue;  // commands, AVC
      if (!codecId_) codecId_ = v->codecId;
      if (v->codecId != codecId_) continue;
      video_.push_back({tag->timeMs, tag->offset, v->key(), v->packet});
    } else if (tag->type == flv::TagType::Script) {
      scripts_.push_back({tag->timeMs, tag->body});
    }
  }
  // Tags are meant to come in time order; a file that says otherwise plays in file order.
  for (std::size_t i = 1; i < video_.size(); ++i) video_[i].timeMs = std::max(video_[i].timeMs, video_[i - 1].timeMs);
  if (codecId_) decoder_ = codec::VideoDecoder::create(static_cast<codec::VideoCodec>(codecId_), codec::Vp6CropByte::Leading, limits_);
  if (decoder_) codec::setVideoDeblocking(*decoder_, deblocking_);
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
    if (decoder_->decode(video_[i].packet, video_[i].key, picture_) == codec::VideoStatus::Ok) {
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
    auto data = flv::readScriptData(scripts_[nextScript_++].body);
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
  if (state_ == State::Playing && now >= lastMs_ && nextVideo_ >= video_.size() && nextScript_ >= scripts_.size()) {
    state_ = State::Stopped;
    status("NetStream.Buffer.Flush");
    status("NetStream.Play.Stop");
    status("NetStream.Buffer.Empty");
  }
}

void NetStreamPlayback::advance(double seconds) {
  if (state_ != State::Playing || !(seconds > 0)) return;
  time_ += seconds;
  catchUp();
}

void NetStreamPlayback::setTime(double seconds) {
  if (state_ != State::Playing || !(seconds >= time_)) return;
  time_ = seconds;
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
  if (bytes_.empty()) return;
  if (!std::isfinite(seconds) || seconds < 0 || seconds * 1000 > lastMs_) {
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
}

void NetStreamPlayback::setDeblocking(int level) {
  deblocking_ = level;
  if (decoder_) codec::setVideoDeblocking(*decoder_, level);
}

void NetStreamPlayback::close() {
  state_ = State::Idle;
  bytes_.clear();
  video_.clear();
  scripts_.clear();
  keyTable_.clear();
  decoder_.reset();
  hasPicture_ = false;
  sound_.reset();
  nextVideo_ = nextScript_ = 0;
  lastMs_ = 0;
  codecId_ = 0;
  time_ = 0;
  ++soundVersion_;
}

double NetStreamPlayback::bufferLength() const {
  if (state_ != State::Playing && state_ != State::Paused) return 0;
  return std::max(0.0, lastMs_ / 1000.0 - time_);
}

}  // namespace swf
