// A running timeline, the root's or a placed sprite's: its playhead, its display list, and the
// rules that move one to the next frame.
//
// One frame interval (tick): the playhead runs the actions of the frame it stands on and moves.
// A move to the next frame first lets every sprite already on the list run its own interval,
// then applies the new frame's tags (so a sprite placed now shows its first frame). Any other
// move rebuilds the list, as does a seek: the list is emptied and frames 0..N are applied in
// order, the sprites placed along the way running one interval per frame as they would while
// playing. Seeking to N therefore gives what playing from the first frame to N gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <span>
#include <unordered_map>

#include "swf/format/movie.h"
#include "swf/player/clip_drawing.h"
#include "swf/player/dictionary.h"
#include "swf/player/display_list.h"
#include "swf/player/timeline.h"

namespace swf {

struct PlaceRecord;
class MovieSound;
class TimelineInstance;
class TextField;

// What scripts add to timelines: the player runs a frame's actions through it, and hears of
// clips that come and go.
class TimelineScripts {
 public:
  virtual ~TimelineScripts() = default;
  // The actions of `frame` of `timeline` are due (its display interval has ended).
  virtual void runFrame(TimelineInstance& timeline, std::uint32_t frame) = 0;
  // A placement of `timeline`'s tags put an object at `depth` (the PlaceObject2/3 tag).
  virtual void placed(TimelineInstance& timeline, std::uint16_t depth, std::uint16_t code,
                      std::span<const std::uint8_t> place) = 0;
  virtual void gone(TimelineInstance& timeline) = 0;
  // A text field left its list for good.
  virtual void textFieldGone(std::uint32_t id) = 0;
};

// One movie's file and characters: the player's own, or a movie loaded into a level or a clip
// (which owns its file and dictionary; every timeline of it holds it).
struct MovieSource {
  const Movie& movie;
  Dictionary& dictionary;
  // What scripts keep per movie: its export names (lower case) once read, and the characters
  // whose DoInitAction ran.
  mutable std::optional<std::map<std::string, std::uint16_t>> exports{};
  mutable std::set<std::uint16_t> initDone{};
};
struct LoadedMovie {
  LoadedMovie(Movie loaded, const LoadOptions& options, const ShapeLimits& shapes, GlyphOutlines* systemFonts)
      : movie(std::move(loaded)), dictionary(movie, options, shapes, systemFonts), source{movie, dictionary} {}
  LoadedMovie(const LoadedMovie&) = delete;
  LoadedMovie& operator=(const LoadedMovie&) = delete;
  Movie movie;
  Dictionary dictionary;
  MovieSource source;
};

// What every timeline of one movie shares: the dictionary, and the budgets that keep a hostile
// movie (a sprite that places itself, copies of copies) bounded in time and memory.
struct PlayerContext {
  const Movie& movie;
  Dictionary& dictionary;
  MovieSource mainSource{movie, dictionary};
  LoadOptions loadOptions{};    // for the movies that scripts load
  ShapeLimits shapeLimits{};
  GlyphOutlines* systemFonts = nullptr;  // the machine's fonts, for loaded movies' text too
  unsigned maxNesting = 16;            // sprites inside sprites, the root being level 0
  std::size_t maxInstances = 4096;     // sprite instances alive at once
  std::size_t maxTagsPerStep = 1u << 20;  // display tags applied in one step or seek
  std::size_t liveInstances = 0;
  std::size_t tagsThisStep = 0;
  std::uint64_t changes = 0;           // grows whenever anything on screen may have changed
  MovieSound* sound = nullptr;         // told of the frames entered; none: silent
  int nextSoundId = 1;                 // the root's sound is 0, sprites number from here
  bool rebuilding = false;             // a seek replays frames: their sounds do not start
  // Scripts, when the player runs them; muted while a seek rebuilds display lists.
  TimelineScripts* scripts = nullptr;
  bool scriptsMuted = false;
  // Every live timeline by its clip id; ids are never given twice.
  std::unordered_map<std::uint32_t, TimelineInstance*> clips{};
  std::unordered_map<std::uint32_t, TextField*> texts{};  // text fields, by ids of the same series
  std::uint32_t nextClipId = 1;
};

class TimelineInstance {
 public:
  // A loaded movie's root is given the movie; every other timeline takes its parent's (the
  // player's root, the player's own).
  TimelineInstance(PlayerContext& context, const TagTimeline& tags, std::uint32_t frameCount,
                   unsigned nesting, TimelineInstance* parent = nullptr,
                   std::shared_ptr<LoadedMovie> loaded = nullptr);
  ~TimelineInstance();
  TimelineInstance(const TimelineInstance&) = delete;
  TimelineInstance& operator=(const TimelineInstance&) = delete;

