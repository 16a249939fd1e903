// libFuzzer target over what the program reads from the web: the browser pane's HTML reading,
// link resolution and layout, the decisions on what a page's links may reach, and the search's
// cutting of the engine's result page. Traps when the engine's text adds a link target to our
// result page, or a movie address that is no web address gets through.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "web/html/address.h"
#include "web/html/document.h"
#include "web/html/layout.h"
#include "web/link_safety.h"
#include "web/search_results.h"
#include "web/text_cutting.h"

namespace {

class FuzzMeasurer : public web::html::TextMeasurer {
 public:
  int TextWidth(std::string_view gbk, const web::html::FontKey& font) override {
    return static_cast<int>(gbk.size()) * font.px / 2;
  }
  int LineHeight(const web::html::FontKey& font) override { return font.px + 2; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  web::html::Document doc = web::html::ParseDocument(input, "http://host/dir/page.htm");
  FuzzMeasurer measurer;
  int width = size > 0 ? 1 + data[0] % 200 : 100;
  web::html::Layout layout = web::html::LayOut(doc, width, measurer);
  web::html::HitTest(layout, width / 2, layout.contentHeight / 2);
  std::vector<std::string> addresses;
  for (const web::html::Link& link : doc.links) {
    web::html::ResolveAddress(link.address, link.href);
    web::IsShellSafeAddress(link.address);
    web::MayFollowLink(doc.address, link.address);
    web::RedirectTarget(doc.address, link.href);
    addresses.push_back(link.address);
  }
  if (std::string movie = web::FirstMovieLink(addresses); !movie.empty() && !web::IsWebAddress(movie)) __builtin_trap();

  web::ReadHitCount(input);
  web::html::Document results =
      web::html::ParseDocument(web::BuildResultPage(input, size > 1 ? 1 + data[1] % 5 : 1), "about:blank");
  for (const web::html::Link& link : results.links)
    if (!link.target.empty()) __builtin_trap();
  size_t third = size / 3;
  std::string text(input.substr(0, third));
  std::string_view a = input.substr(third, 4), b = input.substr(third + 4 > size ? size : third + 4, 4);
  TextBetween(text, a, b);
  SkipPast(text, a, size & 1);
  CutAt(text, b, size & 2);
  SubstituteAll(text, a, b);
  web::DownloadLinkPage(text);
  return 0;
}
