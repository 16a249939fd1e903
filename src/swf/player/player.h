// The movie player: one loaded movie, its timelines and clock, drawn into a surface on demand.
// Everything the movie control needs goes through here: load bytes, advance by elapsed time,
// draw a view, answer frame and state questions, take the timeline commands.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "swf/format/movie.h"
#include "swf/format/shape_reader.h"
#include "swf/player/clip_picture.h"
#include "swf/player/dictionary.h"
#include "swf/player/filter_list.h"
#include "swf/player/frame_clock.h"
#include "swf/player/memory_budget.h"
#include "swf/player/movie_sound.h"
#include "swf/player/script_host.h"
#include "swf/player/timeline_instance.h"
#include "swf/player/video_quad.h"
#include "swf/player/view.h"
#include "swf/render/blend.h"
#include "swf/render/renderer.h"
#include "swf/render/shape_bounds.h"
#include "swf/render/surface.h"

namespace swf {

struct PlayerOptions {
  LoadOptions load;
  ShapeLimits shapes;
  avm1::Limits scripts;  // what one script run and one frame's scripts may spend
  unsigned maxNesting = 16;
  std::size_t maxInstances = 4096;
  std::size_t maxTagsPerStep = 1u << 20;
  unsigned maxCatchUp = 4;  // frames shown at once after a stall
  // The machine's fonts, for text in device fonts; without them such text draws nothing.
  std::shared_ptr<GlyphOutlines> systemFonts;
  // Bytes of decoded bitmaps kept for later frames beyond those on screen.
  std::size_t bitmapBudget = 64u << 20;
  // The first state of Math.random's sequence; unset, every player starts from a fresh one.
  std::optional<std::uint64_t> randomSeed;
  // What the movie may hold in bitmaps, sounds, layers and script data (see memory_budget.h).
  std::size_t memoryBudget = kDefaultMemoryBudget;
};

class Player {
 public:
  explicit Player(Movie movie, const PlayerOptions& options = {});
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  static Result<std::unique_ptr<Player>> load(std::span<const std::uint8_t> bytes,
                                              const PlayerOptions& options = {});
  static Result<std::unique_ptr<Player>> loadFile(const std::string& path,
                                                  const PlayerOptions& options = {});

  // Time: feed the time passed since the last call; the frames due are run. Answers how many.
  unsigned advance(std::chrono::nanoseconds elapsed);
  // One frame interval, whatever the clock says.
  void step();

  // Timeline commands on the root.
  // A stopped movie plays on: its stream from where it was heard when it stopped on this frame,
  // else from the start of the frame it is on, so the picture waits for that frame's sound. A
  // movie over its memory budget plays no more.
  void play() {
    if (overBudget_ || isPlaying()) return;
    root_->playhead().play();
    root_->resumeSound();
  }
  // A stopped movie is silent at once.
  void stop() {
    root_->playhead().stop();
    sound_->silence();
  }
  void setLoop(bool loop) { root_->playhead().setLoop(loop); }
  void gotoFrame(std::uint32_t frame);  // 0-based, clamped
  void forward() { gotoFrame(currentFrame() + 1); }
  void rewind() { gotoFrame(0); }

  std::uint32_t currentFrame() const { return root_->playhead().currentFrame(); }
  // At least 1: a loaded movie always stands on a frame, even one whose header counts none and
  // which holds no ShowFrame (a file cut short before its first frame ended).
  std::uint32_t totalFrames() const { return std::max(movie_.totalFrames(), 1u); }
  bool isPlaying() const { return root_->playhead().isPlaying(); }
  bool loop() const { return root_->playhead().loop(); }
  const Movie& movie() const { return movie_; }
  const FrameClock& clock() const { return clock_; }
  const DisplayList& displayList() const { return root_->displayList(); }
  // Grows whenever the picture may have changed; a window redraws when it differs from the
  // value of its last drawing.
  std::uint64_t changes() const { return context_.changes; }
  // Bitmaps held decoded now: those the last drawing used, and others drawn before while they
  // fit the budget.
  std::size_t decodedBitmaps() const { return dictionary_.bitmaps().decodedCount(); }

  // Sound. The output attaches while a device plays what mix() gives (from its own thread);
  // while it is attached and the movie's stream plays, advance() follows the sound instead of
  // the clock. Detached (the default), the movie plays silently by the clock.
  void setSoundOutput(bool attached);
  void mix(std::int16_t* out, std::size_t frames) { sound_->mix(out, frames); }
  MovieSound& sound() { return *sound_; }

