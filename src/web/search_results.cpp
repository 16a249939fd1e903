/*
 * Turns a typed keyword into the engine's query address, reads the hit count from the HTML the
 * engine returns, rewrites that HTML into a compact numbered link list, and fills the
 * download-link template. QueryKeyword trims the keyword and percent-encodes it through
 * EncodeSearchWord only when a blank lies inside; SearchAddress then appends it and, from page 2
 * on, the result offset. ReadHitCount and BuildResultPage each read the same body on their own,
 * cutting it at fixed markers with the helpers of text_cutting, so they need no particular call
 * order.
 */
#include "web/search_results.h"

#include <climits>

#include "base/text.h"
#include "web/html/tokenizer.h"
#include "web/link_safety.h"
#include "web/text_cutting.h"

namespace web {

namespace {

// The keyword in query form is appended right after the closing "word=", so the path has to end
// with it.
constexpr std::string_view kSearchPath = "/m?f=ms&tn=baidump3&ct=134217728&lf=&rn=&lm=6&word=";

// Markers of the engine's page.
constexpr std::string_view kCountStart = "找到相关结果";
// The count is the text between the count start and the first of these after it.
constexpr std::string_view kCountEnd = "个";
// Dropped from the count text as one whole character, like blanks and commas.
constexpr std::string_view kAbout = "约";
// Result cells are looked for only after this table opening.
constexpr std::string_view kRegionStart = "<table border=0 cellpadding=0 cellspacing=0 id=Tbs rules=rows>";
constexpr std::string_view kCellStart = "<td class=\"second\">";
constexpr std::string_view kCellEnd = "</td>";
constexpr std::string_view kLinkStart = "<a href=\"";
constexpr std::string_view kLinkEnd = "\" onclick=\"";
// An href that reaches " onclick=\"" without a closing quote still holds this after extraction and
// is cut from here on.
constexpr std::string_view kLinkCut = " onclick=\"";
constexpr std::string_view kTitleStart = "target=\"_blank\">";
constexpr std::string_view kTitleEnd = "</a>";
// Pieces of the generated page.
constexpr std::string_view kEntryMiddle = ": <a href=\"http://";
constexpr std::string_view kEntryLinkEnd = "\">";
constexpr std::string_view kEntryEnd = "</a><br>";
constexpr std::string_view kPageEnd = "</font></td></tr></table>";

// Opens every BuildResultPage output and is returned unchanged by ResultPageHeader; the entries
// land inside its open font element, which kPageEnd closes.
constexpr std::string_view kHeader =
    "<html><meta http-equiv=Content-Type content=\"text/html;charset=gb2312\"><style>a {font-size: 9pt; "
    "text-decoration: none ; color:#0000ff}  a:visited {background-color: #dddddd} body,td {font-size: 9pt; "
    "text-decoration: none }</style> <body topmargin=\"10\" leftmargin=\"5\" style=\"overflow-x:hidden\" "
    "bgcolor=#E8F0FD><table width=130 border=0 cellpadding=1 cellspacing=1><tr><td>搜索结果<br> <font "
    "color=#666666>如全部不能正常播放，请与作者联系更新软件，偶尔无响应请退出重进</font> </td></tr><tr><td><font "
    "size=\"2\">";

// Joined with CR LF by DownloadLinkPage; "#1" appears twice, in the link's href and in its
// tooltip, and both get the address.
constexpr const char* kDownloadLinkTemplate[] = {
    "<head>",
    "<meta http-equiv=\"Content-Type\" content=\"text/html;charset=gb2312\">",
    "<meta http-equiv=\"Content-Language\" content=\"zh-cn\">",
    "<title>下载链接</title>",
    "<style>",
    "a    { font-size:12px;text-decoration: none; color:#0000ff }",
    "td   { font-size:12px;}",
    "</style>",
    "</head>",
    "<body bgcolor=\"#D9EAD9\" topmargin=\"2\" leftmargin=\"2\" style=\"overflow-x:hidden;overflow-y:hidden\">",
    "<p><a target=_blank href=\"#1\" title=\"请用鼠标右键另存为或使用下载工具下载,直接点击会在浏览器中打开当前flash,flash网址:#1\">下载flash</a></p>",
};

// Any byte up to and including the space counts, so control characters are trimmed too; bytes 0x80
// and above are always kept.
bool IsTrimmed(unsigned char c) { return c <= ' '; }

// A piece of the engine's HTML as plain text: its tags dropped (the engine marks the keyword
// in titles), its character references decoded.
std::string PlainText(std::string_view html) {
  std::string text;
  for (const html::Token& t : html::Tokenize(html))
    if (t.kind == html::TokenKind::Text) text += t.text;
  // Entities are decoded once, after tags are dropped, so a decoded "<" stays plain text;
  // BuildResultPage escapes it again.
  return html::DecodeEntities(text);
}

}  // namespace

// Example: "a b+" gives "a+b%2B": 'a' and 'b' stay, the blank becomes '+', and '+' (0x2B) becomes
// "%2B". A GBK byte such as 0xC4 becomes "%C4".
std::string EncodeSearchWord(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c == ' ') {
      out.push_back('+');
    } else if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      // c is unsigned, so c >> 4 and c & 15 both lie in 0..15, inside kHex.
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

std::string QueryKeyword(std::string_view typed) {
  while (!typed.empty() && IsTrimmed(static_cast<unsigned char>(typed.front()))) typed.remove_prefix(1);
  while (!typed.empty() && IsTrimmed(static_cast<unsigned char>(typed.back()))) typed.remove_suffix(1);
  // Example: "  foo bar\t" trims to "foo bar" and gives "foo+bar"; a keyword with no inner blank,
  // GBK bytes included, goes in raw.
  if (typed.find(' ') != std::string_view::npos) return EncodeSearchWord(typed);
  return std::string(typed);
}

std::string SearchAddress(std::string_view queryWord, int page) {
  std::string address = std::string("http://") + kSearchEngineHost + std::string(kSearchPath) + std::string(queryWord);
  // Page 3 gives "&pn=60" ((3 - 1) × 30); the product is formed in long long so a large page
  // number cannot overflow int.
  if (page != 1) address += "&pn=" + std::to_string((static_cast<long long>(page) - 1) * kResultsPerPage);
  return address;
}

// Keeps the text after the count start up to the next count end, drops blanks, commas, tabs, line
// breaks and the about-character, then reads an optional '+' and digits. Example: "约1,230,000个"
// leaves "1230000" and gives 1230000.
std::optional<int> ReadHitCount(std::string_view body) {
  std::string work(body);
  if (!SkipPast(work, kCountStart, true)) work.erase(0, 11);
  size_t end = FindText(work, kCountEnd);
  std::string count = end == std::string::npos ? std::string() : work.substr(0, end);
  std::string kept;
  for (size_t pos = 0; pos < count.size();) {
    // Steps one GbkCharLength at a time, so kAbout, which takes several bytes, is compared as a
    // single unit.
    size_t len = GbkCharLength(count, pos);
    std::string_view ch(count.data() + pos, len);
    bool drop = ch == " " || ch == "," || ch == "\t" || ch == "\r" || ch == "\n" || ch == kAbout;
    if (!drop) kept.append(ch);
    pos += len;
  }
  // More than 10 kept bytes is refused outright; ten digits such as 9999999999 still fit in long
  // long and are refused by the INT_MAX check below.
  if (kept.empty() || kept.size() > 10) return std::nullopt;
  // A lone "+" is unreadable, and a '-' fails the digit check, so no negative count gets through.
  size_t digits = kept[0] == '+' ? 1 : 0;
  if (digits == kept.size()) return std::nullopt;
  long long value = 0;
  for (size_t i = digits; i < kept.size(); ++i) {
    if (kept[i] < '0' || kept[i] > '9') return std::nullopt;
    value = value * 10 + (kept[i] - '0');
  }
  if (value > INT_MAX) return std::nullopt;
  return static_cast<int>(value);
}

std::string_view ResultPageHeader() { return kHeader; }

// Entry numbers continue from the page's offset: page 2 numbers its first cell 31.
std::string BuildResultPage(std::string_view body, int page) {
  std::string region(body);
  if (!SkipPast(region, kRegionStart, true)) region.erase(0, 61);
  long long number = (static_cast<long long>(page) - 1) * kResultsPerPage;
  std::string out(kHeader);
  // The region is walked by an offset rather than cut from the front, so a page of many cells
  // costs time in proportion to its size.
  std::string_view rest = region;
  std::string cell = TextBetween(rest, kCellStart, kCellEnd);
  // The walk stops at the first missing or empty cell.
  while (!cell.empty()) {
    std::string link = TextBetween(cell, kLinkStart, kLinkEnd);
    if (Contains(link, kLinkCut)) CutAt(link, kLinkCut, true);
    // A marker missing inside the cell gives an empty link or title; the entry is still written.
    std::string title = TextBetween(cell, kTitleStart, kTitleEnd);
    ++number;
    out += std::to_string(number);
    out += kEntryMiddle;
    // What the engine wrote goes into our page as text only: its own markup could carry
    // links of its choosing.
    out += EscapeHtml(html::DecodeEntities(link.substr(std::min<size_t>(7, link.size()))));
    out += kEntryLinkEnd;
    out += EscapeHtml(PlainText(title));
    out += kEntryEnd;
    // Past the cell start, then past the next cell end; both occur, since the cell was found.
    size_t start = FindText(rest, kCellStart);
    if (start == std::string_view::npos) break;
    rest.remove_prefix(start + kCellStart.size());
    size_t end = FindText(rest, kCellEnd);
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + kCellEnd.size());
    cell = TextBetween(rest, kCellStart, kCellEnd);
  }
  out += kPageEnd;
  return out;
}

