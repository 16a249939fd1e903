// render_bench
//
// Draws representative frames at 789x502 with our renderer and with cairo, both in this run, and
// prints our time over cairo's per frame (below 1: we are faster); then a real movie of the
// corpus, every frame of it, the same way. Cairo gets the same paths,
// flattened by our flattener into polygons (fills, even-odd) or polylines (strokes, which cairo
// strokes itself), the same gradients as cairo patterns, and the same bitmap as a cairo surface
// pattern with the matching filter and extend mode.
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>
#include <random>
#include <vector>

#include "swf/player/dictionary.h"
#include "swf/player/player.h"
#include "swf/player/view.h"
#include "swf/render/flatten.h"
#include "swf/render/renderer.h"
#include "swf_writer/swf_writer.h"

namespace {

using namespace swf::render;
using Clock = std::chrono::steady_clock;

constexpr int kW = 789, kH = 502;
const Matrix kTwipsToPixels{1.0 / 20, 0, 0, 1.0 / 20, 0, 0};

// Seconds per call of a and of b: rounds of each alternate, so a machine busy with other work
// slows both alike; the best round of each counts.
template <class A, class B>
std::pair<double, double> timeSideBySide(A&& a, B&& b) {
  auto calls = [](auto& f) {
    int reps = 1;
    while (true) {
      auto t0 = Clock::now();
      for (int i = 0; i < reps; ++i) f();
      if (std::chrono::duration<double>(Clock::now() - t0).count() > 0.05 || reps >= (1 << 16)) return reps;
      reps *= 2;
    }
  };
  const int repsA = calls(a), repsB = calls(b);
  auto round = [](auto& f, int reps) {
    auto t0 = Clock::now();
    for (int i = 0; i < reps; ++i) f();
    return std::chrono::duration<double>(Clock::now() - t0).count() / reps;
  };
  double bestA = 1e30, bestB = 1e30;
  for (int r = 0; r < 9; ++r) {
    bestA = std::min(bestA, round(a, repsA));
    bestB = std::min(bestB, round(b, repsB));
  }
  return {bestA, bestB};
}

Point tw(double x, double y) { return {static_cast<float>(x * 20), static_cast<float>(y * 20)}; }

struct Frame {
  const char* name;
  std::vector<Shape> shapes;
};

Path polygonPath(const std::vector<std::pair<double, double>>& pts, std::uint32_t fill1) {
  Path p;
  p.fill1 = fill1;
  p.start = tw(pts[0].first, pts[0].second);
  for (std::size_t i = 1; i <= pts.size(); ++i) {
    const auto& q = pts[i % pts.size()];
    p.segments.push_back({{}, tw(q.first, q.second), false});
  }
  return p;
}

// A disc of eight quadratic arcs.
Path discPath(double cx, double cy, double r, std::uint32_t fill1) {
  Path p;
  p.fill1 = fill1;
  const double k = r / std::cos(M_PI / 8);
  p.start = tw(cx + r, cy);
  for (int i = 0; i < 8; ++i) {
    const double a1 = M_PI / 4 * (i + 1), am = M_PI / 4 * (i + 0.5);
    p.segments.push_back({tw(cx + k * std::cos(am), cy + k * std::sin(am)),
                          tw(cx + r * std::cos(a1), cy + r * std::sin(a1)), true});
  }
  return p;
}

Frame manySmallShapes() {
  Frame f{"many small shapes (3000)", {}};
  std::mt19937 rng(1);
  std::uniform_real_distribution<double> x(0, kW), y(0, kH), s(3, 18), c(0, 255);
  for (int i = 0; i < 3000; ++i) {
    Shape shape;
    FillStyle fill;
    fill.color = {static_cast<std::uint8_t>(c(rng)), static_cast<std::uint8_t>(c(rng)),
                  static_cast<std::uint8_t>(c(rng)), static_cast<std::uint8_t>(i % 3 ? 255 : 160)};
    shape.fills = {fill};
    const double cx = x(rng), cy = y(rng), r = s(rng);
    if (i % 2) {
      shape.paths = {discPath(cx, cy, r, 1)};
    } else {
      shape.paths = {polygonPath({{cx - r, cy + r}, {cx + r, cy + r * 0.7}, {cx, cy - r}}, 1)};
    }
    f.shapes.push_back(shape);
  }
  return f;
}

Frame largeGradients() {
  Frame f{"large gradients (8 layers)", {}};
  for (int i = 0; i < 8; ++i) {
    Shape shape;
    FillStyle fill;
    fill.kind = i % 2 ? FillKind::RadialGradient : FillKind::LinearGradient;
    fill.stops = {{0, {255, 0, 0, 255}}, {128, {0, 255, 0, 200}}, {255, {0, 0, 255, 255}}};
    const double scale = (300.0 + 40 * i) * 20 / 32768, rot = 0.3 * i;
    fill.matrix = {scale * std::cos(rot), scale * std::sin(rot), -scale * std::sin(rot),
                   scale * std::cos(rot), 394.0 * 20, 251.0 * 20};
    shape.fills = {fill};
    if (i % 2) {
      shape.paths = {discPath(394, 251, 240 + 5 * i, 1)};
    } else {
      shape.paths = {polygonPath({{10.0 * i, 5.0 * i}, {kW - 7.0 * i, 3.0 * i}, {kW - 4.0 * i, kH - 6.0 * i}, {2.0 * i, kH - 2.0 * i}}, 1)};
    }
    f.shapes.push_back(shape);
  }
  return f;
}

Frame longStrokes() {
  Frame f{"long strokes (150 curves)", {}};
  std::mt19937 rng(2);
  std::uniform_real_distribution<double> x(-50, kW + 50), y(-50, kH + 50), c(0, 255);
  for (int i = 0; i < 150; ++i) {
    Shape shape;
    LineStyle line;
    line.width = static_cast<std::uint16_t>(20 * (1 + i % 5));
    line.color = {static_cast<std::uint8_t>(c(rng)), static_cast<std::uint8_t>(c(rng)),
                  static_cast<std::uint8_t>(c(rng)), 255};
    shape.lines = {line};
    Path p;
    p.line = 1;
    p.start = tw(x(rng), y(rng));
    for (int k = 0; k < 6; ++k) p.segments.push_back({tw(x(rng), y(rng)), tw(x(rng), y(rng)), k % 2 == 0});
    shape.paths = {p};
    f.shapes.push_back(shape);
  }
  return f;
}

// A tiled picture where neighbouring regions of one shape share their edges (each cell's edges
// carry a fill on both sides), as drawings from an authoring tool do.
// The bitmaps of the bitmap frames: 400x300, a smooth picture with some detail, as a photo;
// opaque, and the same with an alpha that falls off towards its edges.
constexpr int kBitmapW = 400, kBitmapH = 300;
constexpr std::uint16_t kBitmapId = 1, kTranslucentId = 2;

struct BenchBitmaps final : BitmapSource {
  std::vector<std::uint32_t> pixels, translucent;
  BitmapView view, translucentView;
  BenchBitmaps() : pixels(static_cast<std::size_t>(kBitmapW) * kBitmapH), translucent(pixels.size()) {
    for (int y = 0; y < kBitmapH; ++y) {
      for (int x = 0; x < kBitmapW; ++x) {
        const auto r = static_cast<std::uint32_t>(128 + 127 * std::sin(x * 0.05));
        const auto g = static_cast<std::uint32_t>(128 + 127 * std::cos(y * 0.07));
        const auto b = static_cast<std::uint32_t>((x * y) & 255);
        const std::size_t i = static_cast<std::size_t>(y) * kBitmapW + x;
        pixels[i] = 0xFF000000u | r << 16 | g << 8 | b;
        const auto a = static_cast<std::uint32_t>(255 * std::min(1.0, std::min({x, y, kBitmapW - 1 - x, kBitmapH - 1 - y}) / 60.0));
        translucent[i] = a << 24 | (r * a / 255) << 16 | (g * a / 255) << 8 | (b * a / 255);
      }
    }
    view = {pixels.data(), kBitmapW, kBitmapH, true};
    translucentView = {translucent.data(), kBitmapW, kBitmapH, false};
  }
  const BitmapView* bitmap(std::uint16_t id) const override {
    return id == kBitmapId ? &view : id == kTranslucentId ? &translucentView : nullptr;
  }
};

// One shape filled by one bitmap: `bitmapToTwips` places the bitmap (20 twips per bitmap pixel
// draws it 1:1), `outline` is the shape in view pixels.
Frame bitmapFrame(const char* name, std::uint16_t id, const Matrix& bitmapToTwips, bool repeat, bool smooth,
                  const std::vector<std::pair<double, double>>& outline) {
  Frame f{name, {}};
  Shape shape;
  FillStyle fill;
  fill.kind = FillKind::Bitmap;
  fill.bitmapId = id;
  fill.bitmapRepeat = repeat;
  fill.bitmapSmooth = smooth;
  fill.matrix = bitmapToTwips;
  shape.fills = {fill};
  shape.paths = {polygonPath(outline, 1)};
  f.shapes.push_back(shape);
  return f;
}

const std::vector<std::pair<double, double>> kWholeView = {{0, 0}, {kW, 0}, {kW, kH}, {0, kH}};

// The bitmap's own rectangle through `m` (bitmap pixels to view pixels).
std::vector<std::pair<double, double>> bitmapOutline(const Matrix& m) {
  std::vector<std::pair<double, double>> out;
  for (auto [u, v] : {std::pair{0, 0}, {kBitmapW, 0}, {kBitmapW, kBitmapH}, {0, kBitmapH}}) {
    out.push_back({m.a * u + m.c * v + m.tx, m.b * u + m.d * v + m.ty});
  }
  return out;
}

// Bitmap pixels to view pixels turned by `degrees`, scaled, its centre at the view's centre.
Matrix turnedBitmap(double degrees, double scale) {
  const double r = degrees * M_PI / 180, c = std::cos(r) * scale, s = std::sin(r) * scale;
  const double cx = kBitmapW / 2.0, cy = kBitmapH / 2.0;
  return {c, s, -s, c, kW / 2.0 - (c * cx - s * cy), kH / 2.0 - (s * cx + c * cy)};
}

Matrix toTwips(const Matrix& pixels) {
  return {20 * pixels.a, 20 * pixels.b, 20 * pixels.c, 20 * pixels.d, 20 * pixels.tx, 20 * pixels.ty};
}

// The bitmap frames: a slideshow's whole-view picture stretched and smoothed, a photo placed at
// its own size, tiles repeating at their own size and scaled, a turned photo, turned tiles, and
// a translucent picture stretched.
std::vector<Frame> bitmapFrames() {
  const Matrix stretch{20.0 * kW / kBitmapW, 0, 0, 20.0 * kH / kBitmapH, 0, 0};
  const Matrix placed{1, 0, 0, 1, 150, 100};
  const Matrix turned = turnedBitmap(20, 1.3);
  return {
      bitmapFrame("full-view bitmap, stretched, smoothed", kBitmapId, stretch, false, true, kWholeView),
      bitmapFrame("full-view bitmap 1:1, repeating", kBitmapId, Matrix{20, 0, 0, 20, 0, 0}, true, false, kWholeView),
      bitmapFrame("bitmap 1:1 at a pixel offset, smoothed", kBitmapId, toTwips(placed), false, true, bitmapOutline(placed)),
      bitmapFrame("full-view tiles at 0.75, smoothed", kBitmapId, Matrix{15, 0, 0, 15, 33, 47}, true, true, kWholeView),
      bitmapFrame("bitmap turned 20 degrees, smoothed", kBitmapId, toTwips(turned), false, true, bitmapOutline(turned)),
      bitmapFrame("full-view tiles turned, nearest", kBitmapId, toTwips(turnedBitmap(-35, 0.8)), true, false, kWholeView),
      bitmapFrame("translucent bitmap stretched, smoothed", kTranslucentId, stretch, false, true, kWholeView),
  };
}

const BenchBitmaps& benchBitmaps() {
  static const BenchBitmaps bitmaps;
  return bitmaps;
}

Frame sharedEdgeRegions() {
  Frame f{"one shape, 1200 regions sharing edges", {}};
  Shape shape;
  const int cols = 40, rows = 30;
  for (int i = 0; i < cols * rows; ++i) {
    FillStyle fill;
    fill.color = {static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(i * 13),
                  static_cast<std::uint8_t>(i * 29), 255};
    shape.fills.push_back(fill);
  }
  const double cw = static_cast<double>(kW) / cols, ch = static_cast<double>(kH) / rows;
  auto cell = [&](int cx, int cy) -> std::uint32_t {
    return cx < 0 || cy < 0 || cx >= cols || cy >= rows ? 0 : 1 + cy * cols + cx;
  };
  // Vertical edges, walking down: left cell is fill1 (right of travel in y-down? either way
  // the fills are the two sides), right cell fill0.
  for (int cx = 0; cx <= cols; ++cx) {
    for (int cy = 0; cy < rows; ++cy) {
      Path p;
      p.fill0 = cell(cx, cy);
      p.fill1 = cell(cx - 1, cy);
      p.start = tw(cx * cw, cy * ch);
      p.segments = {{tw(cx * cw + 4, (cy + 0.5) * ch), tw(cx * cw, (cy + 1) * ch), true}};
      shape.paths.push_back(p);
    }
  }
  for (int cy = 0; cy <= rows; ++cy) {
    for (int cx = 0; cx < cols; ++cx) {
      Path p;
      p.fill0 = cell(cx, cy - 1);
      p.fill1 = cell(cx, cy);
      p.start = tw(cx * cw, cy * ch);
      p.segments = {{{}, tw((cx + 1) * cw, cy * ch), false}};
      shape.paths.push_back(p);
    }
  }
  f.shapes.push_back(shape);
  return f;
}

Rgba transformed(Rgba c, const ColorTransform& t) {
  auto channel = [](std::uint8_t v, float m, float a) {
    return static_cast<std::uint8_t>(std::clamp(v * m + a, 0.0f, 255.0f));
  };
  return {channel(c.r, t.mr, t.ar), channel(c.g, t.mg, t.ag), channel(c.b, t.mb, t.ab), channel(c.a, t.ma, t.aa)};
}

void setCairoSource(cairo_t* cr, const FillStyle& fill, const Matrix& toPixels, const ColorTransform& color,
                    cairo_pattern_t*& pattern) {
  if (fill.kind == FillKind::Bitmap) {
    // Cairo's ARGB32 is the same premultiplied 0xAARRGGBB layout as ours.
    const BitmapView& b = *benchBitmaps().bitmap(fill.bitmapId);
    cairo_surface_t* image = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(b.pixels)),
        CAIRO_FORMAT_ARGB32, kBitmapW, kBitmapH, kBitmapW * 4);
    pattern = cairo_pattern_create_for_surface(image);
    cairo_surface_destroy(image);
    cairo_pattern_set_filter(pattern, fill.bitmapSmooth ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
    cairo_pattern_set_extend(pattern, fill.bitmapRepeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
    const Matrix m = toPixels * fill.matrix;
    cairo_matrix_t cm = {m.a, m.b, m.c, m.d, m.tx, m.ty};
    cairo_matrix_invert(&cm);
    cairo_pattern_set_matrix(pattern, &cm);
    cairo_set_source(cr, pattern);
    return;
  }
  if (fill.kind == FillKind::Solid) {
    const Rgba c = transformed(fill.color, color);
    cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
    return;
  }
  pattern = fill.kind == FillKind::LinearGradient
                ? cairo_pattern_create_linear(-16384, 0, 16384, 0)
                : cairo_pattern_create_radial(0, 0, 0, 0, 0, 16384);
  for (const GradientStop& s : fill.stops) {
    const Rgba c = transformed(s.color, color);
    cairo_pattern_add_color_stop_rgba(pattern, s.ratio / 255.0, c.r / 255.0, c.g / 255.0, c.b / 255.0,
                                      c.a / 255.0);
  }
  const Matrix m = toPixels * fill.matrix;
  cairo_matrix_t cm = {m.a, m.b, m.c, m.d, m.tx, m.ty};
  cairo_matrix_invert(&cm);
  cairo_pattern_set_matrix(pattern, &cm);
  cairo_set_source(cr, pattern);
}

// Cairo draws every fill of the shape as its own even-odd polygon set, then the strokes.
void drawWithCairo(cairo_t* cr, const Shape& shape, const Matrix& toPixels = kTwipsToPixels,
                   const ColorTransform& color = {}) {
  const VisibleArea area{0, 0, kW, kH};
  for (std::size_t f = 1; f <= shape.fills.size(); ++f) {
    bool any = false;
    for (const Path& p : shape.paths) {
      if ((p.fill0 == f) == (p.fill1 == f)) continue;
      const Vec s = swf::render::toPixels(toPixels, p.start);
      cairo_move_to(cr, s.x, s.y);
      flattenSegments(p, toPixels, area, [&](Vec v, bool) {
        cairo_line_to(cr, v.x, v.y);
        return true;
      });
      any = true;
    }
    if (!any) continue;
    cairo_pattern_t* pattern = nullptr;
    setCairoSource(cr, shape.fills[f - 1], toPixels, color, pattern);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(cr);
    if (pattern) cairo_pattern_destroy(pattern);
  }
  for (const Path& p : shape.paths) {
    if (p.line == 0) continue;
    const LineStyle& l = shape.lines[p.line - 1];
    const Vec s = swf::render::toPixels(toPixels, p.start);
    cairo_move_to(cr, s.x, s.y);
    flattenSegments(p, toPixels, area, [&](Vec v, bool) {
        cairo_line_to(cr, v.x, v.y);
        return true;
      });
    const Rgba c = transformed(l.color, color);
    cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
    const double scale = std::sqrt(std::abs(toPixels.a * toPixels.d - toPixels.b * toPixels.c));
    cairo_set_line_width(cr, std::max(1.0, l.width * scale));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
  }
}

// One shape as the player draws it in a frame: where and in what colours.
struct Placed {
  Shape shape;
  Matrix toPixels;
  ColorTransform color;
};

// The shapes of a display list, sprites walked into, as the player draws them. Masks, filters,
// blend modes and buttons are counted, not collected: the comparison holds for movies without.
void collectShapes(const swf::DisplayList& list, swf::Dictionary& dictionary, const Matrix& toPixels,
                   const ColorTransform& color, std::vector<Placed>& out, int& skipped, unsigned nesting = 0) {
  for (const auto& [depth, object] : list) {
    if (!object.visible) continue;
    if (object.clipDepth || object.blendMode > 2 || object.filters) {
      ++skipped;
      continue;
    }
    const Matrix m = toPixels * object.matrix;
    const ColorTransform c = color * object.colorTransform;
    if (object.sprite) {
      if (nesting < 16) collectShapes(object.sprite->displayList(), dictionary, m, c, out, skipped, nesting + 1);
    } else if (dictionary.kind(object.characterId) == swf::CharacterKind::Button) {
      ++skipped;
    } else if (const Shape* shape = dictionary.shape(object.characterId, object.ratio)) {
      out.push_back({*shape, m, c});
    }
  }
}

// Mean absolute difference per channel, 0..255, between our surface and cairo's.
double meanDifference(const Surface& ours, cairo_surface_t* theirs) {
  cairo_surface_flush(theirs);
  const auto* theirPixels = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(theirs));
  const int theirStride = cairo_image_surface_get_stride(theirs) / 4;
  double diff = 0;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const std::uint32_t a = ours.pixel(x, y), b = theirPixels[y * theirStride + x];
      for (int sh = 0; sh < 32; sh += 8) diff += std::abs(static_cast<int>((a >> sh) & 255) - static_cast<int>((b >> sh) & 255));
    }
  }
  return diff / (4.0 * kW * kH);
}

