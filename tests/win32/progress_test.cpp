// The progress timer's tick (display, stall cure, sequential advance, thumbnail) and seeking
// with the track bar. Ticks are called directly; the movie control's frames are scripted.
#include <windows.h>

#include <algorithm>

#include "form_fixture.h"

using namespace testing_support;

namespace {

using Calls = std::vector<std::string>;

int Count(const Calls& calls, const std::string& call) {
  return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

}  // namespace

class Progress : public FormTest {
 protected:
  void SetUp() override { CreateForm(); }

  // A local movie file; the fake control reports 100 frames for any existing file.
  std::string Movie(const std::string& name) {
    folder.Write(name, MakeMovieBytes(100));
    return folder.File(name);
  }

  // Loads a movie through the play button, as the address box does.
  void PlayMovie(const std::string& path) {
    form->Edit1->SetText(path);
    form->sp1->SetDown(true);
    form->sp1Click();
    ASSERT_TRUE(form->Timer1.Enabled());
    ASSERT_EQ(Flash1().movie, path);
  }

  // The movie stops itself on a frame: a script halt, or its end.
  void HaltAt(int frame) {
    Flash1().currentFrame = frame;
    Flash1().playing = false;
  }

  // One tick; answers what it asked of the main movie control.
  Calls Tick() {
    Flash1().calls.clear();
    form->Timer1Timer();
    return Flash1().calls;
  }

