#pragma once
// Services that record what the form asked for and give scripted answers, and a movie control
// whose state the test scripts.
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/services.h"
#include "web/html_pane.h"

namespace testing_support {

struct ShownMessage {
  std::string text;
  std::string caption;
  unsigned flags;
};

// A movie control with scripted frames: tests set what it reports and read what was called.
class FakeFlash : public playback::FlashControl {
 public:
  explicit FakeFlash(ui::Control* parent);
  void SetMovie(const std::string& movie) override;
  std::string Movie() const override { return movie; }
  int ReadyState() const override { return readyState; }
  int TotalFrames() const override;
  int CurrentFrame() const override { return currentFrame; }
  bool IsPlaying() const override { return playing; }
  void Play() override { calls.push_back("Play"); playing = true; }
  void Stop() override { calls.push_back("Stop"); playing = false; }
  void StopPlay() override { calls.push_back("StopPlay"); playing = false; }
  void Forward() override;
  void Rewind() override { calls.push_back("Rewind"); currentFrame = 0; }
  void GotoFrame(int frame) override { calls.push_back("GotoFrame " + std::to_string(frame)); currentFrame = frame; }
  void Zoom(int percent) override { calls.push_back("Zoom " + std::to_string(percent)); }
  void SetLoop(bool on) override { loop = on; }
  bool Loop() const override { return loop; }
  void SetScaleMode(int mode) override { scaleMode = mode; }
  int ScaleMode() const override { return scaleMode; }
  void SetBGColor(const std::string& color) override { bgColor = color; }
  void SetBackgroundColor(std::uint32_t rgb) override { backgroundColor = rgb; }
  std::uint32_t BackgroundColor() const override { return backgroundColor; }
  void DoVerbShow() override { calls.push_back("DoVerbShow"); }

  // Scripted state.
  std::string movie;
  int readyState = 0;
  int totalFrames = -1;  // -1: no movie loaded, TotalFrames raises
  int framesOnLoad = 100;  // what a load of an existing target reports
  bool failLoad = false;  // SetMovie raises the control's own error
  std::exception_ptr loadError;  // when set, SetMovie raises this instead
  int currentFrame = 0;
  bool playing = false;
  bool stuck = false;  // Forward does not move (a movie halted by its own script)
  bool loop = false;
  int scaleMode = 0;
  std::string bgColor = "unset";
  std::uint32_t backgroundColor = 0xDEADBEEF;
  std::vector<std::string> calls;
};

// The sound device of the fakes: it plays at the volume last set on wave-out device 0, and the
// test pulls what it would play instead of a thread doing it.
struct FakeSoundDevice {
  bool present = false;  // opening fails, as on a machine without sound, unless a test says
  std::uint32_t volumeWord = 0xFFFFFFFF;
  int opened = 0, closed = 0, flushes = 0;
  std::size_t pendingFrames = 0;  // what the device reports as pulled and not yet heard
  class Output* open = nullptr;  // the output now open, if any
  std::vector<std::int16_t> heard;  // interleaved stereo, at the device's volume
};

// An output of the fake device. Pull() is the device asking for its next buffer.
class Output : public playback::SoundOutput {
 public:
  Output(Source source, FakeSoundDevice& device);
  ~Output() override;
  void Flush(const std::function<void()>& change) override {
    change();
    ++device_.flushes;
  }
  std::size_t PendingFrames() const override { return device_.pendingFrames; }
  void Pull(std::size_t frames);

 private:
  Source source_;
  FakeSoundDevice& device_;
  std::vector<std::int16_t> buffer_;
};

class FakeServices : public app::Services {
 public:
  int ShowMessage(HWND, const std::string& text, const std::string& caption, unsigned flags) override;
  bool GetWaveOutVolume(std::uint32_t& word) override;
  void SetWaveOutVolume(std::uint32_t word) override {
    volumesSet.push_back(word);
    sound.volumeWord = word;
  }
  void ShellOpen(const std::string& target) override { shellOpened.push_back(target); }
  void NotifyAssociationsChanged() override { ++associationNotifications; }
  bool RunSaveDialog(const app::FileDialogRequest& request, std::string& chosen) override;
  bool RunOpenDialog(const app::FileDialogRequest& request, std::string& chosen) override;
  // Answers like the system's dialog: openFilesAnswer in the answer buffer (one folder and the
  // names in it), or "too small" with the room needed when the buffer cannot hold it.
  bool ShowOpenFileDialog(OPENFILENAMEW& dialog, DWORD& error) override;
  bool DownloadToFile(const std::string& url, const std::string& file) override;
  // Requests for the search engine go to searchServer (a loopback server's "http://127.0.0.1:port")
  // through the real WinINet GET; with no server set every request fails.
  bool HttpGet(const std::string& url, std::string& body) override;
  void RunProgram(const std::string& commandLine) override { programsRun.push_back(commandLine); }
  void ShowPopupMenu(ui::PopupMenu& menu, HWND owner, int x, int y) override;
  int ShowModal(ui::Form& dialog) override;
  POINT CursorPos() override { return cursor; }
  void MoveCursor(int x, int y) override {
    cursor = POINT{x, y};
    cursorMoves.push_back(cursor);
  }
  std::unique_ptr<playback::FlashControl> CreateFlashControl(ui::Control* parent) override;
  std::unique_ptr<web::WebBrowser> CreateWebBrowser(ui::Control* parent) override;
  std::unique_ptr<playback::SoundOutput> OpenSoundOutput(playback::SoundOutput::Source source) override;

  std::vector<ShownMessage> messages;
  std::deque<int> messageAnswers;  // IDOK when empty
  bool volumeReadSucceeds = true;
  std::uint32_t systemVolume = 0xFFFFFFFF;
  std::vector<std::uint32_t> volumesSet;
  FakeSoundDevice sound;
  std::vector<std::string> shellOpened;
  int associationNotifications = 0;
  std::vector<app::FileDialogRequest> dialogs;  // each time a dialog was shown, what it asked
  std::string dialogAnswer;  // empty: cancelled
  std::optional<std::vector<std::string>> openFilesAnswer;  // nullopt: cancelled; several: one folder
  std::vector<std::pair<std::string, std::string>> downloads;
  std::string searchServer;
  std::vector<std::string> httpRequests;  // the addresses as the form asked for them
  std::vector<std::string> programsRun;
  // Context menus opened, where; the item named by menuChoice is chosen (none when empty).
  struct OpenedMenu {
    const ui::PopupMenu* menu;
    POINT at;
  };
  std::vector<OpenedMenu> menusOpened;
  std::string menuChoice;
  // Modal windows: each is handed to the script, which answers with the result it closes
  // with (kModalCancel when there is no script).
  std::function<int(ui::Form&)> onModal;
  int modalsShown = 0;
  POINT cursor{0, 0};  // where the hook finds the mouse
  std::vector<POINT> cursorMoves;
  std::vector<FakeFlash*> flashControls;  // in creation order: flash2 first, then Flash1
  // When set, the form gets real movie controls instead of fakes.
  std::function<std::unique_ptr<playback::FlashControl>(ui::Control*)> flashFactory;
};

}  // namespace testing_support