// A real movie drawn whole, frame by frame, at 789x502 (ShowAll): the shapes of every frame
// drawn by our rasterizer and by cairo, and the same frames played through by the player
// (timelines stepped, display lists walked, drawn) over cairo's time for the shapes alone.
void benchMovie(const std::string& path, cairo_t* cr, cairo_surface_t* theirs, double& logSum, int& lines) {
  auto loaded = swf::Player::loadFile(path);
  if (!loaded) {
    std::printf("corpus movie skipped: %s cannot be read\n", path.c_str());
    return;
  }
  swf::Player& player = **loaded;
  const swf::View view{kW, kH, swf::ScaleMode::ShowAll, {}};
  const Matrix toPixels = swf::stageToView(player.movie().header.frameRect, view);
  swf::Dictionary dictionary(player.movie(), {}, {});
  const std::uint32_t frames = player.totalFrames();
  std::vector<std::vector<Placed>> shapes(frames);
  int skipped = 0;
  player.rewind();
  for (std::uint32_t f = 0; f < frames; ++f) {
    collectShapes(player.displayList(), dictionary, toPixels, {}, shapes[f], skipped);
    player.step();
  }
  std::size_t count = 0;
  for (const auto& frame : shapes) count += frame.size();
  const std::string name = path.substr(path.find_last_of('/') + 1);
  std::printf("%s: %u frames, %zu shapes drawn%s\n", name.c_str(), frames, count,
              skipped ? " (masks, filters, blends or buttons left out of the comparison)" : "");

  Surface ours(kW, kH);
  Renderer renderer;
  auto cairoMovie = [&] {
    for (const auto& frame : shapes) {
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_paint(cr);
      for (const Placed& p : frame) drawWithCairo(cr, p.shape, p.toPixels, p.color);
      cairo_surface_flush(theirs);
    }
  };
  const auto [tShapes, tCairo] = timeSideBySide(
      [&] {
        for (const auto& frame : shapes) {
          ours.fill(0xFFFFFFFF);
          for (const Placed& p : frame) renderer.drawShape(ours, p.shape, p.toPixels, p.color);
        }
      },
      cairoMovie);
  const double diff = meanDifference(ours, theirs);
  Surface played;
  const auto [tPlayer, tCairo2] = timeSideBySide(
      [&] {
        player.rewind();
        for (std::uint32_t f = 0; f < frames; ++f) {
          player.draw(played, view);
          player.step();
        }
      },
      cairoMovie);
  const double perFrame = 1e3 / frames;
  std::printf("%-40s %10.3f %10.3f %8.2f %10.3f\n", "  its shapes, per frame", tShapes * perFrame,
              tCairo * perFrame, tShapes / tCairo, diff);
  std::printf("%-40s %10.3f %10.3f %8.2f\n", "  played through by the player, per frame", tPlayer * perFrame,
              tCairo2 * perFrame, tPlayer / tCairo2);
  logSum += std::log(tShapes / tCairo);
  ++lines;
}

