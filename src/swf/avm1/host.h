#pragma once
// What the interpreter asks of the player: the display list and timelines of clips, the
// outside world (addresses, loading, sounds), input state and time. The player implements it;
// tests implement it with a fake. Clips are named by ClipId; 0 is "no clip". A removed clip's
// id must not be given to another clip.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "swf/avm1/object.h"
#include "swf/avm1/value.h"

namespace swf::avm1 {

// Display properties in the order GetProperty/SetProperty number them.
enum class ClipProperty : std::uint8_t {
  X, Y, XScale, YScale, CurrentFrame, TotalFrames, Alpha, Visible, Width, Height, Rotation,
  Target, FramesLoaded, Name, DropTarget, Url, HighQuality, FocusRect, SoundBufTime, Quality,
  XMouse, YMouse,
};
inline constexpr int kClipPropertyCount = 22;

enum class UrlMethod : std::uint8_t { None, Get, Post };

struct Rect {
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

// Multipliers in percent (100 = unchanged) and offsets (-255..255), as Color.setTransform has them.
struct ColorTransform {
  double ra = 100, rb = 0, ga = 100, gb = 0, ba = 100, bb = 0, aa = 100, ab = 0;
};

enum class DrawOp : std::uint8_t { Clear, LineStyle, BeginFill, EndFill, MoveTo, LineTo, CurveTo, BeginGradientFill };
struct GradientEntry {
  std::uint32_t rgb = 0;
  double alpha = 100;  // percent
  double ratio = 0;    // 0..255 along the gradient
};
struct DrawCommand {
  DrawOp op = DrawOp::Clear;
  double a = 0, b = 0, c = 0, d = 0;  // coordinates, or thickness/colour/alpha for styles
  // BeginGradientFill: the kind, its stops (at most 15), and the matrix (a, b, c, d, tx, ty in
  // pixels) that maps the gradient's square, -0.5..0.5 on both axes, into the clip.
  bool radial = false;
  std::vector<GradientEntry> stops;
  double matrix[6] = {1, 0, 0, 1, 0, 0};
};

// How the sounds of a Sound object's owner play, in percent: the volume, and how much of each
// input channel goes to each speaker (ll: left input to the left speaker, lr: right input to
// the left speaker, rl: left input to the right, rr: right input to the right).
struct SoundTransform {
  double volume = 100, ll = 100, lr = 0, rl = 0, rr = 100;
};

enum class SoundOp : std::uint8_t { Attach, Start, Stop, SetVolume, SetPan, StopAll, SetTransform };
struct SoundCommand {
  SoundOp op = SoundOp::StopAll;
  ClipId owner = 0;          // the clip the Sound object belongs to (0: the whole movie)
  std::uint32_t object = 0;  // which Sound object (1 and up), for its sounds' end and position
  std::string linkage;       // Attach, Start, and Stop of one sound
  double number = 0;         // Start: offset in seconds; SetVolume, SetPan: the value
  int loops = 0;             // Start
  SoundTransform transform;  // SetVolume, SetPan, SetTransform: the owner's whole transform now
};

// What a script asks of a NetStream (numbered by the host, 1 and up).
enum class NetStreamOp : std::uint8_t { Play, Pause, Resume, TogglePause, Seek, Close, SetBufferTime };
struct NetStreamCommand {
  NetStreamOp op = NetStreamOp::Close;
  std::string url;     // Play
  double number = 0;   // Seek: seconds; SetBufferTime: seconds
};
// What a NetStream's properties read.
struct NetStreamState {
  double time = 0, bufferLength = 0, bufferTime = 0.1;
  double bytesLoaded = 0, bytesTotal = 0;
};

// A text field's format as TextFormat objects carry it; an absent part is "mixed" or unset.
struct TextFieldFormat {
  std::optional<std::string> font, align, url, target;
  std::optional<double> size, leftMargin, rightMargin, indent, leading;
  std::optional<std::uint32_t> color;
  std::optional<bool> bold, italic, underline;
};

class Host {
 public:
  virtual ~Host() = default;

  // The display tree.
  virtual ClipId level(int n) = 0;                   // _levelN, 0 when absent
  virtual ClipId parent(ClipId clip) = 0;            // 0 for a level
  virtual ClipId child(ClipId clip, const std::string& name, bool caseSensitive) = 0;
  // The named children on a clip's display list (clips and text fields), by name, for for..in.
  virtual std::vector<std::pair<std::string, ClipId>> children(ClipId clip) = 0;
  virtual bool alive(ClipId clip) = 0;

