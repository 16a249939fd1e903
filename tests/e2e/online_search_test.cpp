// The search page with the real program: a keyword search, the generated result page in the
// search pane, a click on a result that plays the movie behind it, and paging. The engine and
// the pages behind its results are served by a loopback server that the program reaches as
// its proxy, set in the system's Internet settings as a user behind a proxy has it.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "e2e_steps.h"
#include "graphic_click.h"
#include "list_box.h"
#include "loopback_http_server.h"
#include "player.h"
#include "polling.h"
#include "program_folder.h"
#include "screen_capture.h"
#include "blank_movie.h"
#include "window_search.h"

namespace {

using namespace tldriver;
using namespace e2e;
using testsupport::LoopbackHttpServer;

constexpr char kInternetSettings[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
constexpr char kPaneClass[] = "TLHtmlPane";
constexpr DWORD kAnswerTimeoutMs = 20000;
const std::string kQuery = "http://mp3.baidu.com/m?f=ms&tn=baidump3&ct=134217728&lf=&rn=&lm=6&word=";
const std::string kSite = "http://movies.example";

// Wine's WinINet names the default port in the address it hands the proxy.
std::string WithoutDefaultPort(std::string line) {
  if (size_t at = line.find(":80/"); at != std::string::npos) line.erase(at, 3);
  return line;
}

// The system's proxy settings pointed at the loopback server for the test's life, then put back.
class ProxySettings {
 public:
  explicit ProxySettings(unsigned short port) {
    RegCreateKeyExA(HKEY_CURRENT_USER, kInternetSettings, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr);
    if (!key_) return;
    DWORD enable = 0, size = sizeof enable;
    hadEnable_ = RegQueryValueExA(key_, "ProxyEnable", nullptr, nullptr, reinterpret_cast<BYTE*>(&enable), &size) ==
                 ERROR_SUCCESS;
    oldEnable_ = enable;
    char server[512] = {};
    size = sizeof server - 1;
    hadServer_ = RegQueryValueExA(key_, "ProxyServer", nullptr, nullptr, reinterpret_cast<BYTE*>(server), &size) ==
                 ERROR_SUCCESS;
    oldServer_ = server;
    DWORD on = 1;
    RegSetValueExA(key_, "ProxyEnable", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), sizeof on);
    const std::string proxy = "127.0.0.1:" + std::to_string(port);
    RegSetValueExA(key_, "ProxyServer", 0, REG_SZ, reinterpret_cast<const BYTE*>(proxy.c_str()),
                   static_cast<DWORD>(proxy.size() + 1));
  }
  ~ProxySettings() {
    if (!key_) return;
    if (hadEnable_) RegSetValueExA(key_, "ProxyEnable", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&oldEnable_), sizeof oldEnable_);
    else RegDeleteValueA(key_, "ProxyEnable");
    if (hadServer_)
      RegSetValueExA(key_, "ProxyServer", 0, REG_SZ, reinterpret_cast<const BYTE*>(oldServer_.c_str()),
                     static_cast<DWORD>(oldServer_.size() + 1));
    else RegDeleteValueA(key_, "ProxyServer");
    RegCloseKey(key_);
  }
  ProxySettings(const ProxySettings&) = delete;
  ProxySettings& operator=(const ProxySettings&) = delete;

 private:
  HKEY key_ = nullptr;
  bool hadEnable_ = false, hadServer_ = false;
  DWORD oldEnable_ = 0;
  std::string oldServer_;
};

std::string EngineCell(const std::string& link, const std::string& title) {
  return "<tr><td class=\"second\"><a href=\"" + link + "\" onclick=\"return ow(event,this);\"" +
         (title.empty() ? ">" : " target=\"_blank\">" + title) + "</a></td><td>2.1M</td></tr>";
}

std::string EnginePage() {
  return "<html><body>百度为您找到相关结果约1,230个<table border=0 cellpadding=0 cellspacing=0 id=Tbs rules=rows>" +
         EngineCell(kSite + "/none.htm", "没有动画的网页") + EngineCell(kSite + "/first.htm", "东风破") +
         EngineCell(kSite + "/notitle.htm", "") + EngineCell(kSite + "/third.htm", "七里香") +
         "<tr><td class=\"second\"></td></tr>" + EngineCell(kSite + "/never.htm", "不该出现") +
         "</table></body></html>";
}