std::string UnreadableCountMessage() {
  // The maker's home page address is spliced into the middle of the message.
  return std::string("查询出错,可能没有查到结果,如果全部没有结果请访问作者主页") + kHomePageAddress + "更新版本!";
}

// Example: the address a&b.swf goes in escaped both in the href and in the title, and each of the
// 11 lines ends in CR LF.
std::string DownloadLinkPage(std::string_view address) {
  std::string page;
  for (size_t i = 0; i < std::size(kDownloadLinkTemplate); ++i) {
    if (i) page += "\r\n";
    page += kDownloadLinkTemplate[i];
  }
  // Escaped, the address can end neither the link's attribute nor its tooltip.
  SubstituteAll(page, "#1", EscapeHtml(address));
  // Split into lines again (at CR LF, CR or LF), each ended by CR LF.
  std::string out;
  size_t pos = 0;
  while (pos < page.size()) {
    // A CR or LF that the substitution brought in ends a line here just like a template break.
    size_t eol = page.find_first_of("\r\n", pos);
    size_t lineEnd = eol == std::string::npos ? page.size() : eol;
    out.append(page, pos, lineEnd - pos);
    out += "\r\n";
    if (eol == std::string::npos) break;
    // CR LF is skipped as one break, a lone CR or LF as one; a page ending in a break adds no
    // empty last line.
    pos = eol + (page.compare(eol, 2, "\r\n") == 0 ? 2 : 1);
  }
  return out;
}

}  // namespace web