  std::string Label() const { return form->clabel->Caption(); }
  unsigned Interval() const { return form->Timer1.Interval(); }
};

TEST_F(Progress, AutoSkipPushesAHaltedMovieOneFrameAfterTheWait) {
  PlayMovie(Movie("a.swf"));
  form->autobtn->SetDown(true);
  HaltAt(10);

  EXPECT_EQ(Tick(), Calls{});  // seen, not yet acted on
  EXPECT_EQ(Label(), "11/100");
  EXPECT_EQ(form->tb1->Position(), 10);
  EXPECT_TRUE(form->stallPending);
  EXPECT_EQ(Interval(), 3000u);

  EXPECT_EQ(Tick(), (Calls{"Forward", "Play"}));
  EXPECT_EQ(Flash1().currentFrame, 11);
  EXPECT_EQ(Label(), "12/100");
  EXPECT_EQ(form->tb1->Position(), 11);
  EXPECT_FALSE(form->stallPending);  // moving again: back to watching
  EXPECT_EQ(Interval(), 500u);
}

TEST_F(Progress, HaltedMovieIsOnlyShownUnlessSkippingIsWantedAndArmed) {
  struct Case {
    const char* why;
    bool playWanted;
    bool autoSkip;
    bool sequential;
  };
  const Case cases[] = {
      {"auto-skip up, sequential play off", true, false, false},
      {"play button released (paused)", false, true, false},
      {"paused with sequential play on", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Recreate();
    SetPlaylist({Movie("a.swf"), Movie("b.swf")});
    form->playlist.Select(0);
    PlayMovie(form->playlist.Entry(0));
    if (!c.playWanted) {
      form->sp1->SetDown(false);
      form->sp1Click();
    }
    form->autobtn->SetDown(c.autoSkip);
    form->N12->checked = c.sequential;
    HaltAt(10);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Tick(), Calls{});
    EXPECT_EQ(Label(), "11/100");
    EXPECT_FALSE(form->stallPending);
    EXPECT_EQ(Interval(), 500u);
    EXPECT_EQ(Flash1().movie, folder.File("a.swf"));
  }
}

TEST_F(Progress, SingleMovieLoopRewindsAMovieHaltedOnItsLastFrame) {
  PlayMovie(Movie("a.swf"));
  form->sp3->SetDown(true);
  form->sp3Click();  // the loop button also presses auto-skip
  ASSERT_TRUE(form->autobtn->Down());
  HaltAt(99);

  EXPECT_EQ(Tick(), Calls{});
  EXPECT_EQ(Label(), "100/100");
  EXPECT_EQ(Interval(), 3000u);

  EXPECT_EQ(Tick(), (Calls{"Rewind", "Play"}));
  EXPECT_EQ(Label(), "1/100");
  EXPECT_EQ(form->tb1->Position(), 0);
  // Frame 0 is below the frame seen before the wait, as after a wrap: watched again, and
  // stepped on in place once the movie is seen playing.
  EXPECT_TRUE(form->stallPending);
  EXPECT_EQ(Interval(), 3000u);
  Flash1().currentFrame = 6;
  EXPECT_EQ(Tick(), Calls{"Forward"});
  EXPECT_EQ(Label(), "8/100");
  EXPECT_FALSE(form->stallPending);
  EXPECT_EQ(Interval(), 500u);
}

TEST_F(Progress, WrappedMovieIsSteppedOnInPlaceEvenWithSequentialPlay) {
  SetPlaylist({Movie("a.swf"), Movie("b.swf")});
  form->playlist.Select(0);
  PlayMovie(form->playlist.Entry(0));
  form->N12->checked = true;  // arms stall detection by itself

  Flash1().currentFrame = 95;
  EXPECT_EQ(Tick(), Calls{});
  EXPECT_EQ(Interval(), 500u);
  Flash1().currentFrame = 2;  // still playing, but below the frame seen last time
  EXPECT_EQ(Tick(), Calls{});
  EXPECT_TRUE(form->stallPending);
  EXPECT_EQ(Interval(), 3000u);

  Flash1().currentFrame = 8;  // it played on during the wait
  EXPECT_EQ(Tick(), Calls{"Forward"});  // playing already: no Play
  EXPECT_EQ(Flash1().movie, folder.File("a.swf"));
  EXPECT_EQ(form->playlist.Selected(), 0);
  EXPECT_EQ(Label(), "10/100");
  EXPECT_FALSE(form->stallPending);
  EXPECT_EQ(Interval(), 500u);
}

TEST_F(Progress, SequentialPlayMovesThroughTheLocalFilesAndWrapsToTheFirst) {
  const std::string a = Movie("a.swf"), b = Movie("b.swf"), c = Movie("c.swf");
  SetPlaylist({a, "http://site.com/one.swf", b, "http://site.com/two.swf", c});
  form->playlist.Select(0);
  form->N12Click();  // plays a, the selected local file
  ASSERT_EQ(Flash1().movie, a);

  struct Step {
    const char* why;
    std::vector<int> watched;  // frames the ticks see until a stall is suspected
    bool playing;
    int afterWait;  // the frame when the wait is over
    bool cannotMove;  // Forward does not move it
    const char* attempt;
    int nextIndex;
  };
  const Step steps[] = {
      {"halted by its own script", {40}, false, 40, true, "Forward", 2},
      {"ended on its last frame", {99}, false, 99, false, "Rewind", 4},
      {"looped back to its start during the wait", {60, 60}, true, 3, false, "Forward", 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.why);
    Flash1().stuck = s.cannotMove;
    for (int frame : s.watched) {
      Flash1().currentFrame = frame;
      Flash1().playing = s.playing;
      EXPECT_EQ(Tick(), Calls{});
    }
    ASSERT_TRUE(form->stallPending);
    const int thumbTick = form->thumbTick;

    Flash1().currentFrame = s.afterWait;
    Calls calls = Tick();
    const std::string next = form->playlist.Entry(s.nextIndex);
    EXPECT_EQ(form->playlist.Selected(), s.nextIndex);
    EXPECT_EQ(Flash1().movie, next);
    EXPECT_EQ(Count(calls, "SetMovie " + next), 1);
    EXPECT_EQ(calls.front(), s.attempt);
    EXPECT_EQ(calls.back(), "Play");
    EXPECT_EQ(Count(calls, "Play"), 1);  // the new movie's start, no resume of the old one
    EXPECT_TRUE(form->sp1->Down());
    EXPECT_EQ(form->Edit1->Text(), next);
    EXPECT_FALSE(form->stallPending);
    EXPECT_EQ(Interval(), 3000u);  // kept until a stall is resolved in place
    EXPECT_EQ(form->thumbTick, thumbTick);  // the rest of the tick is skipped
    EXPECT_EQ(form->lastFrame, 0);
    Flash1().stuck = false;
  }
}

TEST_F(Progress, AdvanceWithNoOtherLocalFilePlaysTheSameEntryAgain) {
  struct Case {
    const char* why;
    std::vector<std::string> entries;
    int playing;
  };
  const std::string a = Movie("a.swf");
  const Case cases[] = {
      {"the only local file", {"http://site.com/x.swf", a, folder.File("gone.swf")}, 1},
      {"a web address and no local file", {"http://site.com/x.swf", "http://site.com/y.swf"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Recreate();
    SetPlaylist(c.entries);
    form->playlist.Select(c.playing);
    form->ListBox1DblClick();
    form->N12->checked = true;
    HaltAt(99);
    Tick();
    Calls calls = Tick();
    EXPECT_EQ(form->playlist.Selected(), c.playing);
    EXPECT_EQ(Count(calls, "SetMovie " + c.entries[c.playing]), 1);  // reloaded: from its start
    EXPECT_EQ(Interval(), 3000u);
  }
}

TEST_F(Progress, SequentialPlayResolvesInPlaceWithoutSelectionOrWithOneEntry) {
  struct Case {
    const char* why;
    std::vector<std::string> names;
    bool selectPlaying;
  };
  const Case cases[] = {
      {"single entry", {"a.swf"}, true},
      {"no selected entry", {"a.swf", "b.swf"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Recreate();
    std::vector<std::string> entries;
    for (const std::string& name : c.names) entries.push_back(Movie(name));
    SetPlaylist(entries);
    if (c.selectPlaying) form->playlist.Select(0);
    PlayMovie(entries[0]);
    form->N12->checked = true;
    HaltAt(99);
    Tick();
    EXPECT_EQ(Interval(), 3000u);
    EXPECT_EQ(Tick(), (Calls{"Rewind", "Play"}));  // no other movie loaded
    EXPECT_EQ(Flash1().movie, entries[0]);
    EXPECT_EQ(form->playlist.Selected(), c.selectPlaying ? 0 : -1);
    EXPECT_EQ(Playlist(), entries);
  }
}

TEST_F(Progress, TicksDuringACacheScanChangeNothing) {
  PlayMovie(Movie("a.swf"));
  form->autobtn->SetDown(true);
  form->N21->checked = true;
  HaltAt(10);
  Tick();  // stall pending, thumbnail taken, preview started
  ASSERT_TRUE(form->stallPending);
  const HBITMAP thumbnail = form->Image2->GetBitmap();
  const int thumbTick = form->thumbTick;
  flash2().calls.clear();

  form->scanning = true;
  Flash1().currentFrame = 20;
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Tick(), Calls{});  // six ticks: a capture would be due
  EXPECT_EQ(flash2().calls, Calls{});
  EXPECT_EQ(Label(), "11/100");
  EXPECT_EQ(form->tb1->Position(), 10);
  EXPECT_TRUE(form->stallPending);
  EXPECT_EQ(Interval(), 3000u);
  EXPECT_EQ(form->lastFrame, 10);
  EXPECT_EQ(form->thumbTick, thumbTick);
  EXPECT_EQ(form->Image2->GetBitmap(), thumbnail);
}

TEST_F(Progress, WhileLoadingOnlyTheLastFrameAndThumbnailFollow) {
  PlayMovie(Movie("a.swf"));
  form->autobtn->SetDown(true);
  HaltAt(30);
  Tick();
  ASSERT_TRUE(form->stallPending);
  const std::string label = Label();
  const int position = form->tb1->Position();

  // A reload has begun: not ready, and the frame count cannot be read yet.
  Flash1().readyState = 3;
  Flash1().totalFrames = -1;
  HaltAt(7);
  const HBITMAP thumbnail = form->Image2->GetBitmap();
  for (int i = 0; i < 5; ++i) {
    Calls calls;
    ASSERT_NO_THROW(calls = Tick());
    EXPECT_EQ(calls, Calls{});
  }
  EXPECT_EQ(Label(), label);
  EXPECT_EQ(form->tb1->Position(), position);
  EXPECT_TRUE(form->stallPending);  // neither resolved nor dropped
  EXPECT_EQ(Interval(), 3000u);
  EXPECT_EQ(form->lastFrame, 7);
  EXPECT_NE(form->Image2->GetBitmap(), thumbnail);

  // Loaded again: the pending stall is resolved from where the movie stands.
  Flash1().readyState = 4;
  Flash1().totalFrames = 100;
  EXPECT_EQ(Tick(), (Calls{"Forward", "Play"}));
  EXPECT_EQ(Label(), "9/100");
}

TEST_F(Progress, ThumbnailIsCapturedOnTheFirstTickAndEveryFifth) {
  PlayMovie(Movie("a.swf"));
  std::vector<bool> captured;
  for (int i = 0; i < 11; ++i) {
    const HBITMAP before = form->Image2->GetBitmap();
    Flash1().currentFrame = i;
    Tick();
    captured.push_back(form->Image2->GetBitmap() != before);
  }
  EXPECT_EQ(captured, (std::vector<bool>{true, false, false, false, false, true, false, false, false, false, true}));
  RECT window;
  GetWindowRect(form->Flash1->Handle(), &window);
  const SIZE size = form->Image2->BitmapSize();
  EXPECT_EQ(size.cx, window.right - window.left);
  EXPECT_EQ(size.cy, window.bottom - window.top);
}

TEST_F(Progress, EveryTickAppliesThePreviewPlayItemToThePreview) {
  struct Case {
    bool previewPlay;
    bool previewShown;
    const char* call;
  };
  // The preview panel being hidden does not matter to the tick.
  const Case cases[] = {{true, true, "Play"}, {true, false, "Play"}, {false, true, "Stop"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    form->N21->checked = c.previewPlay;
    form->flash5->checked = c.previewShown;
    flash2().calls.clear();
    Tick();  // nothing loaded in the main view
    Tick();
    EXPECT_EQ(flash2().calls, (Calls{c.call, c.call}));
  }
}

TEST_F(Progress, ReleasingTheBarSeeksAndResumesOnlyWhenPlayIsWanted) {
  for (bool playWanted : {true, false}) {
    SCOPED_TRACE(playWanted ? "play button down" : "paused");
    Recreate();
    PlayMovie(Movie("a.swf"));
    if (!playWanted) {
      form->sp1->SetDown(false);
      form->sp1Click();
    }
    Flash1().currentFrame = 5;
    Tick();

    Flash1().calls.clear();
    form->tb1MouseDown();
    EXPECT_FALSE(form->Timer1.Enabled());
    EXPECT_EQ(Flash1().calls, Calls{"StopPlay"});
    EXPECT_FALSE(Flash1().playing);

    form->tb1->SetPosition(40);
    form->tb1mouseup();
    EXPECT_TRUE(form->Timer1.Enabled());
    Calls expected{"StopPlay", "GotoFrame 40"};
    if (playWanted) expected.push_back("Play");
    EXPECT_EQ(Flash1().calls, expected);
    EXPECT_EQ(Flash1().playing, playWanted);

    Tick();
    EXPECT_EQ(Label(), "41/100");
    EXPECT_EQ(form->tb1->Position(), 40);
  }
}

TEST_F(Progress, MouseOnTheBarSeeksToWhereTheBarLands) {
  PlayMovie(Movie("a.swf"));
  Flash1().currentFrame = 5;
  Tick();
  Flash1().calls.clear();
  const HWND bar = form->tb1->Handle();
  RECT client;
  GetClientRect(bar, &client);
  // A press on the channel near its right end pages the thumb towards it.
  const LPARAM at = MAKELPARAM(client.right - 10, (client.bottom - client.top) / 2);
  SendMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, at);
  EXPECT_FALSE(form->Timer1.Enabled());
  SendMessageW(bar, WM_LBUTTONUP, 0, at);
  EXPECT_TRUE(form->Timer1.Enabled());
  const int landed = form->tb1->Position();
  EXPECT_GT(landed, 5);
  EXPECT_EQ(Flash1().calls, (Calls{"StopPlay", "GotoFrame " + std::to_string(landed), "Play"}));
}

namespace {

TEST_F(Progress, TheScriptsStoppedNoticeStaysThreeSecondsBeforeTheFramesReturn) {
  PlayMovie(Movie("a.swf"));
  HaltAt(10);
  ASSERT_TRUE(Flash1().OnScriptsHalted);
  Flash1().OnScriptsHalted();
  for (int tick = 0; tick < 6; ++tick) {
    Tick();
    EXPECT_EQ(Label(), "脚本已停止") << "tick " << tick;
  }
  Tick();
  EXPECT_EQ(Label(), "11/100");
}

TEST_F(Progress, TheMemoryBudgetNoticeStaysUntilAnotherMovieIsPlayed) {
  PlayMovie(Movie("a.swf"));
  HaltAt(10);
  ASSERT_TRUE(Flash1().OnMemoryBudgetExceeded);
  Flash1().OnMemoryBudgetExceeded();
  for (int tick = 0; tick < 20; ++tick) Tick();
  EXPECT_EQ(Label(), "影片占用内存超出上限，已停止");

  PlayMovie(Movie("b.swf"));
  Flash1().currentFrame = 4;
  Tick();
  EXPECT_EQ(Label(), "5/100");
}

}  // namespace
