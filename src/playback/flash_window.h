#pragma once
// The real movie control: a child window of its own class ("TLFlashWindow") holding one movie,
// its timeline run by a frame timer on the window, and the stage painted where the scale mode
// and zoom put it.
//
// Threads: everything here runs on the GUI thread except the fetch of a web address, which a
// MovieDownload does on a worker; the worker posts one message back and the window takes the
// parsed movie from it. A newer SetMovie or the window's end cancels the worker, and a ticket
// on the message drops anything a superseded worker posted before it was cancelled.
//
// Ready state: 0 without a movie (nothing written, empty text, or a failed load), 1 while
// loading, 4 once loaded. Each change is queued and raised from the window procedure through a
// posted message, so OnReadyStateChange never runs inside SetMovie.
//
// Colours: until BackgroundColor is written, the view is black and the stage shows the movie's
// own background (white when the movie sets none). Once written, BackgroundColor fills the
// whole view, stage included.
#include <windows.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "playback/flash_control.h"
#include "swf/format/movie.h"
#include "swf/player/timeline.h"

namespace playback {

class MovieDownload;

class FlashWindow : public FlashControl {
 public:
  explicit FlashWindow(ui::Control* parent);
  ~FlashWindow() override;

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
  // Modes other than 2 (exact fit) lay the stage out as 0 (show all).
  void SetScaleMode(int mode) override;
  int ScaleMode() const override { return scaleMode_; }
  // "RRGGBB" or "#RRGGBB" sets the background like BackgroundColor; empty text (or text that
  // is not a colour) changes nothing.
  void SetBGColor(const std::string& color) override;
  void SetBackgroundColor(std::uint32_t rrggbb) override;
  // The colour last written; until one is, the colour the stage shows (0 without a movie).
  std::uint32_t BackgroundColor() const override;
  void DoVerbShow() override;

  // One step of the frame clock: what the frame timer does on each beat. Tests call it
  // instead of waiting for the timer.
  void ClockTick();

  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;

 protected:
  void PaintBackground(HDC dc, const RECT& client) override;
  void Paint(HDC dc) override;

 private:
  struct Loaded {
    swf::Movie movie;
    swf::Timeline timeline;
  };

  void Unload();
  void Install(swf::Movie movie);
  void DownloadFinished(WPARAM ticket);
  void CancelDownload();
  void SetReadyState(int state);
  void RaiseQueuedReadyStates();
  void StartClock();
  void StopClock();
  std::uint32_t ViewColor() const;
  std::uint32_t StageColor() const;

  std::string movieText_;
  int readyState_ = 0;
  std::deque<int> queuedReadyStates_;
  bool readyStatePosted_ = false;

  std::optional<Loaded> loaded_;
  std::shared_ptr<MovieDownload> download_;  // while a web address is being fetched
  WPARAM downloadTicket_ = 0;
  bool playWhenLoaded_ = true;  // Play/Stop written while the movie is still on its way

  bool loop_ = true;
  int scaleMode_ = 0;
  double zoom_ = 1.0;
  std::optional<std::uint32_t> writtenBackground_;  // 0x00RRGGBB
};

}  // namespace playback
