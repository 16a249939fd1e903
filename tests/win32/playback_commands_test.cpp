// The play button, the movie menu, the colour grid and the ready-state event, on the real form.
// Most cases script the movie control; the last ones play corpus movies in the real control.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

#include "form_fixture.h"
#include "playback/flash_window.h"

using namespace testing_support;

namespace {

int CountCalls(const FakeFlash& flash, const std::string& call) {
  return static_cast<int>(std::count(flash.calls.begin(), flash.calls.end(), call));
}

}  // namespace

class PlaybackCommands : public FormTest {
 protected:
  // Types the text into the address box and presses the play button.
  void PressPlay(const std::string& text) {
    form->Edit1->SetText(text);
    form->sp1->SetDown(true);
    form->sp1Click();
  }
  // Releases the play button.
  void ReleasePlay() {
    form->sp1->SetDown(false);
    form->sp1Click();
  }
};

TEST_F(PlaybackCommands, EmptyAddressBoxPopsTheButtonUpAndTouchesNothing) {
  CreateForm();
  const std::uint32_t colourBefore = Flash1().backgroundColor;
  PressPlay("");
  EXPECT_FALSE(form->sp1->Down());
  EXPECT_TRUE(Flash1().calls.empty());
  EXPECT_EQ(Flash1().backgroundColor, colourBefore);
  EXPECT_EQ(form->clabel->Caption(), "0000");
  EXPECT_FALSE(form->Timer1.Enabled());
  EXPECT_TRUE(Playlist().empty());
}

TEST_F(PlaybackCommands, MissingFileLeavesABlackStoppedViewShowingNoFrames) {
  CreateForm();
  SetPlaylist({"C:\\other.swf"});
  // As if a movie had been playing: timer on, bar at some frame of a long movie.
  form->Timer1.SetEnabled(true);
  form->tb1->SetMax(500);
  form->tb1->SetPosition(120);
  form->clabel->SetCaption("121/500");
  Flash1().backgroundColor = 0x123456;

  PressPlay(folder.File("missing.swf"));
  EXPECT_FALSE(form->sp1->Down());
  EXPECT_EQ(Flash1().backgroundColor, 0u);
  EXPECT_EQ(Flash1().bgColor, "");
  EXPECT_EQ(form->clabel->Caption(), "0/0");
  EXPECT_EQ(form->tb1->Position(), 0);
  EXPECT_EQ(form->tb1->Max(), 1);
  EXPECT_EQ(form->tb1->Frequency(), 1);
  EXPECT_FALSE(form->Timer1.Enabled());
  EXPECT_EQ(Flash1().calls, std::vector<std::string>{"Stop"});  // never loaded
  EXPECT_EQ(Playlist(), std::vector<std::string>{"C:\\other.swf"});
}

TEST_F(PlaybackCommands, WebAddressIsLoadedUntestedAndListedFirstOnce) {
  CreateForm();
  SetPlaylist({"C:\\a.swf", "C:\\b.swf"});
  const std::string address = "http://example.test/movies/m.swf";
  PressPlay(address);
  EXPECT_EQ(Flash1().movie, address);
  EXPECT_TRUE(form->sp1->Down());
  EXPECT_TRUE(form->Timer1.Enabled());
  EXPECT_EQ(Playlist(), (std::vector<std::string>{address, "C:\\a.swf", "C:\\b.swf"}));

  // Played again, and in other letter case: the playlist already holds it.
  PressPlay(address);
  PressPlay("HTTP://EXAMPLE.TEST/MOVIES/M.SWF");
  EXPECT_EQ(Flash1().movie, "HTTP://EXAMPLE.TEST/MOVIES/M.SWF");
  EXPECT_EQ(Playlist(), (std::vector<std::string>{address, "C:\\a.swf", "C:\\b.swf"}));
}

