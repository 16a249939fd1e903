/*
 * Loads every scalable face of the given font files into one FreeType library and turns a
 * requested character's glyph into GlyphOutline steps. Outlines and advances are taken in font
 * units and scaled to ems of kSystemEm, with y pointing down. A face that lacks the requested
 * style gets bold by emboldening and italic by a shear. Calls that touch faces are serialised by a
 * mutex.
 */
#include "swf/fonts/freetype_outlines.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>

namespace swf {

namespace {

// These deleters let unique_ptr release faces and the library through FreeType's own calls.
struct LibraryDeleter {
  void operator()(FT_Library l) const { FT_Done_FreeType(l); }
};
struct FaceDeleter {
  void operator()(FT_Face f) const { FT_Done_Face(f); }
};
using LibraryPtr = std::unique_ptr<FT_LibraryRec_, LibraryDeleter>;
using FacePtr = std::unique_ptr<FT_FaceRec_, FaceDeleter>;

constexpr FT_Fixed kSlant = 0x3333;  // 0.2: x grows by a fifth of the height

// Collects FreeType's outline as our steps, in ems of kSystemEm, y down.
struct Collector {
  double scale;
  GlyphOutline* out;
  render::Point at(const FT_Vector* v) const {
    // y is negated because FreeType's y points up. For example, (500, 700) at scale 0.1 becomes
    // (50, -70).
    return {static_cast<float>(v->x * scale), static_cast<float>(-v->y * scale)};
  }
  static Collector& of(void* user) { return *static_cast<Collector*>(user); }
  // Each callback returns 0; a nonzero return would make FT_Outline_Decompose stop.
  static int move(const FT_Vector* to, void* u) {
    of(u).out->steps.push_back({OutlineStep::Move, {of(u).at(to)}});
    return 0;
  }
  static int line(const FT_Vector* to, void* u) {
    of(u).out->steps.push_back({OutlineStep::Line, {of(u).at(to)}});
    return 0;
  }
  static int conic(const FT_Vector* c, const FT_Vector* to, void* u) {
    of(u).out->steps.push_back({OutlineStep::Quad, {of(u).at(c), of(u).at(to)}});
    return 0;
  }
  static int cubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* u) {
    of(u).out->steps.push_back({OutlineStep::Cubic, {of(u).at(c1), of(u).at(c2), of(u).at(to)}});
    return 0;
  }
};

}  // namespace

struct FreeTypeOutlines::Impl {
  LibraryPtr library;
  std::vector<FacePtr> faces;

  // The face for `font` that has `cp` (any face when cp is 0), or nullptr.
  FT_Face choose(const FontRequest& font, char32_t cp) const {
    // FT_Get_Char_Index gives 0 for a character the face lacks, and cp 0 accepts any face.
    auto has = [&](FT_Face f) { return cp == 0 || FT_Get_Char_Index(f, cp) != 0; };
    // The order of fontFacesFor wins over the order of the faces.
    for (const std::string& name : fontFacesFor(font.name))
      for (const FacePtr& f : faces)
        if (f->family_name && sameFontName(f->family_name, name) && has(f.get())) return f.get();
    for (const FacePtr& f : faces)
      if (has(f.get())) return f.get();
    return nullptr;
  }
};

FreeTypeOutlines::FreeTypeOutlines(const std::vector<std::string>& fontFiles)
    : impl_(std::make_unique<Impl>()) {
  FT_Library library = nullptr;
  // If FreeType fails to start, no faces are loaded, so empty() is true and openDefault gives
  // nullptr.
  if (FT_Init_FreeType(&library) != 0) return;
  impl_->library.reset(library);
  for (const std::string& file : fontFiles) {
    FT_Face first = nullptr;
    if (FT_New_Face(library, file.c_str(), 0, &first) != 0) continue;
    const FT_Long count = first->num_faces;
    impl_->faces.emplace_back(first);
    // A collection contributes its faces 1 to 15 after face 0, so at most 16 faces come from each
    // file.
    for (FT_Long i = 1; i < count && i < 16; ++i) {
      FT_Face f = nullptr;
      if (FT_New_Face(library, file.c_str(), i, &f) == 0) impl_->faces.emplace_back(f);
    }
  }
  // Dropping faces with units_per_EM 0 also keeps the divisions in outline() and metrics() from
  // dividing by zero.
  std::erase_if(impl_->faces, [](const FacePtr& f) { return !FT_IS_SCALABLE(f.get()) || f->units_per_EM == 0; });
}

FreeTypeOutlines::~FreeTypeOutlines() {
  impl_->faces.clear();  // before the library they belong to
}

std::vector<std::string> FreeTypeOutlines::defaultFontFiles() {
  return {"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"};
}

std::shared_ptr<FreeTypeOutlines> FreeTypeOutlines::openDefault() {
  auto outlines = std::make_shared<FreeTypeOutlines>(defaultFontFiles());
  return outlines->empty() ? nullptr : outlines;
}

bool FreeTypeOutlines::empty() const { return impl_->faces.empty(); }

std::optional<GlyphOutline> FreeTypeOutlines::outline(const FontRequest& font, char32_t cp) {
  // Each load overwrites the face's single glyph slot, so concurrent calls must not interleave.
  std::lock_guard lock(mutex_);
  FT_Face face = impl_->choose(font, cp);
  if (!face) return std::nullopt;
  const FT_UInt index = FT_Get_Char_Index(face, cp);
  // With NO_SCALE the outline and horiAdvance stay in font units, which collector.scale converts
  // later.
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0 ||
      face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
    return std::nullopt;
  FT_Outline& outline = face->glyph->outline;
  double advance = face->glyph->metrics.horiAdvance;
  if (font.bold && !(face->style_flags & FT_STYLE_FLAG_BOLD)) {
    // For example, 2048 units per em gives a strength of 85 units, and the advance grows by the
    // same amount.
    const FT_Pos strength = face->units_per_EM / 24;
    FT_Outline_EmboldenXY(&outline, strength, strength);
    advance += strength;
  }
  if (font.italic && !(face->style_flags & FT_STYLE_FLAG_ITALIC)) {
    // The matrix is in 16.16 fixed point with x' = x + 0.2·y. It is applied in font units while y
    // still points up, so tops lean right.
    FT_Matrix slant{0x10000, kSlant, 0, 0x10000};
    FT_Outline_Transform(&outline, &slant);
  }
  GlyphOutline out;
  Collector collector{kSystemEm / face->units_per_EM, &out};
  FT_Outline_Funcs funcs{&Collector::move, &Collector::line, &Collector::conic, &Collector::cubic, 0, 0};
  // A failed decompose yields nothing rather than a partial outline.
  if (FT_Outline_Decompose(&outline, &funcs, &collector) != 0) return std::nullopt;
  out.advance = static_cast<float>(advance * collector.scale);
  return out;
}

FontMetrics FreeTypeOutlines::metrics(const FontRequest& font) {
  std::lock_guard lock(mutex_);
  FontMetrics m;
  FT_Face face = impl_->choose(font, 0);
  if (!face) return m;
  const double scale = kSystemEm / face->units_per_EM;
  m.ascent = static_cast<float>(face->ascender * scale);
  // FreeType's descender is negative below the baseline, so its magnitude is kept.
  m.descent = static_cast<float>(std::abs(face->descender) * scale);
  return m;
}

}  // namespace swf
