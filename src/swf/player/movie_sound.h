// The sound of one playing movie: its event sounds, each timeline's streaming sound, and the
// mixer the audio output pulls from.
//
// Timelines report the frames they enter; the frame's sound tags then start or stop event
// sounds, and a timeline with a stream decodes its blocks a little ahead of the frame shown and
// hands the finished samples to the mixer, so the output never waits for the picture. While
// the root's stream plays, the player asks streamLead() how far the picture lags the sound and
// runs that many frames: the picture leaves a frame only once its sound was heard.
//
// Scripts start and stop event sounds of their own (see ScriptSound), each in the group of the
// timeline that started it, and set the channel gains of the groups.
//
// Movies that scripts load into levels and clips sound too: each movie's character ids are its
// own, so every call that names a sound says whose it is, and the mixer tells them apart by a
// key per movie (the player's own movie's is 0, so its sounds keep their character ids there).
//
// Nothing is fed while no output is attached: a movie without a sound device plays silently by
// its clock and queues nothing. mix() is called from the output's thread; every other call
// comes from the player's. The mixer is the only state they share, under one lock that is
// held only to hand samples over: streams and sounds are decoded on the player's thread before
// the lock is taken, so the output never waits for a decoder.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "swf/format/movie.h"
#include "swf/format/sound_tags.h"
#include "swf/sound/sound_decode.h"
#include "swf/sound/sound_mixer.h"

namespace swf {

class MovieSound {
 public:
  explicit MovieSound(const Movie& movie);

  // How a timeline came to stand on a frame: the next one, a jump to it, or playing on from it
  // after a stop (Resume starts no event sound again).
  enum class Entry : std::uint8_t { Next, Jump, Resume };
  // `timeline` tells timelines apart (the root is 0). A Jump restarts the stream at the frame;
  // a Resume restarts it where it was heard when the movie stopped, when that was on this
  // frame, else at the frame; a halted timeline starts its event sounds but no stream.
  // `movie` holds the timeline's tags.
  void enterFrame(int timeline, const Movie& movie, const TagTimeline& tags, std::uint32_t frame, Entry how,
                  bool playing);
  // The timeline halted or went away: its stream stops at once.
  void stopStream(int timeline);
  // The timeline is gone: its stream stops and its state goes.
  void forget(int timeline);

  // The output: attach when a device plays what mix() gives; detaching silences everything.
  void setOutput(bool attached);
  bool outputAttached() const;
  void mix(std::int16_t* out, std::size_t frames);
  void setVolume(double gain);  // 0..1
  // Frames (44.1 kHz) the output took from mix() and has not yet played: the stream counts as
  // heard only that much later, so the picture follows what is heard, not what was mixed.
  void setOutputDelay(std::size_t frames);
  // Everything stops sounding now (the movie was stopped). Where each stream was heard is kept
  // for a Resume.
  void silence();
  // The bytes of the sounds held decoded, and letting them go (a later start decodes again).
  // Only the player's thread calls them: the decoded sounds are its own.
  std::size_t decodedBytes() const;
  void dropDecoded();
  // A loaded movie went away: its event sounds stop and what was kept of it goes. (Its
  // timelines, and with them its streams, went before it.)
  void forgetMovie(const Movie& movie);
  // Decodes the player's movie's event sounds before any frame starts them, in the order they
  // are defined, each while `mayHold(its decoded bytes)` allows; what it refuses decodes when
  // first started. Off the frame path: the player calls it when an output attaches.
  void decodeEventSoundsAhead(const std::function<bool(std::size_t bytes)>& mayHold);
  // Event sounds that a frame, a button or a script had to decode as it started them.
  std::size_t decodedOnStart() const { return decodedOnStart_; }

  // While the timeline's stream leads: how many frames the sound has played beyond the frames
  // the timeline has shown since the stream started (negative when the picture is ahead).
  // Nothing when no stream leads (no output, no stream, or the stream has run out).
  std::optional<std::int64_t> streamLead(int timeline);

  // DefineButtonSound records by button id, kept for the buttons (of the player's own movie
  // unless another is named).
  const ButtonSoundRecord* buttonSounds(std::uint16_t buttonId) const;
  const ButtonSoundRecord* buttonSounds(const Movie& movie, std::uint16_t buttonId);
  // A button of `movie` changed state: its sound for that change starts (0 pointer leaves,
  // 1 enters, 2 presses, 3 releases over it).
  void buttonTransition(const Movie& movie, std::uint16_t buttonId, int change);
  // Sounds started by scripts. eventSound() decodes a DefineSound character of `movie` (once;
  // nullptr when it is none or does not decode); startScriptSound() plays it, as the mixer's
  // `id` (mixerId()), from `offsetSeconds` (each loop too) in `group`, reported by
  // takeFinished() as `handle` once all its loops played. False when nothing started (no
  // output attached, nothing to play).
  std::shared_ptr<const sound::DecodedSound> eventSound(const Movie& movie, std::uint16_t id);
  int mixerId(const Movie& movie, std::uint16_t id);
  bool startScriptSound(int id, std::shared_ptr<const sound::DecodedSound> sound, double offsetSeconds,
                        int loops, int group, std::uint32_t handle);
  // Stops the event sounds of the groups in scope (of the mixer's `id` only, when given).
  void stopEventSounds(std::optional<int> id, const std::function<bool(int group)>& inScope);
  std::vector<std::uint32_t> takeFinished();
  // Where a script's sound is, in seconds from its start; nothing once it ended or stopped.
  std::optional<double> scriptSoundSeconds(std::uint32_t handle) const;
  void setGroupGains(const sound::ChannelGains& others, std::vector<std::pair<int, sound::ChannelGains>> groups);

