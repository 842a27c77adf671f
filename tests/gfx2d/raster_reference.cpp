#include "tests/gfx2d/raster_reference.h"

#include <utility>

#include "gfx2d/pixel_ops.h"

namespace {

int64_t raise2(int64_t h) { return h < 2 ? 2 : h; }
int64_t ceilRow(int64_t v) { return (v + 0xFFFF) >> 16; }
int64_t toNextRow(int64_t v) { return ((v + 0xFFFF) & ~int64_t{0xFFFF}) - v; }

struct Spans {
  PlainTarget t;
  uint32_t colour;
  uint32_t a;
  bool stopped = false;

  void rows(int64_t from, int64_t to, int64_t xl, int64_t xr, int64_t sl, int64_t sr) {
    for (int64_t y = from; y < to && !stopped; ++y) {
      if (y >= t.height) {
        stopped = true;
        break;
      }
      if (y >= 0) {
        int64_t xs = xl >> 16;
        if (xl < 0) xs = 0;
        int64_t xe = xr >> 16;
        if (xe > t.width) xe = t.width;
        for (int64_t x = xs; x < xe; ++x) {
          uint32_t& p = t.pixels[y * t.width + x];
          p = blendPixel(p, colour, a);
        }
      }
      xl += sl;
      xr += sr;
    }
  }
};

}  // namespace

void plainFillTriangle(PlainTarget target, int32_t ix0, int32_t iy0, int32_t ix1, int32_t iy1,
                       int32_t ix2, int32_t iy2, uint32_t colour, uint32_t alpha) {
  int64_t x0 = ix0, y0 = iy0, x1 = ix1, y1 = iy1, x2 = ix2, y2 = iy2;
  if (y1 < y0) std::swap(x0, x1), std::swap(y0, y1);
  if (y2 < y0) std::swap(x0, x2), std::swap(y0, y2);
  if (y2 < y1) std::swap(x1, x2), std::swap(y1, y2);
  const int64_t h01 = raise2(y1 - y0), h12 = raise2(y2 - y1), h02 = raise2(y2 - y0);
  const int64_t s02 = fixedSlopeWide(x2 - x0, h02);
  const int64_t xm = x0 + fixedMulWide(h01, s02);
  int64_t sl, sr;
  const bool longLeft = xm - x1 < 1;
  if (longLeft) {
    sl = s02;
    sr = fixedSlopeWide(x1 - x0, h01);
  } else {
    sl = fixedSlopeWide(x1 - x0, h01);
    sr = s02;
  }
  Spans spans{target, colour, (alpha & 0xFFFF) >> 8};
  int64_t p = toNextRow(y0);
  spans.rows(ceilRow(y0), ceilRow(y1), x0 + fixedMulWide(p, sl), x0 + fixedMulWide(p, sr), sl, sr);
  p = toNextRow(y1);
  const int64_t s12 = fixedSlopeWide(x2 - x1, h12);
  if (longLeft) {
    spans.rows(ceilRow(y1), ceilRow(y2), xm + fixedMulWide(p, s02), x1 + fixedMulWide(p, s12), s02, s12);
  } else {
    spans.rows(ceilRow(y1), ceilRow(y2), x1 + fixedMulWide(p, s12), xm + fixedMulWide(p, s02), s12, s02);
  }
}

void plainDrawLineAA(PlainTarget t, int32_t ix0, int32_t iy0, int32_t ix1, int32_t iy1,
                     uint32_t colour, uint32_t alpha) {
  int64_t x0 = ix0, y0 = iy0, x1 = ix1, y1 = iy1;
  if (x1 < x0) std::swap(x0, x1), std::swap(y0, y1);
  if (x1 - x0 < 2) x1 = x0 + 2;
  if (y1 < y0) std::swap(x0, x1), std::swap(y0, y1);
  if (y1 - y0 < 2) y1 = y0 + 2;
  const int64_t dx = x1 - x0, dy = y1 - y0;

  auto plot = [&](int64_t x, int64_t y, int32_t k) {
    if (x < 0 || x >= t.width || y < 0 || y >= t.height) return;
    uint32_t& p = t.pixels[y * t.width + x];
    p = blendPixel(p, colour, static_cast<uint32_t>(fixedMul(k, static_cast<int32_t>(alpha)) >> 8));
  };
  // major: the stepped axis position; minor: the 16.16 coordinate across.
  auto pair = [&](bool xMajor, int64_t major, int64_t minor, bool end, int64_t w) {
    if (minor < 0 || major < 0) return;
    int32_t k1 = static_cast<int32_t>(0xFFFF - (minor & 0xFFFF));
    int32_t k2 = static_cast<int32_t>(minor & 0xFFFF);
    if (end) {
      k1 = fixedMul(k1, static_cast<int32_t>(w));
      k2 = fixedMul(k2, static_cast<int32_t>(w));
    }
    if (xMajor) {
      plot(major, minor >> 16, k1);
      plot(major, (minor + 0xFFFF) >> 16, k2);
    } else {
      plot(minor >> 16, major, k1);
      plot((minor + 0xFFFF) >> 16, major, k2);
    }
  };

  if ((dx < 0 ? -dx : dx) > dy) {
    const int64_t g = fixedSlopeWide(dy, dx);
    const int64_t xs = x0 >> 16, xe = x1 >> 16;
    int64_t x, y;
    if (dx > 0) {
      pair(true, xs, y0, true, 0xFFFF - (x0 & 0xFFFF));
      for (y = y0 + g, x = xs + 1; x < xe; y += g, ++x) pair(true, x, y, false, 0);
      pair(true, x, y, true, x1 & 0xFFFF);
    } else {
      pair(true, xs, y0, true, x0 & 0xFFFF);
      for (y = y0 - g, x = xs - 1; x > xe; y -= g, --x) pair(true, x, y, false, 0);
      pair(true, x, y, true, 0xFFFF - (x1 & 0xFFFF));
    }
    return;
  }
  const int64_t g = fixedSlopeWide(dx, dy);
  const int64_t ys = y0 >> 16, ye = y1 >> 16;
  int64_t x, y;
  pair(false, ys, x0, true, 0xFFFF - (y0 & 0xFFFF));
  for (x = x0 + g, y = ys + 1; y < ye; x += g, ++y) pair(false, y, x, false, 0);
  pair(false, y, x, true, y1 & 0xFFFF);
}
