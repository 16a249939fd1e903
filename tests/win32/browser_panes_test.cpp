// A click on a search result plays the first movie linked from the page behind it; the
// download-link pane; the panes' context menus.
#include <windows.h>

#include <algorithm>

#include "web/search_results.h"
#include "web_fixture.h"

using namespace testing_support;

namespace {

// Pages behind results: links in document order, the movie among them.
const std::map<std::string, std::string> kSitePages = {
    {"/first.htm",
     "<html><body><a href=\"index.htm\">home</a> <a href=\"http://other.example/clip.swf?x=1\">clip</a>"
     "<a href=\"movies/First.SWF\">upper-case</a> <a href=\"second.swf\">later</a></body></html>"},
    {"/none.htm", "<html><body><a href=\"a.htm\">a</a><a href=\"b.swf?x=1\">b</a><a href=\"c.swf.htm\">c</a></body></html>"},
    {"/third.htm", "<p><a href='/third.swf'>third</a></p>"},
};

class BrowserPanesTest : public WebFormTest {
 public:
  using WebFormTest::form;

 protected:
  void SetUp() override {
    WebFormTest::SetUp();
    site = StartSite(kSitePages);
  }
  // A search whose results lead to the site's pages, in the order given.
  void SearchFor(const std::vector<std::string>& paths) {
    std::vector<EngineCell> cells;
    for (const std::string& p : paths) cells.push_back({site->Url(p), "title " + p});
    StartEngine(EnginePage("3", cells));
    Search("mtv");
  }
  std::vector<std::string> MoviesLoaded() {
    std::vector<std::string> loads;
    for (const std::string& call : Flash1().calls)
      if (call.rfind("SetMovie ", 0) == 0) loads.push_back(call.substr(9));
    return loads;
  }
  std::unique_ptr<testsupport::LoopbackHttpServer> site;
};

TEST_F(BrowserPanesTest, ClickingAResultPlaysTheFirstMovieOnThePageBehindIt) {
  SetPlaylist({"C:\\movies\\old.swf"});
  SearchFor({"/first.htm", "/none.htm"});
  const std::string resultPage = Wb1Html();
  ASSERT_TRUE(ClickLink(*form->wb1, 0));
  const std::string movie = site->Url("/movies/First.SWF");
  EXPECT_EQ(form->Edit1->Text(), movie);
  EXPECT_EQ(MoviesLoaded(), std::vector<std::string>{movie});
  EXPECT_EQ(Playlist(), (std::vector<std::string>{movie, "C:\\movies\\old.swf"}));
  EXPECT_TRUE(form->sp1->Down());
  EXPECT_EQ(form->downwb->DocumentHtml(), web::DownloadLinkPage(movie));
  // wb1 keeps its result page; the page behind the result is in the hidden pane.
  EXPECT_EQ(Wb1Html(), resultPage);
  EXPECT_EQ(form->wb1->LocationURL(), "about:blank");
  EXPECT_EQ(form->wbwb->LocationURL(), site->Url("/first.htm"));
}

TEST_F(BrowserPanesTest, APageWithoutAMovieLinkChangesNothing) {
  SetPlaylist({"C:\\movies\\old.swf"});
  form->Edit1->SetText("C:\\movies\\old.swf");
  SearchFor({"/none.htm"});
  const std::string download = form->downwb->DocumentHtml();
  ASSERT_TRUE(ClickLink(*form->wb1, 0));
  EXPECT_EQ(form->wbwb->Links().size(), 3u);  // the page did load
  EXPECT_EQ(form->Edit1->Text(), "C:\\movies\\old.swf");
  EXPECT_TRUE(MoviesLoaded().empty());
  EXPECT_EQ(Playlist(), std::vector<std::string>{"C:\\movies\\old.swf"});
  EXPECT_EQ(form->downwb->DocumentHtml(), download);
}

TEST_F(BrowserPanesTest, AListedMovieIsSelectedAndPlayedWithoutASecondEntry) {
  const std::string movie = site->Url("/third.swf");
  std::string listedAs = movie;
  std::transform(listedAs.begin(), listedAs.end(), listedAs.begin(), ::toupper);
  SetPlaylist({"C:\\a.swf", listedAs, "C:\\z.swf"});
  SearchFor({"/third.htm"});
  ASSERT_TRUE(ClickLink(*form->wb1, 0));
  EXPECT_EQ(form->playlist.Selected(), 1);
  EXPECT_EQ(Playlist(), (std::vector<std::string>{"C:\\a.swf", listedAs, "C:\\z.swf"}));
  EXPECT_FALSE(MoviesLoaded().empty());
  // Playing the listed entry writes it into the address box as the list has it.
  EXPECT_EQ(form->Edit1->Text(), listedAs);
  EXPECT_EQ(form->downwb->Links(), std::vector<std::string>{listedAs});
}

TEST_F(BrowserPanesTest, OnlyAboutBlankLeadsWb1AwayFromItsPage) {
  SearchFor({"/third.htm"});
  const std::string page = Wb1Html();
  form->wb1->Navigate("ABOUT:BLANK");  // not exactly "about:blank": cancelled, loaded behind
  EXPECT_EQ(Wb1Html(), page);
  EXPECT_EQ(form->wbwb->LocationURL(), "ABOUT:BLANK");
  form->wb1->Navigate(site->Url("/third.htm"));
  EXPECT_EQ(Wb1Html(), page);
  form->wb1->Navigate("about:blank");
  EXPECT_EQ(Wb1Html(), "");
  EXPECT_EQ(form->wb1->LocationURL(), "about:blank");
}

TEST_F(BrowserPanesTest, FailedPageBehindAResultCompletesWithoutAMovie) {
  SearchFor({"/missing.htm"});
  ASSERT_TRUE(ClickLink(*form->wb1, 0));
  EXPECT_TRUE(form->hiddenPageDone);
  EXPECT_TRUE(form->wbwb->LoadFailed());
  EXPECT_TRUE(form->wbwb->Links().empty());
  EXPECT_TRUE(MoviesLoaded().empty());
}

// Links dressed as movies that name a program or a share: a quote or a NUL byte hides what
// follows ".swf" from a plain suffix test.
const std::string kProgramLinks = "<a href='file:///C:/Windows/System32/calc.exe\" x=\".swf'>quote</a>"
                                  "<a href='http://127.0.0.1:9/calc.exe" + std::string(1, '\0') +
                                  ".swf'>nul</a><a href='\\\\host\\share\\m.swf'>share</a>"
                                  "<a href='C:\\Windows\\m.swf'>drive</a>";

TEST_F(BrowserPanesTest, AMovieLinkThatIsNoWebAddressIsNeverTaken) {
  auto hostile = StartSite({{"/programs.htm", kProgramLinks},
                            {"/mixed.htm", kProgramLinks + "<a href='movies/real.swf'>real</a>"}});
  StartEngine(EnginePage("2", {{hostile->Url("/programs.htm"), "programs"}, {hostile->Url("/mixed.htm"), "mixed"}}));
  Search("mtv");
  const std::string downloadPage = form->downwb->DocumentHtml();
  const std::string address = form->Edit1->Text();
  ASSERT_TRUE(ClickLink(*form->wb1, 0));
  ASSERT_EQ(form->wbwb->Links().size(), 4u);
  EXPECT_TRUE(MoviesLoaded().empty());
  EXPECT_EQ(form->Edit1->Text(), address);
  EXPECT_EQ(form->downwb->DocumentHtml(), downloadPage);
  ASSERT_TRUE(ClickLink(*form->wb1, 1));
  EXPECT_EQ(MoviesLoaded(), std::vector<std::string>{hostile->Url("/movies/real.swf")});
  EXPECT_TRUE(services.shellOpened.empty());
}

TEST_F(BrowserPanesTest, NewWindowLinksOfEveryPaneOpenOnlyWebAndMailAddresses) {
  const std::string page =
      "<body leftmargin=0 topmargin=0><a target=_blank href='\\\\host\\share\\run.exe'>a</a> "
      "<a target=_blank href='file:///C:/Windows/System32/calc.exe'>b</a> "
      "<a target=_blank href='C:\\Windows\\System32\\calc.exe'>c</a> "
      "<a target=_blank href='http://h.example/\" x=\"'>d</a> "
      "<a target=_blank href='http://h.example/ok.htm'>e</a> "
      "<a target=_blank href='mailto:me@h.example'>f</a>";
  for (web::WebBrowser* pane : {form->wb1.get(), form->jswb.get(), form->downwb.get()}) {
    services.shellOpened.clear();
    pane->LoadFromString(page);
    for (int link = 0; link < 6; ++link) ASSERT_TRUE(ClickLink(*pane, link)) << link;
    EXPECT_EQ(services.shellOpened, (std::vector<std::string>{"http://h.example/ok.htm", "mailto:me@h.example"}));
  }
  // The download link of a movie address that is a program opens nothing.
  services.shellOpened.clear();
  form->ShowDownloadLink("file:///C:/Windows/System32/calc.exe\" x=\".swf");
  ASSERT_TRUE(ClickLink(*form->downwb, 0));
  EXPECT_TRUE(services.shellOpened.empty());
}

BrowserPanesTest* gRunning = nullptr;
std::string gSecondClick;

void CALLBACK ClickSecondResult(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  gRunning->form->wb1->Navigate(gSecondClick);
}

TEST_F(BrowserPanesTest, ASecondClickDuringTheWaitIsHandledByTheWaitUnderWay) {
  auto slow = StartSite(kSitePages, 1500);
  std::vector<EngineCell> cells = {{slow->Url("/first.htm"), "slow"}};
  StartEngine(EnginePage("3", cells));
  Search("mtv");
  gRunning = this;
  gSecondClick = site->Url("/third.htm");
  // While the first page still loads, the user clicks another result.
  SetTimer(nullptr, 0, 200, &ClickSecondResult);
  ASSERT_TRUE(ClickLink(*form->wb1, 0));
  EXPECT_EQ(MoviesLoaded(), std::vector<std::string>{site->Url("/third.swf")});
  EXPECT_FALSE(form->waitingForHiddenPage);
  // The first page arrives late and changes nothing.
  PumpUntil([&] { return slow->AnswersSent() > 0; }, 5000);
  PumpMessages();
  EXPECT_EQ(MoviesLoaded(), std::vector<std::string>{site->Url("/third.swf")});
  EXPECT_EQ(form->wbwb->LocationURL(), site->Url("/third.htm"));
}

TEST_F(BrowserPanesTest, TheWaitForThePageBehindAResultEnds) {
  auto slow = StartSite(kSitePages, 4000);
  StartEngine(EnginePage("3", {{slow->Url("/first.htm"), "slow"}}));
  Search("mtv");
  form->hiddenPageWaitMs = 300;
  DWORD start = GetTickCount();
  ASSERT_TRUE(ClickLink(*form->wb1, 0));
  EXPECT_LT(GetTickCount() - start, 2500u);
  EXPECT_FALSE(form->waitingForHiddenPage);
  EXPECT_TRUE(MoviesLoaded().empty());
}

TEST_F(BrowserPanesTest, ASecondClickGetsAWholeWaitOfItsOwn) {
  auto stalled = StartSite(kSitePages, 8000);
  auto late = StartSite(kSitePages, 1500);
  StartEngine(EnginePage("3", {{stalled->Url("/first.htm"), "stalled"}}));
  Search("mtv");
  form->hiddenPageWaitMs = 2000;
  gRunning = this;
  gSecondClick = late->Url("/third.htm");
  // At 1.5 s the user clicks another result, whose page takes 1.5 s more: it arrives after the
  // first click's wait would have ended, within the second click's own.
  SetTimer(nullptr, 0, 1500, &ClickSecondResult);
  ASSERT_TRUE(ClickLink(*form->wb1, 0));
  EXPECT_EQ(MoviesLoaded(), std::vector<std::string>{late->Url("/third.swf")});
  EXPECT_FALSE(form->waitingForHiddenPage);
}

TEST_F(BrowserPanesTest, OnlyTheHiddenPanesOwnObjectCompletesTheWait) {
  form->hiddenPageDone = false;
  form->wbwbDocumentComplete(form->wb1.get());
  EXPECT_FALSE(form->hiddenPageDone);
  form->wbwbDocumentComplete(form->wbwb->Application());
  EXPECT_TRUE(form->hiddenPageDone);
}

TEST_F(BrowserPanesTest, DownloadLinkPaneLinksTheWholeAddress) {
  const std::string address = "http://h.example/a#1b.swf";
  form->ShowDownloadLink(address);
  const web::html::Document& doc = form->downwb->Document();
  ASSERT_EQ(doc.links.size(), 1u);
  EXPECT_EQ(doc.links[0].address, address);
  EXPECT_EQ(doc.links[0].title, "请用鼠标右键另存为或使用下载工具下载,直接点击会在浏览器中打开当前flash,flash网址:" + address);
  // A click opens the movie in a new browser window.
  ASSERT_TRUE(ClickLink(*form->downwb, 0));
  EXPECT_EQ(services.shellOpened, std::vector<std::string>{address});
  // "Save target as" of the pane's menu asks where and downloads there.
  services.dialogAnswer = folder.File("saved.swf");
  form->downwb->OnSaveTargetAs(address);
  ASSERT_EQ(services.downloads.size(), 1u);
  EXPECT_EQ(services.downloads[0], std::make_pair(address, folder.File("saved.swf")));
}

TEST_F(BrowserPanesTest, ContextMenusOfThePanes) {
  EXPECT_EQ(form->wb1ShowContextMenu(), 0);
  EXPECT_EQ(form->jswbShowContextMenu(), 0);
  form->N25Click();
  ASSERT_TRUE(form->N25->checked);
  EXPECT_EQ(form->downwbShowContextMenu(), 1);
  EXPECT_FALSE(form->N25->checked);
  EXPECT_EQ(form->downwbShowContextMenu(), 1);
  EXPECT_FALSE(form->N25->checked);
}

}  // namespace
