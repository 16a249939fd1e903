/*
 * Maps a movie's font names to a family and to an ordered list of face names to try, comparing
 * names after folding and consulting a table of Chinese faces and their aliases. It also turns a
 * provider's outline into a shape, splitting each cubic into quadratics. GlyphOutlineCache wraps a
 * provider with an LRU list of outlines indexed by a hash map and a short first-in-first-out list
 * of metrics, both behind one mutex that is released while the provider is called.
 */
#include "swf/format/system_fonts.h"

#include <algorithm>
#include <functional>
#include <iterator>

#include "swf/format/text_encoding.h"

namespace swf {

namespace {

// Lower-case ASCII letters, spaces, '-' and '_' dropped: "Microsoft YaHei" and "microsoftyahei"
// are one name.
std::u32string foldName(std::string_view utf8Name) {
  std::u32string out;
  for (char32_t c : decodeUtf8(utf8Name)) {
    if (c == U' ' || c == U'-' || c == U'_') continue;
    out.push_back(c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c);
  }
  return out;
}

struct ChineseFace {
  FontFamily family;
  std::initializer_list<const char32_t*> names;  // folded
  std::initializer_list<const char32_t*> faces;  // as the system names them
};

// Names must be written folded to match, so "楷体_GB2312" is listed as "楷体gb2312".
const ChineseFace kChineseFaces[] = {
    {FontFamily::Serif, {U"宋体", U"simsun", U"song", U"songti", U"stsong", U"华文宋体"},
     {U"SimSun", U"宋体"}},
    {FontFamily::Serif, {U"新宋体", U"nsimsun", U"xinsong", U"xinsongti"}, {U"NSimSun", U"新宋体"}},
    {FontFamily::Sans, {U"黑体", U"simhei", U"hei", U"heiti", U"stheiti", U"华文黑体"},
     {U"SimHei", U"黑体"}},
    {FontFamily::Sans, {U"微软雅黑", U"microsoftyahei", U"yahei"}, {U"Microsoft YaHei", U"微软雅黑"}},
    {FontFamily::Serif, {U"楷体", U"楷体gb2312", U"kaiti", U"kaitigb2312", U"kai"},
     {U"KaiTi", U"楷体", U"KaiTi_GB2312", U"楷体_GB2312"}},
    {FontFamily::Serif, {U"仿宋", U"仿宋gb2312", U"fangsong", U"fangsonggb2312"},
     {U"FangSong", U"仿宋", U"FangSong_GB2312", U"仿宋_GB2312"}},
};

const ChineseFace* chineseFaceOf(const std::u32string& folded) {
  // Returns the first table entry listing the folded name, or nullptr.
  for (const ChineseFace& f : kChineseFaces)
    for (const char32_t* n : f.names)
      if (folded == n) return &f;
  return nullptr;
}

void addFace(std::vector<std::string>& faces, std::string face) {
  // Duplicates by folded name are dropped, which keeps the first spelling and so the order of
  // preference.
  if (face.empty()) return;
  const std::u32string folded = foldName(face);
  for (const std::string& f : faces)
    if (foldName(f) == folded) return;
  faces.push_back(std::move(face));
}

model::Point mid(model::Point a, model::Point b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// A cubic curve as four quadratic ones, each over a quarter of it: close enough for glyphs at
// any size a movie shows.
void appendCubic(std::vector<model::Segment>& out, model::Point p0, model::Point c1,
                 model::Point c2, model::Point p3) {
  constexpr int kPieces = 4;
  // The point at t, found by repeated interpolation of the control polygon.
  auto at = [&](float t) {
    model::Point a = mid(p0, c1, t), b = mid(c1, c2, t), c = mid(c2, p3, t);
    return mid(mid(a, b, t), mid(b, c, t), t);
  };
  auto tangent = [&](float t) {  // derivative / 3
    const float u = 1 - t;
    return model::Point{u * u * (c1.x - p0.x) + 2 * u * t * (c2.x - c1.x) + t * t * (p3.x - c2.x),
                         u * u * (c1.y - p0.y) + 2 * u * t * (c2.y - c1.y) + t * t * (p3.y - c2.y)};
  };
  for (int i = 0; i < kPieces; ++i) {
    const float t0 = static_cast<float>(i) / kPieces, t1 = static_cast<float>(i + 1) / kPieces;
    const model::Point a = at(t0), b = at(t1), da = tangent(t0), db = tangent(t1);
    // With quarters, h = 0.375. Since the tangent is a third of the derivative, moving h along it
    // equals moving half the piece's parameter span along the curve's real tangent.
    const float h = (t1 - t0) * 3 / 2;  // each end's tangent reaches half way
    // The control point: the mean of the two ends' tangent lines' points at half the piece.
    const model::Point control{(a.x + da.x * h + b.x - db.x * h) / 2, (a.y + da.y * h + b.y - db.y * h) / 2};
    // The piece's start is not pushed, because it is the previous piece's end or the pen.
    out.push_back({control, b, true});
  }
}

}  // namespace

FontFamily fontFamilyOf(std::string_view utf8Name) {
  const std::u32string folded = foldName(utf8Name);
  if (const ChineseFace* f = chineseFaceOf(folded)) return f->family;
  if (folded == U"serif" || folded == U"timesnewroman" || folded == U"times" || folded == U"georgia")
    return FontFamily::Serif;
  if (folded == U"typewriter" || folded == U"couriernew" || folded == U"courier" ||
      folded == U"monospace" || folded == U"lucidaconsole")
    return FontFamily::Mono;
  return FontFamily::Sans;
}

std::vector<std::string> fontFacesFor(std::string_view utf8Name) {
  std::vector<std::string> faces;
  const std::u32string folded = foldName(utf8Name);
  // Names like "_serif" stand for generic families: they fold to "serif", and only the family's
  // faces are tried.
  const bool generic = !utf8Name.empty() && utf8Name[0] == '_';
  if (!generic) addFace(faces, std::string(utf8Name));
  // For "宋体" the list becomes 宋体, SimSun, Times New Roman, NSimSun, WenQuanYi Zen Hei.
  if (const ChineseFace* f = chineseFaceOf(folded))
    for (const char32_t* face : f->faces) addFace(faces, encodeUtf8(face));
  static const char32_t* const kSans[] = {U"Arial", U"SimSun", U"Microsoft YaHei", U"SimHei"};
  static const char32_t* const kSerif[] = {U"Times New Roman", U"SimSun", U"NSimSun"};
  static const char32_t* const kMono[] = {U"Courier New", U"NSimSun", U"WenQuanYi Zen Hei Mono",
                                          U"SimSun"};
  switch (fontFamilyOf(utf8Name)) {
    case FontFamily::Sans: for (auto f : kSans) addFace(faces, encodeUtf8(f)); break;
    case FontFamily::Serif: for (auto f : kSerif) addFace(faces, encodeUtf8(f)); break;
    case FontFamily::Mono: for (auto f : kMono) addFace(faces, encodeUtf8(f)); break;
  }
  addFace(faces, "WenQuanYi Zen Hei");
  return faces;
}

bool sameFontName(std::string_view a, std::string_view b) { return foldName(a) == foldName(b); }

std::string encodeUtf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) {
    // Surrogates and values past U+10FFFF are written as U+FFFD; U+00E9 gives C3 A9.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

model::Shape glyphShape(const GlyphOutline& outline) {
  model::Shape shape;
  shape.fills.resize(1);
  model::Path* path = nullptr;
  model::Point pen;
  auto close = [&] {
    // Closes a contour with a straight segment back to its start, unless the pen is already there.
    if (path && !path->segments.empty() && !(pen == path->start)) path->segments.push_back({{}, path->start, false});
  };
  for (const OutlineStep& s : outline.steps) {
    // A drawing step before any Move opens a contour at the pen, which starts default-constructed.
    if (s.kind == OutlineStep::Move || !path) {
      close();
      shape.paths.emplace_back();
      path = &shape.paths.back();
      path->fill1 = 1;
      path->start = s.kind == OutlineStep::Move ? s.p[0] : pen;
      pen = path->start;
      if (s.kind == OutlineStep::Move) continue;
    }
    switch (s.kind) {
      case OutlineStep::Line: path->segments.push_back({{}, s.p[0], false}); pen = s.p[0]; break;
      case OutlineStep::Quad: path->segments.push_back({s.p[0], s.p[1], true}); pen = s.p[1]; break;
      case OutlineStep::Cubic: appendCubic(path->segments, pen, s.p[0], s.p[1], s.p[2]); pen = s.p[2]; break;
      case OutlineStep::Move: break;
    }
  }
  close();
  // Contours with no segments, such as a Move followed by another Move, are dropped.
  std::erase_if(shape.paths, [](const model::Path& p) { return p.segments.empty(); });
  return shape;
}

GlyphOutlineCache::GlyphOutlineCache(std::shared_ptr<GlyphOutlines> source, std::size_t maxGlyphs)
    : source_(std::move(source)), maxGlyphs_(std::max<std::size_t>(maxGlyphs, 1)) {}

std::size_t GlyphOutlineCache::KeyHash::operator()(const Key& k) const {
  std::size_t h = std::hash<std::string>()(k.font.name);
  // The code point and the bold and italic bits are packed, multiplied by a constant to spread
  // them, and xored into the name's hash.
  h ^= (static_cast<std::size_t>(k.cp) << 2 | k.font.bold << 1 | k.font.italic) * 0x9E3779B97F4A7C15ull;
  return h;
}

std::optional<GlyphOutline> GlyphOutlineCache::outline(const FontRequest& font, char32_t cp) {
  Key key{font, cp};
  {
    std::lock_guard lock(mutex_);
    auto it = index_.find(key);
    if (it != index_.end()) {
      recent_.splice(recent_.begin(), recent_, it->second);
      return it->second->second;
    }
  }
  // The provider runs unlocked so other threads' lookups are not held up. A nullopt is cached too,
  // so a missing glyph is asked for only once.
  std::optional<GlyphOutline> glyph = source_ ? source_->outline(font, cp) : std::nullopt;
  std::lock_guard lock(mutex_);
  if (index_.count(key)) return glyph;  // another thread got there first
  recent_.emplace_front(key, glyph);
  index_.emplace(std::move(key), recent_.begin());
  // Evicts from the back, the least recently used.
  while (recent_.size() > maxGlyphs_) {
    index_.erase(recent_.back().first);
    recent_.pop_back();
  }
  return glyph;
}

FontMetrics GlyphOutlineCache::metrics(const FontRequest& font) {
  {
    std::lock_guard lock(mutex_);
    for (const auto& [f, m] : metrics_)
      if (f == font) return m;
  }
  FontMetrics m = source_ ? source_->metrics(font) : FontMetrics{};
  std::lock_guard lock(mutex_);
  constexpr std::size_t kMaxFonts = 64;
  // Metrics stay in insertion order, and at 64 the oldest is dropped whether or not it was used
  // lately.
  if (metrics_.size() >= kMaxFonts) metrics_.erase(metrics_.begin());
  metrics_.emplace_back(font, m);
  return m;
}

std::size_t GlyphOutlineCache::size() const {
  std::lock_guard lock(mutex_);
  // Counts cached outlines, misses included.
  return recent_.size();
}

}  // namespace swf
