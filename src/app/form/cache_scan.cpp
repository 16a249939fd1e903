// The browser-cache scan: cached copies of movies become playlist entries. The walk through the
// cache runs on a thread of its own, so the window stays in use while a large cache is read
// (the progress display and auto-skip go on); the playlist is touched only back on the
// window's thread, when the walk is done. A movie that was playing rests during the scan and
// goes on afterwards, unless the user played, paused or changed the movie meanwhile.
#include <windows.h>

#include <memory>

#include "app/play81Unit.h"
#include "base/guard.h"
#include "playlist/cache_harvest.h"

struct TcflashForm::CacheScanRun {
  NoCaseComparison compare;
  std::vector<std::string> listed;    // the playlist as the scan began
  std::vector<std::string> unlisted;  // the movies found that it did not hold, in order
  bool pausedMovie = false;           // the scan paused the main movie
  std::string movie;                  // which movie it paused
  unsigned playButtonPresses = 0;     // the user's presses of play and pause up to then
};

namespace {

// Clears the flag however the walk on the window's thread ends, so the progress timer never
// stays idle.
class ClearOnExit {
 public:
  explicit ClearOnExit(bool& flag) : flag_(flag) {}
  ~ClearOnExit() { flag_ = false; }
  ClearOnExit(const ClearOnExit&) = delete;
  ClearOnExit& operator=(const ClearOnExit&) = delete;

 private:
  bool& flag_;
};

}  // namespace

void TcflashForm::IECache1Entry(TIECache& sender, bool& cancel) {
  // Closing the program ends the walk early; otherwise every entry is visited.
  if (cacheScan.StopRequested()) {
    cancel = true;
    return;
  }
  const std::string& file = sender.Entry().LocalFileName;
  if (IsCachedMovie(file)) cacheList.push_back(file);
}

void TcflashForm::sp4Click() {
  if (scanning || cacheScan.Running()) return;  // the scan under way delivers its results
  if (PageControl1->ActivePageIndex() != 0) Label12Click();
  auto run = std::make_shared<CacheScanRun>();
  run->pausedMovie = Flash1->IsPlaying();
  Flash1->Stop();
  if (run->pausedMovie) {
    // The play button shows the movie resting, so auto-skip does not take it for stalled.
    sp1->SetDown(false);
    run->movie = Flash1->Movie();
    run->playButtonPresses = playButtonPresses;
  }
  run->compare = playlist.CompareNoCase();
  run->listed = playlist.Entries();
  cacheList.clear();
  IECache1.SearchPattern = TSearchPattern::spUrl;
  // Until the end is reported, the walk alone uses IECache1 and cacheList.
  auto walk = [this, run] {
    IECache1.FindEntries(0);
    SortNoCase(cacheList, run->compare);
    run->unlisted = UnlistedPaths(cacheList, run->listed, run->compare);
  };
  auto done = [this, run] { CacheScanDone(*run); };
  if (cacheScan.Start(walk, done)) return;
  // No thread to be had: the walk runs here, and the window waits for it.
  scanning = true;
  ClearOnExit endOfScan(scanning);
  RunGuarded(walk);
  done();
}

void TcflashForm::CacheScanDone(CacheScanRun& run) {
  // Entries added or removed meanwhile (a movie played, the editor, a second start) are
  // weighed again: the membership test is made against the playlist as it is now.
  std::vector<std::string> toAppend = playlist.Entries() == run.listed
                                          ? std::move(run.unlisted)
                                          : UnlistedPaths(cacheList, playlist.Entries(), run.compare);
  playlist.AppendAll(std::move(toAppend));
  const bool untouched = playButtonPresses == run.playButtonPresses && !sp1->Down() && !Flash1->IsPlaying() &&
                         Flash1->Movie() == run.movie;
  if (run.pausedMovie && untouched) {
    Flash1->Play();
    sp1->SetDown(true);
  }
}

void TcflashForm::IE1Click() { sp4Click(); }