TEST_F(PlaybackCommands, LoadShowsTheFrameCountAndSetsTheBarByTheSameRuleAsTheReadyEvent) {
  struct Case {
    int frames;
    int frequency;
  };
  const Case cases[] = {{1, 1}, {49, 1}, {50, 1}, {99, 1}, {100, 2}, {120, 2}, {1000, 20}};
  folder.Write("m.swf", MakeMovieBytes(3));  // the fake reports its own frame count
  CreateForm();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    Flash1().framesOnLoad = c.frames;
    form->lastFrame = 77;
    form->sp3->SetDown(c.frames % 2 == 0);  // the loop switch goes to the control on load
    PressPlay(folder.File("m.swf"));
    EXPECT_EQ(form->clabel->Caption(), "1/" + std::to_string(c.frames));
    EXPECT_EQ(form->tb1->Max(), c.frames);
    EXPECT_EQ(form->tb1->Frequency(), c.frequency);
    EXPECT_EQ(form->tb1->Position(), 0);
    EXPECT_EQ(form->lastFrame, 0);
    EXPECT_EQ(Flash1().loop, c.frames % 2 == 0);
    EXPECT_TRUE(Flash1().playing);
    EXPECT_TRUE(form->Timer1.Enabled());
    EXPECT_EQ(Flash1().bgColor, "");
    EXPECT_EQ(Flash1().backgroundColor, 0u);

    // The ready event of a movie whose count grew while it loaded.
    form->Timer1.SetEnabled(false);
    form->tb1->SetMax(1);
    form->tb1->SetFrequency(7);
    Flash1().totalFrames = c.frames;
    form->Flash1ReadyStateChange(4);
    EXPECT_EQ(form->clabel->Caption(), "1/" + std::to_string(c.frames));
    EXPECT_EQ(form->tb1->Max(), c.frames);
    EXPECT_EQ(form->tb1->Frequency(), c.frequency);
    EXPECT_TRUE(form->Timer1.Enabled());
  }
  EXPECT_EQ(Playlist(), std::vector<std::string>{folder.File("m.swf")});
}

TEST_F(PlaybackCommands, OnlyReadyStateFourWithAFrameCountActs) {
  CreateForm();
  form->clabel->SetCaption("1/0");
  Flash1().totalFrames = 120;
  for (int state : {0, 1, 2, 3}) form->Flash1ReadyStateChange(state);
  EXPECT_EQ(form->clabel->Caption(), "1/0");
  EXPECT_FALSE(form->Timer1.Enabled());

  Flash1().totalFrames = -1;  // the count cannot be read
  form->Flash1ReadyStateChange(4);
  EXPECT_EQ(form->clabel->Caption(), "1/0");
  EXPECT_FALSE(form->Timer1.Enabled());
}

TEST_F(PlaybackCommands, AMovieWhoseScriptsHaltedIsSaidInTheProgressText) {
  CreateForm();
  form->clabel->SetCaption("12/40");
  ASSERT_TRUE(Flash1().OnScriptsHalted);
  Flash1().OnScriptsHalted();
  EXPECT_EQ(form->clabel->Caption(), "脚本已停止");
}

TEST_F(PlaybackCommands, FailedLoadOrFrameCountLeavesTheButtonUpAndTheTimerOff) {
  struct Case {
    const char* name;
    bool loadRaises;
    int framesOnLoad;  // -1: the frame count raises after the load
    bool listed;       // the text reached the playlist before the failure
  };
  const Case cases[] = {{"load raises", true, 100, false}, {"frame count raises", false, -1, true}};
  folder.Write("m.swf", MakeMovieBytes(3));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CreateForm();
    Flash1().failLoad = c.loadRaises;
    Flash1().framesOnLoad = c.framesOnLoad;
    PressPlay(folder.File("m.swf"));
    EXPECT_FALSE(form->sp1->Down());
    EXPECT_FALSE(form->Timer1.Enabled());
    EXPECT_EQ(form->clabel->Caption(), "0/0");
    EXPECT_EQ(CountCalls(Flash1(), "Play"), 0);
    EXPECT_EQ(Playlist().size(), c.listed ? 1u : 0u);
    DestroyForm();
  }
}

TEST_F(PlaybackCommands, ReleasingPausesAndPressingReloadsWhileTheMenuResumes) {
  folder.Write("m.swf", MakeMovieBytes(3));
  CreateForm();
  PressPlay(folder.File("m.swf"));
  Flash1().currentFrame = 30;
  Flash1().calls.clear();

  ReleasePlay();
  EXPECT_EQ(Flash1().calls, std::vector<std::string>{"Stop"});
  EXPECT_EQ(Flash1().currentFrame, 30);  // paused where it was
  EXPECT_TRUE(form->Timer1.Enabled());   // the display keeps following

  // The menu item, unchecked as the menu shows a paused movie: resumes in place.
  form->N1->checked = false;
  form->Timer1.SetEnabled(false);
  form->N1Click();
  EXPECT_TRUE(form->N1->checked);
  EXPECT_TRUE(form->sp1->Down());
  EXPECT_EQ(Flash1().calls, (std::vector<std::string>{"Stop", "Play"}));
  EXPECT_EQ(Flash1().currentFrame, 30);
  EXPECT_FALSE(form->Timer1.Enabled());  // the menu leaves the timer alone

  form->N1Click();
  EXPECT_FALSE(form->N1->checked);
  EXPECT_FALSE(form->sp1->Down());
  EXPECT_EQ(Flash1().calls.back(), "StopPlay");
  EXPECT_EQ(CountCalls(Flash1(), "SetMovie " + folder.File("m.swf")), 0);

  // Pressing the button after a pause loads the movie again from its start.
  PressPlay(folder.File("m.swf"));
  EXPECT_EQ(CountCalls(Flash1(), "SetMovie " + folder.File("m.swf")), 1);
  EXPECT_EQ(Flash1().currentFrame, 0);
  EXPECT_TRUE(Flash1().playing);
}

