// The scripts of a movie: the interpreter, and what it asks of the player (clips by name and
// depth, their properties and timelines, the outside world, input and time). Timelines hand
// it their frames' actions and placements; the player hands it input and the end of a frame.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/file_io.h"
#include "swf/avm1/vm.h"
#include "swf/codec/image.h"
#include "swf/player/timeline_instance.h"
#include "swf/player/video_instance.h"
#include "swf/player/view.h"

namespace swf {

struct TextEditing;

// Which pointer the window shows over the movie.
enum class Cursor : std::uint8_t { Arrow, Hand, Hidden };

// What the movie asks of the world outside; each hook may be left empty.
struct ScriptHooks {
  std::function<void(const std::string&)> trace;
  // A web address (http, https, mailto) to open in the user's browser.
  std::function<void(const std::string& url)> openUrl;
  // The folder of the movie's file (ending in a separator), for files named relative to it,
  // and the movie's own address (a path or a web address).
  std::string movieFolder;
  std::string movieUrl;
  // Fetches what scripts load: a web address (http, https, file) or a local path, resolved
  // against the movie's place. The bytes come back later through Player::deliver(ticket).
  // Unset, nothing is loaded.
  std::function<void(std::uint32_t ticket, const std::string& address)> fetch;
  // The same for a file that plays while it downloads (a NetStream's FLV): its bytes may come
  // in pieces through Player::deliverPart(ticket) and then Player::deliverEnd(ticket), or whole
  // through deliver(). Unset, such files go through `fetch`.
  std::function<void(std::uint32_t ticket, const std::string& address)> fetchProgressive;
  // The local zone's offset from UTC (ms to add) at a UTC time, as the system knows it; unset,
  // the C library's local time answers.
  std::function<double(double utcMs)> localOffsetMs;
  // Where this movie's shared objects are kept (ending in a separator; empty: none are kept),
  // and how that folder is made when it is first written to.
  std::string sharedObjectFolder;
  std::function<bool(const std::string& folder)> makeFolder;
  // How a written file replaces the one before it (the system's replacing move on Windows).
  ReplaceFileFunction replaceFile = nullptr;
  // The screen's size in pixels, for System.capabilities; 0 when unknown.
  double screenWidth = 0, screenHeight = 0;
};

// The folder name for a movie's shared objects: letters of its file name and a hash of its
// whole address, so that different movies never share one and the name is plain ASCII.
std::string sharedObjectFolderName(const std::string& movieUrl);

// Where a movie's loadMovie or loadVariables address leads: web addresses as they are,
// names relative to a web movie against its address, names relative to a local movie in its
// folder. Nothing for other schemes, and for absolute local paths.
std::optional<std::string> resolveLoadAddress(const std::string& movieFolder, const std::string& movieUrl,
                                              const std::string& url);

class ScriptSound;

class ScriptHost final : public avm1::Host, public TimelineScripts {
 public:
  ScriptHost(PlayerContext& context, int swfVersion, avm1::Limits limits = {});
  ~ScriptHost() override;
  void setRoot(TimelineInstance* root) { root_ = root; }

  avm1::Vm& vm() { return *vm_; }
  ScriptHooks hooks;
  // Starts Math.random's sequence anew: the same seed gives the same numbers.
  void seedRandom(std::uint64_t seed);

  // The frame's start and end: budgets; then intervals, text fields and collection.
  void beginFrame();
  void endFrame();
  // Runs what the timelines queued (frame actions, clip events in their order), and what those
  // queue in turn, until nothing is left. Every way into the movie ends with it.
  void runQueue();
  bool queueEmpty() const { return queue_.empty(); }
  // One frame interval of the movies loaded into levels above the root.
  void tickLevels();
  // The root, then each level's movie from the lowest up, as they are drawn.
  // Into `out` (cleared first), so that a caller drawing every frame reuses one list.
  void levels(std::vector<const TimelineInstance*>& out) const;
  // The dictionaries of the movies loaded into levels and clips.
  void loadedDictionaries(std::vector<Dictionary*>& out) const;

  // The view the movie is shown in changed size (pixels): Stage listeners hear onResize when
  // the movie asked for "noScale".
  void viewResized(double width, double height);
  // Loads that scripts asked for arrive (see ScriptHooks::fetch).
  void deliver(std::uint32_t ticket, const std::optional<std::vector<std::uint8_t>>& bytes);
  void deliverPart(std::uint32_t ticket, std::span<const std::uint8_t> chunk, std::optional<std::uint64_t> total);
  void deliverEnd(std::uint32_t ticket, bool complete);
  std::optional<std::vector<std::uint8_t>> takeReplacement() { return std::exchange(replacement_, std::nullopt); }

