// Turning sequential play on and off, and the advance step that moves to the next local file.
#include <windows.h>

#include <algorithm>

#include "form_fixture.h"

using namespace testing_support;

namespace {

using Calls = std::vector<std::string>;

int Count(const Calls& calls, const std::string& prefix) {
  return static_cast<int>(
      std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
}

}  // namespace

class Sequential : public FormTest {
 protected:
  void SetUp() override { CreateForm(); }

  // Entries by kind: "L:name" an existing local file, "D:name" a local path whose file is gone,
  // anything else is taken as it stands (a web address).
  std::string Entry(const std::string& spec) {
    if (spec.rfind("L:", 0) == 0) {
      folder.Write(spec.substr(2), MakeMovieBytes(10));
      return folder.File(spec.substr(2));
    }
    if (spec.rfind("D:", 0) == 0) return folder.File(spec.substr(2));
    return spec;
  }

  std::vector<std::string> MakePlaylist(const std::vector<std::string>& specs) {
    std::vector<std::string> entries;
    for (const std::string& s : specs) entries.push_back(Entry(s));
    SetPlaylist(entries);
    return entries;
  }

  // Loop on and auto-skip up, so that turning sequential play on visibly changes both.
  void PressLoop() {
    form->sp3->SetDown(true);
    form->autobtn->SetDown(false);
  }
};

TEST_F(Sequential, TurningOnPlaysTheFirstLocalFileFromTheSelectionOnwards) {
  struct Case {
    const char* why;
    std::vector<std::string> specs;
    int selected;
    int played;
  };
  const Case cases[] = {
      {"web address selected: the local file below it", {"L:a.swf", "http://w.com/x.swf", "L:b.swf"}, 1, 2},
      {"nothing below: the first one above",
       {"L:a.swf", "L:b.swf", "http://w.com/x.swf", "D:gone.swf"}, 2, 0},
      {"no selection: from the top", {"http://w.com/x.swf", "D:gone.swf", "L:a.swf"}, -1, 2},
      {"a local file selected: that one", {"L:a.swf", "L:b.swf"}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Recreate();
    std::vector<std::string> entries = MakePlaylist(c.specs);
    form->playlist.Select(c.selected);
    PressLoop();
    form->N12Click();
    EXPECT_TRUE(form->N12->checked);
    EXPECT_TRUE(form->autobtn->Down());
    EXPECT_FALSE(form->sp3->Down());
    EXPECT_EQ(form->playlist.Selected(), c.played);
    EXPECT_EQ(flash2().movie, entries[c.played]);  // previewed
    EXPECT_EQ(Flash1().movie, entries[c.played]);  // and played
    EXPECT_EQ(form->Edit1->Text(), entries[c.played]);
    EXPECT_TRUE(form->sp1->Down());
    EXPECT_FALSE(Flash1().loop);  // the loop button was released before the load
  }
}

TEST_F(Sequential, TurningOnWithoutALocalFilePlaysNothing) {
  MakePlaylist({"http://w.com/x.swf", "D:gone.swf"});
  form->playlist.Select(1);
  PressLoop();
  form->N12Click();
  EXPECT_TRUE(form->N12->checked);
  EXPECT_TRUE(form->autobtn->Down());
  EXPECT_FALSE(form->sp3->Down());
  EXPECT_EQ(form->playlist.Selected(), 1);
  EXPECT_EQ(Count(Flash1().calls, "SetMovie"), 0);
  EXPECT_EQ(Count(flash2().calls, "SetMovie"), 0);
  EXPECT_FALSE(form->sp1->Down());
}

TEST_F(Sequential, TurningOffLeavesAutoSkipDownAndPlaysNothingMore) {
  MakePlaylist({"L:a.swf"});
  form->N12Click();
  ASSERT_EQ(Count(Flash1().calls, "SetMovie"), 1);
  form->N12Click();
  EXPECT_FALSE(form->N12->checked);
  EXPECT_TRUE(form->autobtn->Down());
  EXPECT_EQ(Count(Flash1().calls, "SetMovie"), 1);
}

TEST_F(Sequential, OnlyTheAdvanceStepScrollsTheSelectionToTheTopRow) {
  // Enough entries that the list can scroll either local file to its top row.
  std::vector<std::string> specs;
  for (int i = 0; i < 200; ++i) specs.push_back("http://w.com/" + std::to_string(i) + ".swf");
  specs[5] = "L:a.swf";
  specs[120] = "L:b.swf";
  std::vector<std::string> entries = MakePlaylist(specs);
  form->N21->checked = true;  // preview play on, so that the advance's own stop shows

  form->N12Click();
  ASSERT_EQ(form->playlist.Selected(), 5);
  EXPECT_EQ(form->playlist.TopIndex(), 0);  // in view already: turning on does not scroll

  flash2().calls.clear();
  Flash1().calls.clear();
  form->AdvanceToNextLocalFile();
  EXPECT_EQ(form->playlist.Selected(), 120);
  EXPECT_EQ(form->playlist.TopIndex(), 120);
  // Previewed (and started, as the preview items say), stopped, then stopped by the play action.
  EXPECT_EQ(flash2().calls, (Calls{"SetMovie " + entries[120], "Play", "Stop", "Stop"}));
  EXPECT_EQ(Flash1().calls, (Calls{"Stop", "SetMovie " + entries[120], "Play"}));
  EXPECT_EQ(form->Edit1->Text(), entries[120]);

  form->AdvanceToNextLocalFile();  // wraps over the web addresses back to the first local file
  EXPECT_EQ(form->playlist.Selected(), 5);
  EXPECT_EQ(form->playlist.TopIndex(), 5);
  EXPECT_EQ(Flash1().movie, entries[5]);
}
