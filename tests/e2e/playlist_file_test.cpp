// The playlist file across a run: whatever line ends it was written with load the same
// entries, and the close writes them back sorted without regard to case, CR LF ended, with
// exact duplicates once.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "e2e_steps.h"
#include "list_box.h"
#include "player.h"
#include "program_folder.h"

namespace {

using namespace tldriver;
using namespace e2e;

struct PlaylistCase {
  const char* name;
  std::string file;
  std::vector<std::string> loaded;
  // Entries that compare equal ignoring case may be written in either order.
  std::vector<std::string> accepted_saves;
};

TEST(PlaylistFile, LoadedAsWrittenAndSavedSortedCrLf) {
  const PlaylistCase cases[] = {
      {"LF line ends", "B.swf\na.swf\nc.swf\n", {"B.swf", "a.swf", "c.swf"}, {"a.swf\r\nB.swf\r\nc.swf\r\n"}},
      {"CR line ends, none after the last", "c.swf\rB.swf\ra.swf", {"c.swf", "B.swf", "a.swf"},
       {"a.swf\r\nB.swf\r\nc.swf\r\n"}},
      {"CR LF, lone CR and lone LF around an empty line", "b.swf\r\n\ra.swf\n", {"b.swf", "", "a.swf"},
       {"\r\na.swf\r\nb.swf\r\n"}},
      {"exact duplicates and a case twin", "d.swf\r\nC:\\A.swf\r\nd.swf\r\nc:\\a.swf\r\nd.swf\r\n",
       {"d.swf", "C:\\A.swf", "d.swf", "c:\\a.swf", "d.swf"},
       {"C:\\A.swf\r\nc:\\a.swf\r\nd.swf\r\n", "c:\\a.swf\r\nC:\\A.swf\r\nd.swf\r\n"}},
  };
  for (const PlaylistCase& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramFolder folder;
    ASSERT_TRUE(folder.ok());
    ASSERT_TRUE(folder.Write(kSettingsFile, kNotFirstRun));
    ASSERT_TRUE(folder.Write(kPlaylistFile, c.file));
    {
      std::optional<Player> player = Player::Start(folder);
      ASSERT_TRUE(player);
      ASSERT_TRUE(player->WaitForMainWindow());
      ListBoxState state;
      ASSERT_TRUE(player->ReadPlaylist(state));
      EXPECT_EQ(state.items, c.loaded);
      EXPECT_EQ(player->CloseAndWait(), std::optional<DWORD>(0));
    }
    const std::optional<std::string> saved = folder.Read(kPlaylistFile);
    ASSERT_TRUE(saved);
    bool accepted = false;
    for (const std::string& candidate : c.accepted_saves) accepted = accepted || *saved == candidate;
    EXPECT_TRUE(accepted) << "saved as: " << ::testing::PrintToString(*saved);
  }
}

}  // namespace
