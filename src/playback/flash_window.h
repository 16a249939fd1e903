#pragma once
// The real movie control: a child window of its own class ("TLFlashWindow") around the engine's
// player. It feeds the player the time passed on a monotonic clock at each beat of a timer, and
// shows the player's picture through a DIB section, drawn again only when the frame or the view
// changed.
//
// Threads: everything here runs on the GUI thread except the fetch of a web address, which a
// MovieDownload does on a worker; the worker posts one message back and the window takes the
// parsed movie from it. What a playing movie's scripts load (variables, other movies) is
// fetched the same way, one worker each, and handed to the player when it arrives; a
// NetStream's file is handed over piece by piece as it downloads. A newer SetMovie or the window's end cancels the worker, and a ticket
// on the message drops anything a superseded worker posted before it was cancelled.
//
// Sound: with openSound set, each movie gets a sound output of its own while it is loaded. The
// output's thread pulls from the player's mix(), which takes the movie sound's lock, the same
// lock every timeline change takes on this thread; that is the only part of the player the
// output's thread touches. The output goes (its thread joined) before the player does, so the
// thread never sees a player that is gone: every path that replaces or drops the player (a new
// movie, a movie a script loads into level 0, close) goes through ReplacePlayer, which stops
// the output first. Stopping or jumping drops what the device still
// holds, and each beat tells the player how much sound is on its way to the speaker, so the
// picture follows what is heard. Without a device the movie plays silently by the clock.
//
// Ready state: 0 without a movie (nothing written, empty text, or a failed load), 1 while
// loading, 4 once loaded. Each change is queued and raised from the window procedure through a
// posted message, so OnReadyStateChange never runs inside SetMovie.
//
// Colours: until BackgroundColor is written, the view is black and the stage shows the movie's
// own background (white when the movie sets none). Once written, BackgroundColor fills the
// whole view, stage included.
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "playback/flash_control.h"
#include "swf/format/movie.h"
#include "swf/player/player.h"
#include "swf/player/text_editing.h"
#include "swf/render/surface.h"
#include "ui/gdi.h"

namespace playback {

class MovieDownload;

class FlashWindow : public FlashControl {
 public:
  explicit FlashWindow(ui::Control* parent);
  ~FlashWindow() override;

  // Where a movie's getURL sends a web address (the user's browser); unset, nothing opens.
  std::function<void(const std::string&)> openUrl;

  void SetMovie(const std::string& movie) override;
  std::string Movie() const override { return movieText_; }
  int ReadyState() const override { return readyState_; }
  int TotalFrames() const override;
  int CurrentFrame() const override;
  bool IsPlaying() const override;
  void Play() override;
  void Stop() override;
  void StopPlay() override { Stop(); }
  void Forward() override;
  void Rewind() override;
  void GotoFrame(int frame) override;
  void Zoom(int percent) override;
  void SetLoop(bool loop) override;
  bool Loop() const override { return loop_; }
  // 0 show all, 1 no border, 2 exact fit, 3 no scale; other values show all.
  void SetScaleMode(int mode) override;
  int ScaleMode() const override { return scaleMode_; }
  // "RRGGBB" or "#RRGGBB" sets the background like BackgroundColor; empty text (or text that
  // is not a colour) changes nothing.
  void SetBGColor(const std::string& color) override;
  void SetBackgroundColor(std::uint32_t rrggbb) override;
  // The colour last written; until one is, the colour the stage shows (0 without a movie).
  std::uint32_t BackgroundColor() const override;
  void DoVerbShow() override;

