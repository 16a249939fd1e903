// The sound side of a movie's scripts: stopAllSounds, and what Sound objects ask of the player.
// A Sound object plays the movie's exported sounds (DefineSound characters by their export
// names) through the movie's mixer, in the group of the clip it is bound to (a global Sound's
// sounds belong to the whole movie). Volume, pan and transform belong to the owner: a clip's
// act on the sounds that clip and the clips inside it started, the whole movie's on every
// sound, each on top of the ones around it. Once a frame it reports the sounds that played to
// their end, so their objects' onSoundComplete runs.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "swf/avm1/host.h"
#include "swf/avm1/vm.h"
#include "swf/player/timeline_instance.h"
#include "swf/sound/sound_mixer.h"

namespace swf {

class ScriptSound {
 public:
  // The movie's export names (lower case) to character ids, as the script host reads them.
  using Exports = std::function<const std::map<std::string, std::uint16_t>&(const MovieSource&)>;
  ScriptSound(PlayerContext& context, Exports exports);

  void command(const avm1::SoundCommand& c);
  avm1::SoundTransform transform(avm1::ClipId owner) const;
  std::optional<double> durationMs(avm1::ClipId owner, const std::string& linkage);
  std::optional<double> positionMs(std::uint32_t object);
  // The frame's end: sounds that ended call their objects' onSoundComplete; the gains of
  // clips made or removed since follow their owners' transforms.
  void endFrame(avm1::Vm& vm);

  // The sounds of the movie (-1) are those of global Sound objects; timelines' are their own.
  static constexpr int kMovieGroup = -1;

 private:
  struct Playing {
    std::uint32_t handle = 0;
    std::uint32_t object = 0;
    double durationMs = 0;
  };
  struct Attached {
    int id = 0;  // the mixer's, which tells the movies' sounds apart
    std::shared_ptr<const sound::DecodedSound> sound;
  };
  // The exported sound `linkage` of the owner's movie; nothing for a name that exports no sound
  // that plays.
  std::optional<Attached> attached(avm1::ClipId owner, const std::string& linkage);
  std::optional<int> groupOf(avm1::ClipId owner) const;
  // Whether a group's sounds were started by the owner or a clip inside it.
  std::function<bool(int)> scopeOf(avm1::ClipId owner) const;
  void start(const avm1::SoundCommand& c);
  void stop(const avm1::SoundCommand& c);
  // Positions of the sounds still playing are kept, so they read on after a stop.
  void notePositions();
  void applyTransforms();

  PlayerContext& context_;
  Exports exports_;
  std::vector<Playing> playing_;
  std::map<std::uint32_t, double> lastPositionMs_;  // by Sound object
  std::map<avm1::ClipId, avm1::SoundTransform> transforms_;  // 0: the whole movie's
  std::uint32_t nextHandle_ = 1;
  bool objectsChanged_ = false;  // sounds started or stopped since the last report
};

}  // namespace swf