  // Sound handed over as it is decoded (a NetStream's, while its file downloads): a mixer
  // stream under `key` (negative, apart from the timelines'), heard through `group`'s gains;
  // running dry it plays silence and stands still. False when no output is attached.
  bool startFedSound(int key, double sampleRate, int channels, int group);
  void feedSound(int key, const std::int16_t* samples, std::size_t frames);
  // Frames of its own rate played since it started; nothing once it was stopped (or the
  // output went). And the frames handed over that are still to play.
  std::optional<std::uint64_t> fedSoundPlayed(int key) const;
  std::size_t fedSoundQueued(int key) const;
  void stopFedSound(int key);

  // Why some sound of the movie plays as silence, once per reason.
  std::vector<std::string> silenceReasons() const;

 private:
  // Where a frame's sound ends, in the stream's samples since it started.
  struct FrameEnd {
    std::uint32_t frame = 0;
    std::uint64_t end = 0;
  };
  // The sounds of one movie, by its own character ids.
  struct Source {
    const Movie* movie = nullptr;
    int key = 0;  // the mixer's ids of its sounds: key << 16 | character id
    std::unordered_map<std::uint16_t, Tag> soundTags;
    std::vector<std::uint16_t> soundOrder;  // DefineSound ids as the movie defines them
    std::unordered_map<std::uint16_t, std::shared_ptr<const sound::DecodedSound>> decoded;
    std::unordered_map<std::uint16_t, ButtonSoundRecord> buttonSounds;
  };
  struct Stream {
    const Movie* movie = nullptr;
    const TagTimeline* tags = nullptr;
    bool headSearched = false;
    std::optional<StreamHeadRecord> head;
    std::unique_ptr<sound::StreamBlockDecoder> decoder;
    bool running = false;        // the timeline's stream plays (the mixer has it once started)
    bool fedToEnd = false;       // every block of the timeline is queued
    std::uint32_t nextBlockFrame = 0;
    std::int64_t framesShown = 0;  // entered since the stream started, the first one counted
    std::size_t dropAtStart = 0;   // MP3 latency still to drop
    std::size_t heardAtStart = 0;  // samples of the first frame heard before a stop, not played again
    bool startedInMixer = false;   // the first samples were queued
    // The frames queued and not yet wholly played; framesPlayed counts the ones that were,
    // playedEnd is where the last of them ended.
    std::vector<FrameEnd> frameEnds;
    std::uint64_t queuedSamples = 0;
    std::uint64_t playedEnd = 0;
    std::int64_t framesPlayed = 0;
    // Where the sound was heard when the movie stopped: a frame and the samples into it.
    std::optional<std::pair<std::uint32_t, std::uint64_t>> stoppedAt;
    // Decoded on the player's thread, handed to the mixer under the lock.
    std::vector<std::int16_t> ready;
    bool startMixer = false;  // the hand-over starts the mixer's stream
  };

  // The movie's sounds, read from its tags the first time it is named.
  Source& sourceOf(const Movie& movie);
  void findHead(Stream& s, const Movie& movie, const TagTimeline& tags);
  void resetStream(Stream& s, std::uint32_t frame, bool resume);
  // Decodes the blocks of the frames not yet fed, through `throughFrame`, into s.ready, and
  // notes where each frame's sound ends. The player's thread only, without the lock.
  void decodeAhead(Stream& s, std::uint32_t shownFrame, std::uint32_t throughFrame);
  // Under the lock: what decodeAhead made goes to the mixer.
  void handOver(int timeline, Stream& s);
  // Under the lock: the stream's samples heard by now, the frames wholly heard counted.
  std::uint64_t notePlayed(int timeline, Stream& s);
  // What a frame's or a button's sound record asks, its sound decoded beforehand.
  struct EventStart {
    StartSoundRecord record;
    int mixerId = 0;
    std::shared_ptr<const sound::DecodedSound> sound;
  };
  EventStart prepareEvent(Source& source, const StartSoundRecord& record);
  void startEvent(const EventStart& event, int group);
  std::shared_ptr<const sound::DecodedSound> decoded(Source& source, std::uint16_t id);
  std::shared_ptr<const sound::DecodedSound> decode(const Movie& movie, const Tag& defineSound);
  void note(const std::string& reason);

  const Movie& movie_;
  mutable std::mutex mutex_;
  sound::SoundMixer mixer_;
  bool attached_ = false;
  std::size_t outputDelay_ = 0;
  std::unordered_map<int, Stream> streams_;
  std::unordered_map<const Movie*, Source> sources_;
  int nextKey_ = 1;
  Source& own_;  // the player's movie's, in sources_
  std::size_t decodedOnStart_ = 0;
  std::vector<std::string> reasons_;
  std::vector<std::size_t> frameSizes_;  // samples (not frames) each fed frame added, reused
};

}  // namespace swf
