// The browser-cache scan: cached copies of movies become playlist entries.
#include <windows.h>

#include <algorithm>

#include "app/play81Unit.h"
#include "base/text.h"

namespace {

// Clears the flag however the scan ends, so the progress timer never stays idle.
class ScanningFlag {
 public:
  explicit ScanningFlag(bool& flag) : flag_(flag) { flag_ = true; }
  ~ScanningFlag() { flag_ = false; }
  ScanningFlag(const ScanningFlag&) = delete;
  ScanningFlag& operator=(const ScanningFlag&) = delete;

 private:
  bool& flag_;
};

// A scan of a large cache takes seconds: the windows keep painting meanwhile (and the system
// does not take the program for hung); clicks and keys wait in the queue until the scan ends.
class PaintWhileBusy {
 public:
  void Tick() {
    DWORD now = GetTickCount();
    if (now - last_ < 50) return;
    last_ = now;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageW(&msg);
  }

 private:
  DWORD last_ = GetTickCount();
};

PaintWhileBusy* activeScan = nullptr;

}  // namespace

void TcflashForm::IECache1Entry(TIECache& sender, bool&) {
  if (activeScan) activeScan->Tick();
  const std::string& file = sender.Entry().LocalFileName;
  if (file.size() >= 4 && ToLowerAscii(file.substr(file.size() - 4)) == ".swf") cacheList.push_back(file);
}

void TcflashForm::sp4Click() {
  if (scanning) return;  // a scan is already on its way
  if (PageControl1->ActivePageIndex() != 0) Label12Click();
  bool wasPlaying = false;
  {
    ScanningFlag flag(scanning);
    PaintWhileBusy painter;
    activeScan = &painter;
    struct EndPainting {
      ~EndPainting() { activeScan = nullptr; }
    } endPainting;
    Flash1->Stop();
    wasPlaying = Flash1->IsPlaying();
    cacheList.clear();
    IECache1.SearchPattern = TSearchPattern::spUrl;
    IECache1.FindEntries(0);
    if (!cacheList.empty()) {
      const NoCaseComparison& compare = playlist.CompareNoCase();
      std::stable_sort(cacheList.begin(), cacheList.end(),
                       [&](const std::string& a, const std::string& b) { return compare(a, b) < 0; });
      // The membership test against a sorted copy: a scan of thousands of entries stays quick.
      std::vector<std::string> listed = playlist.Entries();
      std::sort(listed.begin(), listed.end(),
                [&](const std::string& a, const std::string& b) { return compare(a, b) < 0; });
      auto isListed = [&](const std::string& path) {
        auto at = std::lower_bound(listed.begin(), listed.end(), path,
                                   [&](const std::string& a, const std::string& b) { return compare(a, b) < 0; });
        return at != listed.end() && compare(*at, path) == 0;
      };
      const std::string* lastAdded = nullptr;
      for (const std::string& path : cacheList) {
        // Paths equal without regard to case stand together in the sorted list.
        if (isListed(path) || (lastAdded && compare(*lastAdded, path) == 0)) continue;
        playlist.Append(path);
        lastAdded = &path;
        painter.Tick();
      }
    }
  }
  if (wasPlaying) Flash1->Play();
}

void TcflashForm::IE1Click() { sp4Click(); }
