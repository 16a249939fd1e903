// The browser panes: a click on a search result plays the first movie linked from the page
// behind it; the download-link pane; the panes' context menus.
#include <windows.h>

#include <algorithm>

#include "app/play81Unit.h"
#include "web/link_safety.h"
#include "web/search_results.h"

void TcflashForm::wb1BeforeNavigate2(const std::string& url, bool& cancel) {
  if (url == "about:blank") return;
  cancel = true;
  // Our result page links web addresses only: a path or a share came from the engine's text
  // and is not read.
  if (web::NamesLocalFile(url)) return;
  hiddenPageDone = false;
  wbwb->Navigate(url);
  // A click during the wait for an earlier one only changes the page: the wait under way
  // goes on for the newest page and handles it once.
  if (waitingForHiddenPage) return;
  waitingForHiddenPage = true;
  bool done = WaitForHiddenPage();
  waitingForHiddenPage = false;
  if (!done) return;

  // A link that is no web address (a program on the disk, a share) is never taken as the movie.
  std::string movie = web::FirstMovieLink(wbwb->Links());
  if (movie.empty()) return;
  ShowChosenAddress(movie);
  PlayChosenAddress(movie);
}

bool TcflashForm::WaitForHiddenPage() {
  DWORD start = GetTickCount();
  unsigned navigations = wbwb->NavigationsStarted();
  while (!hiddenPageDone) {
    if (!ui::Application::Instance().ProcessMessages()) return false;
    if (hiddenPageDone) break;
    // A newer click asked for another page: it gets the whole wait of its own.
    if (wbwb->NavigationsStarted() != navigations) {
      navigations = wbwb->NavigationsStarted();
      start = GetTickCount();
    }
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
