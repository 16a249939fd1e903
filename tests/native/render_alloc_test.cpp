// Drawing a frame again allocates nothing: the renderer's buffers grow once and are reused.
// Counted by replacing the global allocation functions for this test program.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "render_shapes.h"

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

}  // namespace
