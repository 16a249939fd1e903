// Text in the machine's own fonts ("device fonts"): the outlines come from a provider behind
// GlyphOutlines (FreeType in the native build and tools, GDI in the player), are turned into
// shapes here and go through the same rasterizer as every other shape. Font names a movie uses
// are mapped here to faces the machine is likely to have.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "swf/model/shape.h"

namespace swf {

// One step of a glyph's outline, in units of an em of kSystemEm, y down, the pen's origin on
// the baseline. Each Move starts a contour; a contour is closed whether or not it ends where
// it began.
struct OutlineStep {
  enum Kind : std::uint8_t { Move, Line, Quad, Cubic };
  Kind kind = Move;
  model::Point p[3];  // Move/Line: p[0]; Quad: control p[0], end p[1]; Cubic: p[0], p[1], end p[2]
  bool operator==(const OutlineStep&) const = default;
};

constexpr float kSystemEm = 1024;

struct GlyphOutline {
  std::vector<OutlineStep> steps;
  float advance = 0;  // em units
};

struct FontMetrics {
  float ascent = 0.8f * kSystemEm, descent = 0.2f * kSystemEm;  // em units, both down from 0 up
};

struct FontRequest {
  std::string name;  // UTF-8, as the movie names the font; may be empty
  bool bold = false, italic = false;
  bool operator==(const FontRequest&) const = default;
};

class GlyphOutlines {
 public:
  virtual ~GlyphOutlines() = default;
  // The outline of `cp` in the machine's font for `font`; nullopt when there is none.
  virtual std::optional<GlyphOutline> outline(const FontRequest& font, char32_t cp) = 0;
  virtual FontMetrics metrics(const FontRequest& font) = 0;
};

enum class FontFamily : std::uint8_t { Sans, Serif, Mono };

// The family a movie's font name stands for: `_serif` and the Song faces are serif,
// `_typewriter` and Courier-like names mono, everything else (unknown names included) sans.
FontFamily fontFamilyOf(std::string_view utf8Name);

// Face names (UTF-8) to try for a movie's font name, best first: the name itself, the other
// names of the same Chinese face (宋体 = SimSun = Song ...), then faces of its family that
// Chinese systems and this project's machines have, ending with WenQuanYi Zen Hei.
std::vector<std::string> fontFacesFor(std::string_view utf8Name);

// Whether two font names are one, letter case, spaces, '-' and '_' aside.
bool sameFontName(std::string_view a, std::string_view b);

std::string encodeUtf8(std::u32string_view text);

// The outline as a glyph shape in em units with one fill (index 1); cubic curves become
// quadratic ones.
model::Shape glyphShape(const GlyphOutline& outline);

// A bounded cache in front of another provider: outlines by (font, code point), metrics by
// font. Safe to share between threads.
class GlyphOutlineCache final : public GlyphOutlines {
 public:
  explicit GlyphOutlineCache(std::shared_ptr<GlyphOutlines> source, std::size_t maxGlyphs = 4096);
  std::optional<GlyphOutline> outline(const FontRequest& font, char32_t cp) override;
  FontMetrics metrics(const FontRequest& font) override;
  std::size_t size() const;

 private:
  struct Key {
    FontRequest font;
    char32_t cp;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const;
  };
  using Entry = std::pair<Key, std::optional<GlyphOutline>>;
  std::shared_ptr<GlyphOutlines> source_;
  std::size_t maxGlyphs_;
  mutable std::mutex mutex_;
  std::list<Entry> recent_;  // most recently used first
  std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> index_;
  std::vector<std::pair<FontRequest, FontMetrics>> metrics_;
};

}  // namespace swf
