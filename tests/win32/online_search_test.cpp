// The search page: the request, the count, the generated result page, paging and failures.
#include <windows.h>

#include <algorithm>

#include "web/search_results.h"
#include "web_fixture.h"

using namespace testing_support;

namespace {

// Path and fixed query of the engine request for page 1; later pages append "&pn=" and an offset,
// and the keyword goes last.
const std::string kQueryPath = "/m?f=ms&tn=baidump3&ct=134217728&lf=&rn=&lm=6&word=";

std::string Entry(int n, const std::string& address, const std::string& title) {
  return std::to_string(n) + ": <a href=\"http://" + address + "\">" + title + "</a><br>";
}

class OnlineSearchTest : public WebFormTest {};

TEST_F(OnlineSearchTest, SearchShowsTheCountAndTheGeneratedPage) {
  // The count "约1,230" is read as 1230, skipping the leading characters and the comma; the second
  // hit has an empty title.
  StartEngine(EnginePage("约1,230", {{"http://127.0.0.1:9/a.htm", "东风破"},
                                     {"http://127.0.0.1:9/b.htm", ""},
                                     {"http://127.0.0.1:9/c.htm", "大长今"}}));
  Search("mtv");
  // Exactly one request line, so the keyword alone goes into page 1's query and no offset is
  // added.
  ASSERT_EQ(engine->RequestLines(), std::vector<std::string>{"GET " + kQueryPath + "mtv"});
  const std::string head = engine->RequestHeads()[0];
  // Each header is searched with a leading CR LF, so it must start a line of the request head
  // rather than sit inside another header.
  EXPECT_NE(head.find("\r\nAccept: text/html, */*"), std::string::npos) << head;
  EXPECT_NE(head.find("\r\nUser-Agent: Mozilla/3.0 (compatible; Indy Library)"), std::string::npos) << head;
  EXPECT_NE(head.find("\r\nContent-Type: text/html"), std::string::npos) << head;

  EXPECT_EQ(form->Label9->Caption(), "找到1230条");
  EXPECT_TRUE(form->Label9->Visible());
  EXPECT_TRUE(form->SpinEdit1->Enabled());
  // The page maximum is the count divided by 30, rounded down: 1230 / 30 = 41.
  EXPECT_EQ(form->SpinEdit1->maxValue, 41);
  EXPECT_EQ(form->SpinEdit1->Text(), "1");
  EXPECT_EQ(form->searchWord, "mtv");
  // Hits appear in the engine's order, numbered from 1, and an empty title stays empty between the
  // link tags.
  EXPECT_EQ(Wb1Html(), std::string(web::ResultPageHeader()) + Entry(1, "127.0.0.1:9/a.htm", "东风破") +
                           Entry(2, "127.0.0.1:9/b.htm", "") + Entry(3, "127.0.0.1:9/c.htm", "大长今") +
                           "</font></td></tr></table>");
  EXPECT_EQ(form->wb1->Links().size(), 3u);
  EXPECT_EQ(services.httpRequests.size(), 1u);  // page 1 is not asked for a second time
}

TEST_F(OnlineSearchTest, KeywordGoesIntoTheQueryByItsForm) {
  StartEngine(EnginePage("5", {{"http://h/a.htm", "a"}}));
  struct Case {
    std::string typed;
    std::string query;  // empty: no request at all
  } cases[] = {{"  \t ", ""}, {" mtv ", "mtv"}, {"a b", "a+b"}, {"东风破", "东风破"}, {"周杰伦 七里香", "%D6%DC%BD%DC%C2%D7+%C6%DF%C0%EF%CF%E3"}};
  for (const Case& c : cases) {
    services.httpRequests.clear();
    Search(c.typed);
    if (c.query.empty()) {
      EXPECT_TRUE(services.httpRequests.empty()) << c.typed;
      continue;
    }
    ASSERT_EQ(services.httpRequests.size(), 1u) << c.typed;
    EXPECT_EQ(services.httpRequests[0], web::SearchAddress(c.query, 1)) << c.typed;
    EXPECT_EQ(form->searchWord, c.query);
  }
}

TEST_F(OnlineSearchTest, EnterInTheKeywordBoxSearches) {
  StartEngine(EnginePage("5", {{"http://h/a.htm", "a"}}));
  form->cb1->SetText("mtv");
  // Only key code 13, Enter, starts a search; any other key leaves the request list empty.
  form->cb1KeyDown('A', 0);
  EXPECT_TRUE(services.httpRequests.empty());
  form->cb1KeyDown(13, 0);
  EXPECT_EQ(services.httpRequests.size(), 1u);
  // The real key press in the box's edit field takes the same road.
  HWND edit = GetWindow(form->cb1->Handle(), GW_CHILD);
  ASSERT_NE(edit, nullptr);
  SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(services.httpRequests.size(), 2u);
}

TEST_F(OnlineSearchTest, FailedFetchAndUnreadableCountLeaveEverythingAsItWas) {
  const std::string before = Wb1Html();
  Search("mtv");  // no server: the fetch fails
  ASSERT_EQ(services.messages.size(), 1u);
  EXPECT_EQ(services.messages[0].text, "查询出错，不能访问网络，请检查能否上互联网!");
  EXPECT_EQ(services.messages[0].caption, "提示");
  EXPECT_EQ(services.messages[0].flags, static_cast<unsigned>(MB_OK));

  // An error status is a failed fetch too.
  auto notFound = StartSite({});
  // A site started with no pages answers every path with an error status.
  services.searchServer = "http://127.0.0.1:" + std::to_string(notFound->port());
  Search("mtv");
  ASSERT_EQ(services.messages.size(), 2u);
  EXPECT_EQ(services.messages[1].text, "查询出错，不能访问网络，请检查能否上互联网!");

  // Three bodies with no readable count each give the second message rather than the network one,
  // bringing the total to 5 messages.
  for (const std::string& body : {std::string("<html>没有结果</html>"), EnginePage("", {}), EnginePage("许多", {})}) {
    StartEngine(body);
    Search("mtv");
    EXPECT_EQ(services.messages.back().text,
              "查询出错,可能没有查到结果,如果全部没有结果请访问作者主页" + std::string(web::kHomePageAddress) + "更新版本!");
    EXPECT_EQ(services.messages.back().caption, "提示");
  }
  EXPECT_EQ(services.messages.size(), 5u);
  EXPECT_EQ(form->Label9->Caption(), "找到0条");
  EXPECT_EQ(Wb1Html(), before);
  EXPECT_EQ(form->searchWord, "");
  EXPECT_FALSE(form->SpinEdit1->Enabled());
}

// A count of 0 rewrites only the label; the page, the stored keyword and the page field keep the
// earlier search's values.
TEST_F(OnlineSearchTest, NoHitsChangeOnlyTheCount) {
  StartEngine(EnginePage("1,230", {{"http://h/a.htm", "a"}}));
  Search("mtv");
  const std::string page = Wb1Html();
  StartEngine(EnginePage("0", {{"http://h/zero.htm", "zero"}}));
  Search("nothing");
  EXPECT_EQ(form->Label9->Caption(), "找到0条");
  EXPECT_EQ(Wb1Html(), page);
  EXPECT_EQ(form->searchWord, "mtv");
  EXPECT_TRUE(form->SpinEdit1->Enabled());
  EXPECT_EQ(form->SpinEdit1->maxValue, 41);
}

TEST_F(OnlineSearchTest, PageFieldFollowsTheCount) {
  struct Case {
    const char* count;
    bool enabled;
    int maxValue;
  } cases[] = {{"25", false, 0}, {"45", true, 1}, {"59", true, 1}, {"60", true, 2}, {"约1,230", true, 41}};
  for (const Case& c : cases) {
    StartEngine(EnginePage(c.count, {{"http://h/a.htm", "a"}}));
    Search("mtv");
    EXPECT_EQ(form->SpinEdit1->Enabled(), c.enabled) << c.count;
    EXPECT_EQ(form->SpinEdit1->maxValue, c.maxValue) << c.count;
    EXPECT_EQ(form->SpinEdit1->Text(), "1") << c.count;
  }
}

TEST_F(OnlineSearchTest, PagingAsksWithTheOffsetAndNumbersFromTheRightEntry) {
  StartEngine(EnginePage("约1,230", {{"http://h/a.htm", "东风破"}, {"http://h/b.htm", "七里香"}}));
  Search("mtv");
  // Typing a page fetches at once; page 3 asks for offset (3 - 1) * 30 = 60 and numbers its hits
  // from 61.
  form->SpinEdit1->TypeText("3");
  ASSERT_EQ(engine->RequestLines().back(), "GET " + kQueryPath + "mtv&pn=60");
  EXPECT_NE(Wb1Html().find(Entry(61, "h/a.htm", "东风破") + Entry(62, "h/b.htm", "七里香")), std::string::npos);
  form->SpinEdit1->Step(1);  // the up arrow pages forward
  EXPECT_EQ(engine->RequestLines().back(), "GET " + kQueryPath + "mtv&pn=90");
  EXPECT_NE(Wb1Html().find(Entry(91, "h/a.htm", "东风破")), std::string::npos);
  // Stepping back three from page 4 reaches page 1, whose request carries no offset.
  form->SpinEdit1->Step(-3);
  EXPECT_EQ(engine->RequestLines().back(), "GET " + kQueryPath + "mtv");
  EXPECT_EQ(form->Label9->Caption(), "找到1230条");  // paging leaves the count alone
  // The bounds: typed values count as typed until the field loses the focus.
  form->SpinEdit1->TypeText("50");
  EXPECT_EQ(engine->RequestLines().back(), "GET " + kQueryPath + "mtv&pn=1470");
  // Bounds checking clamps the text to 41 and fetches again at offset 40 * 30 = 1200.
  form->SpinEdit1->CheckBounds();
  EXPECT_EQ(form->SpinEdit1->Text(), "41");
  EXPECT_EQ(engine->RequestLines().back(), "GET " + kQueryPath + "mtv&pn=1200");
}

TEST_F(OnlineSearchTest, EqualBoundsApplyNoBound) {
  // A count of 45 sets the maximum to 1, so both bounds are equal and no clamp applies: two steps
  // reach page 3, offset 60.
  StartEngine(EnginePage("45", {{"http://h/a.htm", "a"}}));
  Search("mtv");
  form->SpinEdit1->Step(1);
  form->SpinEdit1->Step(1);
  EXPECT_EQ(form->SpinEdit1->Text(), "3");
  EXPECT_EQ(engine->RequestLines().back(), "GET " + kQueryPath + "mtv&pn=60");
  const size_t asked = engine->RequestLines().size();
  form->SpinEdit1->TypeText("0");  // page 0: nothing happens
  EXPECT_EQ(engine->RequestLines().size(), asked);
}

TEST_F(OnlineSearchTest, FailedPageFetchShowsItInTheCountLabel) {
  StartEngine(EnginePage("约1,230", {{"http://h/a.htm", "a"}}));
  Search("mtv");
  const std::string page = Wb1Html();
  // With the server cleared, the page fetch fails and the fault shows only in the label, with no
  // message box.
  services.searchServer.clear();
  form->SpinEdit1->Step(1);
  EXPECT_EQ(form->Label9->Caption(), "查询出错!");
  EXPECT_EQ(Wb1Html(), page);
  EXPECT_EQ(services.messages.size(), 0u);
}

TEST_F(OnlineSearchTest, PagingBeforeAnySuccessfulSearchDoesNothing) {
  // No search has succeeded yet, so there is no stored keyword and paging sends nothing, even with
  // the field enabled.
  StartEngine(EnginePage("5", {}));
  form->SpinEdit1->SetEnabled(true);
  form->SpinEdit1->Step(1);
  EXPECT_TRUE(services.httpRequests.empty());
}

TEST_F(OnlineSearchTest, KeywordBoxOffersItsSortedPresets) {
  EXPECT_EQ(form->cb1->Text(), "mtv");
  std::vector<std::string> items = form->cb1->Items();
  for (const char* title : {"2002世界杯", "CS", "k歌之王", "东风破", "坐在巷口的那对男女"})
    EXPECT_EQ(std::count(items.begin(), items.end(), title), 1) << title;
  // Duplicate presets are kept as given, not merged.
  EXPECT_EQ(std::count(items.begin(), items.end(), "大长今"), 2);
  // Kept in the box's own order: sorted as the system compares, letter case aside.
  for (size_t i = 1; i < items.size(); ++i)
    EXPECT_LE(CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, items[i - 1].c_str(), -1, items[i].c_str(), -1),
              CSTR_EQUAL)
        << items[i - 1] << " / " << items[i];
  Search("mtv");  // searching adds nothing to the list
  EXPECT_EQ(form->cb1->Items().size(), items.size());
}

}  // namespace
