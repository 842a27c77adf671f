#include "gfx2d/pixel_ops.h"
#include "gfx2d/raster_clip.h"

#include <cstdint>
#include <utility>

namespace {

inline int64_t ceilRow(int64_t v) { return (v + 0xFFFF) >> 16; }

// Distance from v down to the next whole row (0 when v lies on one).
inline int64_t toNextRow(int64_t v) { return ((v + 0xFFFF) & ~int64_t{0xFFFF}) - v; }

struct Edges {
  int64_t xl;
  int64_t xr;
  int64_t left;   // slopes: x step per row
  int64_t right;
};

// Rows [first, end) of one part of the triangle. Returns false once a row
// reaches the clip height, which ends the whole fill.
bool fillRows(Edges e, int64_t first, int64_t end, const RasterClip& clip, uint32_t colour,
              uint32_t a) {
  // Rows above the clip only move the edges; skip them in one step (the
  // same integers as stepping row by row).
  if (first < clip.top) {
    const int64_t skipped = (end < clip.top ? end : clip.top) - first;
    if (skipped > 0) {
      e.xl += skipped * e.left;
      e.xr += skipped * e.right;
      first += skipped;
    }
  }
  for (int64_t y = first; y < end; ++y) {
    if (y >= clip.height) return false;
    const int64_t xs = e.xl < 0 ? 0 : e.xl >> 16;
    const int64_t xe = (e.xr >> 16) > clip.width ? clip.width : e.xr >> 16;
    if (xe > xs) blendPixels(gRows[y] + xs, xe - xs, colour, a);
    e.xl += e.left;
    e.xr += e.right;
  }
  return true;
}

}  // namespace

void fillTriangle(int32_t ix0, int32_t iy0, int32_t ix1, int32_t iy1, int32_t ix2, int32_t iy2,
                  uint32_t colour, uint32_t alpha) {
  fillTriangleRows(ix0, iy0, ix1, iy1, ix2, iy2, colour, alpha, 0, INT32_MAX);
}

void fillTriangleRows(int32_t ix0, int32_t iy0, int32_t ix1, int32_t iy1, int32_t ix2,
                      int32_t iy2, uint32_t colour, uint32_t alpha, int32_t rowBegin,
                      int32_t rowEnd) {
  const uint32_t a = (alpha & 0xFFFF) >> 8;
  RasterClip clip = currentClip();
  clip.top = rowBegin < 0 ? 0 : rowBegin;
  if (rowEnd < clip.height) clip.height = rowEnd;
  if (clip.top >= clip.height) return;
  int64_t x0 = ix0, y0 = iy0, x1 = ix1, y1 = iy1, x2 = ix2, y2 = iy2;
  if (y1 < y0) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  if (y2 < y0) {
    std::swap(x0, x2);
    std::swap(y0, y2);
  }
  if (y2 < y1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }

  // Heights of at least two units keep the slopes finite.
  const int64_t h01 = y1 - y0 < 2 ? 2 : y1 - y0;
  const int64_t h12 = y2 - y1 < 2 ? 2 : y2 - y1;
  const int64_t h02 = y2 - y0 < 2 ? 2 : y2 - y0;
  const int64_t r0 = ceilRow(y0);
  const int64_t r1 = ceilRow(y1);
  const int64_t r2 = ceilRow(y2);

  const int64_t s02 = fixedSlopeWide(x2 - x0, h02);
  const int64_t xm = x0 + fixedMulWide(h01, s02);  // long edge at the middle vertex's y
  const bool longEdgeLeft = xm - x1 < 1;
  const int64_t s01 = fixedSlopeWide(x1 - x0, h01);

  Edges upper;
  upper.left = longEdgeLeft ? s02 : s01;
  upper.right = longEdgeLeft ? s01 : s02;
  const int64_t p0 = toNextRow(y0);
  upper.xl = x0 + fixedMulWide(p0, upper.left);
  upper.xr = x0 + fixedMulWide(p0, upper.right);
  if (!fillRows(upper, r0, r1, clip, colour, a)) return;

  const int64_t s12 = fixedSlopeWide(x2 - x1, h12);
  const int64_t p1 = toNextRow(y1);
  Edges lower;
  if (longEdgeLeft) {
    lower = {xm + fixedMulWide(p1, s02), x1 + fixedMulWide(p1, s12), s02, s12};
  } else {
    lower = {x1 + fixedMulWide(p1, s12), xm + fixedMulWide(p1, s02), s12, s02};
  }
  fillRows(lower, r1, r2, clip, colour, a);
}
