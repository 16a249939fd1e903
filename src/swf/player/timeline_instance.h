// A running timeline, the root's or a placed sprite's: its playhead, its display list, and the
// rules that move one to another frame.
//
// Every move, playing on, the wrap of a loop or a goto, goes the same way: the timeline's
// placement state for the target frame is reached (the frames after the current one applied
// in order when going forward, the frames from the first when going back), then compared with
// the live list. An object the target frame holds by the same placement (depth, character, the
// tag that placed it) stays the same object, with its own playhead, variables and children;
// only the properties the timeline controls are set to the target frame's. Objects the target
// frame does not hold leave (their unload events run); those it adds are made (their clip
// events registered, their load events run). Objects that scripts made or moved to another
// depth are never removed by the timeline.
//
// Scripts run after the moves: a move queues the frame's init and frame actions with the
// scripts, which run them once the whole tree has moved, before the frame is drawn.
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
#include "swf/player/frame_state.h"
#include "swf/player/timeline.h"

namespace swf {

struct PlaceRecord;
class MovieSound;
class TimelineInstance;
class TextField;
class ButtonInstance;

// What scripts add to timelines: timelines tell it of the frames they enter and the clips that
// come and go, and it queues what is to run.
class TimelineScripts {
 public:
  virtual ~TimelineScripts() = default;
  // A frame interval begins for `timeline`, which was on the list before it: its enterFrame.
  virtual void stepping(TimelineInstance& timeline) = 0;
  // `timeline` entered `frame`: its init actions (for a movie's first timeline) and actions.
  virtual void frameEntered(TimelineInstance& timeline, std::uint32_t frame) = 0;
  // The timeline placed a new sprite with these clip event handlers: they are registered and
  // its load event queued.
  virtual void placed(TimelineInstance& sprite, const std::vector<ClipActionRecord>& handlers) = 0;
  // A sprite left its parent's list: its unload events run; it is kept until they have.
  virtual void removed(const std::shared_ptr<TimelineInstance>& sprite) = 0;
  virtual void gone(TimelineInstance& timeline) = 0;
  // A text field or a button left its list for good.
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
  mutable std::optional<std::map<std::uint16_t, std::string>> exportNames{};
  mutable std::set<std::uint16_t> initDone{};
};
struct LoadedMovie {
  LoadedMovie(Movie loaded, const LoadOptions& options, const ShapeLimits& shapes, GlyphOutlines* systemFonts)
      : movie(std::move(loaded)), dictionary(movie, options, shapes, systemFonts), source{movie, dictionary} {}
  LoadedMovie(const LoadedMovie&) = delete;
  LoadedMovie& operator=(const LoadedMovie&) = delete;
  ~LoadedMovie();
  Movie movie;
  Dictionary dictionary;
  MovieSource source;
  MovieSound* sound = nullptr;  // told when the movie goes, so that its sounds go with it
};

// What every timeline of one movie shares: the dictionary, and the budgets that keep a hostile
// movie (a sprite that places itself, copies of copies) bounded in time and memory.
struct PlayerContext {
  const Movie& movie;
  Dictionary& dictionary;
  MovieSource mainSource{movie, dictionary};
  // The timelines that the steps under way hold until they have stepped them.
  std::vector<std::shared_ptr<TimelineInstance>> running{};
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
  bool hasScripts = false;             // the player's movie holds scripts
  // Scripts, when the player runs them; muted while a seek rebuilds display lists.
  TimelineScripts* scripts = nullptr;
  bool scriptsMuted = false;
  // Every live timeline by its clip id; ids are never given twice.
  std::unordered_map<std::uint32_t, TimelineInstance*> clips{};
  std::unordered_map<std::uint32_t, TextField*> texts{};  // text fields, by ids of the same series
  std::unordered_map<std::uint32_t, ButtonInstance*> buttons{};  // buttons, by ids of that series
  std::unordered_map<std::uint32_t, VideoInstance*> videos{};    // videos, by ids of that series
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

