// The real platform behind the form's services.
#include <windows.h>
#include <commdlg.h>
#include <mmsystem.h>
#include <shellapi.h>
#include <shlobj.h>
#include <urlmon.h>

#include <vector>

#include "app/open_files_dialog.h"
#include "app/services.h"
#include "base/ansi_text.h"
#include "playback/flash_window.h"
#include "playback/wave_output.h"
#include "ui/wide_text.h"
#include "web/html_pane.h"
#include "web/http_get.h"
#include "web/link_safety.h"

namespace app {

namespace {

// The path buffer is zero-filled, MAX_PATH * 4 wide characters long. Both a cancel and a dialog
// failure make the call return zero and give false here, and `chosen` changes only on full
// success.
bool RunFileDialog(const FileDialogRequest& request, std::string& chosen, bool save) {
  std::vector<wchar_t> file(MAX_PATH * 4, L'\0');
  FileDialogTexts texts(request);
  OPENFILENAMEW ofn = texts.Dialog(request, file);
  BOOL ok = save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
  if (!ok) return false;
  // A name the ANSI code page cannot hold would turn into a look-alike naming another file.
  auto ansi = base::ToAnsiExactly(file.data());
  if (!ansi) return false;
  chosen = std::move(*ansi);
  return true;
}

class RealServices : public Services {
 public:
  // MB_TASKMODAL is added to the caller's flags, so even with a null owner the box disables the
  // thread's top-level windows until it closes.
  int ShowMessage(HWND owner, const std::string& text, const std::string& caption, unsigned flags) override {
    return MessageBoxW(owner, ui::ToWide(text).c_str(), ui::ToWide(caption).c_str(), flags | MB_TASKMODAL);
  }
  // Handle 0 stands for device 0. `value` starts as the caller's word, and `word` is written only
  // after a successful read; the low word is the left channel and the high word the right.
  bool GetWaveOutVolume(std::uint32_t& word) override {
    DWORD value = word;
    if (waveOutGetVolume(reinterpret_cast<HWAVEOUT>(0), &value) != MMSYSERR_NOERROR) return false;
    word = value;
    return true;
  }
  // The word goes to the shared OutputVolume object, the same one OpenSoundOutput hands to each
  // sound output, and not straight to the device.
  void SetWaveOutVolume(std::uint32_t word) override { volume_->Set(word); }
  void ShellOpen(const std::string& target) override {
    // ShellExecuteA's result is not checked, so a failed open gives no sign to the caller.
    ShellExecuteA(nullptr, "open", target.c_str(), nullptr, nullptr, SW_SHOW);
  }
  void NotifyAssociationsChanged() override { SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_FLUSH, nullptr, nullptr); }
  bool RunSaveDialog(const FileDialogRequest& request, std::string& chosen) override {
    return RunFileDialog(request, chosen, true);
  }
  bool RunOpenDialog(const FileDialogRequest& request, std::string& chosen) override {
    return RunFileDialog(request, chosen, false);
  }
  // `error` is written only on failure; CommDlgExtendedError gives 0 when the user cancelled.
  bool ShowOpenFileDialog(OPENFILENAMEW& dialog, DWORD& error) override {
    if (GetOpenFileNameW(&dialog)) return true;
    error = CommDlgExtendedError();
    return false;
  }
  bool DownloadToFile(const std::string& url, const std::string& file) override {
    // Only S_OK counts as success; the call returns only when the download has finished or failed.
    return URLDownloadToFileA(nullptr, url.c_str(), file.c_str(), 0, nullptr) == S_OK;
  }
  bool HttpGet(const std::string& url, std::string& body) override {
    web::HttpResponse response = web::HttpGet(url);
    if (!response.ok) return false;
    // `body` is left as it was when the request fails.
    body = std::move(response.body);
    return true;
  }
  void RunProgram(const std::string& commandLine) override { WinExec(commandLine.c_str(), SW_SHOW); }
  void ShowPopupMenu(ui::PopupMenu& menu, HWND owner, int x, int y) override { menu.Popup(owner, x, y); }
  int ShowModal(ui::Form& dialog) override { return dialog.ShowModal(); }
  POINT CursorPos() override {
    // Zero-initialised, so a failed GetCursorPos yields (0, 0).
    POINT p{};
    GetCursorPos(&p);
    return p;
  }
  void MoveCursor(int x, int y) override { SetCursorPos(x, y); }
  std::unique_ptr<playback::FlashControl> CreateFlashControl(ui::Control* parent) override {
    auto control = std::make_unique<playback::FlashWindow>(parent);
    // A movie is outside input: only whole, plain web and mail addresses reach the shell.
    control->openUrl = [this](const std::string& url) {
      if (web::IsShellSafeAddress(url)) ShellOpen(url);
    };
    return control;
  }
  std::unique_ptr<playback::SoundOutput> OpenSoundOutput(playback::SoundOutput::Source source) override {
    // Every output opened here shares the one volume object through the shared pointer.
    return playback::WaveOutput::Open(std::move(source), volume_);
  }
  std::unique_ptr<web::WebBrowser> CreateWebBrowser(ui::Control* parent) override {
    return std::make_unique<web::HtmlPane>(parent);
  }

 private:
  std::shared_ptr<playback::OutputVolume> volume_ = std::make_shared<playback::OutputVolume>();
};

}  // namespace

std::unique_ptr<Services> MakeRealServices() { return std::make_unique<RealServices>(); }

}  // namespace app