  // Input, in stage pixels (the window maps its own coordinates through the view); keys as
  // Key.getCode() numbers with their character (0 when none).
  void mouseMove(double x, double y) { scripts_->mouseMove(x, y); settle(); }
  void mouseDown() { scripts_->mouseDown(); settle(); }
  void mouseUp() { scripts_->mouseUp(); settle(); }
  void keyDown(int code, int ascii) { scripts_->keyDown(code, ascii); settle(); }
  void keyUp(int code) { scripts_->keyUp(code); settle(); }
  // Characters typed (whole characters in the machine's code page, GBK) for the focused input
  // field.
  void typeText(const std::string& ansi) { scripts_->typeText(ansi); settle(); }
  // The pointer to show over the movie: the hand over buttons and clips that take presses,
  // none while a script hid it (Mouse.hide).
  Cursor cursor() const { return scripts_->cursor(); }
  // The movie's scripts stopped for good (abandoned frame after frame, over their memory, or
  // an error inside one); the picture and sound go on. The reason is for logs.
  bool scriptsHalted() const { return scripts_->vm().halted(); }
  const std::string& scriptsHaltReason() const { return scripts_->vm().haltReason(); }
  // A point of the window's view (pixels) in stage pixels, with the stage laid out as the
  // movie's scripts set it; false when the view shows no stage.
  bool viewToStage(const View& view, double viewX, double viewY, double& stageX, double& stageY) const {
    return swf::viewToStage(movie_.header.frameRect, scripts_->laidOut(view), viewX, viewY, stageX, stageY);
  }
  // The window's own scale mode was chosen (its menu): it stands until a script sets one.
  void hostScaleModeChosen() { scripts_->hostScaleModeChosen(); }
  // Memory the movie holds now. Over PlayerOptions::memoryBudget the movie stops for good: it
  // runs no frame and no script again, is silent, draws only its stage, and its decoded
  // bitmaps, sounds and layers are let go. The program decides what to tell the user.
  MemoryUse memoryUse() const;
  bool overMemoryBudget() const { return overBudget_; }
  // The window's view of the movie changed size (pixels); scripts of "noScale" movies hear it.
  void viewResized(double width, double height) {
    scripts_->viewResized(width, height);
    settle();
  }
  // Trace output, web addresses to open, the movie's folder for the files it loads.
  ScriptHooks& scriptHooks() { return scripts_->hooks; }

  // What the movie's scripts asked to load (loadMovie, loadVariables) arrives: the bytes of
  // the request `ticket` that ScriptHooks::fetch was given, or nothing when the fetch failed.
  void deliver(std::uint32_t ticket, const std::optional<std::vector<std::uint8_t>>& bytes) {
    scripts_->deliver(ticket, bytes);
    settle();
  }
  // A file that plays as it downloads (ScriptHooks::fetchProgressive) arrives piece by piece:
  // each `chunk` follows the one before, `total` is the file's size when the server told it;
  // then its end, `complete` or cut off by a failure.
  void deliverPart(std::uint32_t ticket, std::span<const std::uint8_t> chunk, std::optional<std::uint64_t> total) {
    scripts_->deliverPart(ticket, chunk, total);
    settle();
  }
  void deliverEnd(std::uint32_t ticket, bool complete) {
    scripts_->deliverEnd(ticket, complete);
    settle();
  }
  // A movie loaded into level 0 replaces this one: its bytes, once; the window plays them
  // instead of this player.
  std::optional<std::vector<std::uint8_t>> takeReplacement() { return scripts_->takeReplacement(); }

  // Draws the current frame into `target` (resized to the view) for the view. What the
  // movie's scripts have still to run for it (the first frame's actions) runs first.
  void draw(render::Surface& target, const View& view);
  // Shapes rasterised by this player's drawings so far; clips shown from their cached pictures
  // add none.
  std::uint64_t shapesDrawn() const { return renderer_.shapesDrawn(); }
  // Runs what the timelines have queued for their scripts: the frame is then ready to draw.
  void settle() {
    if (!framed_ && !scripts_->queueEmpty()) {
      scripts_->beginFrame();  // the first frame's scripts count as a frame of their own
      framed_ = true;
    }
    scripts_->runQueue();
  }

 private:
  using Iterator = DisplayList::const_iterator;
  // Each list is drawn with the characters of the movie its timeline plays.
  void drawRange(render::Surface& target, Dictionary& dictionary, Iterator begin, Iterator end,
                 const render::Matrix& toPixels, const render::ColorTransform& color,
                 unsigned nesting);
  void drawObject(render::Surface& target, Dictionary& dictionary, const DisplayObject& object,
                  const render::Matrix& toPixels, const render::ColorTransform& color,
                  unsigned nesting);
  // The object as drawObject draws a visible one: through its mask, filters and blend mode.
  void drawShown(render::Surface& target, Dictionary& dictionary, const DisplayObject& object,
                 const render::Matrix& toPixels, const render::ColorTransform& color, unsigned nesting);
  // The object drawn apart into a layer of its own size, filtered, then combined by `mode`.
  void drawLayered(render::Surface& target, Dictionary& dictionary, const DisplayObject& object,
                   const render::Matrix& toPixels, const render::ColorTransform& color, unsigned nesting,
                   render::BlendMode mode);
  // The object's own shapes, text or children, without its effects.
  void drawContent(render::Surface& target, Dictionary& dictionary, const DisplayObject& object,
                   const render::Matrix& toPixels, const render::ColorTransform& color, unsigned nesting);
  void drawSprite(render::Surface& target, const TimelineInstance& sprite, const render::Matrix& m,
                  const render::ColorTransform& c, unsigned nesting);
  void drawButton(render::Surface& target, Dictionary& dictionary, const ButtonDefinition& button,
                  const DisplayObject& object, const render::Matrix& toPixels,
                  const render::ColorTransform& color, unsigned nesting);
  void drawVideo(render::Surface& target, Dictionary& dictionary, const DisplayObject& object,
                 const render::Matrix& m, const render::ColorTransform& c);
  VideoQuad videoQuad_;
  // The objects of [begin, end) seen only where `mask` covers.
  void drawMasked(render::Surface& target, Dictionary& dictionary, const DisplayObject& mask,
                  Iterator begin, Iterator end, const render::Matrix& toPixels,
                  const render::ColorTransform& color, unsigned nesting);

