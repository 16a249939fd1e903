// The browser pane on its own: navigation and completion, links, scrolling, failures and
// hostile pages.
#include <windows.h>

#include <algorithm>

#include "ui/wide_text.h"
#include "web/http_get.h"
#include "web/search_results.h"
#include "web_fixture.h"

using namespace testing_support;

namespace {

// Fixture for the pane alone: a fresh pane on the form's Panel4 for each test, with every
// DocumentComplete frame recorded in `completions` in arrival order.
class HtmlPaneTest : public WebFormTest {
 protected:
  void SetUp() override {
    // The base fixture runs first because it creates the form whose Panel4 parents the pane.
    WebFormTest::SetUp();
    pane = std::make_unique<web::HtmlPane>(form->Panel4.get());
    pane->SetBounds(0, 0, 200, 100);
    // The handler is set before any Navigate, so no completion can be missed.
    pane->OnDocumentComplete = [this](web::WebBrowser* frame) { completions.push_back(frame); };
  }
  void TearDown() override {
    // The pane goes before the base teardown, while its parent panel still exists.
    pane.reset();
    WebFormTest::TearDown();
  }
  // `count` is a running total, because `completions` is never cleared within a test: a second
  // navigation waits for 2, a third for 3.
  bool WaitForCompletion(size_t count = 1) { return PumpUntil([&] { return completions.size() >= count; }); }

