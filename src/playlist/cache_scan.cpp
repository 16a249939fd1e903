// The browser-cache scan: cached copies of movies become playlist entries. The walk through the
// cache runs on a thread of its own, so the window stays in use while a large cache is read;
// the playlist is touched only back on the window's thread, when the walk is done.
#include <windows.h>

#include <memory>

#include "app/play81Unit.h"
#include "base/guard.h"
#include "playlist/cache_harvest.h"

struct TcflashForm::CacheScanRun {
  NoCaseComparison compare;
  std::vector<std::string> listed;    // the playlist as the scan began
  std::vector<std::string> unlisted;  // the movies found that it did not hold, in order
  bool wasPlaying = false;
};

namespace {

// Clears the flag however the start or the end of a scan goes, so the progress timer never
// stays idle; a start that handed the scan on to its thread lets go.
class ClearOnExit {
 public:
  explicit ClearOnExit(bool& flag) : flag_(flag) {}
  ~ClearOnExit() {
    if (armed_) flag_ = false;
  }
  ClearOnExit(const ClearOnExit&) = delete;
  ClearOnExit& operator=(const ClearOnExit&) = delete;
  void LetGo() { armed_ = false; }

 private:
  bool& flag_;
  bool armed_ = true;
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
  if (scanning) return;  // the scan under way delivers its results
  if (PageControl1->ActivePageIndex() != 0) Label12Click();
  scanning = true;
  ClearOnExit startFailed(scanning);
  Flash1->Stop();
  auto run = std::make_shared<CacheScanRun>();
  run->wasPlaying = Flash1->IsPlaying();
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
  if (cacheScan.Start(walk, done)) {
    startFailed.LetGo();
    return;
  }
  // No thread to be had: the walk runs here, and the window waits for it.
  RunGuarded(walk);
  done();
}

void TcflashForm::CacheScanDone(CacheScanRun& run) {
  ClearOnExit endOfScan(scanning);
  // Entries added or removed meanwhile (a movie played, the editor, a second start) are
  // weighed again: the membership test is made against the playlist as it is now.
  std::vector<std::string> toAppend = playlist.Entries() == run.listed
                                          ? std::move(run.unlisted)
                                          : UnlistedPaths(cacheList, playlist.Entries(), run.compare);
  playlist.AppendAll(std::move(toAppend));
  scanning = false;
  if (run.wasPlaying) Flash1->Play();
}

void TcflashForm::IE1Click() { sp4Click(); }