struct WindowSearch {
  std::string name;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectWindow(HWND w, LPARAM p) {
  auto* s = reinterpret_cast<WindowSearch*>(p);
  if (_stricmp(WindowClassName(w).c_str(), s->name.c_str()) == 0) s->found.push_back(w);
  return TRUE;
}

// Every window of the class among the window's descendants, in the order they are found.
std::vector<HWND> Descendants(HWND parent, const std::string& class_name) {
  WindowSearch search{class_name, {}};
  EnumChildWindows(parent, &CollectWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The search pane: the tallest of the browser panes.
HWND SearchPane(HWND main) {
  HWND best = nullptr;
  int bestHeight = 0;
  for (HWND w : Descendants(main, kPaneClass)) {
    RECT r;
    GetWindowRect(w, &r);
    if (r.bottom - r.top > bestHeight) {
      bestHeight = r.bottom - r.top;
      best = w;
    }
  }
  return best;
}

// The address box: the edit field that is not the keyword box's.
HWND AddressBox(HWND main) {
  for (HWND w : Descendants(main, "Edit"))
    if (_stricmp(WindowClassName(GetParent(w)).c_str(), "ComboBox") != 0) return w;
  return nullptr;
}

// Rows of the pane that show link text (the links' own blue), top to bottom: one point each.
std::vector<POINT> LinkRows(HWND pane) {
  std::vector<POINT> rows;
  std::optional<ScreenCapture> shot = ScreenCapture::OfWindow(pane);
  if (!shot) return rows;
  int lastRow = -10;
  for (int y = 0; y < shot->height(); ++y) {
    for (int x = 0; x < shot->width(); ++x) {
      if (shot->Pixel(x, y) != RGB(0, 0, 255)) continue;
      if (y > lastRow + 4) rows.push_back(POINT{x, y});
      lastRow = y;
      break;
    }
  }
  return rows;
}

void SaveShot(HWND window, const std::string& name) {
  if (std::optional<ScreenCapture> shot = ScreenCapture::OfWindow(window)) shot->SaveBmp(BuildBinFolder() + name);
}

TEST(OnlineSearchE2E, SearchShowsResultsAndAClickPlaysTheMovieBehindThem) {
  const std::string movie = testsupport::WriteSwf({.frame_count = 24, .background_rgb = 0x3366CC});
  std::map<std::string, std::string> site = {
      {"/none.htm", "<a href=\"x.swf?x=1\">no movie</a>"},
      {"/first.htm", "<a href=\"index.htm\">home</a><a href=\"movies/First.SWF\">movie</a><a href=\"later.swf\">later</a>"},
      {"/movies/First.SWF", movie}};
  std::map<std::string, std::string> byAddress;
  for (const auto& [path, body] : site) {
    byAddress[kSite + path] = body;
    byAddress[kSite + ":80" + path] = body;
  }
  LoopbackHttpServer proxy({.by_path = byAddress, .any_path = EnginePage()});
  ASSERT_TRUE(proxy.Listening());
  ProxySettings settings(proxy.port());

  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  ASSERT_TRUE(folder.Write(kSettingsFile, kNotFirstRun));
  std::optional<Player> player = Player::Start(folder);
  ASSERT_TRUE(player);
  HWND main = player->WaitForMainWindow();
  ASSERT_NE(main, nullptr);

  // The keyword typed into the box, and Enter.
  std::vector<HWND> combos = Descendants(main, "ComboBox");
  ASSERT_EQ(combos.size(), 1u);
  HWND keywordEdit = GetWindow(combos[0], GW_CHILD);
  ASSERT_NE(keywordEdit, nullptr);
  SendMessageA(keywordEdit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("mtv"));
  PostMessageW(keywordEdit, WM_KEYDOWN, VK_RETURN, 0);
  ASSERT_TRUE(PollUntil(kAnswerTimeoutMs, [&] { return proxy.AnswersSent() >= 1; }));
  EXPECT_EQ(WithoutDefaultPort(proxy.RequestLines()[0]), "GET " + kQuery + "mtv");

  HWND pane = SearchPane(main);
  ASSERT_NE(pane, nullptr);
  // Four entries, the third without a title: three rows of link text. The empty cell ends the
  // list before the fifth.
  std::vector<POINT> rows;
  PollUntil(kAnswerTimeoutMs, [&] {
    rows = LinkRows(pane);
    return rows.size() >= 3;
  });
  SaveShot(main, "search_results.bmp");
  ASSERT_EQ(rows.size(), 3u);

  // The second entry leads to the page with the movie.
  ASSERT_TRUE(PostLeftClick(pane, rows[1]));
  HWND address = AddressBox(main);
  ASSERT_NE(address, nullptr);
  const std::string movieAddress = kSite + "/movies/First.SWF";
  EXPECT_TRUE(PollUntil(kAnswerTimeoutMs, [&] { return WindowText(address) == movieAddress; }))
      << WindowText(address);
  ListBoxState playlist;
  ASSERT_TRUE(PollUntil(kAnswerTimeoutMs, [&] {
    return player->ReadPlaylist(playlist) && !playlist.items.empty() && playlist.items[0] == movieAddress;
  }));
  EXPECT_TRUE(PollUntil(kAnswerTimeoutMs, [&] {
    for (const std::string& line : proxy.RequestLines())
      if (WithoutDefaultPort(line) == "GET " + movieAddress) return true;
    return false;
  }));
  // The result page stays where it was.
  EXPECT_EQ(LinkRows(pane).size(), 3u);
  Sleep(1500);  // the movie's first frames and the download-link pane on screen
  SaveShot(main, "search_clicked.bmp");

  // The page field's up arrow asks for page 2.
  std::vector<HWND> arrows = Descendants(main, "msctls_updown32");
  ASSERT_EQ(arrows.size(), 1u);
  RECT r;
  GetClientRect(arrows[0], &r);
  const size_t before = proxy.RequestLines().size();
  ASSERT_TRUE(PostLeftClick(arrows[0], POINT{r.right / 2, r.bottom / 4}));
  EXPECT_TRUE(PollUntil(kAnswerTimeoutMs, [&] {
    std::vector<std::string> lines = proxy.RequestLines();
    return lines.size() > before && WithoutDefaultPort(lines.back()) == "GET " + kQuery + "mtv&pn=30";
  }));
  EXPECT_TRUE(player->CloseAndWait().has_value());
}

}  // namespace