  // Display properties; numeric ones take numbers, _name and _quality take strings.
  virtual Value getProperty(ClipId clip, ClipProperty p) = 0;
  virtual void setProperty(ClipId clip, ClipProperty p, const Value& v) = 0;

  // Timeline commands. Frames count from 0; labels name frames of the clip's own timeline.
  virtual void gotoFrame(ClipId clip, std::uint32_t frame, bool play) = 0;
  virtual bool gotoLabel(ClipId clip, const std::string& label, bool play) = 0;
  virtual std::optional<std::uint32_t> frameOfLabel(ClipId clip, const std::string& label) = 0;
  virtual void play(ClipId clip) = 0;
  virtual void stop(ClipId clip) = 0;
  virtual void nextFrame(ClipId clip) = 0;
  virtual void prevFrame(ClipId clip) = 0;
  // Runs the actions of one frame of a clip now (the Call action); the host hands them to
  // Vm::runActions.
  virtual void callFrame(ClipId clip, std::uint32_t frame) = 0;

  // Clips made and removed by scripts; each returns the new clip or 0.
  virtual ClipId duplicateClip(ClipId source, const std::string& name, int depth) = 0;
  virtual ClipId attachClip(ClipId parent, const std::string& exportName, const std::string& name, int depth) = 0;
  virtual ClipId createEmptyClip(ClipId parent, const std::string& name, int depth) = 0;
  virtual ClipId createTextField(ClipId parent, const std::string& name, int depth, const Rect& r) = 0;
  virtual void removeClip(ClipId clip) = 0;
  virtual int depth(ClipId clip) = 0;
  virtual void swapDepths(ClipId clip, int depth) = 0;
  virtual ClipId clipAtDepth(ClipId parent, int depth) = 0;
  virtual int nextHighestDepth(ClipId parent) = 0;  // one above the highest child, at least 0

  // Geometry, in the coordinates of `space` (0: the stage).
  virtual Rect bounds(ClipId clip, ClipId space) = 0;
  virtual bool hitTestPoint(ClipId clip, double stageX, double stageY, bool shape) = 0;
  virtual void localToGlobal(ClipId clip, double& x, double& y) = 0;
  virtual void globalToLocal(ClipId clip, double& x, double& y) = 0;
  virtual void startDrag(ClipId clip, bool lockCenter, const std::optional<Rect>& limits) = 0;
  virtual void stopDrag() = 0;
  virtual void draw(ClipId clip, const DrawCommand& c) = 0;
  virtual ColorTransform colorTransform(ClipId clip) = 0;
  virtual void setColorTransform(ClipId clip, const ColorTransform& t) = 0;
  virtual std::uint32_t bytesLoaded(ClipId clip) = 0;
  virtual std::uint32_t bytesTotal(ClipId clip) = 0;

  // The outside world. `variables` is the url-encoded form of a clip's variables, or empty.
  virtual void getUrl(const std::string& url, const std::string& window, UrlMethod method,
                      const std::string& variables) = 0;
  virtual void fsCommand(const std::string& command, const std::string& args) = 0;
  virtual void loadMovie(ClipId target, int level, const std::string& url, UrlMethod method,
                         const std::string& variables) = 0;  // target 0: into `level`
  virtual void unloadMovie(ClipId target, int level) = 0;
  virtual void loadVariables(ClipId target, const std::string& url, UrlMethod method,
                             const std::string& variables) = 0;
  // Text for a script object (XML.load, LoadVars.load): a ticket for Vm::dataArrived, or 0
  // when nothing will be fetched.
  virtual std::uint32_t loadData(const std::string& /*url*/, UrlMethod /*method*/, const std::string& /*variables*/) {
    return 0;
  }
  // A movie for MovieClipLoader.loadClip into a clip (or, target 0, into `level`): a ticket for
  // ClipLoadArrived and ClipLoadInitialized, or 0 when nothing will be fetched.
  virtual std::uint32_t loadClip(ClipId /*target*/, int /*level*/, const std::string& /*url*/) { return 0; }
  // Stored shared objects of this movie by file name (one component, checked by the caller):
  // the bytes, and writing them whole or removing them. A host without storage keeps nothing.
  virtual std::optional<std::string> readSharedObject(const std::string& /*fileName*/) { return std::nullopt; }
  virtual bool writeSharedObject(const std::string& /*fileName*/, const std::string& /*bytes*/) { return false; }
  virtual void removeSharedObject(const std::string& /*fileName*/) {}
  virtual void toggleQuality() = 0;
  virtual void sound(const SoundCommand& c) = 0;
  // What Sound objects read back: the transform of an owner's sounds (0: the whole movie's),
  // the length of an exported sound in milliseconds (nothing when the name exports none), and
  // how far into its sound the object's last start is, in milliseconds (nothing when it never
  // started one).
  virtual SoundTransform soundTransform(ClipId owner) = 0;
  virtual std::optional<double> soundDuration(ClipId owner, const std::string& linkage) = 0;
  virtual std::optional<double> soundPosition(std::uint32_t object) = 0;

