// The scripts of a movie: the interpreter, and what it asks of the player (clips by name and
// depth, their properties and timelines, the outside world, input and time). Timelines hand
// it their frames' actions and placements; the player hands it input and the end of a frame.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "swf/avm1/vm.h"
#include "swf/player/timeline_instance.h"

namespace swf {

// Which pointer the window shows over the movie.
enum class Cursor : std::uint8_t { Arrow, Hand };

// What the movie asks of the world outside; each hook may be left empty.
struct ScriptHooks {
  std::function<void(const std::string&)> trace;
  // A web address (http, https, mailto) to open in the user's browser.
  std::function<void(const std::string& url)> openUrl;
  // The folder of the movie's file (ending in a separator), for files named relative to it.
  std::string movieFolder;
  std::string movieUrl;
};

class ScriptHost final : public avm1::Host, public TimelineScripts {
 public:
  ScriptHost(PlayerContext& context, int swfVersion, avm1::Limits limits = {});
  ~ScriptHost() override;
  void setRoot(TimelineInstance* root) { root_ = root; }

  avm1::Vm& vm() { return *vm_; }
  ScriptHooks hooks;

  // The frame's start and end: budgets, then clip events, onEnterFrame, intervals, collection.
  void beginFrame();
  void endFrame();

  // Input, in stage pixels; keys as Key.getCode() numbers with their character.
  void mouseMove(double x, double y);
  void mouseDown();
  void mouseUp();
  void keyDown(int code, int ascii);
  void keyUp(int code);
  Cursor cursor() const { return cursor_; }

  // TimelineScripts
  void runFrame(TimelineInstance& timeline, std::uint32_t frame) override;
  void placed(TimelineInstance& timeline, std::uint16_t depth, std::uint16_t code,
              std::span<const std::uint8_t> place) override;
  void gone(TimelineInstance& timeline) override;
  void textFieldGone(std::uint32_t id) override;

  // avm1::Host
  avm1::ClipId level(int n) override;
  avm1::ClipId parent(avm1::ClipId clip) override;
  avm1::ClipId child(avm1::ClipId clip, const std::string& name, bool caseSensitive) override;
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
  void loadMovie(avm1::ClipId, int, const std::string&, avm1::UrlMethod, const std::string&) override {}
  void unloadMovie(avm1::ClipId, int) override {}
  void loadVariables(avm1::ClipId target, const std::string& url, avm1::UrlMethod method,
                     const std::string& variables) override;
  void toggleQuality() override {}
  void sound(const avm1::SoundCommand&) override {}
  bool keyDown(int keyCode) override { return keysDown_.count(keyCode) != 0; }
  int lastKeyCode() override { return lastKey_; }
  int lastKeyAscii() override { return lastAscii_; }
  void showMouse(bool) override {}
  double stageWidth() override;
  double stageHeight() override;
  double timeMs() override;
  std::uint32_t randomBits() override;
  double dateNowMs() override;
  double localOffsetMs(double) override { return 0; }
  int levelNumber(avm1::ClipId levelClip) override { return levelClip == rootId() ? 0 : -1; }
  void trace(const std::string& text) override;
  bool isTextField(avm1::ClipId clip) override { return context_.texts.count(clip) != 0; }
  std::optional<avm1::Value> textFieldGet(avm1::ClipId clip, const std::string& name) override;
  bool textFieldSet(avm1::ClipId clip, const std::string& name, const avm1::Value& v) override;

 private:
  struct ClipEvent {
    std::uint32_t flags = 0;
    std::uint8_t keyCode = 0;
    std::size_t start = 0, end = 0;  // offsets into the movie's file image
  };
  // Something the mouse can act on: a button (by its timeline and depth) or a clip.
  struct Target {
    std::uint32_t timeline = 0;
    std::uint16_t depth = 0;
    bool isButton = false;
    bool operator==(const Target&) const = default;
  };

  TimelineInstance* find(avm1::ClipId clip);
  TextField* findText(avm1::ClipId clip);
  // The object that shows a clip or a text field in its parent's list; nullptr for a level.
  DisplayObject* holderOf(avm1::ClipId clip);
  // Text fields bound to variables show the variables' values now.
  void syncTextFields();
  avm1::ClipId rootId() const { return root_ ? root_->id() : 0; }
  std::uint16_t listDepth(int scriptDepth) const;
  // The matrix from a timeline's space to the stage (twips).
  render::Matrix toStage(TimelineInstance* t);
  bool objectHit(const DisplayObject& object, const render::Matrix& m, double x, double y, unsigned nesting);
  bool shapeHit(std::uint16_t id, const render::Matrix& m, double x, double y);
  bool shapeHit(const render::Shape& s, const render::Matrix& m, double x, double y);
  void grow(render::Bounds& b, bool& any, const DisplayObject& object, const render::Matrix& m, unsigned nesting);
  std::optional<Target> targetAt(TimelineInstance& t, const render::Matrix& m, double x, double y);
  bool hasHandlers(std::uint32_t clip);
  void runButton(const Target& t, std::uint16_t condition, std::uint8_t newState);
  void runClipEvents(std::uint32_t clip, std::uint32_t flag, std::uint8_t keyCode = 0);
  void runCode(std::uint32_t clip, std::size_t start, std::size_t end);
  void runInitActions(std::uint32_t frame);
  void updateHover();

  PlayerContext& context_;
  TimelineInstance* root_ = nullptr;
  std::unique_ptr<avm1::Vm> vm_;
  int version_;
  std::map<std::uint32_t, std::vector<ClipEvent>> clipEvents_;
  std::vector<std::uint32_t> loadsDue_;
  std::map<std::string, std::uint16_t> exports_;  // export name (lower case) -> character
  std::set<std::uint16_t> initDone_;               // characters whose DoInitAction ran
  std::map<std::uint32_t, std::shared_ptr<TimelineInstance>> keepAlive_;
  SpriteTimeline empty_;
  std::set<int> keysDown_;
  int lastKey_ = 0, lastAscii_ = 0;
  double mouseX_ = 0, mouseY_ = 0;  // twips
  bool mouseHeld_ = false;
  std::optional<Target> hover_, pressed_;
  Cursor cursor_ = Cursor::Arrow;
  std::uint32_t dragClip_ = 0;
  double dragDx_ = 0, dragDy_ = 0;
  std::uint64_t random_ = 0x9E3779B97F4A7C15ull;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace swf
