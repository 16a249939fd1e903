// The movie's sound mixer: event-sound instances and streaming sound, resampled to 44,100 Hz
// stereo 16-bit (band-limited, see SincFilter), mixed with clipping (never wrap-around) under a master volume.
//
// The player drives it: startSound/stopSound for the sound tags, their sound-info records and
// the sounds scripts start, stream*() for a timeline's streaming sound (fed block by block),
// mix() from the audio output, streamPosition() to let the picture follow the sound.
// Every sound belongs to a group (the timeline that started it; a stream's group is its
// stream id), and each group plays through its own channel gains (a script's volume, pan and
// transform) under the master volume. Not thread-safe: the caller serialises calls (the output
// thread and the player share it under one lock).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "swf/model/sound.h"
#include "swf/sound/sinc_filter.h"

namespace swf::sound {

inline constexpr int kMixRate = 44100;

// Decoded sound of a DefineSound character, shared by all its playing instances.
struct DecodedSound {
  double sampleRate = kMixRate;        // 5512.5, 11025, 22050, 44100 or an MP3 rate
  int channels = 1;                    // 1 or 2
  std::vector<std::int16_t> samples;   // interleaved
  std::size_t frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
};

// How much of each input channel a group's sound puts into each speaker, 65536 being all of
// it: a mono sound feeds both inputs.
struct ChannelGains {
  std::int32_t leftToLeft = 65536, rightToLeft = 0, leftToRight = 0, rightToRight = 65536;
  bool operator==(const ChannelGains&) const = default;
};

class SoundMixer {
 public:
  static constexpr std::size_t kMaxInstances = 64;  // oldest dropped beyond this

  SoundMixer();

  // Starts (or, with info.stop, stops) an instance of sound `id`. Returns true when an instance
  // started. An instance with a handle other than 0 is reported by takeFinished() once it
  // has played to its end (all its loops), never when it was stopped or dropped.
  bool startSound(int id, std::shared_ptr<const DecodedSound> sound, const SoundInfo& info,
                   int group = 0, std::uint32_t handle = 0);
  void stopSound(int id);
  // Stops the instances of groups in scope, of sound `id` only when given.
  void stopSounds(std::optional<int> id, const std::function<bool(int group)>& inScope);
  // Handles of the instances that ended since the last call, in the order they ended.
  std::vector<std::uint32_t> takeFinished();
  // Where the instance with `handle` is in its sound, in seconds from the sound's start;
  // nothing once it ended or was stopped.
  std::optional<double> instanceSeconds(std::uint32_t handle) const;
  bool isPlaying(int id) const;
  std::size_t playingInstances() const { return instances_.size(); }

  // Streaming sound of one timeline (`stream` tells timelines apart). Blocks are queued and
  // played in order; running dry plays silence until more comes. It plays through the gains
  // of `group`, by default its own id.
  void streamStart(int stream, double sampleRate, int channels, std::optional<int> group = std::nullopt);
  bool hasStream(int stream) const { return findStream(stream) != nullptr; }
  void streamPush(int stream, const std::int16_t* samples, std::size_t frames);
  void streamClear(int stream);   // stops it and drops what was queued
  // Frames of the stream's own rate played so far since streamStart.
  std::uint64_t streamPosition(int stream) const;
  // Frames queued and not yet played.
  std::size_t streamQueued(int stream) const;

  void stopAll();
  void setMasterVolume(double gain);    // 0..1
  // The channel gains of the groups listed; every other group plays through `others`.
  void setGroupGains(const ChannelGains& others, std::vector<std::pair<int, ChannelGains>> groups);

  // Mixes `frames` stereo frames (interleaved int16) into `out`, advancing everything.
  void mix(std::int16_t* out, std::size_t frames);

 private:
  struct Instance {
    int id = 0;
    int group = 0;
    std::uint32_t handle = 0;
    std::shared_ptr<const DecodedSound> sound;
    std::uint64_t position = 0;  // 32.32 fixed point, in source frames
    std::uint64_t step = 0;      // source frames per output frame, 32.32
    std::uint64_t begin = 0, end = 0;  // source frames of the [in, out) part
    int loopsLeft = 1;
    bool looped = false;  // a later play of the part: what comes before it is the part's end
    std::vector<EnvelopePoint> envelope;
    std::shared_ptr<const SincFilter> filter;  // none at the mix rate
  };
  struct Stream {
    int id = 0;
    int group = 0;
    int channels = 1;
    std::uint64_t step = 0;
    std::uint64_t phase = 0;  // fraction of a source frame, 32.32
    std::vector<std::int16_t> queue;  // interleaved; played from readFrame on
    std::size_t readFrame = 0;
    std::uint64_t played = 0;
    double sampleRate = kMixRate;
    std::shared_ptr<const SincFilter> filter;  // none at the mix rate
  };

  static std::uint64_t stepFor(double sampleRate);
  static std::shared_ptr<const SincFilter> filterFor(double sampleRate);
  void mixInstance(Instance& instance, std::size_t frames, const ChannelGains& gains);
  void mixStream(Stream& stream, std::size_t frames, const ChannelGains& gains);
  const ChannelGains& gainsOf(int group) const;
  Stream* findStream(int id);
  const Stream* findStream(int id) const;

  std::vector<Instance> instances_;
  std::vector<Stream> streams_;
  std::vector<std::int32_t> accumulator_;  // grows once to the largest mix() request
  std::vector<float> weights_;             // one position's filter weights, the widest filter's size
  std::int64_t masterGain_ = 65536;
  ChannelGains otherGains_;
  std::vector<std::pair<int, ChannelGains>> groupGains_;
  std::vector<std::uint32_t> finished_;  // reserved once: mix() does not allocate for it
};

}  // namespace swf::sound
