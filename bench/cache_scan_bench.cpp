// cache_scan_bench [entries]   (under Wine: wine build/win/bin/cache_scan_bench.exe)
//
// The cache button over a URL cache holding many cached movies (10,000 by default, made here
// and removed at the end). Measured in one run, on the same cache:
//   - the plain enumeration of the cache with WinINet, the baseline;
//   - the scanner's walk (TIECache with the entry test the program uses), as a ratio to it;
//   - sorting the finds and weighing them against the playlist;
//   - the real tlflash.exe: from the press of the cache button to the last entry in its
//     playlist, as a ratio to the baseline, and the longest time its message loop took to
//     answer while the scan ran (a probe message sent to its playlist again and again).
#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "adding_steps.h"
#include "e2e_steps.h"
#include "player.h"
#include "playlist/IECache.h"
#include "playlist/cache_harvest.h"
#include "playlist/locale_comparison.h"
#include "program_folder.h"
#include "url_cache.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

// Every entry of the cache through the plain calls, with one buffer large enough for any.
int PlainEnumeration() {
  std::vector<char> buffer(64 * 1024);
  auto* entry = reinterpret_cast<INTERNET_CACHE_ENTRY_INFOA*>(buffer.data());
  DWORD size = static_cast<DWORD>(buffer.size());
  HANDLE find = FindFirstUrlCacheEntryA("", entry, &size);
  if (!find) return 0;
  int count = 0;
  do {
    ++count;
    size = static_cast<DWORD>(buffer.size());
  } while (FindNextUrlCacheEntryA(find, entry, &size));
  FindCloseUrlCache(find);
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  const int entries = argc > 1 ? std::atoi(argv[1]) : 10000;
  testsupport::UrlCacheEntries cache;
  auto t = Clock::now();
  for (int i = 0; i < entries; ++i) {
    if (cache.Add("http://bench.example/m" + std::to_string(i) + ".swf", "swf").empty()) {
      std::fprintf(stderr, "the cache refused entry %d\n", i);
      return 1;
    }
  }
  std::printf("cache entries made: %d in %.0f ms\n", entries, Ms(t));

  // Rounds of both, alternating, the best of each kept: the first walk after the entries were
  // made is slower for both alike, and a busy machine slows both alike.
  TIECache walker;
  walker.SearchPattern = TSearchPattern::spUrl;
  std::vector<std::string> found;
  walker.OnEntry = [&](TIECache& sender, bool&) {
    if (IsCachedMovie(sender.Entry().LocalFileName)) found.push_back(sender.Entry().LocalFileName);
  };
  int enumerated = 0;
  double baseline = 1e9, walk = 1e9;
  for (int round = 0; round < 3; ++round) {
    t = Clock::now();
    enumerated = PlainEnumeration();
    baseline = std::min(baseline, Ms(t));
    found.clear();
    t = Clock::now();
    walker.FindEntries(0);
    walk = std::min(walk, Ms(t));
  }
  std::printf("plain enumeration (baseline): %d entries in %.0f ms\n", enumerated, baseline);
  std::printf("scanner's walk: %zu movies in %.0f ms, %.2f x baseline\n", found.size(), walk, walk / baseline);

  t = Clock::now();
  SortNoCase(found, CompareUserLocaleNoCase);
  const std::vector<std::string> unlisted = UnlistedPaths(found, {}, CompareUserLocaleNoCase);
  std::printf("sort and membership test: %zu to add in %.0f ms\n", unlisted.size(), Ms(t));

  tldriver::ProgramFolder folder;
  if (!folder.ok() || !folder.Write(e2e::kSettingsFile, e2e::kNotFirstRun)) return 1;
  std::optional<tldriver::Player> player = tldriver::Player::Start(folder);
  HWND main_window = player ? player->WaitForMainWindow() : nullptr;
  HWND list = player ? player->Playlist() : nullptr;
  if (!main_window || !list || !e2e::WaitUntilIdle(main_window)) {
    std::fprintf(stderr, "the player did not start\n");
    return 1;
  }
  Sleep(2000);  // the first show's work is done
  t = Clock::now();
  if (!e2e::ClickTopBarButton(main_window, e2e::kCacheButton)) return 1;
  double longest = 0;
  int probes = 0;
  DWORD_PTR count = 0;
  while (Ms(t) < 120000) {
    const auto sent = Clock::now();
    if (!SendMessageTimeoutW(list, LB_GETCOUNT, 0, 0, SMTO_NORMAL, 120000, &count)) break;
    longest = std::max(longest, Ms(sent));
    ++probes;
    if (static_cast<int>(count) >= static_cast<int>(unlisted.size())) break;
    Sleep(2);
  }
  const double scan = Ms(t);
  std::printf("player's scan: %d entries in its playlist %.0f ms after the press, %.2f x baseline\n",
              static_cast<int>(count), scan, scan / baseline);
  std::printf("longest answer of its message loop meanwhile: %.0f ms (%d probes)\n", longest, probes);
  player->CloseAndWait();
  return 0;
}
