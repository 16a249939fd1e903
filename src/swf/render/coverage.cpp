#include "swf/render/coverage.h"

#include <algorithm>
#include <cmath>

namespace swf::render {

void CoverageRasterizer::reset(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  edges_.clear();
  top_ = height_;
  bottom_ = 0;
  if (area_.size() < static_cast<std::size_t>(width_) + 2) {
    area_.assign(static_cast<std::size_t>(width_) + 2, 0.0f);
    cover_.assign(static_cast<std::size_t>(width_) + 2, 0.0f);
  }
}

void CoverageRasterizer::addLine(double x0, double y0, double x1, double y1, std::uint32_t layer,
                                 int dir) {
  if (!(std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1))) return;
  if (y0 == y1 || edges_.size() >= maxLines || width_ == 0 || height_ == 0) return;
  // Only rows of the target matter: cut the line to 0 <= y <= height.
  const double h = height_;
  if ((y0 <= 0 && y1 <= 0) || (y0 >= h && y1 >= h)) return;
  const double dxdy = (x1 - x0) / (y1 - y0);
  auto xAt = [&](double y) { return x0 + (y - y0) * dxdy; };
  double cx0 = x0, cy0 = y0, cx1 = x1, cy1 = y1;
  if (cy0 < 0) { cx0 = xAt(0); cy0 = 0; }
  if (cy0 > h) { cx0 = xAt(h); cy0 = h; }
  if (cy1 < 0) { cx1 = xAt(0); cy1 = 0; }
  if (cy1 > h) { cx1 = xAt(h); cy1 = h; }
  addClippedY(cx0, cy0, cx1, cy1, layer, dir);
}

// Splits the line where it crosses x = 0 and x = width, and moves the parts outside onto those
// borders: a part on the left still changes the winding of every pixel, a part on the right
// none, and both then stay inside the accumulation row.
void CoverageRasterizer::addClippedY(double x0, double y0, double x1, double y1,
                                     std::uint32_t layer, int dir) {
  const double w = width_;
  double ts[4] = {0, 0, 0, 1};
  int n = 1;
  if (x0 != x1) {
    for (double border : {0.0, w}) {
      const double t = (border - x0) / (x1 - x0);
      if (t > 0 && t < 1) ts[n++] = t;
    }
  }
  if (n == 3 && ts[1] > ts[2]) std::swap(ts[1], ts[2]);
  ts[n] = 1;
  double px = x0, py = y0;
  for (int i = 1; i <= n; ++i) {
    const double t = ts[i];
    const double qx = i == n ? x1 : x0 + (x1 - x0) * t;
    const double qy = i == n ? y1 : y0 + (y1 - y0) * t;
    const double mid = 0.5 * (px + qx);
    if (mid <= 0) {
      addEdge(0, py, 0, qy, layer, dir);
    } else if (mid >= w) {
      addEdge(w, py, w, qy, layer, dir);
    } else {
      addEdge(std::clamp(px, 0.0, w), py, std::clamp(qx, 0.0, w), qy, layer, dir);
    }
    px = qx;
    py = qy;
  }
}

void CoverageRasterizer::addEdge(double x0, double y0, double x1, double y1, std::uint32_t layer,
                                 int dir) {
  if (y0 == y1 || edges_.size() >= maxLines) return;
  if (y0 > y1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
    dir = -dir;
  }
  Edge e;
  e.x0 = static_cast<float>(x0);
  e.y0 = static_cast<float>(y0);
  e.y1 = static_cast<float>(y1);
  if (!(e.y0 < e.y1)) return;  // collapsed in float
  e.dxdy = static_cast<float>((x1 - x0) / (y1 - y0));
  e.dir = static_cast<float>(dir);
  e.layer = layer;
  e.row0 = std::clamp(static_cast<int>(std::floor(e.y0)), 0, height_ - 1);
  e.row1 = std::clamp(static_cast<int>(std::ceil(e.y1)), e.row0 + 1, height_);
  top_ = std::min(top_, e.row0);
  bottom_ = std::max(bottom_, e.row1);
  edges_.push_back(e);
}

