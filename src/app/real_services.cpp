// The real platform behind the form's services.
#include <windows.h>
#include <commdlg.h>
#include <mmsystem.h>
#include <shellapi.h>
#include <shlobj.h>
#include <urlmon.h>

#include <vector>

#include "app/services.h"
#include "playback/flash_window.h"
#include "playback/wave_output.h"
#include "playlist/ansi_text.h"
#include "ui/wide_text.h"
#include "web/html_pane.h"
#include "web/http_get.h"

namespace app {

namespace {

// "description|pattern|..." into the dialog's double-NUL list.
std::wstring DialogFilter(const std::string& filter) {
  std::wstring out = ui::ToWide(filter);
  for (auto& c : out)
    if (c == L'|') c = L'\0';
  out.push_back(L'\0');
  out.push_back(L'\0');
  return out;
}

// The wide texts of a file dialog request, kept alive while the dialog runs.
struct DialogTexts {
  explicit DialogTexts(const FileDialogRequest& request)
      : filter(DialogFilter(request.filter)),
        title(ui::ToWide(request.title)),
        ext(ui::ToWide(request.defaultExt)),
        dir(ui::ToWide(request.initialDir)) {}
  OPENFILENAMEW Dialog(const FileDialogRequest& request, std::vector<wchar_t>& file) const {
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = GetActiveWindow();
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();
    ofn.lpstrDefExt = ext.empty() ? nullptr : ext.c_str();
    ofn.lpstrInitialDir = dir.empty() ? nullptr : dir.c_str();
    ofn.Flags = request.options | OFN_EXPLORER;
    return ofn;
  }
  std::wstring filter, title, ext, dir;
};

bool RunFileDialog(const FileDialogRequest& request, std::string& chosen, bool save) {
  std::vector<wchar_t> file(MAX_PATH * 4, L'\0');
  DialogTexts texts(request);
  OPENFILENAMEW ofn = texts.Dialog(request, file);
  BOOL ok = save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
  if (!ok) return false;
  // A name the ANSI code page cannot hold would turn into a look-alike naming another file.
  auto ansi = playlist_text::ToAnsiExactly(file.data());
  if (!ansi) return false;
  chosen = std::move(*ansi);
  return true;
}

// The open dialog for several files. The answer is a folder and the names in it, each ended by
// a zero, or one whole path when a single file was chosen.
bool RunOpenFilesDialogW(const FileDialogRequest& request, std::vector<std::string>& chosen) {
  std::vector<wchar_t> file(32 * 1024, L'\0');
  std::wstring preset = ui::ToWide(request.fileName);
  if (preset.size() < file.size()) std::copy(preset.begin(), preset.end(), file.begin());
  DialogTexts texts(request);
  OPENFILENAMEW ofn = texts.Dialog(request, file);
  if (!GetOpenFileNameW(&ofn)) return false;
  std::vector<std::wstring> paths;
  const wchar_t* first = file.data();
  size_t firstLength = wcslen(first);
  if (ofn.nFileOffset > firstLength) {  // a folder, then the names
    std::wstring folder(first, firstLength);
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    for (const wchar_t* name = first + firstLength + 1; *name; name += wcslen(name) + 1)
      paths.push_back(folder + name);
  } else {
    paths.emplace_back(first, firstLength);
  }
  chosen.clear();
  for (const auto& path : paths)
    if (auto ansi = playlist_text::ToAnsiExactly(path)) chosen.push_back(std::move(*ansi));
  return true;
}

class RealServices : public Services {
 public:
  int ShowMessage(HWND owner, const std::string& text, const std::string& caption, unsigned flags) override {
    return MessageBoxW(owner, ui::ToWide(text).c_str(), ui::ToWide(caption).c_str(), flags | MB_TASKMODAL);
  }
  bool GetWaveOutVolume(std::uint32_t& word) override {
    DWORD value = word;
    if (waveOutGetVolume(reinterpret_cast<HWAVEOUT>(0), &value) != MMSYSERR_NOERROR) return false;
    word = value;
    return true;
  }
  void SetWaveOutVolume(std::uint32_t word) override { volume_->Set(word); }
  void ShellOpen(const std::string& target) override {
    ShellExecuteA(nullptr, "open", target.c_str(), nullptr, nullptr, SW_SHOW);
  }
  void NotifyAssociationsChanged() override { SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_FLUSH, nullptr, nullptr); }
  bool RunSaveDialog(const FileDialogRequest& request, std::string& chosen) override {
    return RunFileDialog(request, chosen, true);
  }
  bool RunOpenDialog(const FileDialogRequest& request, std::string& chosen) override {
    return RunFileDialog(request, chosen, false);
  }
  bool RunOpenFilesDialog(const FileDialogRequest& request, std::vector<std::string>& chosen) override {
    return RunOpenFilesDialogW(request, chosen);
  }
  bool DownloadToFile(const std::string& url, const std::string& file) override {
    return URLDownloadToFileA(nullptr, url.c_str(), file.c_str(), 0, nullptr) == S_OK;
  }
  bool HttpGet(const std::string& url, std::string& body) override {
    web::HttpResponse response = web::HttpGet(url);
    if (!response.ok) return false;
    body = std::move(response.body);
    return true;
  }
  void RunProgram(const std::string& commandLine) override { WinExec(commandLine.c_str(), SW_SHOW); }
  void ShowPopupMenu(ui::PopupMenu& menu, HWND owner, int x, int y) override { menu.Popup(owner, x, y); }
  int ShowModal(ui::Form& dialog) override { return dialog.ShowModal(); }
  POINT CursorPos() override {
    POINT p{};
    GetCursorPos(&p);
    return p;
  }
  void MoveCursor(int x, int y) override { SetCursorPos(x, y); }
  std::unique_ptr<playback::FlashControl> CreateFlashControl(ui::Control* parent) override {
    auto control = std::make_unique<playback::FlashWindow>(parent);
    control->openUrl = [this](const std::string& url) { ShellOpen(url); };
    return control;
  }
  std::unique_ptr<playback::SoundOutput> OpenSoundOutput(playback::SoundOutput::Source source) override {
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