  // One frame interval of the movie, whatever the clock says. Tests call it instead of
  // waiting for the timer.
  void ClockTick();
  // A mouse message in client pixels, handed to the movie in stage pixels.
  void MouseToMovie(UINT msg, int x, int y);
  // What the timer does on each beat: the time passed since the last beat, read from the
  // clock, advances the movie.
  void ClockBeat();
  // Raises OnMemoryBudgetExceeded the first time the movie is found over its memory budget,
  // or else OnScriptsHalted the first time its scripts are found halted.
  void ReportScriptsHalted();
  // The monotonic clock the beats read (std::chrono::steady_clock unless a test sets one).
  using Clock = std::function<std::chrono::nanoseconds()>;
  void SetClock(Clock clock);
  // What each movie loaded from now on may hold (see swf/player/memory_budget.h).
  void SetMemoryBudget(std::size_t bytes) { memoryBudget_ = bytes; }
  // How many times the movie's picture has been drawn: a picture that did not change is shown
  // again without drawing it.
  std::uint64_t PicturesDrawn() const { return picturesDrawn_; }

  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;

 protected:
  void PaintBackground(HDC dc, const RECT& client) override;
  void Paint(HDC dc) override;

 private:
  void Unload();
  void Install(swf::Movie movie);
  // The only place loaded_ changes: the sound output pulling from the old player is stopped
  // and its thread joined before that player goes; the new one gets no output (OpenSound).
  void ReplacePlayer(std::unique_ptr<swf::Player> next);
  void DownloadFinished(WPARAM ticket);
  void CancelDownload();
  // What the movie's scripts load goes to a worker each; the bytes go back to the player.
  void StartFetch(std::uint32_t ticket, const std::string& address, bool progressive);
  void FetchFinished(WPARAM key);
  void FetchArrived(WPARAM key);  // a file that plays while it downloads: what came so far
  void CancelFetches();
  void SetReadyState(int state);
  void RaiseQueuedReadyStates();
  void OpenSound();
  // The movie's sound changes now (stop, play, seek): see SoundOutput::Flush.
  void ChangeSound(const std::function<void()>& change);
  void StartClock();
  void StopClock();
  std::uint32_t ViewColor() const;
  std::uint32_t StageColor() const;
  swf::View CurrentView() const;
  // Invalidates the window when the picture on screen is no longer the movie's current one.
  void InvalidateIfChanged();
  void RenderIfNeeded(int width, int height);

  std::string movieText_;
  int readyState_ = 0;
  std::deque<int> queuedReadyStates_;
  bool readyStatePosted_ = false;

  // The machine's fonts for text in device fonts: GDI outlines behind one cache that every
  // movie control of the program shares.
  std::shared_ptr<swf::GlyphOutlines> systemFonts_;
  std::unique_ptr<swf::Player> loaded_;
  std::unique_ptr<SoundOutput> sound_;  // pulls from loaded_; declared after it, so it goes first
  Clock clock_;
  std::chrono::nanoseconds lastBeat_{0};
  // The picture: the player draws into surface_, which lies over the bits of the DIB section
  // shown.
  swf::render::Surface surface_;
  ui::Bitmap dib_;
  void* dibBits_ = nullptr;
  int dibWidth_ = 0, dibHeight_ = 0;
  bool pictureValid_ = false;
  std::uint64_t drawnChanges_ = 0;
  std::uint64_t picturesDrawn_ = 0;
  std::size_t memoryBudget_ = swf::kDefaultMemoryBudget;
  bool haltReported_ = false;  // OnScriptsHalted or OnMemoryBudgetExceeded was raised for the movie loaded now
  swf::View drawnView_;
  std::shared_ptr<MovieDownload> download_;  // while a web address is being fetched
  WPARAM downloadTicket_ = 0;
  struct Fetch {
    std::uint32_t ticket = 0;  // the player's
    std::shared_ptr<MovieDownload> worker;
  };
  std::map<WPARAM, Fetch> fetches_;  // by the key on the worker's message
  std::vector<std::uint8_t> fetchBytes_;  // the pieces of a download taken from its worker, reused
  WPARAM nextFetchKey_ = 0;
  bool playWhenLoaded_ = true;  // Play/Stop written while the movie is still on its way

  bool loop_ = true;
  int scaleMode_ = 0;
  swf::TypedBytes typedBytes_;  // a double-byte character's lead byte waits for its trail
  double zoom_ = 1.0;
  std::optional<std::uint32_t> writtenBackground_;  // 0x00RRGGBB
};

}  // namespace playback
