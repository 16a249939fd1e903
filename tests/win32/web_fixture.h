#pragma once
// Pages of the search engine's shape, served on the loopback address, and a form whose
// search requests go there.
#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "form_fixture.h"
#include "loopback_http_server.h"
#include "web/html_pane.h"

namespace testing_support {

struct EngineCell {
  std::string link;   // the engine's address of the page behind the result
  std::string title;  // empty: the cell has no title start
};

// The engine's result page: the count text, the result region and its cells, an empty cell
// that ends the list, and one more cell after it that must not be listed.
std::string EnginePage(const std::string& countText, const std::vector<EngineCell>& cells);

// Handles messages until the condition holds or the time is up; the condition's last answer.
bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs = 10000);

web::HtmlPane& Pane(web::WebBrowser& browser);

// Clicks the pane's link with that index where the pane shows it; false when it is not shown.
bool ClickLink(web::WebBrowser& browser, int link);

class WebFormTest : public FormTest {
 protected:
  // The form as it starts, with the search page shown, where wb1 has its size.
  void SetUp() override {
    CreateForm();
    form->Label13Click();
  }
  // The engine answers every search and page request with this body.
  void StartEngine(const std::string& body, unsigned delayMs = 0);
  // A site serving pages by path ("/p1.htm").
  std::unique_ptr<testsupport::LoopbackHttpServer> StartSite(std::map<std::string, std::string> pages,
                                                             unsigned delayMs = 0);
  void Search(const std::string& keyword);
  std::string Wb1Html() const { return form->wb1->DocumentHtml(); }

  std::unique_ptr<testsupport::LoopbackHttpServer> engine;
};

}  // namespace testing_support
