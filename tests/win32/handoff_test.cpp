// Strings handed over by second starts, and the timer that adds and plays them.
#include <windows.h>

#include "app/single_instance.h"
#include "form_fixture.h"

using namespace testing_support;

namespace {

void Send(TcflashForm& form, const std::string& text) {
  COPYDATASTRUCT record{1, static_cast<DWORD>(text.size() + 1), const_cast<char*>(text.c_str())};
  form.WMCopyData(&record);
}

}  // namespace

class HandOff : public FormTest {
 protected:
  void SetUp() override {
    WritePrivateProfileStringA("run", "first", "0", folder.File("tlflash.ini").c_str());
    CreateForm();
  }
};

TEST_F(HandOff, QueuedStringsAreSortedOnceAppendedAndTheFirstPlays) {
  // Enough entries that the list can scroll the selection to its top line.
  std::vector<std::string> start = {"old.swf", "a.swf"};
  for (int i = 0; i < 60; ++i) start.push_back("filler" + std::to_string(i));
  SetPlaylist(start);
  for (const char* s : {"c.swf", "B.swf", "a.swf", "a.swf", "A.swf"}) Send(*form, s);
  EXPECT_FALSE(form->Timer2.Enabled());
  Send(*form, "##");
  EXPECT_TRUE(form->Timer2.Enabled());
  form->sp1->SetDown(true);
  form->Timer2Timer();
  EXPECT_FALSE(form->Timer2.Enabled());
  // Sorted without regard to case (case twins in byte order), exact twins once, appended
  // without looking at the list.
  std::vector<std::string> list = Playlist();
  ASSERT_EQ(list.size(), 66u);
  std::vector<std::string> appended(list.begin() + 62, list.end());
  EXPECT_EQ(appended, (std::vector<std::string>{"A.swf", "a.swf", "B.swf", "c.swf"}));
  // The first queue entry's first match from the top (the older entry) is selected and played.
  EXPECT_EQ(form->playlist.Selected(), 1);
  EXPECT_EQ(form->playlist.TopIndex(), 1);
  EXPECT_TRUE(form->pendingList.empty());
  EXPECT_EQ(form->Edit1->Text(), "a.swf");
  EXPECT_EQ(flash2().movie, "a.swf");
}

TEST_F(HandOff, MarkerAloneAndEmptyRecordsChangeNothing) {
  SetPlaylist({"x.swf"});
  COPYDATASTRUCT empty{1, 0, nullptr};
  form->WMCopyData(&empty);
  EXPECT_TRUE(form->pendingList.empty());
  Send(*form, "##");
  form->Timer2Timer();
  EXPECT_EQ(Playlist(), std::vector<std::string>{"x.swf"});
  EXPECT_EQ(form->playlist.Selected(), -1);
}

TEST_F(HandOff, TextIsNeverReadBeyondItsRecord) {
  char unterminated[4] = {'a', '.', 's', 'w'};
  COPYDATASTRUCT record{1, 3, unterminated};
  form->WMCopyData(&record);
  ASSERT_EQ(form->pendingList.size(), 1u);
  EXPECT_EQ(form->pendingList[0], "a.s");
  // "##" followed by more bytes is not the marker.
  char longer[] = "##x";
  COPYDATASTRUCT notMarker{1, 4, longer};
  form->WMCopyData(&notMarker);
  EXPECT_FALSE(form->Timer2.Enabled());
}

TEST_F(HandOff, SentMessagesReachTheFormThroughItsWindow) {
  app::SendCopyData(form->Handle(), 5555, "D:\\片.swf");
  app::SendCopyData(form->Handle(), 1234, "##");
  ASSERT_EQ(form->pendingList.size(), 1u);
  EXPECT_EQ(form->pendingList[0], "D:\\片.swf");
  EXPECT_TRUE(form->Timer2.Enabled());
}
