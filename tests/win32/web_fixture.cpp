/*
 * Builds result pages in the engine's shape and drives the form against loopback servers.
 * StartEngine points the form's search server at one server that answers every path, StartSite
 * serves pages by path, and PumpUntil and ClickLink let a test wait for and press what the pane
 * shows.
 */
#include "web_fixture.h"

namespace testing_support {

std::string EnginePage(const std::string& countText, const std::vector<EngineCell>& cells) {
  std::string page = "<html><body><div class=\"num\">百度为您找到相关结果" + countText +
                     "个</div><table border=0 cellpadding=0 cellspacing=0 id=Tbs rules=rows>";
  for (const EngineCell& c : cells) {
    page += "<tr><td class=\"second\"><a href=\"" + c.link + "\" onclick=\"return ow(event,this);\"";
    // With no title the anchor closes at once, with no target and no text.
    page += c.title.empty() ? ">" : " target=\"_blank\">" + c.title;
    page += "</a></td><td>3.2M</td></tr>";
  }
  page += "<tr><td class=\"second\"></td></tr>";
  page += "<tr><td class=\"second\"><a href=\"http://127.0.0.1:9/after.htm\" onclick=\"x\" target=\"_blank\">after the "
          "end</a></td></tr></table></body></html>";
  return page;
}

bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
  DWORD start = GetTickCount();
  while (!condition()) {
    // Unsigned subtraction still measures elapsed time across a tick-counter wrap; the condition
    // is asked once more at the deadline.
    if (GetTickCount() - start > timeoutMs) return condition();
    PumpMessages();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  return true;
}

web::HtmlPane& Pane(web::WebBrowser& browser) { return dynamic_cast<web::HtmlPane&>(browser); }

bool ClickLink(web::WebBrowser& browser, int link) {
  web::HtmlPane& pane = Pane(browser);
  for (const web::html::Box& box : pane.PageLayout().boxes) {
    if (box.link != link) continue;
    int x = box.x + box.width / 2, y = box.y + box.height / 2 - pane.ScrollTop();
    // Only the link's first box is tried; if its centre shows another link or none, for example
    // when scrolled out of view, nothing is clicked.
    if (pane.LinkAt(x, y) != link) return false;
    // The mouse as a user presses it: down and up over the link.
    SendMessageW(pane.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(pane.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    return true;
  }
  return false;
}

void WebFormTest::StartEngine(const std::string& body, unsigned delayMs) {
  engine = std::make_unique<testsupport::LoopbackHttpServer>(
      testsupport::ServedContent{.any_path = body, .answer_delay_ms = delayMs});
  // On failure the helper stops here and searchServer is left as it was.
  ASSERT_TRUE(engine->Listening());
  services.searchServer = "http://127.0.0.1:" + std::to_string(engine->port());
}

std::unique_ptr<testsupport::LoopbackHttpServer> WebFormTest::StartSite(std::map<std::string, std::string> pages,
                                                                        unsigned delayMs) {
  auto site = std::make_unique<testsupport::LoopbackHttpServer>(
      testsupport::ServedContent{.by_path = std::move(pages), .answer_delay_ms = delayMs});
  // EXPECT, since gtest's ASSERT needs a void function; the server is returned either way.
  EXPECT_TRUE(site->Listening());
  return site;
}

void WebFormTest::Search(const std::string& keyword) {
  form->cb1->SetText(keyword);
  form->SpeedButton4Click();
}

}  // namespace testing_support
