// What a clip's scripts drew with the drawing methods (lineStyle, beginFill, moveTo, lineTo,
// curveTo, endFill, clear), kept as one shape drawn under the clip's children.
#pragma once

#include <cstddef>
#include <cstdint>

#include "swf/avm1/host.h"
#include "swf/model/shape.h"

namespace swf {

class ClipDrawing {
 public:
  // Past this many edges further drawing is ignored, so a script drawing in a loop stays bounded.
  static constexpr std::size_t kMaxSegments = 200'000;

  // Coordinates come in the clip's pixels.
  void apply(const avm1::DrawCommand& c);
  const render::Shape& shape() const { return shape_; }
  bool empty() const { return shape_.paths.empty(); }
  // Grows with every command, so a picture made of the drawing can tell it changed.
  std::uint64_t version() const { return version_; }

 private:
  void closeFill();
  void startPath();
  void addSegment(render::Segment s);
  void grow(render::Point p);

  render::Shape shape_;
  std::size_t segments_ = 0;
  std::uint32_t fill_ = 0, line_ = 0;  // styles now in use (1-based, 0: none)
  render::Point pen_, fillStart_;
  bool pathOpen_ = false;  // the last path takes the next edge
  bool any_ = false;       // bounds hold something
  std::uint64_t version_ = 0;
};

}  // namespace swf