  // Shows the first frame: makes its objects and queues its actions. Called once after
  // construction.
  void start();
  // One frame interval: the enterFrame events, the playhead moves on when playing (wrapping
  // when it loops), then the children that were on the list before step too.
  void step();
  // Goes to `frame` (clamped), as a script or the user asks: objects kept by their placement,
  // the target frame's actions queued. Going to the frame shown does nothing.
  void gotoFrame(std::uint32_t frame);
  // The list is made anew for `frame` (clamped) as playing from the first frame would leave
  // it, sprites run on as far as they would have; no script runs. For movies without scripts,
  // where nothing but the picture can tell objects apart.
  void rebuild(std::uint32_t frame);
  // The sound of the frame this timeline and every sprite on it stands on starts again (after
  // a seek, or when an output is attached).
  void restartSound();
  // This timeline plays on after a stop: its stream goes on from where it was heard.
  void resumeSound();
  // False once the timeline left its parent's list.
  bool onList() const { return onList_; }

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
  // The object of the parent's list that holds this timeline; nullptr for the root and once
  // it left the list.
  DisplayObject* holder() const;
  // Where the parent's list holds this timeline; the list tells it whenever that changes.
  void setSlot(std::int32_t depth) { slot_ = depth; onList_ = true; }
  void leaveList() { onList_ = false; }
  // setMask(): the clip whose shapes this one shows through (0: none), and how many clips this
  // one masks (a mask is not drawn as itself).
  std::uint32_t maskedBy = 0;
  unsigned masking = 0;
  std::int32_t slot() const { return slot_; }
  // Scripts' changes to the list: an object put at a depth (what stood there leaves first), one
  // taken off, one moved to another depth, trading places with what stands there.
  DisplayObject& putObject(std::int32_t depth, DisplayObject object);
  void removeObject(std::int32_t depth);
  void moveObject(std::int32_t from, std::int32_t to);
  // A sprite instance of `characterId` for this timeline's list (nullptr when none can be made).
  std::shared_ptr<TimelineInstance> instantiate(std::uint16_t characterId);
  // A text field for this timeline's list when the character is an edit text.
  std::shared_ptr<TextField> makeTextField(std::uint16_t characterId);
  // The button at `depth` shows `state` (kButtonUp, kButtonOver or kButtonDown): the sprites
  // of that state and of the hit area run, those of the state left go.
  void showButtonState(std::int32_t depth, std::uint8_t state);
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
  enum class Move : std::uint8_t { Next, Goto, Rebuild };
  void moveTo(std::uint32_t target, Move how);
  // Brings the live list in line with state_, at the depths given or at all.
  void reconcile(const std::vector<std::int32_t>* depths, Move how);
  void reconcileDepth(std::int32_t depth, Move how);
  void create(std::int32_t depth, const Placement& p, Move how);
  void remove(DisplayList::iterator it);
  DisplayObject& insertObject(std::int32_t depth, DisplayObject object);
  // Answers whether the object looks any different afterwards.
  bool update(DisplayObject& object, const Placement& p);
  // Appends the sprites on the list and the sprites of its buttons.
  void runningChildren(std::vector<std::shared_ptr<TimelineInstance>>& out) const;
  void startButtonSprites(std::int32_t depth, DisplayObject& object);
  void soundEnter(bool jumped);
  bool scriptsOn() const { return context_.scripts && !context_.scriptsMuted; }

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
  FrameState state_;        // what the tags place at shown_
  // Room kept between frames, so that playing and looping allocate nothing once warm: nodes of
  // the state and of the list that removals gave back, and the depths a move touched.
  FrameStateNodes stateNodes_;
  std::vector<DisplayList::node_type> spareObjects_;
  std::vector<std::int32_t> touchedRoom_, depthsRoom_;
  std::uint32_t shown_ = 0;  // the frame the list was last brought to
  std::int32_t slot_ = 0;
  bool onList_ = false;
  std::unique_ptr<ClipDrawing> drawing_;
};

}  // namespace swf
