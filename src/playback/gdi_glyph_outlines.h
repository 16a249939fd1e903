#pragma once
// Glyph outlines of the machine's fonts from GDI (GetGlyphOutlineW, unhinted native outlines
// at an em of 1024 pixels), for the player's text in device fonts. Which face serves a movie's
// font name is decided by swf::fontFacesFor; here only what the machine has is asked: the first
// of those faces that is installed and holds the character draws it.
//
// GUI thread only: one memory DC of its own, fonts made once per face and style.
#include <windows.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "swf/format/system_fonts.h"
#include "ui/gdi.h"

namespace playback {

class GdiGlyphOutlines final : public swf::GlyphOutlines {
 public:
  GdiGlyphOutlines();
  std::optional<swf::GlyphOutline> outline(const swf::FontRequest& font, char32_t cp) override;
  swf::FontMetrics metrics(const swf::FontRequest& font) override;

  // Face names (UTF-8) installed on the machine that a request may use, best first.
  std::vector<std::wstring> InstalledFacesFor(const std::string& utf8Name);

 private:
  HFONT FontOf(const std::wstring& face, bool bold, bool italic);
  bool HasGlyph(HFONT font, wchar_t c);

  ui::MemoryDC dc_;
  std::set<std::wstring> installed_;  // upper-cased face names
  std::map<std::tuple<std::wstring, bool, bool>, ui::Font> fonts_;
};

}  // namespace playback
