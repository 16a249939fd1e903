// The playlist file across a run: whatever line ends it was written with load the same
// entries, and the close writes them back sorted without regard to case, CR LF ended, with
// exact duplicates once.
#include <gtest/gtest.h>
#include <windows.h>

#include <set>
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

namespace {

// The user's data comes back byte for byte: entries whose bytes are no text in code page 936
// (a lone lead byte, a lead byte before a byte that cannot follow it, 0x80, 0xFF), case twins
// and exact twins are read, shown, the last one selected and played at start, and written back
// at close sorted, without exact duplicates, every entry intact; so is the address box's text.
TEST(PlaylistFile, EntriesOfAnyBytesComeBackIntact) {
  // Addresses on a closed local port: playing them fails at once, without a network.
  const std::string base = "http://127.0.0.1:9/";
  const std::string lone_lead = base + "m\x81", broken_pair = base + "\x81.swf";
  const std::string byte_80 = base + "\x80.swf", byte_ff = base + "\xFF.swf";
  const std::vector<std::string> entries = {byte_ff,     base + "alpha.swf", base + "Alpha.swf", lone_lead,
                                            base + "alpha.swf", byte_80,     broken_pair,        byte_ff};
  std::string file;
  for (const std::string& e : entries) file += e + "\r\n";
  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  ASSERT_TRUE(folder.Write(kSettingsFile, std::string(kNotFirstRun) + "[filename]\r\nlast=" + byte_ff + "\r\n"));
  ASSERT_TRUE(folder.Write(kPlaylistFile, file));
  {
    std::optional<Player> player = Player::Start(folder);
    ASSERT_TRUE(player);
    ASSERT_TRUE(player->WaitForMainWindow());
    ListBoxState state;
    ASSERT_TRUE(player->ReadPlaylist(state));
    EXPECT_EQ(state.items.size(), entries.size());
    EXPECT_EQ(state.selection, 0);  // the last address, selected and played at start
    EXPECT_EQ(state.items[1], entries[1]);
    EXPECT_EQ(player->CloseAndWait(), std::optional<DWORD>(0));
  }
  const std::optional<std::string> saved = folder.Read(kPlaylistFile);
  ASSERT_TRUE(saved);
  std::vector<std::string> lines;
  for (size_t start = 0; start < saved->size();) {
    const size_t end = saved->find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << "every line ends in CR LF";
    lines.push_back(saved->substr(start, end - start));
    start = end + 2;
  }
  const std::set<std::string> distinct(entries.begin(), entries.end());
  EXPECT_EQ(std::multiset<std::string>(lines.begin(), lines.end()),
            std::multiset<std::string>(distinct.begin(), distinct.end()));
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& a = lines[i - 1];
    const std::string& b = lines[i];
    const int order = CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()),
                                     b.data(), static_cast<int>(b.size()));
    EXPECT_TRUE(order == CSTR_LESS_THAN || (order == CSTR_EQUAL && a < b))
        << ::testing::PrintToString(a) << " before " << ::testing::PrintToString(b);
  }
  const std::optional<std::string> settings = folder.Read(kSettingsFile);
  ASSERT_TRUE(settings);
  EXPECT_NE(settings->find("last=" + byte_ff + "\r\n"), std::string::npos) << *settings;
}

}  // namespace
