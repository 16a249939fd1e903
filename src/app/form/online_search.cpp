// The search page: a keyword search of the engine, the hit count, paging, and the result page
// shown in wb1.
#include "app/play81Unit.h"
#include "web/search_results.h"

namespace {
constexpr char kFetchFailedMessage[] = "查询出错，不能访问网络，请检查能否上互联网!";
}

void TcflashForm::SpeedButton4Click() {
  std::string word = web::QueryKeyword(cb1->Text());
  if (word.empty()) return;
  std::string body;
  if (!services.HttpGet(web::SearchAddress(word, 1), body)) {
    services.ShowMessage(Handle(), kFetchFailedMessage, "提示", MB_OK);
    return;
  }
  std::optional<int> count = web::ReadHitCount(body);
  if (!count) {
    services.ShowMessage(Handle(), web::UnreadableCountMessage(), "提示", MB_OK);
    return;
  }
  Label9->SetCaption("找到" + std::to_string(*count) + "条");
  Label9->SetVisible(true);
  if (*count == 0) return;
  SpinEdit1->SetEnabled(*count > web::kResultsPerPage);
  SpinEdit1->maxValue = *count / web::kResultsPerPage;
  // Page 1 is shown without asking for it: the new keyword's first page is already here.
  SpinEdit1->ShowValueQuietly(1);
  ShowResultPage(body, 1);
  searchWord = word;
}

void TcflashForm::cb1KeyDown(int key, int) {
  if (key == 13) SpeedButton4Click();
}

void TcflashForm::SpinEdit1Change() {
  if (searchWord.empty()) return;
  int page = SpinEdit1->Value();
  if (page == 0) return;
  std::string body;
  if (!services.HttpGet(web::SearchAddress(searchWord, page), body)) {
    Label9->SetCaption("查询出错!");
    return;
  }
  ShowResultPage(body, page);
}

void TcflashForm::ShowResultPage(const std::string& body, int page) {
  wb1->LoadFromString(web::BuildResultPage(body, page));
}