  // Input, in stage pixels; keys as Key.getCode() numbers with their character.
  void mouseMove(double x, double y);
  void mouseDown();
  void mouseUp();
  void keyDown(int code, int ascii);
  // Text typed on the keyboard (whole characters in the machine's code page, GBK): it goes into
  // the focused input field at its caret.
  void typeText(const std::string& ansi);
  void keyUp(int code);
  Cursor cursor() const { return mouseHidden_ ? Cursor::Hidden : cursor_; }

  // TimelineScripts
  void stepping(TimelineInstance& timeline) override;
  void frameEntered(TimelineInstance& timeline, std::uint32_t frame) override;
  void placed(TimelineInstance& sprite, const std::vector<ClipActionRecord>& handlers) override;
  void removed(const std::shared_ptr<TimelineInstance>& sprite) override;
  void gone(TimelineInstance& timeline) override;
  void textFieldGone(std::uint32_t id) override;

  // avm1::Host
  avm1::ClipId level(int n) override;
  avm1::ClipId parent(avm1::ClipId clip) override;
  avm1::ClipId child(avm1::ClipId clip, const std::string& name, bool caseSensitive) override;
  std::vector<std::pair<std::string, avm1::ClipId>> children(avm1::ClipId clip) override;
  bool alive(avm1::ClipId clip) override;
  avm1::Value getProperty(avm1::ClipId clip, avm1::ClipProperty p) override;
  void setProperty(avm1::ClipId clip, avm1::ClipProperty p, const avm1::Value& v) override;
  void gotoFrame(avm1::ClipId clip, std::uint32_t frame, bool play) override;
  bool gotoLabel(avm1::ClipId clip, const std::string& label, bool play) override;
  std::optional<std::uint32_t> frameOfLabel(avm1::ClipId clip, const std::string& label) override;
  void play(avm1::ClipId clip) override;
  void stop(avm1::ClipId clip) override;
  void nextFrame(avm1::ClipId clip) override;
  void prevFrame(avm1::ClipId clip) override;
  void callFrame(avm1::ClipId clip, std::uint32_t frame) override;
  avm1::ClipId duplicateClip(avm1::ClipId source, const std::string& name, int depth) override;
  avm1::ClipId attachClip(avm1::ClipId parent, const std::string& exportName, const std::string& name, int depth) override;
  avm1::ClipId createEmptyClip(avm1::ClipId parent, const std::string& name, int depth) override;
  avm1::ClipId createTextField(avm1::ClipId parent, const std::string& name, int depth, const avm1::Rect& r) override;
  void removeClip(avm1::ClipId clip) override;
  int depth(avm1::ClipId clip) override;
  void swapDepths(avm1::ClipId clip, int depth) override;
  avm1::ClipId clipAtDepth(avm1::ClipId parent, int depth) override;
  int nextHighestDepth(avm1::ClipId parent) override;
  avm1::Rect bounds(avm1::ClipId clip, avm1::ClipId space) override;
  bool hitTestPoint(avm1::ClipId clip, double stageX, double stageY, bool shape) override;
  void localToGlobal(avm1::ClipId clip, double& x, double& y) override;
  void globalToLocal(avm1::ClipId clip, double& x, double& y) override;
  void startDrag(avm1::ClipId clip, bool lockCenter, const std::optional<avm1::Rect>& limits) override;
  void stopDrag() override;
  void draw(avm1::ClipId clip, const avm1::DrawCommand& c) override;
  avm1::ColorTransform colorTransform(avm1::ClipId clip) override;
  void setColorTransform(avm1::ClipId clip, const avm1::ColorTransform& t) override;
  std::uint32_t bytesLoaded(avm1::ClipId clip) override;
  std::uint32_t bytesTotal(avm1::ClipId clip) override;
  void getUrl(const std::string& url, const std::string& window, avm1::UrlMethod method,
              const std::string& variables) override;
  void fsCommand(const std::string&, const std::string&) override {}
  void loadMovie(avm1::ClipId target, int level, const std::string& url, avm1::UrlMethod method,
                 const std::string& variables) override;
  void unloadMovie(avm1::ClipId target, int level) override;
  void loadVariables(avm1::ClipId target, const std::string& url, avm1::UrlMethod method,
                     const std::string& variables) override;
  void toggleQuality() override {}
  void sound(const avm1::SoundCommand& c) override;
  avm1::SoundTransform soundTransform(avm1::ClipId owner) override;
  std::optional<double> soundDuration(avm1::ClipId owner, const std::string& linkage) override;
  std::optional<double> soundPosition(std::uint32_t object) override;
  bool keyDown(int keyCode) override { return keysDown_.count(keyCode) != 0; }
  int lastKeyCode() override { return lastKey_; }
  int lastKeyAscii() override { return lastAscii_; }
  void showMouse(bool visible) override { mouseHidden_ = !visible; }
  double stageWidth() override;
  double stageHeight() override;
  double timeMs() override;
  std::uint32_t randomBits() override;
  double dateNowMs() override;
  double localOffsetMs(double utcMs) override;
  int levelNumber(avm1::ClipId levelClip) override;
  void trace(const std::string& text) override;
  void updateAfterEvent() override { ++context_.changes; }
  void setMask(avm1::ClipId clip, avm1::ClipId mask) override;
  bool cacheAsBitmap(avm1::ClipId clip) override;
  void setCacheAsBitmap(avm1::ClipId clip, bool cached) override;
  // The matrix from a clip's parent's space to the stage (twips); for drawing a script mask.
  render::Matrix parentToStage(TimelineInstance& t) { return toStage(t.parent()); }
  bool isTextField(avm1::ClipId clip) override { return context_.texts.count(clip) != 0; }
  bool isButton(avm1::ClipId clip) override { return context_.buttons.count(clip) != 0; }
  std::optional<avm1::Value> textFieldGet(avm1::ClipId clip, const std::string& name) override;
  bool textFieldSet(avm1::ClipId clip, const std::string& name, const avm1::Value& v) override;
  std::optional<avm1::TextFieldFormat> textFieldFormat(avm1::ClipId clip) override;
  bool setTextFieldFormat(avm1::ClipId clip, const avm1::TextFieldFormat& f) override;
  std::uint32_t loadData(const std::string& url, avm1::UrlMethod method, const std::string& variables) override;
  std::uint32_t loadClip(avm1::ClipId target, int level, const std::string& url) override;
  std::optional<std::string> readSharedObject(const std::string& fileName) override;
  bool writeSharedObject(const std::string& fileName, const std::string& bytes) override;
  void removeSharedObject(const std::string& fileName) override;
  double viewWidth() override { return viewWidth_ > 0 ? viewWidth_ : stageWidth(); }
  double viewHeight() override { return viewHeight_ > 0 ? viewHeight_ : stageHeight(); }
  double screenWidth() override { return hooks.screenWidth > 0 ? hooks.screenWidth : stageWidth(); }
  double screenHeight() override { return hooks.screenHeight > 0 ? hooks.screenHeight : stageHeight(); }
  void setStageScaleMode(const std::string& mode) override;
  std::string stageScaleMode() override { return scaleModeName(scaleMode()); }
  void setStageAlign(const std::string& align) override { align_ = parseStageAlign(align); }
  std::string stageAlign() override { return stageAlignName(align_); }

