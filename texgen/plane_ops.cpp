// The 27 plane operations.
#include <cmath>
#include <cstdlib>

#include "texgen/texture_ops.h"

namespace {

constexpr float kInv255 = 1.0f / 255.0f;
constexpr float kInv192 = 1.0f / 192.0f;

uint8_t clampByte(int v) { return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// One pass over the plane from `src` into `dst`, each pixel computed from
// itself and its four neighbours: fn(centre, left, right, up, down).
template <class Fn>
void crossPass(const BytePlane& src, BytePlane& dst, Fn fn) {
  for (int y = 0; y < kPlaneSize; ++y) {
    const uint8_t* row = &src[y << 8];
    const uint8_t* up = &src[((y - 1) & 0xFF) << 8];
    const uint8_t* down = &src[((y + 1) & 0xFF) << 8];
    uint8_t* out = &dst[y << 8];
    // Columns 0 and 255 are handled apart from the loop because their outer neighbour wraps to the
    // other end of the same row.
    out[0] = fn(row[0], row[255], row[1], up[0], down[0]);
    for (int x = 1; x < 255; ++x) out[x] = fn(row[x], row[x - 1], row[x + 1], up[x], down[x]);
    out[255] = fn(row[255], row[254], row[0], up[255], down[255]);
  }
}

// `times` passes of a neighbourhood function, each reading the plane as the
// previous pass left it.
template <class Fn>
void repeatCross(BytePlane& plane, int times, OpScratch& s, Fn fn) {
  for (int pass = 0; pass < times; ++pass) {
    // The copy lets crossPass write into the plane while its neighbours are still read with their
    // values from before this pass.
    s.before = plane;
    crossPass(s.before, plane, fn);
  }
}

// The summed horizontal and vertical differences of the four neighbours.
inline int gradientSum(int l, int r, int u, int d) { return std::abs(r - l) + std::abs(d - u); }

void edgeShade(BytePlane& p, uint8_t n, OpScratch& s) {
  repeatCross(p, n, s, [](int c, int l, int r, int u, int d) {
    // The halved sum is at most 255, so the factor stays within 0..1. With c = 200 and a sum of
    // 100, e is 50 and the result is 205/255 of 200, cut to 160.
    const int e = gradientSum(l, r, u, d) >> 1;
    return uint8_t(float(255 - e) * kInv255 * float(c));
  });
}

void blur(BytePlane& p, uint8_t n, OpScratch& s) {
  repeatCross(p, n, s, [](int c, int l, int r, int u, int d) {
    // The weights add up to 8, so the result needs no clamp and a flat area keeps its value.
    return uint8_t((l + r + 4 * c + u + d) >> 3);
  });
}

void sharpen(BytePlane& p, uint8_t n, OpScratch& s) {
  repeatCross(p, n, s, [](int c, int l, int r, int u, int d) {
    // Each quarter is truncated separately, so a flat area can brighten: 103 becomes 206 - 4 * 25
    // = 106.
    return clampByte(2 * c - r / 4 - l / 4 - d / 4 - u / 4);
  });
}

void edgeLight(BytePlane& p, uint8_t n, OpScratch& s) {
  repeatCross(p, n, s, [](int c, int l, int r, int u, int d) {
    // A neighbour sum of 128 or more gives black. Flat areas gain 255/192, so 100 becomes 132 and
    // values from 192 up reach 255.
    int e = 2 * gradientSum(l, r, u, d);
    if (e > 255) e = 255;
    const int v = int(float(c * (255 - e)) * kInv192);
    return uint8_t(v > 255 ? 255 : v);
  });
}

void edgeDetect(BytePlane& p, uint8_t n, OpScratch& s) {
  repeatCross(p, n, s, [](int, int l, int r, int u, int d) {
    // The centre is ignored: a lone bright pixel turns black while its four neighbours take on its
    // value.
    const int e = gradientSum(l, r, u, d);
    return uint8_t(e > 255 ? 255 : e);
  });
}

// new(x, y) = old(x + dx, y + dy), wrapped.
void shift(BytePlane& p, int dx, int dy, OpScratch& s) {
  s.before = p;
  for (int y = 0; y < kPlaneSize; ++y) {
    // The mask also wraps negative offsets: with dy = -1, row 0 reads row 255.
    const uint8_t* row = &s.before[((y + dy) & 0xFF) << 8];
    uint8_t* out = &p[y << 8];
    for (int x = 0; x < kPlaneSize; ++x) out[x] = row[(x + dx) & 0xFF];
  }
}

// Reading from n rows further down moves the picture up; the other three scrolls follow from the
// same rule.
void scrollUp(BytePlane& p, uint8_t n, OpScratch& s) { shift(p, 0, n, s); }
void scrollDown(BytePlane& p, uint8_t n, OpScratch& s) { shift(p, 0, -n, s); }
void scrollLeft(BytePlane& p, uint8_t n, OpScratch& s) { shift(p, n, 0, s); }
void scrollRight(BytePlane& p, uint8_t n, OpScratch& s) { shift(p, -n, 0, s); }

void rotateQuarterTurns(BytePlane& p, int turns, OpScratch& s) {
  for (int t = 0; t < turns; ++t) {
    s.before = p;
    for (int y = 0; y < kPlaneSize; ++y) {
      // The top row reads column 255 from top to bottom, which makes each turn a counterclockwise
      // one.
      for (int x = 0; x < kPlaneSize; ++x) p[planeIndex(x, y)] = s.before[planeIndex(255 - y, x)];
    }
  }
}

void rotateLeft(BytePlane& p, uint8_t n, OpScratch& s) { rotateQuarterTurns(p, n % 4, s); }
// Turning right by n is done as 4 - n % 4 left turns; a multiple of 4 runs four turns and ends
// where it began.
void rotateRight(BytePlane& p, uint8_t n, OpScratch& s) { rotateQuarterTurns(p, 4 - n % 4, s); }

void mirrorHorizontal(BytePlane& p, uint8_t n, OpScratch& s) {
  // Two mirrorings cancel out, so only an odd n changes the plane.
  if (!(n & 1)) return;
  s.before = p;
  // Flipping the low byte of the index turns x into 255 - x and leaves the row alone.
  for (int i = 0; i < kPlanePixels; ++i) p[i] = s.before[i ^ 0xFF];
}

void mirrorVertical(BytePlane& p, uint8_t n, OpScratch& s) {
  if (!(n & 1)) return;
  s.before = p;
  for (int i = 0; i < kPlanePixels; ++i) p[i] = s.before[i ^ 0xFF00];
}

// (255 << (n mod 32)) & 0xFF: the bits a coordinate or value keeps.
uint8_t lowBitsCleared(uint8_t n) { return uint8_t((255u << (n % 32)) & 0xFF); }

void pixelate(BytePlane& p, uint8_t n, OpScratch& s) {
  // For n = 3 the mask is 0xF8, so each 8x8 block takes the value of its top left pixel. For n = 8
  // the whole plane takes pixel (0, 0).
  const int m = lowBitsCleared(n);
  s.before = p;
  for (int y = 0; y < kPlaneSize; ++y) {
    for (int x = 0; x < kPlaneSize; ++x) p[planeIndex(x, y)] = s.before[planeIndex(x & m, y & m)];
  }
}

void quantize(BytePlane& p, uint8_t n, OpScratch&) {
  const uint8_t m = lowBitsCleared(n);
  for (auto& v : p) v &= m;
}

void jitter(BytePlane& p, uint8_t n, OpScratch& s) {
  // Reseeding makes the displacements repeat for the same n. Each pixel uses two draws, dy before
  // dx, and changing that order changes the result.
  seedRandom(*s.random, 0);
  s.before = p;
  for (int y = 0; y < kPlaneSize; ++y) {
    for (int x = 0; x < kPlaneSize; ++x) {
      // A draw of 0 gives +n, 16383 gives 0 and 32766 gives -n.
      const int dy = ((16383 - nextRandom(*s.random)) * n) / 16383;
      const int dx = ((16383 - nextRandom(*s.random)) * n) / 16383;
      p[planeIndex(x, y)] = s.before[planeIndex(x + dx, y + dy)];
    }
  }
}

void lighten(BytePlane& p, uint8_t n, OpScratch&) {
  for (auto& v : p) v = clampByte(v + n);
}

void darken(BytePlane& p, uint8_t n, OpScratch&) {
  for (auto& v : p) v = clampByte(v - n);
}

int clampSigned(int c) { return c < -128 ? -128 : (c > 127 ? 127 : c); }

void contrastUp(BytePlane& p, uint8_t n, OpScratch&) {
  // The distance from 128 is scaled by (n + 64) / 64: 0 changes nothing, and 64 doubles it, so 150
  // becomes 172.
  for (auto& v : p) v = uint8_t(clampSigned(((v - 128) * (n + 64) * 2) >> 7) + 128);
}

void contrastDown(BytePlane& p, uint8_t n, OpScratch&) {
  // This divides the distance from 128 by 1 + n / 64; with n = 64, 150 becomes 139.
  for (auto& v : p) v = uint8_t(clampSigned(((v - 128) * 128) / (2 * n + 128)) + 128);
}

void invert(BytePlane& p, uint8_t n, OpScratch&) {
  if (!(n & 1)) return;
  for (auto& v : p) v = uint8_t(255 - v);
}

void clearPlane(BytePlane& p, uint8_t, OpScratch&) { p.fill(0); }

// Mean of the n values old(k - n/2 + i), i = 0..n-1, along one line; `step`
// is the index distance between neighbours of the line starting at `first`.
void boxBlurLine(const uint8_t* first, int step, int n, uint8_t* out) {
  // For an even n the window reaches one further back than forward: n = 4 covers k - 2 to k + 1.
  // Callers must rule out n = 0, which would divide by zero below.
  const int back = n / 2;
  int sum = 0;
  for (int i = 0; i < n; ++i) sum += first[((i - back) & 0xFF) * step];
  for (int k = 0; k < kPlaneSize; ++k) {
    out[k * step] = uint8_t(sum / n);
    // Sliding the window adds the value entering and drops the one leaving, so the cost per pixel
    // doesn't grow with n. The source must be a separate copy, as wrapped positions are read again
    // after their output is written.
    sum += first[((k + 1 - back + n - 1) & 0xFF) * step] - first[((k - back) & 0xFF) * step];
  }
}

void boxBlurHorizontal(BytePlane& p, uint8_t n, OpScratch& s) {
  if (n == 0) return;
  s.before = p;
  for (int y = 0; y < kPlaneSize; ++y) boxBlurLine(&s.before[y << 8], 1, n, &p[y << 8]);
}

void boxBlurVertical(BytePlane& p, uint8_t n, OpScratch& s) {
  if (n == 0) return;
  s.before = p;
  for (int x = 0; x < kPlaneSize; ++x) boxBlurLine(&s.before[x], kPlaneSize, n, &p[x]);
}

// Integer and fractional parts of a sample centre coordinate.
struct SplitCoordinate {
  int whole;
  float fraction;
};

SplitCoordinate splitCoordinate(float c) {
  // The cast truncates towards zero, so -2.75 splits into -2 and 0.75: the fraction is a distance
  // without its sign.
  const int whole = int(c);
  return {whole, std::fabs(c - float(whole))};
}

void buildWarpField(SampleField& field, uint8_t n) {
  // sin X and sin Y depend on one coordinate only: one per row and column.
  double angle[kPlaneSize];
  double sine[kPlaneSize];
  for (int k = 0; k < kPlaneSize; ++k) {
    angle[k] = float(k) * kAngleStep;
    sine[k] = std::sin(angle[k]);
  }
  for (int y = 0; y < kPlaneSize; ++y) {
    const double Y = angle[y];
    for (int x = 0; x < kPlaneSize; ++x) {
      const double X = angle[x];
      const double s1 = std::sin(X + (10.0 / 69.0) * std::sin(Y + (2.0 / 15.0) * sine[x]));
      const double s2 = std::sin(Y + (10.0 / 53.0) * sine[x]);
      const double theta = (s1 + s2) * 6.283185;
      // The parameter is the length of the displacement in pixels and theta only its direction, so
      // n = 0 samples every pixel at its own place.
      const SplitCoordinate dx = splitCoordinate(float(n * std::cos(theta)));
      const SplitCoordinate dy = splitCoordinate(float(n * std::sin(theta)));
      field.samples[planeIndex(x, y)] = {uint16_t(planeIndex(x + dx.whole, y + dy.whole)), false,
                                         dx.fraction, dy.fraction};
    }
  }
}

void buildTwirlField(SampleField& field, uint8_t n) {
  for (int y = 0; y < kPlaneSize; ++y) {
    const int dy = y - 128;
    for (int x = 0; x < kPlaneSize; ++x) {
      const int dx = x - 128;
      SampleField::Sample& sample = field.samples[planeIndex(x, y)];
      const float r = std::sqrt(float(dx * dx + dy * dy));
      // Pixels outside the circle of radius 128 are marked to be kept, which leaves the corners as
      // they are.
      if (r >= 128.0f) {
        sample = {uint16_t(planeIndex(x, y)), true, 0.0f, 0.0f};
        continue;
      }
      // The angle falls linearly from n * 0.15915495 radians at the centre to 0 at the rim, so the
      // twirl joins the kept pixels without a jump.
      const float theta = (128.0f - r) * (1.0f / 128.0f) * float(n) * 0.15915495f;
      const double c = std::cos(double(theta));
      const double sn = std::sin(double(theta));
      const SplitCoordinate cx = splitCoordinate(float(dx * c + dy * sn + 128.0));
      const SplitCoordinate cy = splitCoordinate(float(dy * c - dx * sn + 128.0));
      sample = {uint16_t(planeIndex(cx.whole, cy.whole)), false, cx.fraction, cy.fraction};
    }
  }
}

// Half of the centre pixel plus the diagonal neighbours mixed by fx, fy.
uint8_t sampleAround(const BytePlane& old, const SampleField::Sample& s) {
  const int cx = s.centre & 0xFF;
  const int cy = s.centre >> 8;
  // With both fractions 0 only the upper left diagonal neighbour counts, so the result is the mean
  // of it and the centre. Even an unmoved sample therefore softens the plane.
  const float gx = 1.0f - s.fx;
  const float top = gx * old[planeIndex(cx - 1, cy - 1)] + s.fx * old[planeIndex(cx + 1, cy - 1)];
  const float bottom =
      gx * old[planeIndex(cx - 1, cy + 1)] + s.fx * old[planeIndex(cx + 1, cy + 1)];
  return uint8_t(0.5f * (top * (1.0f - s.fy) + bottom * s.fy + float(old[s.centre])));
}

void resample(BytePlane& p, uint8_t n, SampleField& field, OpScratch& s,
              void (*build)(SampleField&, uint8_t)) {
  // The field is rebuilt only when the parameter changes, so a build function may depend on
  // nothing but n. Warp and twirl need separate fields, since the parameter doesn't tell which of
  // them built one.
  if (field.param != n) {
    build(field, n);
    field.param = n;
  }
  s.before = p;
  for (int i = 0; i < kPlanePixels; ++i) {
    const SampleField::Sample& sample = field.samples[i];
    if (!sample.keep) p[i] = sampleAround(s.before, sample);
  }
}

void warp(BytePlane& p, uint8_t n, OpScratch& s) { resample(p, n, s.warpField, s, buildWarpField); }
void twirl(BytePlane& p, uint8_t n, OpScratch& s) {
  resample(p, n, s.twirlField, s, buildTwirlField);
}

void emboss(BytePlane& p, uint8_t n, OpScratch& s) {
  for (int pass = 0; pass < n; ++pass) {
    for (int y = 0; y < kPlaneSize; ++y) {
      for (int x = 0; x < kPlaneSize; ++x) {
        const int e = p[planeIndex(x + 1, y + 1)] + p[planeIndex(x + 1, y - 1)] +
                      p[planeIndex(x + 1, y)] - p[planeIndex(x - 1, y + 1)] -
                      p[planeIndex(x - 1, y - 1)] - p[planeIndex(x - 1, y)] + 128;
        // The relief is completed before the overlay alters the plane. A flat area gives 128,
        // which the overlay leaves unchanged; if each right neighbour is 10 brighter than its left
        // counterpart, it is 158 and lifts a pixel of 100 to 136.
        s.relief[planeIndex(x, y)] = clampByte(e);
      }
    }
    applyCombineOp(kOverlay, p, s.relief, 1, s);
  }
}

using PlaneOp = void (*)(BytePlane&, uint8_t, OpScratch&);

// The position in this table is the operation's code, from 0 for edgeShade to 26 for clearPlane,
// so reordering entries changes what existing codes do.
constexpr PlaneOp kPlaneOps[kPlaneOpCount] = {
    edgeShade,         blur,           rotateLeft, rotateRight, mirrorHorizontal, mirrorVertical,
    scrollUp,          scrollDown,     scrollLeft, scrollRight, pixelate,         jitter,
    lighten,           darken,         contrastUp, contrastDown, sharpen,         invert,
    quantize,          boxBlurHorizontal, boxBlurVertical, warp, emboss,          edgeLight,
    edgeDetect,        twirl,          clearPlane,
};

}  // namespace

void applyPlaneOp(uint8_t code, BytePlane& plane, uint8_t param, OpScratch& scratch) {
  // A code beyond the table leaves the plane unchanged.
  if (code < kPlaneOpCount) kPlaneOps[code](plane, param, scratch);
}
