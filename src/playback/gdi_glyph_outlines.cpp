/*
 * Turns the machine's installed fonts into glyph outlines and font metrics through GDI. The
 * constructor lists the installed face names once. outline and metrics then walk the faces
 * swf::fontFacesFor offers and keep only installed ones. For each, they take a cached HFONT per
 * face and style, select it into the object's memory DC and query GDI. Native outline buffers are
 * parsed into move, line, quadratic and cubic steps with y flipped, all inside RunGuarded.
 */
#include "playback/gdi_glyph_outlines.h"

#include <cstddef>
#include <cstring>
#include <cwctype>

#include "base/guard.h"

namespace playback {

namespace {

constexpr int kEm = static_cast<int>(swf::kSystemEm);
constexpr std::size_t kMaxFonts = 32;
constexpr DWORD kMaxOutlineBytes = 1u << 20;

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  // The first call only measures the wide length and the second fills the string; input that
  // converts to nothing gives an empty name, which callers skip.
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  if (n <= 0) return {};
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::wstring Upper(std::wstring s) {
  for (wchar_t& c : s) c = static_cast<wchar_t>(std::towupper(c));
  return s;
}

int CALLBACK CollectFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM faces) {
  // Names are stored upper-cased so the lookup in InstalledFacesFor ignores case; returning 1
  // keeps the enumeration going.
  reinterpret_cast<std::set<std::wstring>*>(faces)->insert(Upper(font->lfFaceName));
  return 1;
}

swf::render::Point ToPoint(const POINTFX& p) {
  // FIXED is 16.16 with a signed whole part, so value -1 and fract 32768 give -1 + 0.5 = -0.5.
  auto value = [](const FIXED& f) { return static_cast<float>(f.value) + f.fract / 65536.0f; };
  return {value(p.x), -value(p.y)};  // GDI's outlines go up, ours down
}

swf::render::Point Mid(swf::render::Point a, swf::render::Point b) {
  return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

// The steps of a GGO_NATIVE buffer: polygons of lines, quadratic B-splines and cubic curves.
// Every count is checked against the buffer's size.
void ParseOutline(const BYTE* data, DWORD size, swf::GlyphOutline& out) {
  DWORD at = 0;
  while (at + sizeof(TTPOLYGONHEADER) <= size) {
    TTPOLYGONHEADER header;
    std::memcpy(&header, data + at, sizeof header);
    // Comparing against size - at cannot overflow the way at + cb could; a bad record stops
    // parsing but keeps the steps already added.
    if (header.cb < sizeof header || header.cb > size - at) return;
    const DWORD end = at + header.cb;
    out.steps.push_back({swf::OutlineStep::Move, {ToPoint(header.pfxStart)}});
    DWORD curve = at + sizeof header;
    while (curve + offsetof(TTPOLYCURVE, apfx) <= end) {
      WORD type, count;
      std::memcpy(&type, data + curve + offsetof(TTPOLYCURVE, wType), sizeof type);
      std::memcpy(&count, data + curve + offsetof(TTPOLYCURVE, cpfx), sizeof count);
      const DWORD points = curve + offsetof(TTPOLYCURVE, apfx);
      // count is a WORD, so count * 8 bytes stays far below DWORD overflow; a curve running past
      // its polygon ends the parse.
      if (points + static_cast<DWORD>(count) * sizeof(POINTFX) > end) return;
      std::vector<swf::render::Point> p(count);
      for (WORD i = 0; i < count; ++i) {
        POINTFX fx;
        std::memcpy(&fx, data + points + i * sizeof(POINTFX), sizeof fx);
        p[i] = ToPoint(fx);
      }
      if (type == TT_PRIM_LINE) {
        for (const auto& q : p) out.steps.push_back({swf::OutlineStep::Line, {q}});
      } else if (type == TT_PRIM_QSPLINE && count >= 2) {
        // Off-curve points in a row have an on-curve point implied half way between them.
        for (WORD i = 0; i + 1 < count; ++i) {
          // Points A, B, C give Quad(A, mid(A,B)) then Quad(B, C): only the last point is taken as
          // on-curve.
          const swf::render::Point to = i + 2 < count ? Mid(p[i], p[i + 1]) : p[i + 1];
          out.steps.push_back({swf::OutlineStep::Quad, {p[i], to}});
        }
      } else if (type == TT_PRIM_CSPLINE) {
        // Points are taken three at a time; a leftover one or two are dropped.
        for (WORD i = 0; i + 2 < count; i += 3)
          out.steps.push_back({swf::OutlineStep::Cubic, {p[i], p[i + 1], p[i + 2]}});
      }
      curve = points + static_cast<DWORD>(count) * sizeof(POINTFX);
    }
    at = end;
  }
}

}  // namespace

GdiGlyphOutlines::GdiGlyphOutlines() : dc_(nullptr) {
  LOGFONTW all{};
  all.lfCharSet = DEFAULT_CHARSET;
  // If the DC could not be made, installed_ stays empty and every lookup finds no face.
  if (dc_.get()) EnumFontFamiliesExW(dc_.get(), &all, &CollectFace, reinterpret_cast<LPARAM>(&installed_), 0);
}

std::vector<std::wstring> GdiGlyphOutlines::InstalledFacesFor(const std::string& utf8Name) {
  std::vector<std::wstring> faces;
  for (const std::string& face : swf::fontFacesFor(utf8Name)) {
    std::wstring wide = Wide(face);
    // LF_FACESIZE counts the terminating null, so a longer name could not fit in LOGFONTW.
    if (!wide.empty() && wide.size() < LF_FACESIZE && installed_.count(Upper(wide))) faces.push_back(std::move(wide));
  }
  return faces;
}

HFONT GdiGlyphOutlines::FontOf(const std::wstring& face, bool bold, bool italic) {
  auto key = std::make_tuple(face, bold, italic);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second.get();
  // The whole cache is dropped at once rather than one entry.
  if (fonts_.size() >= kMaxFonts) fonts_.clear();
  LOGFONTW lf{};
  lf.lfHeight = -kEm;  // an em of 1024 pixels: outline units are em units
  lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = italic;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfOutPrecision = OUT_TT_PRECIS;
  lf.lfQuality = ANTIALIASED_QUALITY;
  // lf was zeroed, so copying at most LF_FACESIZE - 1 characters leaves a terminator.
  face.copy(lf.lfFaceName, LF_FACESIZE - 1);
  ui::Font font(CreateFontIndirectW(&lf));
  if (!font) return nullptr;
  return fonts_.emplace(key, std::move(font)).first->second.get();
}

bool GdiGlyphOutlines::HasGlyph(HFONT font, wchar_t c) {
  ui::Selected selected(dc_.get(), font);
  // With GGI_MARK_NONEXISTING_GLYPHS, a missing character comes back as 0xFFFF.
  WORD index = 0xFFFF;
  return GetGlyphIndicesW(dc_.get(), &c, 1, &index, GGI_MARK_NONEXISTING_GLYPHS) == 1 && index != 0xFFFF;
}

std::optional<swf::GlyphOutline> GdiGlyphOutlines::outline(const swf::FontRequest& request, char32_t cp) {
  std::optional<swf::GlyphOutline> result;
  RunGuarded([&] {
    // Only a non-surrogate code point up to 0xFFFF fits one wchar_t.
    if (!dc_.get() || cp > 0xFFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return;
    const wchar_t c = static_cast<wchar_t>(cp);
    for (const std::wstring& face : InstalledFacesFor(request.name)) {
      HFONT font = FontOf(face, request.bold, request.italic);
      if (!font || !HasGlyph(font, c)) continue;
      ui::Selected selected(dc_.get(), font);
      // MAT2 holds FIXED values as {fract, value}, so {0, 1} is 1.0 and the matrix leaves the
      // outline untransformed.
      const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
      GLYPHMETRICS gm{};
      const UINT format = GGO_NATIVE | GGO_UNHINTED;
      // A null buffer asks for the needed size. A size of 0 is a glyph without contours, which
      // still gets its advance. An error or an oversize buffer ends the whole lookup without
      // trying later faces.
      const DWORD size = GetGlyphOutlineW(dc_.get(), c, format, &gm, 0, nullptr, &identity);
      if (size == GDI_ERROR || size > kMaxOutlineBytes) return;
      swf::GlyphOutline glyph;
      if (size > 0) {
        std::vector<BYTE> buffer(size);
        if (GetGlyphOutlineW(dc_.get(), c, format, &gm, size, buffer.data(), &identity) == GDI_ERROR) return;
        ParseOutline(buffer.data(), size, glyph);
      }
      // With the em at kEm pixels, the cell advance is already in em units.
      glyph.advance = static_cast<float>(gm.gmCellIncX);
      result = std::move(glyph);
      return;
    }
  });
  return result;
}

swf::FontMetrics GdiGlyphOutlines::metrics(const swf::FontRequest& request) {
  swf::FontMetrics m;
  RunGuarded([&] {
    if (!dc_.get()) return;
    for (const std::wstring& face : InstalledFacesFor(request.name)) {
      HFONT font = FontOf(face, request.bold, request.italic);
      if (!font) continue;
      ui::Selected selected(dc_.get(), font);
      TEXTMETRICW tm{};
      if (!GetTextMetricsW(dc_.get(), &tm)) continue;
      // The first face whose metrics can be read decides; with none, m keeps its defaults.
      m.ascent = static_cast<float>(tm.tmAscent);
      m.descent = static_cast<float>(tm.tmDescent);
      return;
    }
  });
  return m;
}

}  // namespace playback
