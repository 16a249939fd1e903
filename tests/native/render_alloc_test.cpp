// Drawing a frame again allocates nothing: the renderer's buffers grow once and are reused.
// Counted by replacing the global allocation functions for this test program.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "render_shapes.h"
#include "swf/render/blend.h"
#include "swf/render/filters.h"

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

  Surface frame(96, 72), layer(96, 72), mask(96, 72);
  Renderer renderer;
  swf::render::FilterWorkspace work;
  auto draw = [&] {
    frame.fill(0xFFFFFFFF);
    layer.fill(0);
    mask.fill(0);
    renderer.drawShape(layer, shape, kTwipsToPixels, {}, &bitmaps);
    renderer.drawShape(mask, shape, kTwipsToPixels, {}, &bitmaps);
    swf::render::applyBlur(layer, {6, 6, 2}, work);
    swf::render::applyShadow(layer, {}, work);
    swf::render::applyGlow(layer, {}, work);
    swf::render::applyColorMatrix(layer, {});
    swf::render::applyMask(layer, mask);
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

}  // namespace