TEST_F(PlaybackCommands, LoopMenuAndButtonMirrorEachOther) {
  CreateForm();
  form->N2Click();
  EXPECT_TRUE(form->N2->checked);
  EXPECT_TRUE(form->sp3->Down());
  EXPECT_TRUE(Flash1().loop);
  form->N2Click();
  EXPECT_FALSE(form->N2->checked);
  EXPECT_FALSE(form->sp3->Down());
  EXPECT_FALSE(Flash1().loop);

  // The loop button forces stall skipping on and sequential play off; released, it only
  // turns the loop off.
  form->N12->checked = true;
  form->sp3->SetDown(true);
  form->sp3Click();
  EXPECT_TRUE(Flash1().loop);
  EXPECT_TRUE(form->autobtn->Down());
  EXPECT_FALSE(form->N12->checked);
  form->N12->checked = true;
  form->sp3->SetDown(false);
  form->sp3Click();
  EXPECT_FALSE(Flash1().loop);
  EXPECT_TRUE(form->autobtn->Down());
  EXPECT_TRUE(form->N12->checked);
}

TEST_F(PlaybackCommands, ZoomItemsZoomThenShowTheControl) {
  CreateForm();
  form->N3Click();
  form->N4Click();
  EXPECT_EQ(Flash1().calls, (std::vector<std::string>{"Zoom 50", "DoVerbShow", "Zoom 200", "DoVerbShow"}));
}

TEST_F(PlaybackCommands, ScaleModeItemsKeepExactlyOneChecked) {
  struct Step {
    bool clickN41;  // else n42
    bool n41After;
    int scaleMode;
  };
  // n41 starts checked: clicking it unchecks it and fills the window.
  const Step steps[] = {{true, false, 2}, {true, true, 0}, {false, false, 2}, {false, true, 0}, {false, false, 2}};
  CreateForm();
  ASSERT_TRUE(form->n41->checked);
  ASSERT_FALSE(form->n42->checked);
  int index = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(index++);
    if (s.clickN41) form->n41Click();
    else form->n42Click();
    EXPECT_EQ(form->n41->checked, s.n41After);
    EXPECT_EQ(form->n42->checked, !s.n41After);
    EXPECT_EQ(Flash1().scaleMode, s.scaleMode);
  }
}

TEST_F(PlaybackCommands, ColourGridClickSwapsRedAndBlueForTheControl) {
  struct Case {
    int cell;
    std::uint32_t windowsColour;
    std::uint32_t written;
  };
  const Case cases[] = {
      {9, 0x0000FF, 0xFF0000},   // pure red
      {12, 0xFF0000, 0x0000FF},  // pure blue
      {6, 0x808000, 0x008080},   // teal
      {3, 0x008080, 0x808000},   // olive
      {15, 0xFFFFFF, 0xFFFFFF},
      {0, 0x000000, 0x000000},
  };
  CreateForm();
  ui::Control& grid = *form->ColorGrid1;
  const int cellWidth = grid.Width() / 8, cellHeight = grid.Height() / 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    Flash1().backgroundColor = 0xDEADBEEF;
    // A left press in the middle of the cell picks it.
    ui::MouseEvent press{ui::MouseButton::Left, (c.cell % 8) * cellWidth + cellWidth / 2,
                         (c.cell / 8) * cellHeight + cellHeight / 2};
    grid.MouseDown(press);
    EXPECT_EQ(form->ColorGrid1->ForegroundColor(), c.windowsColour);
    EXPECT_EQ(Flash1().backgroundColor, c.written);
  }
  // The right button picks nothing: the background colour of the grid is disabled.
  Flash1().backgroundColor = 0xDEADBEEF;
  grid.MouseDown(ui::MouseEvent{ui::MouseButton::Right, cellWidth / 2, cellHeight / 2});
  EXPECT_EQ(Flash1().backgroundColor, 0xDEADBEEFu);
  EXPECT_EQ(form->ColorGrid1->ForegroundColor(), 0x000000u);
}

// --- The real movie control ---

