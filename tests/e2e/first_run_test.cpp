// The first start in a program folder: the question, the note after declining, the settings
// and playlist files the close leaves behind, and no question at the next start.
#include <gtest/gtest.h>
#include <windows.h>

#include "e2e_steps.h"
#include "list_box.h"
#include "message_box.h"
#include "player.h"
#include "program_folder.h"
#include "window_search.h"

namespace {

using namespace tldriver;
using namespace e2e;

// How long a start that must not ask is watched for a message box.
constexpr DWORD kNoQuestionWatchMs = 3000;

TEST(FirstRun, EmptyFolderAsksThenCloseWritesDefaults) {
  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  {
    std::optional<Player> player = Player::Start(folder);
    ASSERT_TRUE(player);
    ASSERT_TRUE(player->WaitForMainWindow());

    HWND question = WaitForMessageBox(player->id(), kMessageBoxTimeoutMs);
    ASSERT_TRUE(question) << "no first-run question";
    EXPECT_TRUE(IsNotice(question, kFirstRunQuestion, /*asks=*/true));

    ListBoxState playlist;
    ASSERT_TRUE(player->ReadPlaylist(playlist));
    EXPECT_TRUE(playlist.items.empty());

    ASSERT_TRUE(ClickButton(question, IDCANCEL));
    ASSERT_TRUE(WaitForWindowGone(question, kCloseTimeoutMs));

    HWND note = WaitForMessageBox(player->id(), kMessageBoxTimeoutMs);
    ASSERT_TRUE(note) << "declining shows no note";
    EXPECT_TRUE(IsNotice(note, kFirstRunNote, /*asks=*/false));
    ASSERT_TRUE(ClickButton(note, IDOK));
    ASSERT_TRUE(WaitForWindowGone(note, kCloseTimeoutMs));

    EXPECT_EQ(player->CloseAndWait(), std::optional<DWORD>(0));
  }

  const IniContents expected = {
      {"preview", {{"play", "0"}}},
      {"run", {{"first", "0"}}},
      {"filename", {{"last", ""}}},
      {"config", {{"disableclick", "1"}, {"xx", "-999"}, {"yy", "-999"}, {"cc", "0"}}},
  };
  EXPECT_EQ(ReadIniFile(folder.PathOf(kSettingsFile)), expected);
  EXPECT_EQ(folder.Read(kPlaylistFile), std::optional<std::string>(""));

  std::optional<Player> again = Player::Start(folder);
  ASSERT_TRUE(again);
  ASSERT_TRUE(again->WaitForMainWindow());
  EXPECT_EQ(WaitForMessageBox(again->id(), kNoQuestionWatchMs), nullptr) << "asked again after an orderly close";
  EXPECT_EQ(again->CloseAndWait(), std::optional<DWORD>(0));
}

TEST(FirstRun, DemoBesideExeBecomesLastAddress) {
  ProgramFolder folder(ProgramFolder::Demo::kWith);
  ASSERT_TRUE(folder.ok());
  std::optional<Player> player = Player::Start(folder);
  ASSERT_TRUE(player);
  ASSERT_TRUE(player->WaitForMainWindow());
  ASSERT_TRUE(DeclineFirstRunQuestion(player->id()));
  EXPECT_EQ(player->CloseAndWait(), std::optional<DWORD>(0));

  EXPECT_EQ(ReadIniValue(folder.PathOf(kSettingsFile), "filename", "last"), folder.PathOf("demo.swf"));
  EXPECT_EQ(ReadIniValue(folder.PathOf(kSettingsFile), "run", "first"), "0");
  // Offered in the address box, not played: playing would have put it into the playlist.
  EXPECT_EQ(folder.Read(kPlaylistFile), std::optional<std::string>(""));
}

}  // namespace
