// The browser-cache scan: cached copies of movies become playlist entries.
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

}  // namespace

void TcflashForm::IECache1Entry(TIECache& sender, bool&) {
  const std::string& file = sender.Entry().LocalFileName;
  if (file.size() >= 4 && ToLowerAscii(file.substr(file.size() - 4)) == ".swf") cacheList.push_back(file);
}

void TcflashForm::sp4Click() {
  if (scanning) return;  // a scan is already on its way
  if (PageControl1->ActivePageIndex() != 0) Label12Click();
  bool wasPlaying = false;
  {
    ScanningFlag flag(scanning);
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
      }
    }
  }
  if (wasPlaying) Flash1->Play();
}

void TcflashForm::IE1Click() { sp4Click(); }
