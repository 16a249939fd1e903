#include "fake_services.h"

#include <windows.h>
#include <cderr.h>
#include <commdlg.h>

#include <cwchar>

#include "ui/wide_text.h"

#include "web/http_get.h"
#include "web/search_results.h"

namespace testing_support {

FakeFlash::FakeFlash(ui::Control* parent) : playback::FlashControl(parent) {
  // Creates a real child window, so the fake has a handle like the control it stands for.
  CreateWindowed(nullptr, WS_CLIPCHILDREN, 0);
}

void FakeFlash::SetMovie(const std::string& text) {
  // The call is logged before any failure, so a load that raises still shows its attempt.
  // loadError is checked before failLoad, and a raised load leaves movie and the frame fields as
  // they were.
  calls.push_back("SetMovie " + text);
  if (loadError) std::rethrow_exception(loadError);
  if (failLoad) throw playback::FlashError("load refused");
  movie = text;
  currentFrame = 0;
  // Any address containing "://" counts as reachable. A path counts only if the file exists; a
  // missing file gives totalFrames -1 and readyState 0, so TotalFrames raises.
  bool reachable = text.find("://") != std::string::npos ||
                   GetFileAttributesA(text.c_str()) != INVALID_FILE_ATTRIBUTES;
  totalFrames = reachable ? framesOnLoad : -1;
  readyState = reachable ? 4 : 0;
}

int FakeFlash::TotalFrames() const {
  if (totalFrames < 0) throw playback::FlashError("no movie");
  return totalFrames;
}

void FakeFlash::Forward() {
  calls.push_back("Forward");
  // Moves only while below the last frame: with 100 frames, frame 99 stays 99. With totalFrames -1
  // it never moves.
  if (!stuck && currentFrame + 1 < totalFrames) ++currentFrame;
}

Output::Output(Source source, FakeSoundDevice& device) : source_(std::move(source)), device_(device) {
  ++device_.opened;
  device_.open = this;
}

Output::~Output() {
  ++device_.closed;
  // Clears open only if this is still the registered output, so a newer output opened before this
  // one died stays registered.
  if (device_.open == this) device_.open = nullptr;
}

void Output::Pull(std::size_t frames) {
  buffer_.assign(frames * 2, 0);
  source_(buffer_.data(), frames);
  // The low 16 bits of volumeWord scale the left channel and the high 16 bits the right, each over
  // 0xFFFF. For example, a left sample of 1000 at 0x8000 becomes 1000*32768/65535 = 500.
  const std::uint32_t left = device_.volumeWord & 0xFFFF, right = device_.volumeWord >> 16;
  for (std::size_t i = 0; i < frames; ++i) {
    device_.heard.push_back(static_cast<std::int16_t>(buffer_[2 * i] * static_cast<std::int32_t>(left) / 0xFFFF));
    device_.heard.push_back(static_cast<std::int16_t>(buffer_[2 * i + 1] * static_cast<std::int32_t>(right) / 0xFFFF));
  }
}

std::unique_ptr<playback::SoundOutput> FakeServices::OpenSoundOutput(playback::SoundOutput::Source source) {
  if (!sound.present) return nullptr;
  return std::make_unique<Output>(std::move(source), sound);
}

int FakeServices::ShowMessage(HWND, const std::string& text, const std::string& caption, unsigned flags) {
  messages.push_back({text, caption, flags});
  // Scripted answers are used front first, then IDOK once they run out.
  if (messageAnswers.empty()) return IDOK;
  int answer = messageAnswers.front();
  messageAnswers.pop_front();
  return answer;
}

bool FakeServices::GetWaveOutVolume(std::uint32_t& word) {
  if (!volumeReadSucceeds) return false;
  word = systemVolume;
  return true;
}

bool FakeServices::RunSaveDialog(const app::FileDialogRequest& request, std::string& chosen) {
  dialogs.push_back(request);
  // An empty dialogAnswer means cancelled. RunOpenDialog shares this record and this answer.
  if (dialogAnswer.empty()) return false;
  chosen = dialogAnswer;
  return true;
}

bool FakeServices::RunOpenDialog(const app::FileDialogRequest& request, std::string& chosen) {
  return RunSaveDialog(request, chosen);
}

bool FakeServices::ShowOpenFileDialog(OPENFILENAMEW& dialog, DWORD& error) {
  app::FileDialogRequest request;
  std::wstring filter;
  // Flattens the system's NUL-separated filter pairs into one '|'-joined text:
  // L"Movies\0*.swf\0\0" becomes "Movies|*.swf".
  for (const wchar_t* part = dialog.lpstrFilter; part && *part; part += wcslen(part) + 1)
    filter += (filter.empty() ? L"" : L"|") + std::wstring(part);
  request.filter = ui::FromWide(filter);
  request.title = dialog.lpstrTitle ? ui::FromWide(dialog.lpstrTitle) : "";
  request.defaultExt = dialog.lpstrDefExt ? ui::FromWide(dialog.lpstrDefExt) : "";
  request.initialDir = dialog.lpstrInitialDir ? ui::FromWide(dialog.lpstrInitialDir) : "";
  request.options = dialog.Flags & ~static_cast<DWORD>(OFN_EXPLORER);
  request.fileName = ui::FromWide(dialog.lpstrFile);
  dialogs.push_back(request);
  error = 0;
  if (!openFilesAnswer || openFilesAnswer->empty()) return false;

  std::vector<std::wstring> paths;
  for (const std::string& path : *openFilesAnswer) paths.push_back(ui::ToWide(path));
  // One past the first path's last backslash. Several paths are answered as one folder plus names
  // cut at this same offset: {"C:\m\a.swf","C:\m\b.swf"} gives "C:\m\0a.swf\0b.swf\0\0" with
  // offset 4.
  const size_t slash = paths[0].find_last_of(L'\\') + 1;
  std::wstring answer;
  if (paths.size() == 1) {
    answer = paths[0] + L'\0';
  } else {
    answer = paths[0].substr(0, slash - 1) + L'\0';
    for (const std::wstring& path : paths) answer += path.substr(slash) + L'\0';
  }
  answer += L'\0';
  // As the system does, the first character carries the room needed, counting both closing NULs.
  if (answer.size() > dialog.nMaxFile) {
    dialog.lpstrFile[0] = static_cast<wchar_t>(static_cast<WORD>(answer.size()));
    error = FNERR_BUFFERTOOSMALL;
    return false;
  }
  std::copy(answer.begin(), answer.end(), dialog.lpstrFile);
  dialog.nFileOffset = static_cast<WORD>(slash);
  return true;
}

bool FakeServices::DownloadToFile(const std::string& url, const std::string& file) {
  downloads.emplace_back(url, file);
  return true;
}

bool FakeServices::HttpGet(const std::string& url, std::string& body) {
  httpRequests.push_back(url);
  const std::string engine = std::string("http://") + web::kSearchEngineHost;
  if (searchServer.empty() || url.compare(0, engine.size(), engine) != 0) return false;
  web::HttpResponse response = web::HttpGet(searchServer + url.substr(engine.size()));
  if (!response.ok) return false;
  body = std::move(response.body);
  return true;
}

void FakeServices::ShowPopupMenu(ui::PopupMenu& menu, HWND, int x, int y) {
  menusOpened.push_back({&menu, POINT{x, y}});
  // OnPopup runs before the choice, as it would before a real menu shows.
  if (menu.OnPopup) menu.OnPopup();
  if (!menuChoice.empty()) menu.Choose(menuChoice);
}

int FakeServices::ShowModal(ui::Form& dialog) {
  ++modalsShown;
  return onModal ? onModal(dialog) : ui::kModalCancel;
}

std::unique_ptr<playback::FlashControl> FakeServices::CreateFlashControl(ui::Control* parent) {
  // Controls from flashFactory are not added to flashControls.
  if (flashFactory) return flashFactory(parent);
  auto fake = std::make_unique<FakeFlash>(parent);
  flashControls.push_back(fake.get());
  return fake;
}

std::unique_ptr<web::WebBrowser> FakeServices::CreateWebBrowser(ui::Control* parent) {
  auto pane = std::make_unique<web::HtmlPane>(parent);
  // Shell opens from the pane land in the same shellOpened list as direct ShellOpen calls.
  pane->shellOpen = [this](const std::string& address) { shellOpened.push_back(address); };
  return pane;
}

}  // namespace testing_support
