/*
 * Draws a filled triangle and an anti-aliased line in 16.16 arithmetic that detects its own
 * overflow. Each call makes one Int32Steps and passes its set-up and its row or column stepping
 * through it, so one wrapped value marks the whole result. The stepping loops test that mark and
 * stop, and the caller gets it as the return value. Pixels are blended in place, so what was drawn
 * before a wrap stays in the target.
 */
#include "tests/gfx2d/raster_reference.h"

#include <utility>

#include "gfx2d/pixel_ops.h"

namespace {

// 32-bit 16.16 arithmetic that notes every value which does not fit.
class Int32Steps {
 public:
  int32_t add(int32_t a, int32_t b) { return fit(int64_t{a} + b); }
  int32_t sub(int32_t a, int32_t b) { return fit(int64_t{a} - b); }
  int32_t neg(int32_t a) { return fit(-int64_t{a}); }

  // Bits 16 to 47 of the 64-bit product.
  int32_t mul(int64_t a, int64_t b) { return fit((a * b) >> 16); }

  // For |d| below 0x20000 the quotient comes from a truncated reciprocal, otherwise from a direct
  // division, and the two round differently. With n = d = 0x10000 the reciprocal is 65535 and the
  // result 0xFFFF, where direct division would give 0x10000. Merging the branches would change
  // slopes.
  int32_t slope(int32_t n, int32_t d) {
    if (d == 0) {
      wrapped_ = true;  // only a wrapped difference can be 0 here
      return 0;
    }
    if (d > -0x20000 && d < 0x20000) return mul(int64_t{0xFFFFFFFF} / d, n);
    return fit(int64_t{n} * 65536 / d);
  }

  int32_t ceil(int32_t v) { return add(v, 0xFFFF) >> 16; }

  // ((v + 0xFFFF) & 0xFFFF0000) - v: the distance down to the next row.
  int32_t toNextRow(int32_t v) {
    const int32_t rounded = static_cast<int32_t>(static_cast<uint32_t>(add(v, 0xFFFF)) & 0xFFFF0000u);
    return sub(rounded, v);
  }

  bool exact() const { return !wrapped_; }

 private:
  // Keeps the low 32 bits and sets a flag that nothing clears, so a check made many steps later
  // still sees the wrap.
  int32_t fit(int64_t v) {
    if (v < INT32_MIN || v > INT32_MAX) wrapped_ = true;
    return static_cast<int32_t>(v);
  }

  bool wrapped_ = false;
};

int32_t raise2(int32_t h) { return h < 2 ? 2 : h; }

struct Spans {
  PlainTarget t;
  uint32_t colour;
  uint32_t a;
  Int32Steps& steps;

  // Rows y from `from` while y < to; false once a row reaches the height.
  bool rows(int32_t from, int32_t to, int32_t xl, int32_t xr, int32_t sl, int32_t sr) {
    for (int32_t y = from; y < to && steps.exact(); ++y) {
      if (y >= t.height) return false;
      // The edges advance on rows above the target too; skipping those steps would shift the
      // visible part.
      if (y >= 0) {
        // The left edge is inclusive and the right exclusive: xl = 0x18000 and xr = 0x38000 fill
        // pixels 1 and 2.
        int32_t xs = xl >> 16;
        if (xl < 0) xs = 0;
        int32_t xe = xr >> 16;
        if (xe > t.width) xe = t.width;
        for (int32_t x = xs; x < xe; ++x) {
          uint32_t& p = t.pixels[y * t.width + x];
          p = blendPixel(p, colour, a);
        }
      }
      xl = steps.add(xl, sl);
      xr = steps.add(xr, sr);
    }
    return true;
  }
};

}  // namespace

