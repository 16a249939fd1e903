// The cache button against the real URL cache of the Wine prefix: entries made with
// CreateUrlCacheEntryA and CommitUrlCacheEntryA, then a scan.
#include <windows.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "base/text.h"
#include "form_fixture.h"
#include "playlist/editUnit.h"
#include "url_cache.h"

using namespace testing_support;

namespace {

using Entries = std::vector<std::string>;

class CacheScanTest : public FormTest {
 protected:
  void SetUp() override { CreateForm(); }
  // A cache entry for `url` whose copy is a new file with `extension`; its local path.
  std::string Add(const std::string& url, const char* extension) {
    std::string file = cache.Add(url, extension);
    EXPECT_FALSE(file.empty()) << url << " " << GetLastError();
    return file;
  }
  void Commit(const std::string& url, const std::string& file) {
    EXPECT_TRUE(cache.Commit(url, file)) << url << " " << GetLastError();
  }
  // Presses the cache button and handles the window's messages until the scan has ended (a
  // minute at most: the walk runs on a thread of its own and reports back through the queue).
  void Scan() {
    form->sp4Click();
    WaitForScanEnd();
  }
  void WaitForScanEnd() {
    const DWORD start = GetTickCount();
    while (form->cacheScan.Running() && GetTickCount() - start < 60000) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
      ui::Application::Instance().ProcessMessages();
    }
  }
  testsupport::UrlCacheEntries cache;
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
  form->sp1->SetDown(true);

  Scan();

  Entries expected{"http://keep.example/", listedOtherCase};
  Entries found{upper, plain};
  std::sort(found.begin(), found.end(), [&](const std::string& a, const std::string& b) {
    return form->playlist.CompareNoCase()(a, b) < 0;
  });
  expected.insert(expected.end(), found.begin(), found.end());
  EXPECT_EQ(Playlist(), expected);
  EXPECT_EQ(form->PageControl1->ActivePageIndex(), 0);
  EXPECT_EQ(form->playlist.Selected(), -1);
  // The movie rested during the scan and goes on afterwards, the play button down again.
  EXPECT_EQ(Flash1().calls, (std::vector<std::string>{"Stop", "Play"}));
  EXPECT_TRUE(Flash1().playing);
  EXPECT_TRUE(form->sp1->Down());
  EXPECT_TRUE(Flash1().movie.empty());

  // A second scan finds everything listed already.
  Scan();
  EXPECT_EQ(Playlist(), expected);
}

// A large cache is read while the window goes on handling its messages. A message posted just
// before the press is handled while the scan still runs (a walk that held the window would
// handle it only after the end); a second press meanwhile starts no second scan; in the end
// every movie is in the playlist once. The time such a scan takes: bench/cache_scan_bench.
TEST_F(CacheScanTest, WindowKeepsHandlingMessagesWhileThousandsOfEntriesAreRead) {
  constexpr int kEntries = 4000;
  for (int i = 0; i < kEntries; ++i) Add("http://many.example/m" + std::to_string(i) + ".swf", "swf");
  constexpr UINT kProbe = WM_APP + 77;
  ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), kProbe, 0, 0));
  std::optional<bool> scanningWhenProbed;
  ui::Application& app = ui::Application::Instance();
  const int probe = app.AddMessageFilter([&](MSG& msg, bool& handled) {
    if (msg.hwnd || msg.message != kProbe) return;
    scanningWhenProbed = form->cacheScan.Running();
    handled = true;
  });

  form->sp4Click();
  form->sp4Click();
  WaitForScanEnd();
  PumpMessages();  // a walk that held the window lets the message through only now
  app.RemoveMessageFilter(probe);

  ASSERT_TRUE(scanningWhenProbed.has_value()) << "the posted message was never handled";
  EXPECT_TRUE(*scanningWhenProbed) << "the message waited for the end of the scan";
  EXPECT_FALSE(form->cacheScan.Running());
  EXPECT_EQ(std::count(Flash1().calls.begin(), Flash1().calls.end(), "Stop"), 1) << "the second press scanned";
  EXPECT_EQ(form->playlist.Count(), kEntries);

  // Ending the form while a scan runs stops the walk, and its end, still on its way through
  // the queue, is dropped: the emptied playlist gains nothing.
  SetPlaylist({});
  form->sp4Click();
  ASSERT_TRUE(form->cacheScan.Running());
  form->FormDestroy();
  EXPECT_FALSE(form->cacheScan.Running());
  PumpMessages();  // the walk's thread has ended, so its last message is in the queue
  EXPECT_TRUE(Playlist().empty());
}