  // Surfaces of the masks being drawn, one pair per mask inside a mask; kept between frames.
  struct MaskLayer {
    render::Surface mask, content;
  };
  std::vector<std::unique_ptr<MaskLayer>> maskLayers_;
  std::size_t masksOpen_ = 0;
  void drawMaskPicture(render::Surface& into, Dictionary& dictionary, const DisplayObject& mask,
                       const render::Matrix& toPixels, unsigned nesting);
  // The mask's picture over what it covers, into the target with the layers' pixel (0,0) on
  // the target's (dx,dy).
  void compositeMasked(render::Surface& target, const MaskLayer& layer, int dx, int dy);
  // Pixels [x0, x1) x [y0, y1) of a target that a layer covers.
  struct LayerRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
  };
  static LayerRect layerRect(const render::PixelBox& box, const render::Surface& target);
  static void clearOutside(render::Surface& target, const LayerRect& r);
  // The target's pixels to the layer's.
  static render::Matrix toLayer(const LayerRect& r) {
    return {1, 0, 0, 1, -static_cast<double>(r.x0), -static_cast<double>(r.y0)};
  }
  // Where the surface being drawn lies in the view: layers sit at their rectangle's corner.
  double originX_ = 0, originY_ = 0;
  void enterLayer(const LayerRect& r) {
    originX_ += r.x0;
    originY_ += r.y0;
  }
  void leaveLayer(const LayerRect& r) {
    originX_ -= r.x0;
    originY_ -= r.y0;
  }
  // A clip that setMask() gave a mask: seen only where that clip's shapes are.
  void drawScriptMasked(render::Surface& target, Dictionary& dictionary, const DisplayObject& object,
                        TimelineInstance& mask, const render::Matrix& toPixels, const render::ColorTransform& color,
                        unsigned nesting);
  render::Matrix viewMatrix_;                  // stage to view, for the frame being drawn
  unsigned drawingMask_ = 0;                   // masks are being drawn: they show as themselves
  const TimelineInstance* unmasked_ = nullptr;  // the masked clip being drawn into its layer
  // Surfaces of objects drawn apart to be filtered or blended with what lies below, one per
  // such object inside another; kept between frames, as are the filters' buffers.
  void applyFilters(render::Surface& layer, const FilterList& filters, const render::Matrix& toPixels);
  // A sprite cached as a bitmap, or filtered and wholly inside the target, shown from its picture
  // (drawn again first when it changed). False when it cannot be: drawn as any other then.
  bool drawPicture(render::Surface& target, Dictionary& dictionary, const DisplayObject& object,
                   const render::Matrix& toPixels, const render::ColorTransform& color, unsigned nesting,
                   render::BlendMode mode);
  // Pictures of cached clips by clip id; those a drawing did not show are let go after it.
  std::unordered_map<std::uint32_t, ClipPicture> pictures_;
  std::uint64_t drawings_ = 0;
  std::vector<std::unique_ptr<render::Surface>> layers_;
  std::size_t layersOpen_ = 0;
  render::FilterWorkspace filterWork_;
  std::vector<std::size_t> buttonOrder_;  // records of the buttons being drawn, by depth
  std::vector<const TimelineInstance*> levels_;  // of the frame being drawn
  std::vector<Dictionary*> loadedDictionaries_;

  Movie movie_;
  PlayerOptions options_;
  Dictionary dictionary_;
  std::unique_ptr<MovieSound> sound_;  // outlives the timelines, which report to it
  PlayerContext context_;
  std::unique_ptr<ScriptHost> scripts_;  // outlives the timelines, which report to it
  std::unique_ptr<TimelineInstance> root_;
  FrameClock clock_;
  render::Renderer renderer_;
  bool framed_ = false;  // the scripts' frame accounting has begun

  // The memory budget (player_memory.cpp).
  MemoryUse measureMemory(bool countScriptsNow) const;
  // Room for `bytes` more? When not, the movie stops (what it holds goes at releaseMemory).
  bool mayKeep(std::size_t bytes);
  void stopOverBudget();
  // Outside a drawing: stops the movie when it is over, and lets go of what a stopped one holds.
  void checkMemory();
  bool overBudget_ = false;
};

}  // namespace swf
