// The first start's own command line: one argument is looked up in the playlist (ignoring
// case) or inserted at its top, and selected; otherwise the last address is selected.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "e2e_steps.h"
#include "list_box.h"
#include "player.h"
#include "process.h"
#include "program_folder.h"

namespace {

using namespace tldriver;
using namespace e2e;

struct StartCase {
  const char* name;
  std::string command_tail;
  std::vector<std::string> shown;
  int selection;
  std::string saved;
};

TEST(StartArgument, SelectsListedEntryOrInsertsItFirst) {
  // Entries that name no file: selecting one plays nothing, so the list stays as loaded.
  const std::string settings = std::string(kNotFirstRun) + "[filename]\r\nlast=C:\\Movies\\b.swf\r\n";
  const std::string playlist = "C:\\Movies\\b.swf\r\nC:\\Movies\\d.swf\r\n";
  const StartCase cases[] = {
      {"new path", QuoteArgument("C:\\Movies\\c new.swf"),
       {"C:\\Movies\\c new.swf", "C:\\Movies\\b.swf", "C:\\Movies\\d.swf"}, 0,
       "C:\\Movies\\b.swf\r\nC:\\Movies\\c new.swf\r\nC:\\Movies\\d.swf\r\n"},
      {"listed path in other case", "c:\\movies\\D.SWF", {"C:\\Movies\\b.swf", "C:\\Movies\\d.swf"}, 1, playlist},
      {"two arguments select the last address", "C:\\Movies\\x.swf C:\\Movies\\y.swf",
       {"C:\\Movies\\b.swf", "C:\\Movies\\d.swf"}, 0, playlist},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramFolder folder;
    ASSERT_TRUE(folder.ok());
    ASSERT_TRUE(folder.Write(kSettingsFile, settings));
    ASSERT_TRUE(folder.Write(kPlaylistFile, playlist));
    {
      std::optional<Player> player = Player::StartWithCommandTail(folder, c.command_tail);
      ASSERT_TRUE(player);
      ASSERT_TRUE(player->WaitForMainWindow());
      ListBoxState state;
      ASSERT_TRUE(player->ReadPlaylist(state));
      EXPECT_EQ(state.items, c.shown);
      EXPECT_EQ(state.selection, c.selection);
      EXPECT_EQ(player->CloseAndWait(), std::optional<DWORD>(0));
    }
    EXPECT_EQ(folder.Read(kPlaylistFile), c.saved);
  }
}

}  // namespace