// The scan rests the movie playing and lets it go on afterwards only when the user has left it
// alone: a movie the user paused, played or replaced meanwhile stays as the user left it, and
// the play button shows what the movie does.
TEST_F(CacheScanTest, TheEndResumesOnlyTheMovieItPausedWhenLeftAlone) {
  folder.Write("a.swf", MakeMovieBytes(10));
  folder.Write("b.swf", MakeMovieBytes(10));
  const std::string a = folder.File("a.swf"), b = folder.File("b.swf");
  Add("http://cache.example/found.swf", "swf");
  struct Case {
    const char* what;
    std::function<void()> meanwhile;
    std::string movie;
    bool playing;
  };
  const Case cases[] = {
      {"left alone", [] {}, a, true},
      {"played again and paused", [&] { form->sp1->Click(); form->sp1->Click(); }, a, false},
      {"paused from the menu",
       [&] {
         form->N1->OnClick();
         if (form->sp1->Down()) form->N1->OnClick();  // it played first
       },
       a, false},
      {"another movie played", [&] { form->Edit1->SetText(b); form->sp1->Click(); }, b, true},
      {"another movie played and paused", [&] { form->Edit1->SetText(b); form->sp1->Click(); form->sp1->Click(); },
       b, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    form->Edit1->SetText(a);
    form->sp1->SetDown(false);
    form->sp1->Click();
    ASSERT_TRUE(Flash1().playing);
    form->sp4Click();
    ASSERT_TRUE(form->cacheScan.Running());
    EXPECT_FALSE(Flash1().playing);
    EXPECT_FALSE(form->sp1->Down());
    c.meanwhile();
    WaitForScanEnd();
    EXPECT_EQ(Flash1().movie, c.movie);
    EXPECT_EQ(Flash1().playing, c.playing);
    EXPECT_EQ(form->sp1->Down(), c.playing);
  }
}

// While the cache is read on its thread, the progress timer shows the movie's frames and
// auto-skip pushes a halted one on.
TEST_F(CacheScanTest, ProgressAndAutoSkipGoOnWhileTheCacheIsRead) {
  folder.Write("a.swf", MakeMovieBytes(10));
  form->sp4Click();
  ASSERT_TRUE(form->cacheScan.Running());
  form->Edit1->SetText(folder.File("a.swf"));
  form->sp1->Click();
  form->autobtn->SetDown(true);
  Flash1().currentFrame = 41;
  Flash1().playing = false;
  form->Timer1Timer();
  EXPECT_EQ(form->clabel->Caption(), "42/100");
  EXPECT_TRUE(form->stallPending);
  Flash1().calls.clear();
  form->Timer1Timer();
  EXPECT_EQ(Flash1().calls, (std::vector<std::string>{"Forward", "Play"}));
  EXPECT_TRUE(form->cacheScan.Running());
  WaitForScanEnd();
}

// The editor open while a scan ends: what the scan found stays after the editor's OK, beside
// the user's edit.
TEST_F(CacheScanTest, FindsOfAScanEndingWhileTheEditorIsOpenStay) {
  const std::string found = Add("http://cache.example/found.swf", "swf");
  SetPlaylist({"http://a/", "http://b/"});
  form->sp4Click();
  services.onModal = [&](ui::Form& dialog) {
    WaitForScanEnd();  // the end is handled while the editor is open
    EXPECT_EQ(Playlist(), (Entries{"http://a/", "http://b/", found}));
    static_cast<TForm1&>(dialog).Memo1->SetWideText(L"http://a/\r\nhttp://edited/");
    return ui::kModalOk;
  };
  form->N14Click();
  EXPECT_EQ(Playlist(), (Entries{"http://a/", "http://edited/", found}));
}

}  // namespace