  // The scale mode of the host's view, which stands until a script sets one (and which scripts
  // read back until then).
  void hostScaleMode(ScaleMode mode) { hostScaleMode_ = mode; }
  // The view the movie is drawn in, laid out as its scripts set the stage (scale mode and
  // alignment).
  View laidOut(View view) const {
    view.scaleMode = scriptScaleMode_.value_or(view.scaleMode);
    view.align = align_;
    return view;
  }
  // The host chose a scale mode (the window's menu): it stands until a script sets one again.
  void hostScaleModeChosen() { scriptScaleMode_.reset(); }

  // Streamed video (script_host_video.cpp): NetStreams, placed videos as objects, attachAudio.
  std::uint32_t netStreamCreate() override;
  void netStreamCommand(std::uint32_t stream, const avm1::NetStreamCommand& c) override;
  avm1::NetStreamState netStreamState(std::uint32_t stream) override;
  void attachAudio(avm1::ClipId clip, std::uint32_t stream) override;
  bool isVideo(avm1::ClipId clip) override { return context_.videos.count(clip) != 0; }
  void videoAttach(avm1::ClipId video, std::uint32_t stream) override;
  void videoClear(avm1::ClipId video) override;
  std::optional<avm1::Value> videoGet(avm1::ClipId video, const std::string& name) override;
  void videoSet(avm1::ClipId video, const std::string& name, const avm1::Value& v) override;
  // One frame interval of `seconds` for every NetStream: its clock (or its sound's), picture,
  // sound and the events its object hears.
  void tickNetStreams(double seconds);
  // What a placed video attached to a stream shows now: nullptr when it shows nothing.
  const codec::Image* streamPicture(const VideoInstance& video) const;

