#include "gfx2d/pixel_ops.h"
#include "gfx2d/raster_clip.h"

#include <utility>

namespace {

constexpr int64_t kFull = 0xFFFF;     // full coverage
constexpr int64_t kInterior = -1;     // a pair with no end-point weight

// Writes Wu pairs: at each major-axis step, two pixels across the minor axis
// weighted by the minor coordinate's fraction. A wider stroke covers `width`
// pixels from the minor coordinate on: the pair's first pixel, fully
// covered ones, and the pair's second pixel moved to the far edge.
class PairWriter {
 public:
  PairWriter(uint32_t colour, uint32_t alpha, int32_t width, RowSpan rows)
      : clip_(currentClip()),
        colour_(colour),
        alpha_(static_cast<int32_t>(alpha)),
        inner_(width > 1 ? width - 1 : 0) {
    clip_.top = rows.begin > 0 ? rows.begin : 0;
    if (rows.end < clip_.height) clip_.height = rows.end;
  }

  // Pair at column x (x-major) around the 16.16 row coordinate y; end is
  // the extra coverage of an end point, or kInterior.
  void columnPair(int64_t x, int64_t y, int64_t end) {
    if (x < 0 || y < 0) return;
    // Its rows run from y's to the far edge's: a piece of rows off them
    // has none of its pixels.
    if ((y >> 16) >= clip_.height || ((y + 0xFFFF) >> 16) + inner_ < clip_.top) return;
    const int64_t f = y & 0xFFFF;
    plot(x, y >> 16, weight(kFull - f, end));
    for (int64_t k = 1; k <= inner_; ++k) plot(x, (y >> 16) + k, weight(kFull, end));
    plot(x, ((y + 0xFFFF) >> 16) + inner_, weight(f, end));
  }

  // Pair on row y (y-major) around the 16.16 column coordinate x.
  void rowPair(int64_t y, int64_t x, int64_t end) {
    if (y < 0 || x < 0) return;
    const int64_t f = x & 0xFFFF;
    plot(x >> 16, y, weight(kFull - f, end));
    for (int64_t k = 1; k <= inner_; ++k) plot((x >> 16) + k, y, weight(kFull, end));
    plot(((x + 0xFFFF) >> 16) + inner_, y, weight(f, end));
  }

  const RasterClip& clip() const { return clip_; }

 private:
  static int32_t weight(int64_t coverage, int64_t end) {
    return end == kInterior ? static_cast<int32_t>(coverage)
                        : fixedMul(static_cast<int32_t>(coverage), static_cast<int32_t>(end));
  }

  void plot(int64_t x, int64_t y, int32_t coverage) {
    if (x < 0 || x >= clip_.width || y < clip_.top || y >= clip_.height) return;
    const uint32_t a = static_cast<uint32_t>(fixedMul(coverage, alpha_) >> 8);
    uint32_t& p = gRows[y][x];
    p = blendPixel(p, colour_, a);
  }

  RasterClip clip_;
  uint32_t colour_;
  int32_t alpha_;
  int64_t inner_;  // fully covered pixels between the pair's two
};

inline int64_t maxOf(int64_t a, int64_t b) { return a > b ? a : b; }
inline int64_t minOf(int64_t a, int64_t b) { return a < b ? a : b; }

}  // namespace

void drawLineAA(int32_t ix0, int32_t iy0, int32_t ix1, int32_t iy1, uint32_t colour,
                uint32_t alpha, int32_t width, RowSpan rows) {
  int64_t x0 = ix0, y0 = iy0, x1 = ix1, y1 = iy1;
  // Lines shorter than two units are lengthened so that every slope below
  // divides by at least two.
  if (x1 < x0) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  if (x1 - x0 < 2) x1 = x0 + 2;
  if (y1 < y0) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  if (y1 - y0 < 2) y1 = y0 + 2;
  const int64_t dx = x1 - x0;
  const int64_t dy = y1 - y0;

  PairWriter pairs(colour, alpha, width, rows);
  const RasterClip& clip = pairs.clip();

  // The interior loops visit only the steps inside the clip bounds; the
  // minor coordinate of a step is computed as the sum of the steps before.
  if ((dx < 0 ? -dx : dx) > dy) {
    const int64_t g = fixedSlopeWide(dy, dx);  // y step per column
    const int64_t xs = x0 >> 16;
    const int64_t xe = x1 >> 16;
    if (dx > 0) {
      pairs.columnPair(xs, y0, kFull - (x0 & 0xFFFF));
      const int64_t stop = maxOf(xs + 1, xe);
      for (int64_t x = maxOf(xs + 1, 0), end = minOf(xe, clip.width); x < end; ++x) {
        pairs.columnPair(x, y0 + (x - xs) * g, kInterior);
      }
      pairs.columnPair(stop, y0 + (stop - xs) * g, x1 & 0xFFFF);
    } else {
      pairs.columnPair(xs, y0, x0 & 0xFFFF);
      const int64_t stop = minOf(xs - 1, xe);
      for (int64_t x = minOf(xs - 1, clip.width - 1), end = maxOf(xe, -1); x > end; --x) {
        pairs.columnPair(x, y0 - (xs - x) * g, kInterior);
      }
      pairs.columnPair(stop, y0 - (xs - stop) * g, kFull - (x1 & 0xFFFF));
    }
    return;
  }

  const int64_t g = fixedSlopeWide(dx, dy);  // x step per row
  const int64_t ys = y0 >> 16;
  const int64_t ye = y1 >> 16;
  pairs.rowPair(ys, x0, kFull - (y0 & 0xFFFF));
  const int64_t stop = maxOf(ys + 1, ye);
  for (int64_t y = maxOf(ys + 1, clip.top), end = minOf(ye, clip.height); y < end; ++y) {
    pairs.rowPair(y, x0 + (y - ys) * g, kInterior);
  }
  pairs.rowPair(stop, x0 + (stop - ys) * g, y1 & 0xFFFF);
}