  // Input and stage.
  virtual bool keyDown(int keyCode) = 0;
  virtual int lastKeyCode() = 0;
  virtual int lastKeyAscii() = 0;
  virtual void showMouse(bool visible) = 0;
  virtual double stageWidth() = 0;
  virtual double stageHeight() = 0;
  // The size of the view the movie shows in (Stage.width with scaleMode "noScale"), and of the
  // screen (System.capabilities); a host without them answers the stage's size.
  virtual double viewWidth() { return stageWidth(); }
  virtual double viewHeight() { return stageHeight(); }
  virtual double screenWidth() { return stageWidth(); }
  virtual double screenHeight() { return stageHeight(); }
  // Stage.scaleMode and Stage.align as the movie's scripts set and read them; the player lays
  // the stage out by them. A host without a stage of its own reads back what was set.
  virtual void setStageScaleMode(const std::string& mode) { stageScaleMode_ = mode; }
  virtual std::string stageScaleMode() { return stageScaleMode_; }
  virtual void setStageAlign(const std::string& align) { stageAlign_ = align; }
  virtual std::string stageAlign() { return stageAlign_; }

  // Time and chance: milliseconds since the movie started, and random bits.
  virtual double timeMs() = 0;
  virtual std::uint32_t randomBits() = 0;
  // The calendar: milliseconds since 1970 (UTC), and the local zone's offset from UTC at a time.
  virtual double dateNowMs() = 0;
  virtual double localOffsetMs(double utcMs) = 0;
  // Which level a top clip is (_levelN), for target paths.
  virtual int levelNumber(ClipId levelClip) = 0;

  virtual void trace(const std::string& text) = 0;
  // setMask(): `clip` is seen only where `mask` covers (0: no mask any more).
  virtual void setMask(ClipId, ClipId) {}
  // updateAfterEvent(): what the handler changed is to be shown now, not at the next frame.
  virtual void updateAfterEvent() {}
  // cacheAsBitmap of a clip or button: whether its picture is kept as a bitmap between frames,
  // as placed or as a script last set it. A host that draws nothing keeps no pictures.
  virtual bool cacheAsBitmap(ClipId) { return false; }
  virtual void setCacheAsBitmap(ClipId, bool) {}

  // Text fields are clips to scripts (placed edit texts and createTextField's) that answer
  // their own properties: text, htmlText, textColor, variable, border, background... by the
  // lower-case name. A host without text fields keeps these answers.
  virtual bool isTextField(ClipId) { return false; }
  // Named buttons are objects too, with the display properties and handlers of clips.
  virtual bool isButton(ClipId) { return false; }
  virtual std::optional<Value> textFieldGet(ClipId, const std::string&) { return std::nullopt; }
  virtual bool textFieldSet(ClipId, const std::string&, const Value&) { return false; }
  // The format of a whole field, and a change to it (the parts present).
  virtual std::optional<TextFieldFormat> textFieldFormat(ClipId) { return std::nullopt; }
  virtual bool setTextFieldFormat(ClipId, const TextFieldFormat&) { return false; }

  // Streamed video. A host without it makes no streams (0), so NetStream objects do nothing.
  virtual std::uint32_t netStreamCreate() { return 0; }
  virtual void netStreamCommand(std::uint32_t /*stream*/, const NetStreamCommand& /*c*/) {}
  virtual NetStreamState netStreamState(std::uint32_t /*stream*/) { return {}; }
  // MovieClip.attachAudio: the stream's sound plays as the clip's (0: none; a stream the clip let go
  // of falls silent until attached again).
  virtual void attachAudio(ClipId /*clip*/, std::uint32_t /*stream*/) {}
  // Placed video characters are objects too: attachVideo (0 detaches), clear, and their
  // properties width, height (read only), smoothing and deblocking, by lower-case name.
  virtual bool isVideo(ClipId) { return false; }
  virtual void videoAttach(ClipId /*video*/, std::uint32_t /*stream*/) {}
  virtual void videoClear(ClipId) {}
  virtual std::optional<Value> videoGet(ClipId, const std::string&) { return std::nullopt; }
  virtual void videoSet(ClipId, const std::string&, const Value&) {}

 private:
  std::string stageScaleMode_ = "showAll", stageAlign_;
};

}  // namespace swf::avm1