// The signed area the part of `e` inside row y adds to each cell of the row: the exact area
// between the line and the row's right end, spread over the cells it crosses.
void CoverageRasterizer::accumulate(const Edge& e, int y) {
  const float ya = std::max(static_cast<float>(y), e.y0);
  const float yb = std::min(static_cast<float>(y + 1), e.y1);
  if (!(yb > ya)) return;
  const float w = static_cast<float>(width_);
  const float xa = std::clamp(e.x0 + (ya - e.y0) * e.dxdy, 0.0f, w);
  const float xb = std::clamp(e.x0 + (yb - e.y0) * e.dxdy, 0.0f, w);
  const float d = (yb - ya) * e.dir;
  const float x0 = std::min(xa, xb), x1 = std::max(xa, xb);
  float* a = area_.data();
  const float x0floor = std::floor(x0);
  const int x0i = static_cast<int>(x0floor);
  const float x1ceil = std::ceil(x1);
  const int x1i = static_cast<int>(x1ceil);
  cells_.push_back({x0i, std::max(x1i, x0i + 1)});
  if (x1i <= x0i + 1) {
    const float xmf = 0.5f * (xa + xb) - x0floor;
    a[x0i] += d - d * xmf;
    a[x0i + 1] += d * xmf;
    return;
  }
  const float s = 1.0f / (x1 - x0);
  const float x0f = x0 - x0floor;
  const float a0 = 0.5f * s * (1.0f - x0f) * (1.0f - x0f);
  const float x1f = x1 - x1ceil + 1.0f;
  const float am = 0.5f * s * x1f * x1f;
  a[x0i] += d * a0;
  if (x1i == x0i + 2) {
    a[x0i + 1] += d * (1.0f - a0 - am);
  } else {
    const float a1 = s * (1.5f - x0f);
    a[x0i + 1] += d * (a1 - a0);
    const float ds = d * s;
    for (int xi = x0i + 2; xi < x1i - 1; ++xi) a[xi] += ds;
    const float a2 = a1 + static_cast<float>(x1i - x0i - 3) * s;
    a[x1i - 1] += d * (1.0f - a2 - am);
  }
  a[x1i] += d * am;
}

namespace {

inline float fold(float acc, FillRule rule) {
  float v = std::fabs(acc);
  if (rule == FillRule::NonZero) return std::min(v, 1.0f);
  if (v > 1.0f) {
    v = std::fmod(v, 2.0f);
    if (v > 1.0f) v = 2.0f - v;
  }
  return v;
}

// Coverage this close to 0 or 1 is rounding, not geometry.
constexpr float kNone = 1.0f / 1024;

}  // namespace