// Small objects drawn by the player with effects, over the same objects drawn plain: the cost of
// a filter, a blend mode or a mask should follow the area it covers, not the view's.
enum class Effect { Plain, Blurred, Blended, Masked };

swfwrite::Bytes effectMovie(Effect effect, int objects) {
  namespace sw = swfwrite;
  sw::SwfBuilder b;
  b.xmax = kW * 20;
  b.ymax = kH * 20;
  sw::ShapeBuilder square(3, sw::Styles{{sw::Fill::solid({200, 60, 30, 255})}, {}});
  square.select(1, 0, 0).rectangle(0, 0, 80, 80);  // 4x4 pixels
  b.defineShape(1, square, 0, 80, 0, 80);
  sw::ShapeBuilder maskSquare(3, sw::Styles{{sw::Fill::solid({0, 0, 0, 255})}, {}});
  maskSquare.select(1, 0, 0).rectangle(-20, -20, 100, 100);
  b.defineShape(2, maskSquare, -20, 100, -20, 100);
  std::uint16_t depth = 1;
  for (int i = 0; i < objects; ++i) {
    const auto x = static_cast<std::int32_t>((37 + (i * 97) % (kW - 80)) * 20);
    const auto y = static_cast<std::int32_t>((29 + (i * 61) % (kH - 60)) * 20);
    if (effect == Effect::Masked) {
      sw::Place mask;
      mask.depth = depth++;
      mask.character = 2;
      mask.matrix = sw::Matrix::translate(x, y);
      mask.clipDepth = depth;
      b.placeObject3(mask);
    }
    sw::Place p;
    p.depth = depth++;
    p.character = 1;
    p.matrix = sw::Matrix::translate(x, y);
    if (effect == Effect::Blurred) p.filters = sw::filter::list({sw::filter::blur(4, 4, 1)});
    if (effect == Effect::Blended) p.blendMode = 3;  // multiply
    b.placeObject3(p);
  }
  b.showFrame().end();
  return b.fws();
}

