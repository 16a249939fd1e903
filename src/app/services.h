#pragma once
// What the form asks of the outside world that would block or leave the machine in a test:
// message boxes and dialogs, shell and process launches, the network, the audio device, and
// the two outside components. The program uses RealServices; tests hand the form fakes.
#include <windows.h>
#include <commdlg.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "playback/flash_control.h"
#include "ui/popup_menu.h"
#include "ui/windowed_controls.h"
#include "web/web_browser.h"

namespace app {

struct FileDialogRequest {
  std::string title;
  std::string filter;      // "description|pattern|..." as the dialogs' designer strings
  std::string defaultExt;
  std::string initialDir;
  DWORD options = 0;       // OFN_* flags
  std::string fileName;    // the preset file name (open dialog for several files)
};

class Services {
 public:
  virtual ~Services() = default;
  // A modal message box owned by the application; returns IDOK, IDCANCEL...
  virtual int ShowMessage(HWND owner, const std::string& text, const std::string& caption, unsigned flags) = 0;
  // Volume word of wave-out device 0; false when the read fails (word is left as it was).
  virtual bool GetWaveOutVolume(std::uint32_t& word) = 0;
  virtual void SetWaveOutVolume(std::uint32_t word) = 0;
  // The shell's "open" action on a file or address, shown normally.
  virtual void ShellOpen(const std::string& target) = 0;
  // SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_FLUSH).
  virtual void NotifyAssociationsChanged() = 0;
  // The single-file dialogs: false when cancelled or when the chosen path has characters the
  // ANSI code page cannot hold.
  virtual bool RunSaveDialog(const FileDialogRequest& request, std::string& chosen) = 0;
  virtual bool RunOpenDialog(const FileDialogRequest& request, std::string& chosen) = 0;
  // GetOpenFileNameW on a prepared dialog (app::RunOpenFilesDialog prepares it and reads the
  // answer): true when files were chosen; otherwise `error` is CommDlgExtendedError(), 0 when
  // the user cancelled.
  virtual bool ShowOpenFileDialog(OPENFILENAMEW& dialog, DWORD& error) = 0;
  // URLDownloadToFile: the bytes served for the address into the file.
  virtual bool DownloadToFile(const std::string& url, const std::string& file) = 0;
  // One GET with the search's request settings (web/http_get.h): the body as bytes, or false
  // on any failure (no connection, time-out, an error status).
  virtual bool HttpGet(const std::string& url, std::string& body) = 0;
  // WinExec of a command line, shown normally; its result is not used.
  virtual void RunProgram(const std::string& commandLine) = 0;
  // Opens a context menu at a screen position and runs the item chosen, if any.
  virtual void ShowPopupMenu(ui::PopupMenu& menu, HWND owner, int x, int y) = 0;
  // Shows a window modally over its owner; the result it closed with (ui::kModalOk...).
  virtual int ShowModal(ui::Form& dialog) = 0;
  // The mouse cursor's screen position, and moving it: the pointer is the whole desktop's.
  virtual POINT CursorPos() = 0;
  virtual void MoveCursor(int x, int y) = 0;
  virtual std::unique_ptr<playback::FlashControl> CreateFlashControl(ui::Control* parent) = 0;
  // The sound device, pulling from `source` on a thread of its own: wave-out device 0 (see
  // GetWaveOutVolume). Nothing when there is no device; the movie then plays silently.
  virtual std::unique_ptr<playback::SoundOutput> OpenSoundOutput(playback::SoundOutput::Source source) = 0;
  virtual std::unique_ptr<web::WebBrowser> CreateWebBrowser(ui::Control* parent) = 0;
};

// The real platform.
std::unique_ptr<Services> MakeRealServices();

}  // namespace app
