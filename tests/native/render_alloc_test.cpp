// Drawing a frame again allocates nothing: the renderer's buffers grow once and are reused.
// Counted by replacing the global allocation functions for this test program.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <new>

#include "player_movie_fixture.h"
#include "render_shapes.h"
#include "swf/render/blend.h"
#include "swf/render/filters.h"
#include "swf_writer/swf_writer.h"

namespace {
std::atomic<long> allocations{0};
}

// Every form of the plain allocation functions, so that each allocation is counted and each
// block is released by the matching function (malloc and free underneath all of them).
namespace {
void* counted(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}
}  // namespace

void* operator new(std::size_t size) {
  if (void* p = counted(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = counted(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return counted(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return counted(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using namespace render_test;
using swf::render::FillKind;
using swf::render::FillStyle;
using swf::render::LineStyle;
using swf::render::Renderer;
using swf::render::Surface;

TEST(RenderAllocation, ASecondFrameAllocatesNothing) {
  // A frame of a few shapes: solid and gradient fills sharing edges, curves, strokes.
  std::vector<Shape> frame;
  Shape a;
  a.fills = {solidFill(255, 0, 0), solidFill(0, 0, 255, 128)};
  a.paths = {closedPath(rect(5, 5, 60, 40), 0, 1), closedPath(circle(30, 25, 12), 1, 2)};
  frame.push_back(a);
  Shape b;
  FillStyle g;
  g.kind = FillKind::RadialGradient;
  g.stops = {{0, {255, 255, 0, 255}}, {255, {0, 128, 0, 255}}};
  g.matrix = Matrix{0.02, 0, 0, 0.02, 900, 700};
  b.fills = {g};
  LineStyle line;
  line.width = 60;
  b.lines = {line};
  b.paths = {closedPath(circle(45, 35, 20), 0, 1, 1)};
  frame.push_back(b);

  Surface s(96, 72);
  Renderer renderer;
  auto draw = [&] {
    s.fill(0xFFFFFFFF);
    for (const Shape& shape : frame) renderer.drawShape(s, shape, kTwipsToPixels);
  };
  draw();
  const std::uint32_t first = s.pixel(30, 25);
  const long before = allocations.load();
  draw();
  EXPECT_EQ(allocations.load() - before, 0);
  EXPECT_EQ(s.pixel(30, 25), first);
  EXPECT_NE(first, 0xFFFFFFFFu);  // something was drawn there
}

TEST(RenderAllocation, BitmapFillsAndLayerWorkAllocateNothingTheSecondTime) {
  // A smoothed repeating bitmap, a layer blended onto the frame through a mask, and each filter.
  struct OneBitmap final : swf::render::BitmapSource {
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(16 * 16, 0xFF336699);
    swf::render::BitmapView view{pixels.data(), 16, 16};
    const swf::render::BitmapView* bitmap(std::uint16_t id) const override {
      return id == 5 ? &view : nullptr;
    }
  } bitmaps;
  Shape shape;
  FillStyle f;
  f.kind = FillKind::Bitmap;
  f.bitmapId = 5;
  f.matrix = Matrix{30, 5, -5, 30, 100, 100};
  shape.fills = {f, solidFill(0, 0, 0)};
  shape.paths = {closedPath(circle(40, 30, 25), 0, 1), closedPath(rect(10, 10, 30, 30), 1, 2)};

  Surface frame(96, 72), layer(96, 72);
  Renderer renderer;
  swf::render::FilterWorkspace work;
  auto draw = [&] {
    frame.fill(0xFFFFFFFF);
    layer.fill(0);
    renderer.drawShape(layer, shape, kTwipsToPixels, {}, &bitmaps);
    swf::render::applyBlur(layer, {6, 6, 2}, work);
    swf::render::applyShadow(layer, {}, work);
    swf::render::applyGlow(layer, {}, work);
    swf::render::applyColorMatrix(layer, {});
    swf::render::compositeLayer(frame, layer, swf::render::BlendMode::Multiply);
  };
  draw();
  const std::uint32_t first = frame.pixel(40, 30);
  const long before = allocations.load();
  draw();
  EXPECT_EQ(allocations.load() - before, 0);
  EXPECT_EQ(frame.pixel(40, 30), first);
  EXPECT_NE(first, 0xFFFFFFFFu);
}

// A movie as they come: a root stopped on its first frame, a blurred and glowing clip that its
// script moves each frame, a multiply-blended shape, a shape under a mask and a button. Once
// every buffer has grown, playing and drawing its frames allocates nothing.
TEST(PlayerAllocation, SteadyFramesOfAScriptedFilteredMovieAllocateNothing) {
  using namespace player_movie;
  namespace sw = swfwrite;
  constexpr std::uint32_t kEnterFrame = 0x02;
  sw::SwfBuilder b = stage(2);
  defineRect(b, 1, sw::Rgba{200, 30, 30}, 10, 10, 30, 30);
  defineRect(b, 2, sw::Rgba{30, 30, 200}, 40, 40, 70, 70);
  sw::Tags inner;
  defineRect(inner, 3, sw::Rgba{30, 160, 30}, 0, 0, 15, 15);
  inner.place(3, 1).showFrame().end();
  b.defineSprite(20, 1, inner);
  b.defineButton2(10, {sw::ButtonPart{1, 1, 1, {}}, sw::ButtonPart{2, 2, 1, {}}, sw::ButtonPart{8, 1, 1, {}}},
                  {sw::ButtonCondition{1u << 3, 0, script("play")}});
  sw::Place blurred;
  blurred.depth = 1;
  blurred.character = 20;
  blurred.matrix = sw::Matrix::translate(20 * kPx, 50 * kPx);
  blurred.filters = sw::filter::list({sw::filter::blur(4, 4, 2), sw::filter::glow({255, 255, 0, 255}, 3, 3, 1, 1)});
  blurred.clipActions = {{kEnterFrame, 0, script("push \"\", 0, \"\", 0\ngetProperty\npush 1\nadd2\nsetProperty")}};
  sw::Place blended;
  blended.depth = 2;
  blended.character = 2;
  blended.blendMode = 3;  // multiply
  sw::Place mask;
  mask.depth = 3;
  mask.character = 1;
  mask.clipDepth = 4;
  sw::Place masked;
  masked.depth = 4;
  masked.character = 2;
  masked.matrix = sw::Matrix::translate(-25 * kPx, -25 * kPx);
  sw::Place button;
  button.depth = 5;
  button.character = 10;
  button.matrix = sw::Matrix::translate(50 * kPx, 0);
  b.placeObject3(blurred).placeObject3(blended).placeObject3(mask).placeObject3(masked).placeObject3(button);
  b.doAction({script("stop")}).showFrame();
  b.showFrame().end();
  auto loaded = swf::Player::load(b.fws());
  ASSERT_TRUE(loaded.ok());
  swf::Player& p = **loaded;
  swf::View view;
  view.width = view.height = 100;
  swf::render::Surface s;
  auto frame = [&] {
    p.step();
    p.draw(s, view);
  };
  for (int i = 0; i < 8; ++i) frame();
  const std::uint32_t before = s.pixel(50, 50);
  const double x = p.displayList().at(1).matrix.tx;
  const long start = allocations.load();
  for (int i = 0; i < 8; ++i) frame();
  EXPECT_EQ(allocations.load() - start, 0);
  EXPECT_EQ(p.displayList().at(1).matrix.tx, x + 8 * kPx) << "its script moved the clip a pixel a frame";
  EXPECT_EQ(s.pixel(50, 50), before) << "the blended square is drawn the same";
  EXPECT_NE(before & 0xFFFFFF, 0xFFFFFFu);
}

// A clip whose three frames place, move and remove shapes on both sides of its loop point: at
// each wrap the shape its last frame placed goes, the one its first frame placed comes back and
// the one both frames keep moves back. Once it has been round, its loops allocate nothing.
TEST(PlayerAllocation, ALoopingTimelineAllocatesNothingWhenItWraps) {
  using namespace player_movie;
  namespace sw = swfwrite;
  sw::SwfBuilder b = stage(1);
  defineRect(b, 4, sw::Rgba{200, 30, 30}, 0, 0, 20, 20);
  defineRect(b, 5, sw::Rgba{30, 30, 200}, 40, 0, 60, 20);
  defineRect(b, 6, sw::Rgba{30, 160, 30}, 70, 0, 90, 20);
  sw::Tags loop;
  sw::Place kept;
  kept.depth = 1;
  kept.character = 4;
  kept.matrix = sw::Matrix::translate(0, 0);
  sw::Place movedOn = kept;
  movedOn.character.reset();
  movedOn.move = true;
  movedOn.matrix = sw::Matrix::translate(10 * kPx, 0);
  loop.placeObject2(kept).place(5, 2).showFrame();
  loop.placeObject2(movedOn).removeObject2(2).showFrame();
  loop.place(6, 3).place(5, 2).showFrame().end();
  b.defineSprite(30, 3, loop);
  sw::Place clip;
  clip.depth = 1;
  clip.character = 30;
  clip.name = "loop";
  b.placeObject2(clip).doAction({script("stop")}).showFrame().end();
  auto loaded = swf::Player::load(b.fws());
  ASSERT_TRUE(loaded.ok());
  swf::Player& p = **loaded;
  swf::View view;
  view.width = view.height = 100;
  swf::render::Surface s;
  // What each frame shows at the kept shape's first place, the one that comes and goes, and the
  // last frame's.
  auto frame = [&] {
    p.step();
    p.draw(s, view);
    return std::array<std::uint32_t, 3>{s.pixel(5, 5), s.pixel(50, 10), s.pixel(80, 10)};
  };
  for (int i = 0; i < 5; ++i) frame();
  std::array<std::uint32_t, 3> cycle[3];
  for (auto& shown : cycle) shown = frame();
  EXPECT_NE(cycle[0], cycle[1]);
  EXPECT_NE(cycle[1], cycle[2]);
  EXPECT_NE(cycle[2], cycle[0]);
  std::array<std::uint32_t, 3> again[6];
  const long start = allocations.load();
  for (auto& shown : again) shown = frame();
  EXPECT_EQ(allocations.load() - start, 0);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(again[i], cycle[i % 3]) << "frame " << i;
}

}  // namespace
