// The browser panes: a click on a search result plays the first movie linked from the page
// behind it; the download-link pane; the panes' context menus.
#include <windows.h>

#include "app/play81Unit.h"
#include "base/text.h"
#include "web/search_results.h"

void TcflashForm::wb1BeforeNavigate2(const std::string& url, bool& cancel) {
  if (url == "about:blank") return;
  cancel = true;
  hiddenPageDone = false;
  wbwb->Navigate(url);
  // A click during the wait for an earlier one only changes the page: the wait under way
  // goes on for the newest page and handles it once.
  if (waitingForHiddenPage) return;
  waitingForHiddenPage = true;
  bool done = WaitForHiddenPage();
  waitingForHiddenPage = false;
  if (!done) return;

  std::string movie;
  for (const std::string& href : wbwb->Links()) {
    std::string lower = ToLowerAscii(href);
    if (lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".swf") == 0) {
      movie = href;
      break;
    }
  }
  if (movie.empty()) return;
  Edit1->SetText(movie);
  ShowDownloadLink(Edit1->Text());
  int listed = playlist.Find(movie);
  if (listed >= 0) {
    playlist.Select(listed);
    ListBox1DblClick();
  }
  sp1->SetDown(true);
  sp1Click();
}

bool TcflashForm::WaitForHiddenPage() {
  const DWORD start = GetTickCount();
  while (!hiddenPageDone) {
    if (!ui::Application::Instance().ProcessMessages()) return false;
    if (hiddenPageDone) break;
    DWORD elapsed = GetTickCount() - start;
    if (elapsed >= hiddenPageWaitMs) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, std::min<DWORD>(hiddenPageWaitMs - elapsed, 50), QS_ALLINPUT);
  }
  return true;
}

void TcflashForm::wbwbDocumentComplete(web::WebBrowser* frame) {
  if (frame == wbwb->Application()) hiddenPageDone = true;
}

void TcflashForm::ShowDownloadLink(const std::string& address) { downwb->LoadFromString(web::DownloadLinkPage(address)); }

long TcflashForm::wb1ShowContextMenu() { return web::kContextMenuHandled; }

long TcflashForm::jswbShowContextMenu() { return web::kContextMenuHandled; }

long TcflashForm::downwbShowContextMenu() {
  if (N25->checked) {
    N25->checked = false;
    SetWindowPos(Handle(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  return web::kContextMenuStandard;
}

void TcflashForm::SaveLinkTarget(const std::string& url) {
  app::FileDialogRequest request;
  request.title = "目标另存为";
  request.filter = "flash文件(*.swf)|*.swf|所有文件(*.*)|*.*";
  request.defaultExt = "swf";
  request.options = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
  std::string chosen;
  if (services.RunSaveDialog(request, chosen)) services.DownloadToFile(url, chosen);
}
