/*
 * Mixes event-sound instances and queued streams into 16-bit stereo at 44,100 Hz. mix() zeroes a
 * 32-bit accumulator, adds every instance and then every stream through its group's channel gains,
 * removes instances that have played all their loops (recording their handles for takeFinished),
 * and finally scales by the master gain and clamps into the output. Positions are 32.32 fixed
 * point in source frames, advanced by a step of source rate / 44100; when the step is not exactly
 * one, a shared SincFilter gives weights over the frames around the position, read straight from
 * the samples when all lie inside them and otherwise through a lookup that supplies the loop's
 * wrap-around or silence. weights_ and accumulator_ are scratch shared by all sounds, so calls
 * must not overlap.
 */
#include "swf/sound/sound_mixer.h"

#include <algorithm>
#include <cmath>

namespace swf::sound {
namespace {

// 1.0 in 32.32 fixed point; stepFor returns exactly this at 44,100 Hz.
constexpr std::uint64_t kOne = std::uint64_t{1} << 32;

// Envelope level (0..32768) at a position, linear between points, held before the first and
// after the last.
struct Levels {
  std::int32_t left, right;
};
// Needs a non-empty list sorted by position44 (startSound sorts it, mixInstance calls only when it
// is non-empty). Points at 0 (level 0) and 44100 (level 32768) give 8192 at position 11025.
Levels envelopeAt(const std::vector<EnvelopePoint>& points, double position44) {
  if (position44 <= points.front().position44) return {points.front().leftLevel, points.front().rightLevel};
  for (std::size_t i = 1; i < points.size(); ++i) {
    const EnvelopePoint& a = points[i - 1];
    const EnvelopePoint& b = points[i];
    if (position44 < b.position44) {
      const double t = (position44 - a.position44) / double(b.position44 - a.position44);
      return {static_cast<std::int32_t>(a.leftLevel + (b.leftLevel - a.leftLevel) * t),
              static_cast<std::int32_t>(a.rightLevel + (b.rightLevel - a.rightLevel) * t)};
    }
  }
  return {points.back().leftLevel, points.back().rightLevel};
}

// The filtered value of one channel: weights over `taps` interleaved frames from `frames`.
inline std::int32_t filtered(const float* weights, const std::int16_t* frames, std::size_t channels, int taps) {
  float sum = 0;
  for (int j = 0; j < taps; ++j) sum += weights[j] * static_cast<float>(frames[static_cast<std::size_t>(j) * channels]);
  return static_cast<std::int32_t>(std::lround(sum));
}

// The same where some of the frames lie outside the samples: `at(k)` gives frame k's samples,
// or nothing for silence.
template <typename FrameAt>
inline void filteredAt(const float* weights, std::int64_t first, int taps, std::size_t channels, FrameAt at,
                        std::int32_t& left, std::int32_t& right) {
  float l = 0, r = 0;
  for (int j = 0; j < taps; ++j) {
    if (const std::int16_t* frame = at(first + j)) {
      l += weights[j] * static_cast<float>(frame[0]);
      // For mono, channels - 1 is 0, so both outputs read the one sample.
      r += weights[j] * static_cast<float>(frame[channels - 1]);
    }
  }
  left = static_cast<std::int32_t>(std::lround(l));
  right = static_cast<std::int32_t>(std::lround(r));
}

constexpr ChannelGains kUnity{};

// A pair of input samples through a group's gains, added into the accumulator.
inline void accumulate(std::int32_t* acc, std::int32_t left, std::int32_t right, const ChannelGains& g) {
  // Unity gains skip the 64-bit multiplies.
  if (g == kUnity) {
    acc[0] += left;
    acc[1] += right;
    return;
  }
  // Gains are 16.16: with leftToLeft and rightToLeft both 32768, inputs 1000 and 3000 give (1000 *
  // 32768 + 3000 * 32768) >> 16 = 2000 on the left.
  acc[0] += static_cast<std::int32_t>((std::int64_t{left} * g.leftToLeft + std::int64_t{right} * g.rightToLeft) >> 16);
  acc[1] += static_cast<std::int32_t>((std::int64_t{left} * g.leftToRight + std::int64_t{right} * g.rightToRight) >> 16);
}

}  // namespace

// weights_ is sized for the widest filter, so no filter's weights() call outgrows it.
SoundMixer::SoundMixer() : weights_(2 * SincFilter::kMostHalfTaps) { finished_.reserve(kMaxInstances); }

std::uint64_t SoundMixer::stepFor(double sampleRate) {
  // NaN fails both comparisons and is also replaced, giving a step of kOne; 22050 Hz gives 0.5 *
  // 2^32 = 2^31.
  if (!(sampleRate >= 1000 && sampleRate <= 192000)) sampleRate = kMixRate;     // not a rate: play as is
  return static_cast<std::uint64_t>(std::llround(sampleRate / kMixRate * double(kOne)));
}

std::shared_ptr<const SincFilter> SoundMixer::filterFor(double sampleRate) {
  // At the mix rate samples are copied, with no filter.
  if (stepFor(sampleRate) == kOne) return nullptr;    // played sample for sample
  return SincFilter::shared(sampleRate, kMixRate);
}

bool SoundMixer::startSound(int id, std::shared_ptr<const DecodedSound> sound, const SoundInfo& info,
                             int group, std::uint32_t handle) {
  if (info.stop) {
    stopSound(id);
    return false;
  }
  if (!sound || sound->channels < 1 || sound->channels > 2 || sound->frames() == 0) return false;
  if (!(sound->sampleRate >= 1000 && sound->sampleRate <= 192000)) return false;
  if (info.noMultiple && isPlaying(id)) return false;
  Instance instance;
  instance.id = id;
  instance.group = group;
  instance.handle = handle;
  instance.step = stepFor(sound->sampleRate);
  instance.filter = filterFor(sound->sampleRate);
  const double per44 = sound->sampleRate / kMixRate;   // source frames per 44.1 kHz sample
  const std::uint64_t frames = sound->frames();
  // In and out points count 44.1 kHz samples: for a 22050 Hz sound, inPoint 44100 is source frame
  // 22050, clamped to the sound's length.
  instance.begin = info.inPoint ? std::min<std::uint64_t>(std::llround(*info.inPoint * per44), frames) : 0;
  instance.end = info.outPoint ? std::min<std::uint64_t>(std::llround(*info.outPoint * per44), frames) : frames;
  // An empty or reversed part starts nothing.
  if (instance.end <= instance.begin) return false;
  instance.position = instance.begin << 32;
  // A loop count of 0 or less plays once.
  instance.loopsLeft = std::max<int>(1, info.loopCount);
  instance.envelope = info.envelope;
  // Stable, so points at the same position keep their given order; envelopeAt needs them
  // ascending.
  std::stable_sort(instance.envelope.begin(), instance.envelope.end(),
                   [](const EnvelopePoint& a, const EnvelopePoint& b) { return a.position44 < b.position44; });
  instance.sound = std::move(sound);
  // At the limit the oldest instance is dropped without being reported as finished.
  if (instances_.size() >= kMaxInstances) instances_.erase(instances_.begin());
  instances_.push_back(std::move(instance));
  return true;
}

void SoundMixer::stopSound(int id) {
  std::erase_if(instances_, [id](const Instance& i) { return i.id == id; });
}

void SoundMixer::stopSounds(std::optional<int> id, const std::function<bool(int group)>& inScope) {
  std::erase_if(instances_, [&](const Instance& i) { return (!id || i.id == *id) && inScope(i.group); });
}

std::vector<std::uint32_t> SoundMixer::takeFinished() {
  std::vector<std::uint32_t> out(finished_.begin(), finished_.end());
  finished_.clear();
  return out;
}

std::optional<double> SoundMixer::instanceSeconds(std::uint32_t handle) const {
  for (const Instance& i : instances_)
    if (i.handle == handle && handle != 0)
      return static_cast<double>(i.position >> 32) / i.sound->sampleRate;
  return std::nullopt;
}

void SoundMixer::setGroupGains(const ChannelGains& others, std::vector<std::pair<int, ChannelGains>> groups) {
  otherGains_ = others;
  groupGains_ = std::move(groups);
}

const ChannelGains& SoundMixer::gainsOf(int group) const {
  // A group listed twice uses its first entry.
  for (const auto& [g, gains] : groupGains_)
    if (g == group) return gains;
  return otherGains_;
}

bool SoundMixer::isPlaying(int id) const {
  return std::any_of(instances_.begin(), instances_.end(), [id](const Instance& i) { return i.id == id; });
}

SoundMixer::Stream* SoundMixer::findStream(int id) {
  for (Stream& s : streams_)
    if (s.id == id) return &s;
  return nullptr;
}
const SoundMixer::Stream* SoundMixer::findStream(int id) const {
  for (const Stream& s : streams_)
    if (s.id == id) return &s;
  return nullptr;
}

void SoundMixer::streamStart(int stream, double sampleRate, int channels, std::optional<int> group) {
  // Restarting an existing id resets that stream in place rather than adding a second.
  Stream* s = findStream(stream);
  if (!s) {
    streams_.emplace_back();
    s = &streams_.back();
  }
  s->id = stream;
  s->group = group.value_or(stream);
  s->channels = channels == 2 ? 2 : 1;
  s->sampleRate = sampleRate;
  s->step = stepFor(sampleRate);
  s->filter = filterFor(sampleRate);
  s->phase = 0;
  s->queue.clear();
  s->readFrame = 0;
  s->played = 0;
}

void SoundMixer::streamPush(int stream, const std::int16_t* samples, std::size_t frames) {
  Stream* s = findStream(stream);
  if (!s || frames == 0) return;
  // Drop what was played before growing the queue, but for the frames the filter still reads
  // behind the one playing.
  const std::size_t history = s->filter ? static_cast<std::size_t>(s->filter->halfTaps()) : 0;
  // Compacts only once at least half the queued frames have played, keeping halfTaps frames behind
  // readFrame for the filter. With half 32, readFrame 600 and 1000 frames queued, 568 are dropped
  // and readFrame becomes 32.
  if (s->readFrame > history && s->readFrame * 2 >= s->queue.size() / static_cast<std::size_t>(s->channels)) {
    const std::size_t drop = s->readFrame - history;
    s->queue.erase(s->queue.begin(), s->queue.begin() + static_cast<std::ptrdiff_t>(drop * static_cast<std::size_t>(s->channels)));
    s->readFrame -= drop;
  }
  s->queue.insert(s->queue.end(), samples, samples + frames * static_cast<std::size_t>(s->channels));
}

void SoundMixer::streamClear(int stream) {
  std::erase_if(streams_, [stream](const Stream& s) { return s.id == stream; });
}

std::uint64_t SoundMixer::streamPosition(int stream) const {
  const Stream* s = findStream(stream);
  return s ? s->played : 0;
}

std::size_t SoundMixer::streamQueued(int stream) const {
  const Stream* s = findStream(stream);
  // readFrame never exceeds the queued frames, since mixStream clamps it.
  return s ? s->queue.size() / static_cast<std::size_t>(s->channels) - s->readFrame : 0;
}

void SoundMixer::stopAll() {
  instances_.clear();
  streams_.clear();
}

void SoundMixer::setMasterVolume(double gain) {
  // 16.16: a gain of 0.5 becomes 32768.
  masterGain_ = std::llround(std::clamp(gain, 0.0, 1.0) * 65536.0);
}

void SoundMixer::mixInstance(Instance& in, std::size_t frames, const ChannelGains& gains) {
  const DecodedSound& sound = *in.sound;
  const std::int16_t* data = sound.samples.data();
  const std::size_t ch = static_cast<std::size_t>(sound.channels);
  const double to44 = kMixRate / sound.sampleRate;
  std::int32_t* acc = accumulator_.data();
  const int taps = in.filter ? in.filter->taps() : 0;
  const int half = in.filter ? in.filter->halfTaps() : 0;
  const auto begin = static_cast<std::int64_t>(in.begin), end = static_cast<std::int64_t>(in.end);
  // Frame k of the part as it sounds: a later play follows the part's end, one more play
  // comes after it, and there is silence around it otherwise.
  const auto frameAt = [&](std::int64_t k) -> const std::int16_t* {
    const std::int64_t length = end - begin;
    if (k < begin) {
      if (!in.looped) return nullptr;
      // Frames before begin map back from end: with begin 10, end 20, k = 8 gives 20 - 1 - 1 = 18,
      // two frames before the part's start.
      k = end - 1 - (begin - 1 - k) % length;
    } else if (k >= end) {
      if (in.loopsLeft <= 1) return nullptr;
      // With begin 10, end 20, k = 21 gives 11, the second frame of the next play.
      k = begin + (k - end) % length;
    }
    return data + static_cast<std::size_t>(k) * ch;
  };
  for (std::size_t f = 0; f < frames; ++f) {
    std::uint64_t index = in.position >> 32;
    // With no loops left the position stays at or past end, which mix() takes as ended; the
    // remaining output frames get nothing from this instance.
    if (index >= in.end) {
      if (--in.loopsLeft <= 0) return;
      in.position = in.begin << 32;
      in.looped = true;
      index = in.begin;
    }
    std::int32_t left, right;
    if (!in.filter) {
      left = data[index * ch];
      right = data[index * ch + ch - 1];
    } else {
      // The low 32 bits of the position are the fraction between index and index + 1.
      in.filter->weights(static_cast<std::uint32_t>(in.position), weights_.data());
      const std::int64_t first = static_cast<std::int64_t>(index) - half + 1;
      // Fast path only when every tap frame lies inside [begin, end).
      if (first >= begin && first + taps <= end) {
        const std::int16_t* at = data + static_cast<std::size_t>(first) * ch;
        left = filtered(weights_.data(), at, ch, taps);
        right = ch == 2 ? filtered(weights_.data(), at + 1, ch, taps) : left;
      } else {
        filteredAt(weights_.data(), first, taps, ch, frameAt, left, right);
      }
    }
    if (!in.envelope.empty()) {
      // Envelope points count 44.1 kHz samples, so the source position is converted by to44; a
      // level of 32768 is unity under the shift by 15.
      const Levels levels = envelopeAt(in.envelope, double(in.position) / double(kOne) * to44);
      left = static_cast<std::int32_t>((std::int64_t{left} * levels.left) >> 15);
      right = static_cast<std::int32_t>((std::int64_t{right} * levels.right) >> 15);
    }
    accumulate(acc + 2 * f, left, right, gains);
    in.position += in.step;
  }
}

void SoundMixer::mixStream(Stream& s, std::size_t frames, const ChannelGains& gains) {
  const std::size_t ch = static_cast<std::size_t>(s.channels);
  const std::size_t queued = s.queue.size() / ch;
  const std::int16_t* data = s.queue.data();
  std::int32_t* acc = accumulator_.data();
  const int taps = s.filter ? s.filter->taps() : 0;
  const int half = s.filter ? s.filter->halfTaps() : 0;
  // Before the stream's start and beyond what is queued (its end, or the feeder running late)
  // the filter reads silence.
  const auto frameAt = [&](std::int64_t k) -> const std::int16_t* {
    return k < 0 || k >= static_cast<std::int64_t>(queued) ? nullptr : data + static_cast<std::size_t>(k) * ch;
  };
  // When the queue runs out the rest of the output gets nothing from this stream, and readFrame
  // waits for the next push.
  for (std::size_t f = 0; f < frames && s.readFrame < queued; ++f) {
    const std::size_t index = s.readFrame;
    std::int32_t left, right;
    if (!s.filter) {
      left = data[index * ch];
      right = data[index * ch + ch - 1];
    } else {
      s.filter->weights(static_cast<std::uint32_t>(s.phase), weights_.data());
      const std::int64_t first = static_cast<std::int64_t>(index) - half + 1;
      if (first >= 0 && first + taps <= static_cast<std::int64_t>(queued)) {
        const std::int16_t* at = data + static_cast<std::size_t>(first) * ch;
        left = filtered(weights_.data(), at, ch, taps);
        right = ch == 2 ? filtered(weights_.data(), at + 1, ch, taps) : left;
      } else {
        filteredAt(weights_.data(), first, taps, ch, frameAt, left, right);
      }
    }
    accumulate(acc + 2 * f, left, right, gains);
    s.phase += s.step;
    // Whole frames crossed this step: at 22050 Hz the step is 2^31, advancing one frame every two
    // outputs; at a rate above 44,100 Hz some steps advance two.
    const std::uint64_t whole = s.phase >> 32;
    s.phase &= kOne - 1;
    s.readFrame += whole;
    s.played += whole;
  }
  if (s.readFrame > queued) {   // a step of more than one frame ran past the end
    // played is reduced by the same overshoot, so streamPosition never counts frames that were not
    // queued.
    s.played -= s.readFrame - queued;
    s.readFrame = queued;
  }
}

void SoundMixer::mix(std::int16_t* out, std::size_t frames) {
  // Grows to the largest request and never shrinks, so later calls allocate nothing.
  if (accumulator_.size() < frames * 2) accumulator_.resize(frames * 2);
  std::fill(accumulator_.begin(), accumulator_.begin() + static_cast<std::ptrdiff_t>(frames * 2), 0);
  for (Instance& instance : instances_) mixInstance(instance, frames, gainsOf(instance.group));
  std::erase_if(instances_, [this](const Instance& i) {
    // Ended means past the part's end with no loop left, the state mixInstance returns in.
    const bool ended = (i.position >> 32) >= i.end && i.loopsLeft <= 1;
    // Bounded by the instances that can play at once, so the reservation holds them.
    if (ended && i.handle != 0 && finished_.size() < finished_.capacity()) finished_.push_back(i.handle);
    return ended;
  });
  for (Stream& stream : streams_) mixStream(stream, frames, gainsOf(stream.group));
  for (std::size_t i = 0; i < frames * 2; ++i) {
    // The 32-bit sum of many sounds can exceed 16 bits; after the master gain it is clamped, not
    // wrapped.
    const std::int64_t v = (std::int64_t{accumulator_[i]} * masterGain_) >> 16;
    out[i] = static_cast<std::int16_t>(std::clamp<std::int64_t>(v, -32768, 32767));
  }
}

}  // namespace swf::sound