  // The input field that has the keyboard's focus, and its caret in characters.
  struct Caret {
    const TextField* field = nullptr;
    std::size_t index = 0;
  };
  std::optional<Caret> caret();

 private:
  struct NetStreamSlot;
  std::map<std::uint32_t, std::shared_ptr<NetStreamSlot>> netStreams_;
  std::uint32_t nextNetStream_ = 1;
  void deliverNetStream(std::uint32_t stream, std::uint32_t ticket, const std::optional<std::vector<std::uint8_t>>& bytes);
  void deliverNetStreamPart(std::uint32_t stream, std::uint32_t ticket, std::span<const std::uint8_t> chunk,
                            std::optional<std::uint64_t> total);
  void deliverNetStreamEnd(std::uint32_t stream, std::uint32_t ticket, bool complete);
  void updateNetStreamSound(std::uint32_t stream, NetStreamSlot& slot);
  VideoInstance* findVideo(avm1::ClipId clip);

  struct ClipEvent {
    std::uint32_t flags = 0;
    std::uint8_t keyCode = 0;
    std::size_t start = 0, end = 0;  // offsets into the movie's file image
  };
  // Something the mouse can act on: a button (by its timeline and depth) or a clip.
  struct Target {
    std::uint32_t timeline = 0;
    std::int32_t depth = 0;
    bool isButton = false;
    bool operator==(const Target&) const = default;
  };

  TimelineInstance* find(avm1::ClipId clip);
  TextField* findText(avm1::ClipId clip);
  // Typing: the focused field when it takes input, the input field under the pointer (a press
  // there gives it the focus), and an edit applied with the field's onChanged told.
  TextField* focusedInput();
  std::optional<avm1::ClipId> inputFieldAtPointer();
  void focusOnPress();
  void editFocused(const std::function<bool(TextEditing&)>& edit);
  ButtonInstance* findButton(avm1::ClipId clip);
  // The object that shows a clip or a text field in its parent's list; nullptr for a level.
  DisplayObject* holderOf(avm1::ClipId clip);
  // Text fields bound to variables show the variables' values now.
  void syncTextFields();
  avm1::ClipId rootId() const { return root_ ? root_->id() : 0; }
  static std::int32_t listDepth(double scriptDepth);
  // The matrix from a timeline's space to the stage (twips).
  render::Matrix toStage(TimelineInstance* t);
  // Objects of a list are made of the characters of its timeline's movie (`d`).
  bool objectHit(Dictionary& d, const DisplayObject& object, const render::Matrix& m, double x, double y,
                 unsigned nesting);
  bool spriteHit(const TimelineInstance& sprite, const render::Matrix& m, double x, double y, unsigned nesting);
  bool shapeHit(Dictionary& d, std::uint16_t id, const render::Matrix& m, double x, double y);
  bool shapeHit(const render::Shape& s, const render::Matrix& m, double x, double y);
  void grow(Dictionary& d, render::Bounds& b, bool& any, const DisplayObject& object, const render::Matrix& m,
            unsigned nesting);
  std::optional<Target> targetAt(TimelineInstance& t, const render::Matrix& m, double x, double y);
  bool hasHandlers(std::uint32_t clip);
  bool pressableHit(Dictionary& d, const DisplayObject& object, const render::Matrix& outer, double x, double y,
                    unsigned nesting);
  // A script set `enabled` false on the clip or button object: it takes no presses.
  bool disabledByScript(std::uint32_t id);
  // The hand shows over a target unless a script set its useHandCursor false.
  bool handCursor(const Target& target);
  void runButton(const Target& t, std::uint16_t condition, std::uint8_t newState);
  void runClipEvents(std::uint32_t clip, std::uint32_t flag, std::uint8_t keyCode = 0);
  // Runs actions at [start, end) of the file of the movie the clip plays.
  void runCode(std::uint32_t clip, std::size_t start, std::size_t end);
  void runFrameActions(std::uint32_t clip, std::uint32_t frame);
  // What the timelines queue, run in order by runQueue().
  struct Job {
    enum class Kind : std::uint8_t { Frame, EnterFrame, Construct, Load, Unload } kind = Kind::Frame;
    std::uint32_t clip = 0;
    std::uint32_t frame = 0;  // Frame: the frame; Construct: the sprite's character
  };
  std::vector<Job> queue_;
  std::size_t queueHead_ = 0;
  // Clips that left their lists, kept until their unload events have run.
  std::vector<std::shared_ptr<TimelineInstance>> leaving_;
  void runInitActions(TimelineInstance& movieRoot, std::uint32_t frame);
  const std::map<std::string, std::uint16_t>& exportsOf(const MovieSource& source);
  // The (lower-case) export name of a character, or nullptr.
  const std::string* exportNameOf(const MovieSource& source, std::uint16_t character);
  // Loads on their way, by ticket: variables, a movie or text for a script object (data), for a
  // clip (target) or a level.
  struct PendingLoad {
    bool variables = false;
    avm1::ClipId target = 0;
    int level = 0;
    bool data = false;
    bool clipLoader = false;  // a movie whose arrival a MovieClipLoader hears of
    std::uint32_t netStream = 0;  // an FLV file for this NetStream
  };
  // A load asked for: its request goes out through the fetch hook. Its ticket, or 0 when
  // nothing was asked.
  std::uint32_t requestLoad(const PendingLoad& load, const std::string& url, avm1::UrlMethod method,
                            const std::string& query);
  void deliverData(std::uint32_t ticket, const std::optional<std::vector<std::uint8_t>>& bytes);
  void deliverClip(std::uint32_t ticket, const PendingLoad& load, const std::optional<std::vector<std::uint8_t>>& bytes);
  // False when the bytes were no movie or it had no place to go.
  bool installMovie(avm1::ClipId target, int level, std::vector<std::uint8_t> bytes);
  void installVariables(avm1::ClipId target, const std::vector<std::uint8_t>& bytes);
  void updateHover();
  // Calls a method on every clip that has one (onMouseDown and the like).
  void callOnEveryClip(const char* method);