  std::unique_ptr<web::HtmlPane> pane;
  std::vector<web::WebBrowser*> completions;
};

TEST_F(HtmlPaneTest, WebNavigationReturnsAtOnceAndCompletesWithThePanesOwnObject) {
  auto site = StartSite({{"/dir/page.htm", "<title>t</title><a href='../movie.swf'>m</a>"}}, 300);
  // Navigate returns while the load is still pending, so Busy is true and nothing has completed
  // yet.
  pane->Navigate(site->Url("/dir/page.htm"));
  EXPECT_TRUE(pane->Busy());
  EXPECT_TRUE(completions.empty());
  ASSERT_TRUE(WaitForCompletion());
  EXPECT_EQ(completions[0], pane->Application());
  EXPECT_FALSE(pane->Busy());
  EXPECT_FALSE(pane->LoadFailed());
  EXPECT_EQ(pane->Document().title, "t");
  // The relative link "../movie.swf" on /dir/page.htm resolves to /movie.swf.
  EXPECT_EQ(pane->Links(), std::vector<std::string>{site->Url("/movie.swf")});
  EXPECT_EQ(pane->LocationURL(), site->Url("/dir/page.htm"));
}

TEST_F(HtmlPaneTest, FailedNavigationsCompleteWithAnErrorPage) {
  // The port of a server destroyed at the end of the inner block, used as the address of a closed
  // port.
  unsigned short closedPort = 0;
  {
    testsupport::LoopbackHttpServer gone({});
    closedPort = gone.port();
  }
  auto site = StartSite({});
  // Four ways to fail: a path the site lacks, the closed port, a local file that does not exist,
  // and a scheme the pane does not load.
  const std::string targets[] = {site->Url("/missing.htm"), "http://127.0.0.1:" + std::to_string(closedPort) + "/a.htm",
                                  folder.File("missing.htm"), "gopher://x/"};
  // Running total of completions, matching `completions.size()`.
  size_t n = 0;
  for (const std::string& target : targets) {
    pane->Navigate(target);
    ASSERT_TRUE(WaitForCompletion(++n)) << target;
    EXPECT_TRUE(pane->LoadFailed()) << target;
    EXPECT_NE(pane->DocumentHtml().find("无法显示网页"), std::string::npos) << target;
    EXPECT_TRUE(pane->Links().empty()) << target;
  }
}

TEST_F(HtmlPaneTest, LocalFilesAndBlankPagesLoadLocally) {
  folder.Write("weather.htm", "<body bgcolor=#102030><a href=\"sub/x.swf\">x</a></body>");
  pane->Navigate(folder.File("weather.htm"));
  EXPECT_TRUE(completions.empty());  // completion comes after Navigate returns
  ASSERT_TRUE(WaitForCompletion());
  // bgcolor=#102030 is read as the number 0x102030.
  EXPECT_EQ(pane->Document().background, 0x102030u);
  EXPECT_EQ(pane->Links(), std::vector<std::string>{folder.File("sub/x.swf")});
  pane->Navigate("about:blank");
  ASSERT_TRUE(WaitForCompletion(2));
  EXPECT_TRUE(pane->Links().empty());
  EXPECT_FALSE(pane->LoadFailed());
}

TEST_F(HtmlPaneTest, LinkClicksAskBeforeNavigating) {
  folder.Write("page.htm", "<a href=\"next.htm\">next</a>");
  folder.Write("next.htm", "<p>arrived</p>");
  std::vector<std::string> asked;
  bool cancel = true;
  pane->OnBeforeNavigate2 = [&](const std::string& url, bool& c) {
    asked.push_back(url);
    c = cancel;
  };
  // The handler cancels this first Navigate as well, so the pane stays on about:blank.
  pane->Navigate(folder.File("page.htm"));  // cancelled too
  EXPECT_EQ(pane->LocationURL(), "about:blank");
  cancel = false;
  pane->Navigate(folder.File("page.htm"));
  ASSERT_TRUE(WaitForCompletion());
  cancel = true;
  ASSERT_TRUE(ClickLink(*pane, 0));
  EXPECT_EQ(asked.back(), folder.File("next.htm"));
  EXPECT_EQ(pane->LocationURL(), folder.File("page.htm"));
  cancel = false;
  ASSERT_TRUE(ClickLink(*pane, 0));
  ASSERT_TRUE(WaitForCompletion(2));
  EXPECT_EQ(pane->LocationURL(), folder.File("next.htm"));
  // Four asks in all: the cancelled Navigate, the allowed Navigate, the cancelled click and the
  // allowed click.
  EXPECT_EQ(asked.size(), 4u);
}

TEST_F(HtmlPaneTest, ALongPageGetsAScrollBarUnlessItHidesOverflow) {
  std::string lines;
  // Sixty lines of links are far taller than the 100-pixel pane.
  for (int i = 0; i < 60; ++i) lines += "<a href=\"l" + std::to_string(i) + ".htm\">line " + std::to_string(i) + "</a><br>";
  pane->LoadFromString(lines);
  EXPECT_TRUE(pane->ShowsScrollBar());
  EXPECT_TRUE(GetWindowLongW(pane->Handle(), GWL_STYLE) & WS_VSCROLL);
  const int topLink = pane->LinkAt(20, 10);
  SendMessageW(pane->Handle(), WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_GT(pane->ScrollTop(), 0);
  // LinkAt reads the same client point after scrolling, so it returns the index of a later link.
  EXPECT_GT(pane->LinkAt(20, 10), topLink);  // what is under the mouse follows the scrolling
  // Hidden vertical overflow turns the scroll bar off even for the same long page.
  pane->LoadFromString("<body style=\"overflow-y:hidden\">" + lines);
  EXPECT_FALSE(pane->ShowsScrollBar());
  pane->LoadFromString("<p>short</p>");
  EXPECT_FALSE(pane->ShowsScrollBar());
  EXPECT_FALSE(GetWindowLongW(pane->Handle(), GWL_STYLE) & WS_VSCROLL);
}

TEST_F(HtmlPaneTest, TitlesShowAsTooltips) {
  pane->LoadFromString(web::DownloadLinkPage("http://h/m.swf"));
  int title = -1;
  for (const web::html::Box& b : pane->PageLayout().boxes)
    if (b.link == 0) title = pane->TitleAt(b.x + 1, b.y + 1);
  ASSERT_GE(title, 0);
  EXPECT_NE(pane->Document().titles[static_cast<size_t>(title)].find("flash网址:http://h/m.swf"), std::string::npos);
}

TEST_F(HtmlPaneTest, RedirectedPagesTakeTheAddressTheyCameFrom) {
  auto site = std::make_unique<testsupport::LoopbackHttpServer>(testsupport::ServedContent{
      .by_path = {{"/dir/c.htm", "<a href='m.swf'>m</a>"}},
      .redirects = {{"/a", "/b"}, {"/b", "dir/c.htm"}, {"/evil", "file:///C:/windows/win.ini"}}});
  pane->Navigate(site->Url("/a"));
  ASSERT_TRUE(WaitForCompletion());
  EXPECT_FALSE(pane->LoadFailed());
  EXPECT_EQ(pane->LocationURL(), site->Url("/dir/c.htm"));
  EXPECT_EQ(pane->Links(), std::vector<std::string>{site->Url("/dir/m.swf")});
  // A redirect off the web shows as the failure it is.
  pane->Navigate(site->Url("/evil"));
  ASSERT_TRUE(WaitForCompletion(2));
  EXPECT_TRUE(pane->LoadFailed());
  EXPECT_NE(pane->DocumentHtml().find("无法显示网页"), std::string::npos);
}

TEST_F(HtmlPaneTest, FileAddressesReadTheDiskButNeverAShare) {
  folder.Write("page.htm", "<a href=\"file://host/share/x.htm\">share</a> <a href=\"next.htm\">next</a>");
  folder.Write("next.htm", "<p>next</p>");
  std::string address = "file:///" + folder.File("page.htm");
  // A file URL needs forward slashes, so every backslash of the folder path is replaced.
  std::replace(address.begin(), address.end(), '\\', '/');
  std::vector<std::string> asked;
  pane->OnBeforeNavigate2 = [&](const std::string& url, bool&) { asked.push_back(url); };
  pane->Navigate(address);
  ASSERT_TRUE(WaitForCompletion());
  EXPECT_FALSE(pane->LoadFailed());
  ASSERT_EQ(pane->Links().size(), 2u);
  // A link of the page to a share goes nowhere; one beside the page is followed.
  ASSERT_TRUE(ClickLink(*pane, 0));
  // The share link never reaches OnBeforeNavigate2: the count is still the one ask from the first
  // Navigate.
  EXPECT_EQ(asked.size(), 1u);
  ASSERT_TRUE(ClickLink(*pane, 1));
  ASSERT_TRUE(WaitForCompletion(2));
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_FALSE(pane->LoadFailed());
  // "file://host/..." names a share: refused, not read as a relative path.
  pane->Navigate("file://host/share/page.htm");
  ASSERT_TRUE(WaitForCompletion(3));
  EXPECT_TRUE(pane->LoadFailed());
}

TEST_F(HtmlPaneTest, LocalPagesAreCappedLikeWebPages) {
  // A file 4096 bytes over the web cap must come back cut to exactly the cap.
  folder.Write("big.htm", std::string(web::kMaxHttpBodyBytes + 4096, 'x'));
  pane->Navigate(folder.File("big.htm"));
  ASSERT_TRUE(WaitForCompletion());
  EXPECT_EQ(pane->DocumentHtml().size(), web::kMaxHttpBodyBytes);
}

TEST_F(HtmlPaneTest, APaneTooSmallToShowTextIsNotLaidOut) {
  // The hidden pane behind results is 8 x 6 pixels: laid out, this page would be one box per
  // character, 170,000 of them.
  std::string page;
  while (page.size() < 189 * 1024) page += "<a href=\"m" + std::to_string(page.size()) + ".swf\">东风破 movie</a> text<br>";
  pane->SetBounds(0, 0, 8, 6);
  pane->LoadFromString(page);
  EXPECT_TRUE(pane->PageLayout().boxes.empty());
  EXPECT_FALSE(pane->ShowsScrollBar());
  // Links are still read from an unlaid page.
  EXPECT_GT(pane->Links().size(), 4000u);
  pane->SetBounds(0, 0, 200, 100);
  // Growing the pane back to a usable size lays the page out again.
  EXPECT_FALSE(pane->PageLayout().boxes.empty());
}

TEST_F(HtmlPaneTest, HostilePagesNeitherCrashNorHang) {
  std::string deep;
  // Elements nested 50,000 deep, never closed.
  for (int i = 0; i < 50000; ++i) deep += "<div><font size=7><a href=x" + std::to_string(i % 10) + ">";
  // The length 27 is given so the string keeps its embedded NUL bytes.
  std::string nuls("<p>a\0b</p><a href='\0'>\0\0</a>", 27);
  // A 3 MiB href and a 100,000-character title.
  std::string huge = "<a href=\"" + std::string(3 << 20, 'h') + "\" title=\"" + std::string(100000, 't') + "\">x";
  std::string unclosed = "<table><tr><td><a href=\"x<b><i><u><script>never ends";
  std::string wide(500000, '\xB0');  // half characters only
  DWORD start = GetTickCount();
  // Each page is loaded, painted, scrolled to its bottom and painted again, so layout, painting
  // and scrolling all meet it.
  for (const std::string& page : {deep, nuls, huge, unclosed, wide}) {
    pane->LoadFromString(page);
    RedrawWindow(pane->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    SendMessageW(pane->Handle(), WM_VSCROLL, SB_BOTTOM, 0);
    RedrawWindow(pane->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  }
  // All five pages together must finish within 30 seconds of tick count.
  EXPECT_LT(GetTickCount() - start, 30000u);
  pane->LoadFromString("<a href=\"ok.htm\">ok</a>");
  // After the hostile pages the pane still parses an ordinary page.
  EXPECT_EQ(pane->Links().size(), 1u);
}

}  // namespace

namespace {

// Globals, because the timer callback receives no pointer back to the test.
std::vector<std::string> gMenuItems;
bool gMenuSeen = false;

// Reads the open menu's items and closes it (the menu's own loop dispatches the timer).
void CALLBACK ReadAndCloseMenu(HWND, UINT, UINT_PTR id, DWORD) {
  // The timer is killed first so it fires only once.
  KillTimer(nullptr, id);
  // "#32768" is the window class of popup menus.
  HWND menuWindow = FindWindowW(L"#32768", nullptr);
  // With no visible menu the callback leaves gMenuSeen false.
  if (!menuWindow || !IsWindowVisible(menuWindow)) return;
  gMenuSeen = true;
  HMENU menu = reinterpret_cast<HMENU>(SendMessageW(menuWindow, MN_GETHMENU, 0, 0));
  for (int i = 0; menu && i < GetMenuItemCount(menu); ++i) {
    wchar_t text[128] = {};
    // 127 characters leave room for the terminator in the 128-character buffer.
    GetMenuStringW(menu, static_cast<UINT>(i), text, 127, MF_BYPOSITION);
    gMenuItems.push_back(ui::FromWide(text));
  }
  // Closing the menu lets its modal loop, and so the blocked SendMessageW, return.
  EndMenu();
}

TEST_F(HtmlPaneTest, ContextMenuAnswerDecidesWhetherTheStandardMenuShows) {
  pane->LoadFromString("<a href=\"http://h/m.swf\">movie</a>");
  const web::html::Box& box = pane->PageLayout().boxes.at(0);
  POINT p{box.x + 2, box.y + 2};
  ClientToScreen(pane->Handle(), &p);
  long answer = web::kContextMenuHandled;
  pane->OnShowContextMenu = [&] { return answer; };

  gMenuSeen = false;
  // A thread timer (null window) runs through any message loop, including a menu's own.
  SetTimer(nullptr, 0, 300, &ReadAndCloseMenu);
  SendMessageW(pane->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(pane->Handle()), MAKELPARAM(p.x, p.y));
  // The predicate never succeeds, so this just pumps for 500 ms, long enough for the 300 ms timer
  // to fire.
  PumpUntil([] { return false; }, 500);  // the timer fires and finds no menu
  EXPECT_FALSE(gMenuSeen);

  answer = web::kContextMenuStandard;
  gMenuItems.clear();
  SetTimer(nullptr, 0, 300, &ReadAndCloseMenu);
  // With the standard answer, SendMessageW blocks in the menu's loop until the timer reads and
  // closes the menu, so gMenuSeen can be checked right after it returns.
  SendMessageW(pane->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(pane->Handle()), MAKELPARAM(p.x, p.y));
  ASSERT_TRUE(gMenuSeen);
  EXPECT_NE(std::find(gMenuItems.begin(), gMenuItems.end(), "打开(&O)"), gMenuItems.end());
  EXPECT_NE(std::find(gMenuItems.begin(), gMenuItems.end(), "目标另存为(&A)..."), gMenuItems.end());
}

}  // namespace