  // Shows the first frame: applies its tags. Called once after construction.
  void start();
  // One frame interval.
  void tick();
  // Rebuilds the display list for `frame` (clamped) and stands there, its actions pending.
  void seek(std::uint32_t frame);
  // The sound of the frame this timeline and every sprite on it stands on starts again (after
  // a seek, or when an output is attached).
  void restartSound();

  // A jump asked by a script: the list is rebuilt for the frame now, and a tick running this
  // timeline's actions ends there.
  void jump(std::uint32_t frame);

  std::uint32_t id() const { return id_; }
  int soundId() const { return soundId_; }  // its sounds' group in the mixer
  TimelineInstance* parent() const { return parent_; }
  unsigned nesting() const { return nesting_; }
  const TagTimeline& tags() const { return tags_; }
  // The movie whose tags and characters this timeline plays.
  const MovieSource& source() const { return *source_; }
  bool ownMovie() const { return source_ == &context_.mainSource; }
  // The first timeline of a movie: the player's root, a level's, or a clip's loaded movie.
  bool movieRoot() const { return !parent_ || (loaded_ && (!parent_->loaded_ || parent_->loaded_ != loaded_)); }
  DisplayList& displayList() { return list_; }
  // The object of the parent's list that holds this timeline; nullptr for the root.
  DisplayObject* holder() const;
  // A sprite instance of `characterId` for this timeline's list (nullptr when none can be made).
  std::shared_ptr<TimelineInstance> instantiate(std::uint16_t characterId);
  // A text field for this timeline's list when the character is an edit text.
  std::shared_ptr<TextField> makeTextField(std::uint16_t characterId);
  // The button at `depth` shows `state` (kButtonUp, kButtonOver or kButtonDown): the sprites
  // of that state and of the hit area run, those of the state left go.
  void showButtonState(std::uint16_t depth, std::uint8_t state);
  Timeline& playhead() { return playhead_; }
  const Timeline& playhead() const { return playhead_; }
  // What scripts drew on this clip; nullptr while nothing was.
  const ClipDrawing* drawing() const { return drawing_.get(); }
  ClipDrawing& editDrawing() {
    if (!drawing_) drawing_ = std::make_unique<ClipDrawing>();
    return *drawing_;
  }
  const DisplayList& displayList() const { return list_; }

 private:
  void apply(std::uint32_t frame);
  void applyTag(const Tag& t);
  void place(const PlaceRecord& record);
  void tickChildren();
  void startButtonSprites(DisplayObject& object);
  void soundEnter(bool jumped);

  PlayerContext& context_;
  std::shared_ptr<LoadedMovie> loaded_;  // keeps a loaded movie while any of its timelines runs
  const MovieSource* source_;
  const TagTimeline& tags_;
  Timeline playhead_;
  DisplayList list_;
  unsigned nesting_;
  int soundId_;  // the root's is 0
  TimelineInstance* parent_;
  std::uint32_t id_;
  bool jumped_ = false;
  std::unique_ptr<ClipDrawing> drawing_;
};

}  // namespace swf