// Sums one layer's areas along the row: per pixel over the cells that lines touched, and as
// runs of one coverage in the gaps between them, where the winding cannot change. Pixels that
// end up uncovered at either end of a group of cells are not reported, and a group covered
// wholly joins the runs beside it: an edge on a pixel boundary then costs the sink no call of
// its own.
void CoverageRasterizer::emitLayer(std::uint32_t layer, int y, FillRule rule, RowSink& sink) {
  if (cells_.empty()) return;
  std::sort(cells_.begin(), cells_.end(),
            [](const Cells& l, const Cells& r) { return l.first < r.first; });
  float* area = area_.data();
  float* cover = cover_.data();
  // A run waiting to be reported, so that the next one can extend it.
  int runX0 = 0, runX1 = 0;
  float runCover = 0;
  const auto flushRun = [&] {
    if (runX1 > runX0) sink.layerRun(layer, y, runX0, runX1, runCover);
    runX0 = runX1 = 0;
  };
  const auto addRun = [&](int x0, int x1, float c) {
    if (x1 <= x0) return;
    if (runX1 > runX0 && runX1 == x0 && runCover == c) {
      runX1 = x1;
      return;
    }
    flushRun();
    runX0 = x0;
    runX1 = x1;
    runCover = c;
  };
  float acc = 0;
  int x = cells_[0].first;  // first pixel not yet reported
  std::size_t k = 0;
  while (k < cells_.size()) {
    const int first = cells_[k].first;
    int last = cells_[k].last;
    for (++k; k < cells_.size() && cells_[k].first <= last + 1; ++k) last = std::max(last, cells_[k].last);
    if (first > x) {
      const float c = fold(acc, rule);
      if (c > kNone) addRun(x, std::min(first, width_), c >= 1 - kNone ? 1.0f : c);
    }
    const int end = std::min(last + 1, width_);  // cells at or past the right border are not pixels
    for (int cx = first; cx < end; ++cx) {
      acc += area[cx];
      area[cx] = 0;
      cover[cx - first] = fold(acc, rule);
    }
    for (int cx = std::max(end, first); cx <= last; ++cx) area[cx] = 0;
    int from = first, to = end;
    while (from < to && cover[from - first] <= kNone) ++from;
    while (to > from && cover[to - 1 - first] <= kNone) --to;
    bool whole = from < to;
    for (int cx = from; whole && cx < to; ++cx) whole = cover[cx - first] >= 1 - kNone;
    if (whole) {
      addRun(from, to, 1.0f);
    } else if (from < to) {
      flushRun();
      sink.layerSpan(layer, y, from, to, cover + (from - first));
    }
    x = last + 1;
  }
  flushRun();
}

void CoverageRasterizer::sweep(FillRule rule, RowSink& sink) {
  if (edges_.empty()) return;
  // Counting sort by first row, so rows are entered in order without a comparison sort.
  const int rows = bottom_ - top_;
  rowStart_.assign(static_cast<std::size_t>(rows) + 1, 0);
  for (const Edge& e : edges_) ++rowStart_[static_cast<std::size_t>(e.row0 - top_) + 1];
  for (int r = 0; r < rows; ++r) rowStart_[r + 1] += rowStart_[r];
  sorted_.resize(edges_.size());
  for (const Edge& e : edges_) sorted_[rowStart_[static_cast<std::size_t>(e.row0 - top_)]++] = e;
  // rowStart_[r] now holds the end of row r's run; the run of row r starts at rowStart_[r-1].

  // Layers must arrive in order; with a single layer the order of its lines does not matter.
  bool multiLayer = false;
  for (const Edge& e : edges_) {
    if (e.layer != edges_[0].layer) {
      multiLayer = true;
      break;
    }
  }
  active_.clear();
  std::size_t next = 0;
  const std::size_t total = sorted_.size();
  for (int y = top_; y < bottom_; ++y) {
    std::erase_if(active_, [&](std::uint32_t i) { return sorted_[i].row1 <= y; });
    bool added = false;
    while (next < total && sorted_[next].row0 == y) {
      active_.push_back(static_cast<std::uint32_t>(next++));
      added = true;
    }
    if (active_.empty()) {
      if (next >= total) break;
      y = sorted_[next].row0 - 1;
      continue;
    }
    if (added && multiLayer) {
      std::sort(active_.begin(), active_.end(), [&](std::uint32_t l, std::uint32_t r) {
        return sorted_[l].layer != sorted_[r].layer ? sorted_[l].layer < sorted_[r].layer : l < r;
      });
    }
    sink.beginRow(y);
    std::size_t i = 0;
    while (i < active_.size()) {
      const std::uint32_t layer = sorted_[active_[i]].layer;
      cells_.clear();
      for (; i < active_.size() && sorted_[active_[i]].layer == layer; ++i) {
        accumulate(sorted_[active_[i]], y);
      }
      emitLayer(layer, y, rule, sink);
    }
    sink.endRow(y);
  }
}

}  // namespace swf::render
