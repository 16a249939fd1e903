// One NetStream's playback of an FLV file: the file's tags indexed once its bytes arrive, a
// clock of its own (moved by the frames or, while its sound is heard, by the sound), the picture
// due at that time decoded from the key frame before it, script data (onMetaData, onCuePoint)
// handed over as its time comes, and the status events of playing, seeking and ending.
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

// The whole audio track of an FLV file as one sound: MP3, ADPCM, PCM and Nellymoser; nullptr
// when the file has no audio we decode. `startMs` is the time of its first audio tag.
std::shared_ptr<const sound::DecodedSound> decodeFlvAudio(std::span<const std::uint8_t> file, std::uint32_t& startMs,
                                                          std::size_t maxSamples);

class NetStreamPlayback {
 public:
  explicit NetStreamPlayback(const codec::VideoLimits& limits = {});
  ~NetStreamPlayback();

  // play(): bytes are on their way; open() gives them (a file that is no FLV is "not found"),
  // notFound() says they will not come.
  void requested();
  void open(std::vector<std::uint8_t> bytes);
  void notFound();
  void pause(std::optional<bool> paused);  // nothing: toggles
  void seek(double seconds);
  void close();
  void setBufferTime(double seconds) { bufferTime_ = seconds > 0 ? seconds : 0; }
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
  double bufferLength() const;
  std::uint32_t bytesLoaded() const { return static_cast<std::uint32_t>(bytes_.size()); }
  std::uint32_t bytesTotal() const { return static_cast<std::uint32_t>(bytes_.size()); }
  bool playing() const { return state_ == State::Playing; }
  // The audio track and where it starts; the sound restarts whenever soundVersion() changes
  // (a seek, a pause ending, a new play).
  std::shared_ptr<const sound::DecodedSound> sound() const { return sound_; }
  double soundStart() const { return soundStartMs_ / 1000.0; }
  std::uint32_t soundVersion() const { return soundVersion_; }

  static constexpr std::size_t kMaxSoundSamples = 44100u * 2 * 60 * 20;  // 20 minutes of stereo

 private:
  enum class State : std::uint8_t { Idle, Waiting, Playing, Paused, Stopped };
  struct VideoPacket {
    std::uint32_t timeMs = 0;
    std::uint64_t offset = 0;
    bool key = false;
    std::span<const std::uint8_t> packet;
  };
  struct ScriptPacket {
    std::uint32_t timeMs = 0;
    std::span<const std::uint8_t> body;
  };
  void index();
  void status(const char* code, const char* level = "status");
  // Decodes the pictures and hands over the script data due at time_; ends the stream past
  // its last tag.
  void catchUp();
  void decodeFrom(std::size_t key, std::size_t through);
  std::size_t keyFrameBefore(std::uint32_t ms) const;

  codec::VideoLimits limits_;
  State state_ = State::Idle;
  std::vector<std::uint8_t> bytes_;
  std::vector<VideoPacket> video_;
  std::vector<ScriptPacket> scripts_;
  std::vector<std::pair<double, std::uint64_t>> keyTable_;  // onMetaData's keyframes: seconds, file position
  std::uint32_t lastMs_ = 0;
  std::uint8_t codecId_ = 0;
  std::unique_ptr<codec::VideoDecoder> decoder_;
  codec::Image picture_;
  bool hasPicture_ = false;
  std::uint64_t pictureVersion_ = 0;
  std::size_t nextVideo_ = 0, nextScript_ = 0;
  double time_ = 0, bufferTime_ = 0.1;
  int deblocking_ = 0;
  std::shared_ptr<const sound::DecodedSound> sound_;
  std::uint32_t soundStartMs_ = 0, soundVersion_ = 0;
  std::vector<NetStreamEvent> events_;
};

}  // namespace swf