namespace {

// Column `column` of the corpus manifest's row for `path`; empty when absent.
std::string ManifestField(const std::string& path, const std::string& column) {
  std::ifstream in(std::string(TL_CORPUS_DIR) + "/MANIFEST.tsv");
  std::string line;
  std::vector<std::string> header;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> fields;
    std::stringstream row(line);
    for (std::string f; std::getline(row, f, '\t');) fields.push_back(f);
    if (header.empty()) {
      header = fields;
      continue;
    }
    if (fields.empty() || fields[0] != path) continue;
    auto it = std::find(header.begin(), header.end(), column);
    size_t index = static_cast<size_t>(it - header.begin());
    return it != header.end() && index < fields.size() ? fields[index] : std::string();
  }
  return {};
}

// Handles messages until `done` holds or the time is up; the movie control's frame clock and
// the form's timers run meanwhile.
template <typename Done>
bool PumpUntil(Done done, int milliseconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < end) {
    PumpMessages();
    if (done()) return true;
    Sleep(10);
  }
  PumpMessages();
  return done();
}

}  // namespace

class PlaybackRealControl : public FormTest {
 protected:
  void SetUp() override {
    services.flashFactory = [](ui::Control* p) { return std::make_unique<playback::FlashWindow>(p); };
  }
};

TEST_F(PlaybackRealControl, CorpusMovieShowsItsFrameCountAndPlaysOnItsOwnClock) {
  const char* movies[] = {
      "freehep/fhll_anim_48frames_24fps_fws.swf",
      "ffmpeg/mjpeg_mp3_320x240_12fps_10s.swf",  // the header says 0 frames
  };
  for (const char* movie : movies) {
    SCOPED_TRACE(movie);
    const std::string path = std::string(TL_CORPUS_DIR) + "/" + movie;
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "corpus absent: " << path;
    const std::string frames = ManifestField(movie, "showframe_count");
    ASSERT_FALSE(frames.empty());
    const int n = std::stoi(frames);

    CreateForm();
    playback::FlashControl& flash = *form->Flash1;
    form->Edit1->SetText(path);
    form->sp1->SetDown(true);
    form->sp1Click();
    EXPECT_TRUE(form->sp1->Down());
    EXPECT_EQ(form->clabel->Caption(), "1/" + frames);
    EXPECT_EQ(form->tb1->Max(), n);
    EXPECT_EQ(form->tb1->Frequency(), n >= 50 ? n / 50 : 1);
    EXPECT_EQ(flash.ReadyState(), 4);
    EXPECT_EQ(flash.CurrentFrame(), 0);
    EXPECT_TRUE(form->Timer1.Enabled());
    EXPECT_EQ(Playlist(), std::vector<std::string>{path});

    // The ready event arrives through the message queue and says the same.
    form->clabel->SetCaption("");
    PumpMessages();
    EXPECT_EQ(form->clabel->Caption(), "1/" + frames);

    // Frames advance while messages are handled, with nobody calling the control.
    ASSERT_TRUE(PumpUntil([&] { return flash.CurrentFrame() >= 3; }, 5000))
        << "still on frame " << flash.CurrentFrame();
    EXPECT_TRUE(flash.IsPlaying());
    form->Timer1Timer();
    EXPECT_EQ(form->clabel->Caption(), std::to_string(flash.CurrentFrame() + 1) + "/" + frames);

    // Released, the button pauses the clock where it is.
    form->sp1->SetDown(false);
    form->sp1Click();
    const int paused = flash.CurrentFrame();
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(flash.CurrentFrame(), paused);
    EXPECT_FALSE(flash.IsPlaying());

    DestroyForm();
  }
}

TEST_F(PlaybackRealControl, UnplayableFileLeavesTheButtonUpAndTheViewBlack) {
  struct Case {
    const char* name;
    bool exists;
    bool loaded;  // written to the control and listed before the frame count failed
  };
  const Case cases[] = {{"missing", false, false}, {"not a movie", true, true}};
  folder.Write("junk.swf", "FWS\x06 this is not a movie at all");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.File(c.exists ? "junk.swf" : "missing.swf");
    CreateForm();
    form->Flash1->SetBackgroundColor(0xC0DCC0);
    form->Edit1->SetText(path);
    form->sp1->SetDown(true);
    form->sp1Click();
    PumpMessages();  // ready-state events, if any
    EXPECT_FALSE(form->sp1->Down());
    EXPECT_EQ(form->Flash1->BackgroundColor(), 0u);
    EXPECT_EQ(form->clabel->Caption(), "0/0");
    EXPECT_EQ(form->tb1->Max(), 1);
    EXPECT_EQ(form->Flash1->Movie(), c.loaded ? path : "");
    EXPECT_THROW(form->Flash1->TotalFrames(), playback::FlashError);
    EXPECT_FALSE(form->Timer1.Enabled());
    EXPECT_EQ(Playlist().size(), c.loaded ? 1u : 0u);
    DestroyForm();
  }
}
