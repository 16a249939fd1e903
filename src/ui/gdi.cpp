/*
 * Builds GDI objects from GBK strings: MakeFont and DrawTextGbk convert text through ToWide and
 * call the wide API, and FillSolid fills through a brush its owner deletes on return.
 */
#include "ui/gdi.h"

#include "ui/wide_text.h"

namespace ui {

Font MakeFont(const std::string& face, int pixelHeight, bool bold) {
  LOGFONTW lf{};
  // A negative height asks for that character height rather than cell height; e.g. pixelHeight 12
  // gives lfHeight -12.
  lf.lfHeight = -pixelHeight;
  lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  lf.lfCharSet = GB2312_CHARSET;
  lf.lfQuality = DEFAULT_QUALITY;
  std::wstring wide = ToWide(face);
  wcsncpy(lf.lfFaceName, wide.c_str(), LF_FACESIZE - 1);
  return Font(CreateFontIndirectW(&lf));
}

void FillSolid(HDC dc, const RECT& r, COLORREF color) {
  Brush brush(CreateSolidBrush(color));
  FillRect(dc, &r, brush.get());
}

void DrawTextGbk(HDC dc, const std::string& text, RECT r, UINT format) {
  std::wstring wide = ToWide(text);
  DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &r, format);
}

}  // namespace ui
