// The download-link pane: a one-link page for the current movie.
#include "app/play81Unit.h"

namespace {

// The template; "#1" stands for the movie address.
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

// Each search resumes just after the inserted text, so text inside a replacement is never matched
// again; every "#1" of the template gets the address.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
    text.replace(pos, from.size(), to);
  return text;
}

}  // namespace

// Joins the template lines with CRLF, puts the movie address in for each "#1" and loads the page
// into the download pane.
void TcflashForm::ShowDownloadLink(const std::string& address) {
  std::string page;
  for (const char* line : kDownloadLinkTemplate) page += std::string(line) + "\r\n";
  downwb->LoadFromString(ReplaceAll(page, "#1", address));
}