// Seconds per call, the best of several rounds.
template <class F>
double timeBest(F&& f) {
  int reps = 1;
  while (true) {
    auto t0 = Clock::now();
    for (int i = 0; i < reps; ++i) f();
    if (std::chrono::duration<double>(Clock::now() - t0).count() > 0.05 || reps >= (1 << 16)) break;
    reps *= 2;
  }
  double best = 1e30;
  for (int r = 0; r < 7; ++r) {
    auto t0 = Clock::now();
    for (int i = 0; i < reps; ++i) f();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count() / reps);
  }
  return best;
}

double effectFrameTime(Effect effect, int objects) {
  const swfwrite::Bytes bytes = effectMovie(effect, objects);
  auto loaded = swf::Player::load(bytes);
  if (!loaded) return 0;
  swf::Player& player = **loaded;
  const swf::View view{kW, kH, swf::ScaleMode::ShowAll, {}};
  Surface target;
  return timeBest([&] { player.draw(target, view); });
}

void benchEffects() {
  std::printf("\n%-40s %10s %10s\n", "player frame (789x502)", "ms", "/ plain");
  for (int objects : {10, 40}) {
    const double plain = effectFrameTime(Effect::Plain, objects);
    const std::pair<const char*, Effect> rows[] = {{"plain", Effect::Plain},
                                                   {"blurred", Effect::Blurred},
                                                   {"multiply blend", Effect::Blended},
                                                   {"each under its own mask", Effect::Masked}};
    for (const auto& [name, effect] : rows) {
      const double t = effect == Effect::Plain ? plain : effectFrameTime(effect, objects);
      const std::string label = std::to_string(objects) + " 4x4 objects, " + name;
      std::printf("%-40s %10.3f %10.2f\n", label.c_str(), t * 1e3, t / plain);
    }
  }
}

