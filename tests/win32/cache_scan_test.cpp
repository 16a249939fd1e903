// The cache button against the real URL cache of the Wine prefix: entries made with
// CreateUrlCacheEntryA and CommitUrlCacheEntryA, then a scan.
#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "base/text.h"
#include "form_fixture.h"

using namespace testing_support;

namespace {

using Entries = std::vector<std::string>;

bool EndsWithSwfNoCase(const std::string& path) {
  return path.size() >= 4 && ToLowerAscii(path.substr(path.size() - 4)) == ".swf";
}

// Removes every cached copy of a movie, so a scan finds only what the test made.
void RemoveCachedMovies() {
  std::vector<std::string> urls;
  std::vector<char> buffer(64 * 1024);
  DWORD size = static_cast<DWORD>(buffer.size());
  auto* entry = reinterpret_cast<INTERNET_CACHE_ENTRY_INFOA*>(buffer.data());
  HANDLE find = FindFirstUrlCacheEntryA(nullptr, entry, &size);
  if (!find) return;
  do {
    if (entry->lpszLocalFileName && EndsWithSwfNoCase(entry->lpszLocalFileName))
      urls.push_back(entry->lpszSourceUrlName);
    size = static_cast<DWORD>(buffer.size());
  } while (FindNextUrlCacheEntryA(find, entry, &size));
  FindCloseUrlCache(find);
  for (const auto& u : urls) DeleteUrlCacheEntryA(u.c_str());
}

class CacheScanTest : public FormTest {
 protected:
  void SetUp() override {
    RemoveCachedMovies();
    CreateForm();
  }
  void TearDown() override {
    for (const auto& u : urls) DeleteUrlCacheEntryA(u.c_str());
    FormTest::TearDown();
  }
  // A cache entry for `url` whose copy is a new file with `extension`; its local path.
  std::string Add(const std::string& url, const char* extension) {
    char file[MAX_PATH] = {};
    EXPECT_TRUE(CreateUrlCacheEntryA(url.c_str(), 0, extension, file, 0)) << url;
    Commit(url, file);
    return file;
  }
  // Commits `url` with the local copy `file` (written here).
  void Commit(const std::string& url, const std::string& file) {
    HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(h, "FWS", 3, &written, nullptr);
    CloseHandle(h);
    FILETIME none{};
    EXPECT_TRUE(CommitUrlCacheEntryA(url.c_str(), file.c_str(), none, none, NORMAL_CACHE_ENTRY, nullptr, 0, nullptr,
                                     nullptr))
        << url << " " << GetLastError();
    urls.push_back(url);
  }
  std::vector<std::string> urls;
};

TEST_F(CacheScanTest, CachedMoviesNotListedAreAppendedSortedAndNothingPlays) {
  const std::string upper = Add("http://cache.example/zeta.swf", "SWF");
  const std::string plain = Add("http://cache.example/alpha.swf", "swf");
  const std::string listed = Add("http://cache.example/listed.swf", "swf");
  Add("http://cache.example/page.htm", "htm");
  // A copy still being written, and a second address whose copy is the same file.
  std::string folderOfCopies = upper.substr(0, FindLastOfChars(upper, "\\") + 1);
  Commit("http://cache.example/partial.swf", folderOfCopies + "partial.swf.tmp");
  Commit("http://mirror.example/zeta.swf", upper);

  // The listed copy as the user's list holds it, in other letters.
  std::string listedOtherCase = listed;
  std::transform(listedOtherCase.begin(), listedOtherCase.end(), listedOtherCase.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
  SetPlaylist({"http://keep.example/", listedOtherCase});
  form->Label13Click();  // the search page is showing
  Flash1().playing = true;

  form->sp4Click();

  Entries expected{"http://keep.example/", listedOtherCase};
  Entries found{upper, plain};
  std::sort(found.begin(), found.end(), [&](const std::string& a, const std::string& b) {
    return form->playlist.CompareNoCase()(a, b) < 0;
  });
  expected.insert(expected.end(), found.begin(), found.end());
  EXPECT_EQ(Playlist(), expected);
  EXPECT_EQ(form->PageControl1->ActivePageIndex(), 0);
  EXPECT_EQ(form->playlist.Selected(), -1);
  EXPECT_FALSE(form->scanning);
  // The movie was stopped and, no longer playing once stopped, is not started again.
  EXPECT_FALSE(Flash1().playing);
  EXPECT_EQ(std::count(Flash1().calls.begin(), Flash1().calls.end(), "Play"), 0);
  EXPECT_TRUE(Flash1().movie.empty());

  // A second scan finds everything listed already.
  form->sp4Click();
  EXPECT_EQ(Playlist(), expected);
}

// Run by hand (--gtest_also_run_disabled_tests): the time a scan of 10,000 cached movies takes.
TEST_F(CacheScanTest, DISABLED_ScanOfTenThousandEntries) {
  for (int i = 0; i < 10000; ++i) Add("http://many.example/m" + std::to_string(i) + ".swf", "swf");
  auto start = std::chrono::steady_clock::now();
  form->sp4Click();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  std::printf("scan of 10000 entries: %lld ms\n", static_cast<long long>(ms));
  EXPECT_EQ(form->playlist.Count(), 10000);
}

}  // namespace
