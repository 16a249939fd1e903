// Anti-aliased coverage by exact area accumulation. Lines are added in pixel coordinates; each
// carries the layer (fill style or stroke) it bounds. Rows are then swept top to bottom: for
// every layer that has lines on a row, the signed areas of that row are summed into coverage.
// Every buffer only grows, so a warm rasterizer allocates nothing.
#pragma once

#include <cstdint>
#include <vector>

namespace swf::render {

enum class FillRule : std::uint8_t {
  // Shape fills: crossing any edge of a fill toggles it, whatever the edge's direction. A shape
  // from an authoring tool tiles the plane, so each fill's region is bounded by edges that
  // carry it on one side only and even-odd gives exactly that region; writers that draw
  // self-overlapping outlines (FreeHEP) mean even-odd too, and edges that run the wrong way
  // cannot cancel each other out.
  EvenOdd,
  NonZero,  // stroke outlines: overlapping pieces unite (|winding| clamped to 1)
};

class CoverageRasterizer {
 public:
  // Starts a new set of lines for a target of width x height pixels.
  void reset(int width, int height);
  // Adds the line (x0,y0)-(x1,y1) bounding `layer`; dir +1 keeps its direction, -1 reverses it.
  // Any coordinates are accepted: the line is clipped to the target (parts left of it become
  // vertical lines on its left edge, so the winding they carry is kept); non-finite lines are
  // dropped. Once `maxLines` lines are held, further lines are dropped.
  void addLine(double x0, double y0, double x1, double y1, std::uint32_t layer, int dir = 1);
  bool empty() const { return edges_.empty(); }
  bool full() const { return edges_.size() >= maxLines; }
  static constexpr std::size_t maxLines = std::size_t{1} << 20;

  // Receives the coverage of each row, layer by layer, left to right within a layer: near
  // edges per pixel (cover[i] is the coverage, 0..1, of pixel x0 + i), between edges as runs of
  // one coverage. Pixels not reported are not covered.
  struct RowSink {
    virtual void beginRow(int y) = 0;
    virtual void layerSpan(std::uint32_t layer, int y, int x0, int x1, const float* cover) = 0;
    virtual void layerRun(std::uint32_t layer, int y, int x0, int x1, float cover) = 0;
    virtual void endRow(int y) = 0;

   protected:
    ~RowSink() = default;
  };
  // Sweeps every row that has lines, in order; layers of one row arrive in increasing order.
  void sweep(FillRule rule, RowSink& sink);

  // Bounds of the lines held (pixels, within the target); empty when no lines.
  int top() const { return top_; }
  int bottom() const { return bottom_; }

 private:
  struct Edge {
    float x0, y0, y1, dxdy;  // y0 < y1; x at y0, slope
    float dir;               // +1 or -1
    std::uint32_t layer;
    std::int32_t row0, row1;  // rows [row0, row1) touched
  };
  void addClippedY(double x0, double y0, double x1, double y1, std::uint32_t layer, int dir);
  void addEdge(double x0, double y0, double x1, double y1, std::uint32_t layer, int dir);
  void accumulate(const Edge& e, int y);
  void emitLayer(std::uint32_t layer, int y, FillRule rule, RowSink& sink);

  int width_ = 0, height_ = 0;
  int top_ = 0, bottom_ = 0;
  std::vector<Edge> edges_;
  std::vector<Edge> sorted_;
  std::vector<std::uint32_t> rowStart_;  // counting sort of edges by first row
  std::vector<std::uint32_t> active_;    // indices into sorted_, ordered by layer
  std::vector<float> area_;              // one row of signed area, width + 2
  std::vector<float> cover_;             // one row of coverage
  struct Cells {
    std::int32_t first, last;  // area cells written by one line on one row
  };
  std::vector<Cells> cells_;
};

}  // namespace swf::render
