// The cache button of the real program over the real URL cache of the Wine prefix: this test
// makes the entries as a browser would, and tlflash.exe harvests the cached movies into its
// playlist.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "adding_steps.h"
#include "e2e_steps.h"
#include "list_box.h"
#include "player.h"
#include "polling.h"
#include "program_folder.h"
#include "url_cache.h"

namespace {

using namespace tldriver;
using namespace e2e;

constexpr DWORD kScanTimeoutMs = 30000;
// How long the playlist is watched, once the scan's entries are in, for anything more.
constexpr DWORD kNoMoreWatchMs = 1500;

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
  return text;
}

// The player's order: the user's locale, letter case ignored.
bool LocaleLess(const std::string& a, const std::string& b) {
  return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()), b.data(),
                        static_cast<int>(b.size())) == CSTR_LESS_THAN;
}

TEST(CacheButton, CachedMoviesNotListedJoinTheEndOfThePlaylistSorted) {
  testsupport::UrlCacheEntries cache;
  const std::string zulu = cache.Add("http://e2e.example/Zulu.swf", "SWF");
  const std::string alpha = cache.Add("http://e2e.example/alpha.swf", "swf");
  const std::string listed = cache.Add("http://e2e.example/listed.swf", "swf");
  ASSERT_FALSE(zulu.empty() || alpha.empty() || listed.empty()) << "the cache refused an entry";
  ASSERT_FALSE(cache.Add("http://e2e.example/page.htm", "htm").empty());
  // A copy still being written, and a second address whose copy is the same file.
  const std::string copies = zulu.substr(0, zulu.find_last_of('\\') + 1);
  ASSERT_TRUE(cache.Commit("http://e2e.example/partial.swf", copies + "partial.swf.tmp"));
  ASSERT_TRUE(cache.Commit("http://mirror.example/Zulu.swf", zulu));

  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  ASSERT_TRUE(folder.Write(kSettingsFile, kNotFirstRun));
  // The listed copy as the user's list holds it, in other letters.
  const std::vector<std::string> before{"http://keep.example/a.swf", Upper(listed)};
  ASSERT_TRUE(folder.Write(kPlaylistFile, CrLfLines(before)));
  std::optional<Player> player = Player::Start(folder);
  ASSERT_TRUE(player);
  HWND main_window = player->WaitForMainWindow();
  ASSERT_TRUE(main_window);
  ASSERT_TRUE(WaitUntilIdle(main_window));
  ListBoxState state;
  ASSERT_TRUE(player->ReadPlaylist(state));
  ASSERT_EQ(state.items, before);
  const int selected_before = state.selection;

  ASSERT_TRUE(ClickTopBarButton(main_window, kCacheButton));

  std::vector<std::string> found{zulu, alpha};
  std::sort(found.begin(), found.end(), LocaleLess);
  std::vector<std::string> expected = before;
  expected.insert(expected.end(), found.begin(), found.end());
  ASSERT_TRUE(PollUntil(kScanTimeoutMs, [&] { return player->ReadPlaylist(state) && state.items.size() >= 4; }))
      << "the playlist holds " << state.items.size() << " entries";
  Sleep(kNoMoreWatchMs);
  ASSERT_TRUE(player->ReadPlaylist(state));
  EXPECT_TRUE(SameEntries(state.items, expected));
  EXPECT_EQ(state.selection, selected_before) << "the scan selected an entry";

  // Pressed again, the scan finds everything listed.
  ASSERT_TRUE(ClickTopBarButton(main_window, kCacheButton));
  Sleep(kNoMoreWatchMs);
  ASSERT_TRUE(WaitUntilIdle(main_window));
  ASSERT_TRUE(player->ReadPlaylist(state));
  EXPECT_TRUE(SameEntries(state.items, expected));
  EXPECT_EQ(player->CloseAndWait(), std::optional<DWORD>(0));
}

}  // namespace
