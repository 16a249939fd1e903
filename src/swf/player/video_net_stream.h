// One NetStream's playback of an FLV file: the file's tags indexed as its bytes arrive (a web
// file plays while it downloads, a local one arrives whole), a clock of its own (moved by the
// frames or, while its sound is heard, by the sound), the picture due at that time decoded from
// the key frame before it, script data (onMetaData, onCuePoint) handed over as its time comes,
// and the status events of playing, buffering, seeking and ending.
// Portable; the script host turns the events into calls on the script's NetStream object.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "swf/codec/image.h"
#include "swf/codec/video_decoder.h"
#include "swf/flv/amf0.h"
#include "swf/flv/flv_reader.h"
#include "swf/sound/sound_mixer.h"

namespace swf {

struct NetStreamEvent {
  enum class Kind : std::uint8_t { Status, MetaData, CuePoint };
  Kind kind = Kind::Status;
  std::string code;   // Status: "NetStream.Play.Start", ...
  std::string level;  // Status: "status" or "error"
  flv::AmfValue data;  // MetaData and CuePoint: the handler's argument
};

// An FLV file's audio tags decoded as they come, into one sound in the format of the first
// (MP3, ADPCM, PCM and Nellymoser; tags of another format are left out), at most `maxSamples`.
class FlvAudioDecoder {
 public:
  explicit FlvAudioDecoder(std::size_t maxSamples);
  ~FlvAudioDecoder();
  void feed(const flv::AudioData& audio, std::uint32_t timeMs);
  // The samples so far; nullptr while there are none or the format is not one we decode.
  const sound::DecodedSound* sound() const;
  std::shared_ptr<sound::DecodedSound> take();
  std::uint32_t startMs() const { return startMs_; }  // the time of the first audio tag

 private:
  struct Codecs;
  std::size_t maxSamples_;
  std::shared_ptr<sound::DecodedSound> out_ = std::make_shared<sound::DecodedSound>();
  std::unique_ptr<Codecs> codecs_;
  std::uint32_t startMs_ = 0;
  bool started_ = false, foreign_ = false;
};

// The whole audio track of an FLV file as one sound; nullptr when the file has no audio we
// decode. `startMs` is the time of its first audio tag.
std::shared_ptr<const sound::DecodedSound> decodeFlvAudio(std::span<const std::uint8_t> file, std::uint32_t& startMs,
                                                          std::size_t maxSamples);

class NetStreamPlayback {
 public:
  explicit NetStreamPlayback(const codec::VideoLimits& limits = {});
  ~NetStreamPlayback();

  // play(): bytes are on their way. They arrive in pieces (append(), each after the one
  // before, with the file's size when the server told it) and end with finish(): complete, or
  // cut off by a failed download. open() gives a whole file at once. A file that is no FLV is
  // "not found", and so is one that notFound() says will not come.
  void requested();
  void append(std::span<const std::uint8_t> chunk, std::optional<std::uint64_t> total = std::nullopt);
  void finish(bool complete);
  void open(std::vector<std::uint8_t> bytes);
  void notFound();
  void pause(std::optional<bool> paused);  // nothing: toggles
  void seek(double seconds);
  void close();
  void setBufferTime(double seconds);
  // The deblocking level of the Video showing it (see codec::setVideoDeblocking).
  void setDeblocking(int level);

  // The clock: while playing, moves by `seconds`; or is set to the time its sound is at.
  void advance(double seconds);
  void setTime(double seconds);

  std::vector<NetStreamEvent> takeEvents();
  // The picture due now; nullptr before the first one.
  const codec::Image* picture() const { return hasPicture_ ? &picture_ : nullptr; }
  std::uint64_t pictureVersion() const { return pictureVersion_; }

  double time() const { return time_; }
  double bufferTime() const { return bufferTime_; }
  // Seconds of the file ahead of the clock that have arrived.
  double bufferLength() const;
  std::uint64_t bytesLoaded() const { return bytes_.size(); }
  // The size the server announced; until then (or without it) what has arrived.
  std::uint64_t bytesTotal() const { return total_ ? *total_ : bytes_.size(); }
  // The clock runs: playing, and not waiting for the buffer to fill.
  bool playing() const { return state_ == State::Playing && !buffering_; }
  // The audio track decoded so far and where it starts; nullptr while there is none. No more
  // samples come once soundComplete(). The sound restarts whenever soundVersion() changes (a
  // seek, a pause ending, the buffer filling again, a new play).
  const sound::DecodedSound* sound() const { return audio_ ? audio_->sound() : nullptr; }
  bool soundComplete() const { return ended_; }
  double soundStart() const { return audio_ ? audio_->startMs() / 1000.0 : 0; }
  std::uint32_t soundVersion() const { return soundVersion_; }

  static constexpr std::size_t kMaxSoundSamples = 44100u * 2 * 60 * 20;  // 20 minutes of stereo
  static constexpr std::size_t kMaxFileBytes = 256u << 20;  // more than this is left unread

 private:
  enum class State : std::uint8_t { Idle, Waiting, Playing, Paused, Stopped };
  // Tags are kept as places in the file: its bytes move as they grow.
  struct VideoPacket {
    std::uint32_t timeMs = 0;
    std::uint64_t offset = 0;  // of the tag
    bool key = false;
    std::size_t at = 0, size = 0;  // the codec's packet
  };
  struct ScriptPacket {
    std::uint32_t timeMs = 0;
    std::size_t at = 0, size = 0;
  };
  std::span<const std::uint8_t> bytesAt(std::size_t at, std::size_t size) const {
    return std::span<const std::uint8_t>(bytes_).subspan(at, size);
  }
  // Reads the tags that arrived whole since the last look.
  void index();
  void status(const char* code, const char* level = "status");
  // The time up to which the file has arrived (video, script data and sound), in ms; past the
  // last tag once it all arrived.
  double arrivedMs() const;
  // Buffering: full once bufferTime's worth is ahead of the clock (or nothing more comes).
  void checkBuffer();
  // Decodes the pictures and hands over the script data due at time_; ends the stream past
  // its last tag, or waits for more at the end of what arrived.
  void catchUp();
  void decodeFrom(std::size_t key, std::size_t through);
  std::size_t keyFrameBefore(std::uint32_t ms) const;

  codec::VideoLimits limits_;
  State state_ = State::Idle;
  bool started_ = false;    // the header arrived: Play.Start was said
  bool buffering_ = false;  // the clock waits for the buffer to fill
  bool ended_ = false;      // no more bytes come
  std::vector<std::uint8_t> bytes_;
  std::optional<std::uint64_t> total_;
  std::optional<flv::Header> header_;
  std::uint64_t readAt_ = 0;  // where the tag reader goes on
  std::vector<VideoPacket> video_;
  std::vector<ScriptPacket> scripts_;
  std::unique_ptr<FlvAudioDecoder> audio_;
  std::vector<std::pair<double, std::uint64_t>> keyTable_;  // onMetaData's keyframes: seconds, file position
  std::uint32_t lastMs_ = 0, lastAudioMs_ = 0;
  std::uint8_t codecId_ = 0;
  std::unique_ptr<codec::VideoDecoder> decoder_;
  codec::Image picture_;
  bool hasPicture_ = false;
  std::uint64_t pictureVersion_ = 0;
  std::size_t nextVideo_ = 0, nextScript_ = 0;
  double time_ = 0, bufferTime_ = 0.1;
  int deblocking_ = 0;
  std::uint32_t soundVersion_ = 0;
  std::vector<NetStreamEvent> events_;
};

}  // namespace swf
