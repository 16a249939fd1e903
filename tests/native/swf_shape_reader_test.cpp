// DefineShape 1-4 read into the drawing layer's shapes: edges, styles and their indices.
#include <gtest/gtest.h>

#include "swf/format/shape_reader.h"
#include "swf_writer/swf_writer.h"

namespace {

using swfwrite::Fill;
using swfwrite::Line;
using swfwrite::Rgba;
using swfwrite::ShapeBuilder;
using swfwrite::Styles;
namespace render = swf::render;

// Every shape is written with the id 7 and the bounds -100 to 2000 on both axes, and read under
// the builder's own tag code so version and tag agree; a failed read is reported and gives an
// empty shape, so the assertions after it fail instead of indexing into nothing.
render::Shape read(ShapeBuilder& b) {
  swfwrite::Bytes payload = b.payload(7, -100, 2000, -100, 2000);
  auto shape = swf::readShape(b.tagCode(), payload);
  EXPECT_TRUE(shape.ok()) << shape.error().message;
  return shape.ok() ? shape.value() : render::Shape{};
}

TEST(ShapeReader, EdgesOfEveryKindWithAbsoluteCoordinates) {
  ShapeBuilder b(1, Styles{{Fill::solid(Rgba{10, 20, 30})}, {}});
  // The path starts at (100,200), runs right to (1100,200), down to (1100,1200), curves through
  // the control (600,1800) to (100,1200) and closes at the start; index 0 means no style, so only
  // fill1 is set.
  b.select(0, 1, 0).moveTo(100, 200).lineTo(1100, 200).lineTo(1100, 1200).curveTo(600, 1800, 100, 1200).lineTo(100, 200);
  render::Shape s = read(b);
  EXPECT_EQ(s.bounds, (render::Bounds{-100, -100, 2000, 2000}));
  ASSERT_EQ(s.fills.size(), 1u);
  EXPECT_EQ(s.fills[0].kind, render::FillKind::Solid);
  EXPECT_EQ(s.fills[0].color, (render::Rgba{10, 20, 30, 255}));  // no alpha before DefineShape3
  ASSERT_EQ(s.paths.size(), 1u);
  const render::Path& p = s.paths[0];
  EXPECT_EQ(p.fill0, 0u);
  EXPECT_EQ(p.fill1, 1u);
  EXPECT_EQ(p.start, (render::Point{100, 200}));
  ASSERT_EQ(p.segments.size(), 4u);
  // A segment holds its control point, its absolute end point and whether it curves; straight
  // edges leave the control point at its default, so the reader turns the file's deltas into
  // absolute points.
  EXPECT_EQ(p.segments[0], (render::Segment{{}, {1100, 200}, false}));  // horizontal
  EXPECT_EQ(p.segments[1], (render::Segment{{}, {1100, 1200}, false}));  // vertical
  EXPECT_EQ(p.segments[2], (render::Segment{{600, 1800}, {100, 1200}, true}));
  EXPECT_EQ(p.segments[3].to, (render::Point{100, 200}));
}

// Version 4 writes the second line-style form, so caps, join, miter limit, scale flags, closing
// and a fill in place of a colour are all read back here.
TEST(ShapeReader, GradientsAndSecondLineForm) {
  Fill linear = Fill::gradient(Fill::Linear, swfwrite::Matrix{0.5, 0.25, -0.25, 0.5, 300, -40},
                               {{0, Rgba{255, 0, 0, 128}}, {128, Rgba{0, 255, 0}}, {255, Rgba{0, 0, 255}}});
  Fill focal = Fill::gradient(Fill::Focal, swfwrite::Matrix{}, {{0, Rgba{1, 2, 3}}, {255, Rgba{4, 5, 6}}});
  // Spread 1 and interpolation 1 are expected back as Reflect and LinearRgb.
  focal.spread = 1;
  focal.interpolation = 1;
  focal.focalPoint = -0.5;
  Line thick;
  thick.width = 200;
  // Caps 1 and 2 and join 2 are expected back as None, Square and Miter.
  thick.startCap = 1;
  thick.endCap = 2;
  thick.join = 2;
  thick.miterLimit = 2.5;
  thick.noHScale = true;
  thick.noClose = true;
  thick.fill = Fill::gradient(Fill::Radial, swfwrite::Matrix{}, {{0, Rgba{9, 9, 9}}});
  Line plain;
  plain.width = 1;
  plain.color = Rgba{1, 2, 3, 4};
  ShapeBuilder b(4, Styles{{linear, focal}, {thick, plain}});
  b.select(1, 2, 1).rectangle(0, 0, 100, 100);
  render::Shape s = read(b);

  ASSERT_EQ(s.fills.size(), 2u);
  EXPECT_EQ(s.fills[0].kind, render::FillKind::LinearGradient);
  EXPECT_EQ(s.fills[0].matrix, (render::Matrix{0.5, 0.25, -0.25, 0.5, 300, -40}));
  ASSERT_EQ(s.fills[0].stops.size(), 3u);
  EXPECT_EQ(s.fills[0].stops[0].color, (render::Rgba{255, 0, 0, 128}));
  EXPECT_EQ(s.fills[0].stops[1].ratio, 128);
  EXPECT_EQ(s.fills[1].kind, render::FillKind::FocalGradient);
  EXPECT_EQ(s.fills[1].spread, render::SpreadMode::Reflect);
  EXPECT_EQ(s.fills[1].interpolation, render::Interpolation::LinearRgb);
  EXPECT_FLOAT_EQ(s.fills[1].focalPoint, -0.5f);

  ASSERT_EQ(s.lines.size(), 2u);
  const render::LineStyle& l = s.lines[0];
  EXPECT_EQ(l.width, 200);
  EXPECT_EQ(l.startCap, render::CapStyle::None);
  EXPECT_EQ(l.endCap, render::CapStyle::Square);
  EXPECT_EQ(l.join, render::JoinStyle::Miter);
  EXPECT_FLOAT_EQ(l.miterLimit, 2.5f);
  EXPECT_TRUE(l.noHScale);
  EXPECT_FALSE(l.noVScale);
  EXPECT_TRUE(l.noClose);
  EXPECT_TRUE(l.hasFill);
  EXPECT_EQ(l.fill.kind, render::FillKind::RadialGradient);
  EXPECT_EQ(s.lines[1].color, (render::Rgba{1, 2, 3, 4}));
  ASSERT_EQ(s.paths.size(), 1u);
  // The selection (1, 2, 1) comes back unchanged, so style indices stay 1-based with 0 as none.
  EXPECT_EQ(s.paths[0].fill0, 1u);
  EXPECT_EQ(s.paths[0].fill1, 2u);
  EXPECT_EQ(s.paths[0].line, 1u);
}

TEST(ShapeReader, StyleChangesAndNewArraysGiveGlobalIndices) {
  ShapeBuilder b(2, Styles{{Fill::solid(Rgba{1, 0, 0}), Fill::solid(Rgba{2, 0, 0})}, {Line{}}});
  b.select(1, 0, 1).rectangle(0, 0, 100, 100);
  b.select(2, 0, 0).rectangle(200, 0, 300, 100);  // line off, fill1 kept (0)
  b.newStyles(Styles{{Fill::solid(Rgba{3, 0, 0})}, {Line{}, Line{}}}, 0, 1, 1);
  b.rectangle(400, 0, 500, 100);
  render::Shape s = read(b);
  ASSERT_EQ(s.fills.size(), 3u);
  ASSERT_EQ(s.lines.size(), 3u);
  EXPECT_EQ(s.fills[2].color.r, 3);
  ASSERT_EQ(s.paths.size(), 3u);
  EXPECT_EQ((std::array{s.paths[0].fill0, s.paths[0].fill1, s.paths[0].line}), (std::array{1u, 0u, 1u}));
  EXPECT_EQ((std::array{s.paths[1].fill0, s.paths[1].fill1, s.paths[1].line}), (std::array{2u, 0u, 0u}));
  EXPECT_EQ((std::array{s.paths[2].fill0, s.paths[2].fill1, s.paths[2].line}), (std::array{0u, 3u, 2u}));
  EXPECT_EQ(s.paths[2].start, (render::Point{400, 0}));
}

TEST(ShapeReader, BitmapFillsAreKeptForTheBitmapLayer) {
  Fill bitmap;
  bitmap.kind = Fill::BitmapClipped;
  bitmap.bitmapId = 42;
  bitmap.matrix = swfwrite::Matrix{20, 0, 0, 20, 0, 0};
  ShapeBuilder b(3, Styles{{bitmap}, {}});
  b.select(1, 0, 0).rectangle(0, 0, 100, 100);
  render::Shape s = read(b);
  ASSERT_EQ(s.fills.size(), 1u);
  EXPECT_EQ(s.fills[0].kind, render::FillKind::Bitmap);
  EXPECT_EQ(s.fills[0].bitmapId, 42);
  // A clipped bitmap fill is expected back as not repeating and smoothed, with its matrix kept as
  // written.
  EXPECT_FALSE(s.fills[0].bitmapRepeat);
  EXPECT_TRUE(s.fills[0].bitmapSmooth);
  EXPECT_EQ(s.fills[0].matrix.a, 20);
}

TEST(ShapeReader, BoundedAgainstHostileRecords) {
  // A cut record keeps the edges before it.
  ShapeBuilder b(1, Styles{{Fill::solid(Rgba{})}, {}});
  b.select(1, 0, 0).rectangle(0, 0, 100, 100);
  // Tag code 2 reads the payload as the first DefineShape version; dropping two bytes ends the
  // record list mid-edge, and the read still succeeds with the edges it finished.
  swfwrite::Bytes whole = b.payload(1, 0, 100, 0, 100);
  swfwrite::Bytes cut(whole.begin(), whole.end() - 2);
  auto shape = swf::readShape(2, cut);
  ASSERT_TRUE(shape.ok());
  ASSERT_EQ(shape->paths.size(), 1u);
  EXPECT_LT(shape->paths[0].segments.size(), 4u);

  ShapeBuilder many(1, Styles{{Fill::solid(Rgba{})}, {}});
  many.select(1, 0, 0).moveTo(0, 0);
  // A thousand zig-zag edges against a limit of 999 make the whole read fail with TooLarge, not
  // return a shortened shape.
  for (int i = 0; i < 1000; ++i) many.lineTo(i % 2 ? 0 : 1000, i);
  swf::ShapeLimits limits;
  limits.maxEdges = 999;
  auto capped = swf::readShape(2, many.payload(1, 0, 1000, 0, 1000), limits);
  ASSERT_FALSE(capped.ok());
  EXPECT_EQ(capped.error().code, swf::ErrorCode::TooLarge);

  // Two bytes hold only the id, with no bounds after it, so the read fails.
  swfwrite::Bytes header{1, 0};
  EXPECT_FALSE(swf::readShape(2, header).ok());

  // A selection in an empty array is none.
  ShapeBuilder none(1, Styles{});
  // With both style arrays empty, the selection of index 0 still gives a path, and that path has
  // no fill.
  none.select(0, 0, 0).rectangle(0, 0, 10, 10);
  auto empty = swf::readShape(2, none.payload(1, 0, 10, 0, 10));
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->fills.empty());
  EXPECT_EQ(empty->paths.at(0).fill0, 0u);
}

}  // namespace
