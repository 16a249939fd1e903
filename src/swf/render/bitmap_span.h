// Bitmap fills sampled along a span: positions walked in fixed point, the span cut into runs
// whose samples all fall inside the bitmap (no wrap or clamp per pixel there), each run drawn by
// the cheapest loop that gives the same colours: a row copy at 1:1, one row or one column mixed,
// or the full bilinear mix, two packed pixels at a time with SSE2 where the processor has it.
#pragma once

#include <cstdint>

namespace swf::render {

struct Paint;

// Premultiplied colours of pixels x..x+n-1 of row y for a Paint::Kind::Bitmap paint.
void paintBitmapSpan(const Paint& paint, int x, int y, int n, std::uint32_t* out);

namespace detail {
// The same with the vector loops and the row copies of spans drawn 1:1 switched on or off, so
// both can be checked against the plain loops. Vector loops are used only where the processor has
// them (`simdAvailable`).
void paintBitmapSpan(const Paint& paint, int x, int y, int n, std::uint32_t* out, bool simd);
bool simdAvailable();
}  // namespace detail

}  // namespace swf::render