  PlayerContext& context_;
  TimelineInstance* root_ = nullptr;
  std::unique_ptr<avm1::Vm> vm_;
  std::unique_ptr<ScriptSound> sound_;
  int version_;
  std::map<std::uint32_t, std::vector<ClipEvent>> clipEvents_;
  std::vector<ClipEvent> eventScratch_;  // the handlers of the clip events being run
  std::map<std::uint32_t, std::shared_ptr<TimelineInstance>> keepAlive_;
  // Action blocks of the main movie by their offset, shared by the runs of the same block.
  std::unordered_map<std::size_t, std::shared_ptr<const std::vector<std::uint8_t>>> codeBlocks_;
  std::map<std::uint32_t, PendingLoad> pending_;
  std::uint32_t nextTicket_ = 1;
  std::map<int, std::shared_ptr<TimelineInstance>> levels_;  // above level 0
  std::optional<std::vector<std::uint8_t>> replacement_;
  SpriteTimeline empty_;
  std::set<int> keysDown_;
  int lastKey_ = 0, lastAscii_ = 0;
  double mouseX_ = 0, mouseY_ = 0;  // twips
  double viewWidth_ = 0, viewHeight_ = 0;  // pixels; 0 until the window tells
  ScaleMode scaleMode() const { return scriptScaleMode_.value_or(hostScaleMode_); }
  std::optional<ScaleMode> scriptScaleMode_;
  ScaleMode hostScaleMode_ = ScaleMode::ShowAll;  // of the last view drawn in
  StageAlign align_;
  // What a TextFormat gave a field that its record cannot hold (font name, styles, link).
  std::map<avm1::ClipId, avm1::TextFieldFormat> formatExtras_;
  bool mouseHeld_ = false;
  std::optional<Target> hover_, pressed_;
  Cursor cursor_ = Cursor::Arrow;
  bool mouseHidden_ = false;  // Mouse.hide() over the movie
  std::uint32_t dragClip_ = 0, lastDragged_ = 0;
  double dragDx_ = 0, dragDy_ = 0;  // twips, in the dragged clip's parent's space
  std::optional<avm1::Rect> dragLimits_;  // twips, in that space
  std::string dropTarget_;
  std::optional<render::Point> mouseInParentOf(TimelineInstance& t);
  // The dragged clip follows the pointer within its limits; what lies under it is noted.
  void updateDrag();
  // The innermost clip drawn under the pointer, `exclude` and its children left out; 0 if none.
  std::uint32_t clipUnder(TimelineInstance& t, const render::Matrix& outer, std::uint32_t exclude);
  std::uint64_t random_ = 0x9E3779B97F4A7C15ull;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace swf