// A complex clip that never changes inside (400 small polygons with curved edges), moved across
// the stage by whole pixels frame after frame: cached as a bitmap it is drawn once, else each
// frame rasterises all of it.
swfwrite::Bytes movingClipMovie(bool cacheAsBitmap, int frames) {
  namespace sw = swfwrite;
  sw::SwfBuilder b;
  b.xmax = kW * 20;
  b.ymax = kH * 20;
  b.frameCount = static_cast<std::uint16_t>(frames);
  sw::Tags clip;
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> pos(0, 300 * 20), size(4 * 20, 24 * 20), channel(0, 255);
  for (std::uint16_t i = 0; i < 400; ++i) {
    const sw::Rgba color{static_cast<std::uint8_t>(channel(rng)), static_cast<std::uint8_t>(channel(rng)),
                         static_cast<std::uint8_t>(channel(rng)), 255};
    sw::ShapeBuilder shape(3, sw::Styles{{sw::Fill::solid(color)}, {}});
    const int x = pos(rng), y = pos(rng), r = size(rng);
    shape.select(1, 0, 0).moveTo(x, y).curveTo(x + r, y - r / 2, x + r, y).lineTo(x + r / 2, y + r).lineTo(x, y);
    b.defineShape(static_cast<std::uint16_t>(10 + i), shape, x, x + r, y - r, y + r);
    clip.place(static_cast<std::uint16_t>(10 + i), static_cast<std::uint16_t>(1 + i));
  }
  clip.showFrame().end();
  b.defineSprite(1, 1, clip);
  for (int f = 0; f < frames; ++f) {
    sw::Place p;
    p.depth = 1;
    p.matrix = sw::Matrix::translate((20 + 6 * f) * 20, (30 + 2 * f) * 20);
    if (f == 0) {
      p.character = 1;
      p.cacheAsBitmap = cacheAsBitmap;
      b.placeObject3(p);
    } else {
      p.move = true;
      b.placeObject2(p);
    }
    b.showFrame();
  }
  b.end();
  return b.fws();
}

