#pragma once
// The movie control: a child window that plays SWF movies, driven through the operations of the
// classic Flash control. The form talks only to this interface; the real control is
// FlashWindow, tests give the form a recording fake.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "playback/sound_output.h"
#include "ui/control.h"

namespace playback {

// Raised by reads that need a loaded movie while none is loaded.
class FlashError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class FlashControl : public ui::Control {
 public:
  using ui::Control::Control;

  // Starts loading a path or web address, replacing the current movie. A local file is loaded
  // at once; a text containing "://" downloads in the background.
  virtual void SetMovie(const std::string& movie) = 0;
  virtual std::string Movie() const = 0;  // the text last written
  // 4 when the movie is completely loaded; 0..3 while loading (or when loading failed).
  virtual int ReadyState() const = 0;
  // Frame count; raises FlashError while no movie is loaded (nothing written, or a failed load).
  // While a download is under way it answers 0.
  virtual int TotalFrames() const = 0;
  virtual int CurrentFrame() const = 0;  // 0-based; 0 without a movie
  virtual bool IsPlaying() const = 0;
  virtual void Play() = 0;
  virtual void Stop() = 0;
  virtual void StopPlay() = 0;
  virtual void Forward() = 0;
  virtual void Rewind() = 0;
  virtual void GotoFrame(int frame) = 0;
  // Relative zoom: 50 doubles the view's scale, 200 halves it, around the view's centre.
  virtual void Zoom(int percent) = 0;
  virtual void SetLoop(bool loop) = 0;
  virtual bool Loop() const = 0;
  virtual void SetScaleMode(int mode) = 0;  // 0 show all, 2 exact fit
  virtual int ScaleMode() const = 0;
  // Empty text lets BackgroundColor govern.
  virtual void SetBGColor(const std::string& color) = 0;
  virtual void SetBackgroundColor(std::uint32_t rrggbb) = 0;
  virtual std::uint32_t BackgroundColor() const = 0;
  // The OLE show verb: show the control at its current bounds.
  virtual void DoVerbShow() = 0;

  // Raised for every ready-state change, never from inside SetMovie.
  std::function<void(int newState)> OnReadyStateChange;
  // Raised once for a movie whose scripts have stopped for good (they ran away frame after
  // frame, held too much memory, or failed); its picture and sound go on.
  std::function<void()> OnScriptsHalted;
  // Raised once for a movie that went over its memory budget: it stopped for good, and shows
  // only its stage. OnScriptsHalted is not raised for it.
  std::function<void()> OnMemoryBudgetExceeded;
  // How the control opens a sound device for each movie it plays; unset, it plays silently.
  SoundOutput::Opener openSound;
};

}  // namespace playback
