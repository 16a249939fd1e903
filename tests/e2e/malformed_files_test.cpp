// Settings and playlist files the player did not write: junk, very long lines, no final line
// end, NUL bytes. The player must start, show its window, close in order and leave a
// well-formed playlist file behind.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "e2e_steps.h"
#include "list_box.h"
#include "player.h"
#include "program_folder.h"

namespace {

using namespace tldriver;
using namespace e2e;

// Reproducible junk without NUL bytes, so the whole of it reaches the parsers.
std::string Junk(size_t size, uint32_t seed) {
  std::string bytes;
  for (size_t i = 0; i < size; ++i) {
    seed = seed * 1664525u + 1013904223u;
    bytes += static_cast<char>(1 + (seed >> 24) % 255);
  }
  return bytes;
}

// A literal's bytes, NULs included.
template <size_t N>
std::string Bytes(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

// True when every line of the text ends in CR LF and no CR or LF stands alone.
bool IsCrLfText(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return false;
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
  }
  return text.empty() || text.back() == '\n';
}

struct MalformedCase {
  const char* name;
  std::string settings;
  std::string playlist;
  bool asks_first_run;
  std::optional<std::vector<std::string>> loaded;  // checked when known
  std::optional<std::string> saved;                // checked when known
  std::optional<std::string> disableclick_after;   // checked when known
};

TEST(MalformedFiles, PlayerStartsAndClosesCleanly) {
  const std::string long_line(100000, 'y');
  const MalformedCase cases[] = {
      {"binary junk", Junk(8192, 1), Junk(8192, 2), true, std::nullopt, std::nullopt, std::nullopt},
      {"100 KB lines", "[filename]\r\nlast=" + std::string(100000, 'x') + "\r\n[run]\r\nfirst=0\r\n",
       "b.swf\r\n" + long_line + "\r\na.swf\r\n", false, std::vector<std::string>{"b.swf", long_line, "a.swf"},
       "a.swf\r\nb.swf\r\n" + long_line + "\r\n", std::nullopt},
      {"no line end after the last line", "[config]\r\ndisableclick=0\r\n[run]\r\nfirst=0", "b.swf\r\na.swf", false,
       std::vector<std::string>{"b.swf", "a.swf"}, "a.swf\r\nb.swf\r\n", "0"},
      {"NUL bytes", Bytes("[run]\r\nfirst=0\r\n[config]\r\nxx=1\0\0\0=2\r\n"),
       Bytes("c.swf\r\nb\0a.swf\r\nz.swf\r\n"), false, std::vector<std::string>{"c.swf", "b"},
       "b\r\nc.swf\r\n", std::nullopt},
  };
  for (const MalformedCase& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramFolder folder;
    ASSERT_TRUE(folder.ok());
    ASSERT_TRUE(folder.Write(kSettingsFile, c.settings));
    ASSERT_TRUE(folder.Write(kPlaylistFile, c.playlist));
    {
      std::optional<Player> player = Player::Start(folder);
      ASSERT_TRUE(player);
      ASSERT_TRUE(player->WaitForMainWindow()) << "no main window";
      if (c.asks_first_run) {
        ASSERT_TRUE(DeclineFirstRunQuestion(player->id()));
      }
      HWND playlist = player->Playlist();
      ASSERT_TRUE(playlist);
      if (c.loaded) {
        ListBoxState state;
        ASSERT_TRUE(ReadListBox(playlist, state));
        EXPECT_TRUE(SameEntries(state.items, *c.loaded));
      }
      EXPECT_EQ(player->CloseAndWait(), std::optional<DWORD>(0));
    }
    const std::string settings_path = folder.PathOf(kSettingsFile);
    EXPECT_EQ(ReadIniValue(settings_path, "run", "first"), "0");
    if (c.disableclick_after) {
      EXPECT_EQ(ReadIniValue(settings_path, "config", "disableclick"), c.disableclick_after);
    }
    const std::optional<std::string> saved = folder.Read(kPlaylistFile);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(IsCrLfText(*saved));
    if (c.saved) {
      EXPECT_TRUE(SameBytes(*saved, *c.saved));
    }
  }
}

}  // namespace