// Seconds per frame played and drawn.
double movingClipFrameTime(bool cacheAsBitmap) {
  constexpr int kFrames = 60;
  auto loaded = swf::Player::load(movingClipMovie(cacheAsBitmap, kFrames));
  if (!loaded) return 0;
  swf::Player& player = **loaded;
  const swf::View view{kW, kH, swf::ScaleMode::ShowAll, {}};
  Surface target;
  return timeBest([&] {
           for (int f = 0; f < kFrames; ++f) {
             player.step();
             player.draw(target, view);
           }
         }) / kFrames;
}

void benchCachedClip() {
  const double plain = movingClipFrameTime(false), cached = movingClipFrameTime(true);
  std::printf("%-40s %10.3f %10.2f\n", "complex static clip moved, uncached", plain * 1e3, 1.0);
  std::printf("%-40s %10.3f %10.2f\n", "the same, cacheAsBitmap", cached * 1e3, cached / plain);
}

}  // namespace

// Usage: render_bench [movie.swf] [--only TEXT]; without a movie, the 48-frame animation of the
// corpus. --only times just the frames whose names hold TEXT (for profiling one of them).
int main(int argc, char** argv) {
  std::string moviePath = std::string(TL_CORPUS_DIR) + "/freehep/fhll_anim_48frames_24fps_fws.swf";
  std::string only;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--only" && i + 1 < argc) {
      only = argv[++i];
    } else {
      moviePath = argv[i];
    }
  }
  std::vector<Frame> frames = {manySmallShapes(), largeGradients(), longStrokes(), sharedEdgeRegions()};
  for (Frame& f : bitmapFrames()) frames.push_back(std::move(f));
  if (!only.empty()) {
    std::erase_if(frames, [&](const Frame& f) { return std::string(f.name).find(only) == std::string::npos; });
  }
  Surface ours(kW, kH);
  Renderer renderer;
  cairo_surface_t* theirs = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH);
  cairo_t* cr = cairo_create(theirs);
  std::printf("%-40s %10s %10s %8s %10s\n", "frame (789x502)", "ours ms", "cairo ms", "ratio", "mean diff");
  double logSum = 0;
  for (const Frame& f : frames) {
    const auto [t1, t2] = timeSideBySide(
        [&] {
          ours.fill(0xFFFFFFFF);
          for (const Shape& s : f.shapes) renderer.drawShape(ours, s, kTwipsToPixels, {}, &benchBitmaps());
        },
        [&] {
          cairo_set_source_rgb(cr, 1, 1, 1);
          cairo_paint(cr);
          for (const Shape& s : f.shapes) drawWithCairo(cr, s);
          cairo_surface_flush(theirs);
        });
    // How far the two pictures are apart.
    const double diff = meanDifference(ours, theirs);
    std::printf("%-40s %10.3f %10.3f %8.2f %10.3f\n", f.name, t1 * 1e3, t2 * 1e3, t1 / t2, diff);
    logSum += std::log(t1 / t2);
  }
  int lines = static_cast<int>(std::size(frames));
  if (!only.empty()) {
    cairo_destroy(cr);
    cairo_surface_destroy(theirs);
    return 0;
  }
  if (std::filesystem::exists(moviePath)) {
    benchMovie(moviePath, cr, theirs, logSum, lines);
  } else {
    std::printf("corpus movie skipped: %s is not there\n", moviePath.c_str());
  }
  std::printf("%-40s %10s %10s %8.2f\n", "geometric mean", "", "", std::exp(logSum / lines));
  benchEffects();
  benchCachedClip();
  cairo_destroy(cr);
  cairo_surface_destroy(theirs);
  return 0;
}