bool plainFillTriangle(PlainTarget target, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                       int32_t x2, int32_t y2, uint32_t colour, uint32_t alpha) {
  Int32Steps s;
  if (y1 < y0) std::swap(x0, x1), std::swap(y0, y1);
  if (y2 < y0) std::swap(x0, x2), std::swap(y0, y2);
  if (y2 < y1) std::swap(x1, x2), std::swap(y1, y2);
  // Heights of at least 2 keep the divisor in slope from being 0 when vertices share a row.
  const int32_t h01 = raise2(s.sub(y1, y0));
  const int32_t h12 = raise2(s.sub(y2, y1));
  const int32_t h02 = raise2(s.sub(y2, y0));
  const int32_t r0 = s.ceil(y0), r1 = s.ceil(y1), r2 = s.ceil(y2);

  const int32_t s02 = s.slope(s.sub(x2, x0), h02);
  // The long edge's x at the height of the middle vertex. If it is at or left of x1, the long edge
  // bounds the spans on the left: (0,0), (4,2), (0,4) give xm = 0 against x1 = 4.
  const int32_t xm = s.add(x0, s.mul(h01, s02));
  const bool longLeft = s.sub(xm, x1) < 1;
  const int32_t s01 = s.slope(s.sub(x1, x0), h01);
  const int32_t sl = longLeft ? s02 : s01;
  const int32_t sr = longLeft ? s01 : s02;

  Spans spans{target, colour, (alpha & 0xFFFF) >> 8, s};
  int32_t p = s.toNextRow(y0);
  if (!spans.rows(r0, r1, s.add(x0, s.mul(p, sl)), s.add(x0, s.mul(p, sr)), sl, sr)) {
    return s.exact();
  }
  p = s.toNextRow(y1);
  const int32_t s12 = s.slope(s.sub(x2, x1), h12);
  if (longLeft) {
    spans.rows(r1, r2, s.add(xm, s.mul(p, s02)), s.add(x1, s.mul(p, s12)), s02, s12);
  } else {
    spans.rows(r1, r2, s.add(x1, s.mul(p, s12)), s.add(xm, s.mul(p, s02)), s12, s02);
  }
  return s.exact();
}

bool plainDrawLineAA(PlainTarget t, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                     uint32_t colour, uint32_t alpha) {
  Int32Steps s;
  if (x1 < x0) std::swap(x0, x1), std::swap(y0, y1);
  // Widening both extents to at least 2 keeps the divisors from being 0. The swap by y follows the
  // one by x, so dx can end up negative while dy is at least 2, unless a value wraps.
  if (s.sub(x1, x0) < 2) x1 = s.add(x0, 2);
  if (y1 < y0) std::swap(x0, x1), std::swap(y0, y1);
  if (s.sub(y1, y0) < 2) y1 = s.add(y0, 2);
  const int32_t dx = s.sub(x1, x0);
  const int32_t dy = s.sub(y1, y0);

  auto plot = [&](int32_t x, int32_t y, int32_t k) {
    if (x < 0 || x >= t.width || y < 0 || y >= t.height) return;
    uint32_t& p = t.pixels[y * t.width + x];
    p = blendPixel(p, colour, static_cast<uint32_t>(fixedMul(k, static_cast<int32_t>(alpha)) >> 8));
  };
  // major: the stepped axis position; minor: the 16.16 coordinate across;
  // endWeight: an end point's coverage, or -1 inside the line.
  auto pair = [&](bool xMajor, int32_t major, int32_t minor, int32_t endWeight) {
    if (minor < 0 || major < 0) return;
    // A minor of 0x24000 gives pixel 2 the weight 0xBFFF and pixel 3 the weight 0x4000. On a whole
    // coordinate k2 is 0 and far is the same pixel.
    int32_t k1 = 0xFFFF - (minor & 0xFFFF);
    int32_t k2 = minor & 0xFFFF;
    if (endWeight >= 0) {
      k1 = fixedMul(k1, endWeight);
      k2 = fixedMul(k2, endWeight);
    }
    const int32_t far = s.add(minor, 0xFFFF) >> 16;
    if (xMajor) {
      plot(major, minor >> 16, k1);
      plot(major, far, k2);
    } else {
      plot(minor >> 16, major, k1);
      plot(far, major, k2);
    }
  };

  if ((dx < 0 ? s.neg(dx) : dx) > dy) {
    const int32_t g = s.slope(dy, dx);
    const int32_t xs = x0 >> 16, xe = x1 >> 16;
    int32_t x, y;
    if (dx > 0) {
      pair(true, xs, y0, 0xFFFF - (x0 & 0xFFFF));
      for (y = s.add(y0, g), x = xs + 1; x < xe && s.exact(); y = s.add(y, g), ++x) pair(true, x, y, -1);
      pair(true, x, y, x1 & 0xFFFF);
    } else {
      pair(true, xs, y0, x0 & 0xFFFF);
      // Here dx is negative, so g is negative or 0 and subtracting it moves y down or leaves it.
      for (y = s.sub(y0, g), x = xs - 1; x > xe && s.exact(); y = s.sub(y, g), --x) pair(true, x, y, -1);
      pair(true, x, y, 0xFFFF - (x1 & 0xFFFF));
    }
    return s.exact();
  }
  const int32_t g = s.slope(dx, dy);
  const int32_t ys = y0 >> 16, ye = y1 >> 16;
  int32_t x, y;
  pair(false, ys, x0, 0xFFFF - (y0 & 0xFFFF));
  for (x = s.add(x0, g), y = ys + 1; y < ye && s.exact(); x = s.add(x, g), ++y) pair(false, y, x, -1);
  pair(false, y, x, y1 & 0xFFFF);
  return s.exact();
}
