/*
 * Turns an entry into the name and colour its row shows, cutting local files after their last path
 * separator and other entries after their last '/'.
 */
#include "playlist/row_text.h"

#include "base/text.h"

namespace {

std::string_view After(std::string_view text, size_t separator) {
  // With no separator found the whole text is the name.
  return separator == std::string_view::npos ? text : text.substr(separator + 1);
}

}  // namespace

RowText PlaylistRowText(std::string_view entry, bool existsAsFile) {
  if (existsAsFile) return {std::string(After(entry, FindLastOfChars(entry, "\\:"))), kRowColorLocalFile};

  std::string_view name = After(entry, FindLastOfChars(entry, "/"));
  constexpr std::string_view kSwf = ".swf";
  const size_t swf = FindTextNoCase(name, kSwf);
  if (swf != std::string_view::npos) name = name.substr(0, swf + kSwf.size());
  if (name.empty() || FindLastOfChars(name, "\\/") != std::string_view::npos) return {"?", kRowColorUnknown};
  return {std::string(name), kRowColorAddress};
}
