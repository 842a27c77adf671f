#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tests/texgen/texgen_fixture.h"

namespace {

using PlaneOps = TexgenTest;

struct MappingCase {
  const char* name;
  uint8_t code;
  uint8_t param;
  std::function<int(int, int)> source;  // the old pixel that lands on (x, y)
};

TEST_F(PlaneOps, GeometricOperationsMoveEveryPixelAsDefined) {
  const MappingCase cases[] = {
      {"scrollUp 1", kScrollUp, 1, [](int x, int y) { return planeIndex(x, y + 1); }},
      {"scrollDown 3", kScrollDown, 3, [](int x, int y) { return planeIndex(x, y - 3); }},
      {"scrollLeft 200", kScrollLeft, 200, [](int x, int y) { return planeIndex(x + 200, y); }},
      {"scrollRight 90", kScrollRight, 90, [](int x, int y) { return planeIndex(x - 90, y); }},
      {"rotateLeft 1", kRotateLeft, 1, [](int x, int y) { return planeIndex(255 - y, x); }},
      {"rotateLeft 2", kRotateLeft, 2, [](int x, int y) { return planeIndex(255 - x, 255 - y); }},
      {"rotateLeft 4", kRotateLeft, 4, [](int x, int y) { return planeIndex(x, y); }},
      {"rotateRight 1", kRotateRight, 1, [](int x, int y) { return planeIndex(y, 255 - x); }},
      {"rotateRight 0", kRotateRight, 0, [](int x, int y) { return planeIndex(x, y); }},
      {"mirrorHorizontal 1", kMirrorHorizontal, 1, [](int x, int y) { return planeIndex(255 - x, y); }},
      {"mirrorHorizontal 2", kMirrorHorizontal, 2, [](int x, int y) { return planeIndex(x, y); }},
      {"mirrorVertical 3", kMirrorVertical, 3, [](int x, int y) { return planeIndex(x, 255 - y); }},
      {"pixelate 0", kPixelate, 0, [](int x, int y) { return planeIndex(x, y); }},
      {"pixelate 2", kPixelate, 2, [](int x, int y) { return planeIndex(x & 0xFC, y & 0xFC); }},
      {"pixelate 8", kPixelate, 8, [](int, int) { return 0; }},
      {"pixelate 33", kPixelate, 33, [](int x, int y) { return planeIndex(x & 0xFE, y & 0xFE); }},
      {"jitter 0", kJitter, 0, [](int x, int y) { return planeIndex(x, y); }},
  };
  const BytePlane old = rampPlane();
  for (const MappingCase& c : cases) {
    EXPECT_EQ(mismatches(apply(c.code, old, c.param), old, c.source), 0) << c.name;
  }
}

TEST_F(PlaneOps, ScrollAndRotateKnownPixels) {
  const BytePlane old = rampPlane();
  const BytePlane up = apply(kScrollUp, old, 1);
  EXPECT_EQ(up[planeIndex(17, 0)], old[planeIndex(17, 1)]);   // row 1 to row 0
  EXPECT_EQ(up[planeIndex(17, 255)], old[planeIndex(17, 0)]); // row 0 to row 255
  const BytePlane left = apply(kRotateLeft, old, 1);
  EXPECT_EQ(left[planeIndex(0, 255)], old[planeIndex(0, 0)]);   // top-left to bottom-left
  EXPECT_EQ(left[planeIndex(0, 0)], old[planeIndex(255, 0)]);   // top row into the left column
}

TEST_F(PlaneOps, JitterDrawsTwoOffsetsPerPixelFromSeedZero) {
  // Seed 0 gives 38, 7719, 21238, 2437: (0,0) reads (0+5, 0+9); (1,0) reads (1+8, 0-2).
  random.state = 12345;
  const BytePlane old = rampPlane();
  const BytePlane j = apply(kJitter, old, 10);
  EXPECT_EQ(j[planeIndex(0, 0)], old[planeIndex(5, 9)]);
  EXPECT_EQ(j[planeIndex(1, 0)], old[planeIndex(9, 254)]);
  EXPECT_EQ(apply(kJitter, old, 10), j);  // reseeded on every call
}

TEST_F(PlaneOps, BlurOfASinglePixel) {
  const BytePlane once = apply(kBlur, spotPlane(0, 0, 255), 1);
  EXPECT_EQ(once[planeIndex(0, 0)], 127);
  for (auto [x, y] : {std::pair{1, 0}, {255, 0}, {0, 1}, {0, 255}}) {
    EXPECT_EQ(once[planeIndex(x, y)], 31) << x << "," << y;
  }
  EXPECT_EQ(once[planeIndex(1, 1)], 0);
  // The second pass reads the first pass's result.
  const BytePlane twice = apply(kBlur, spotPlane(0, 0, 255), 2);
  EXPECT_EQ(twice[planeIndex(0, 0)], (4 * 127 + 4 * 31) >> 3);
  EXPECT_EQ(twice[planeIndex(1, 1)], (31 + 31) >> 3);
  EXPECT_EQ(apply(kBlur, rampPlane(), 0), rampPlane());
}

TEST_F(PlaneOps, BoxBlurWindows) {
  struct Case {
    uint8_t code;
    uint8_t param;
    int first;  // first coordinate whose window holds the spot at 10
    int last;
    uint8_t value;
  };
  const Case cases[] = {
      {kBoxBlurHorizontal, 3, 9, 11, 85},  // x - 1 .. x + 1
      {kBoxBlurHorizontal, 4, 9, 12, 63},  // x - 2 .. x + 1
      {kBoxBlurHorizontal, 1, 10, 10, 255},
      {kBoxBlurVertical, 3, 9, 11, 85},
      {kBoxBlurVertical, 4, 9, 12, 63},
  };
  for (const Case& c : cases) {
    const bool horizontal = c.code == kBoxBlurHorizontal;
    const BytePlane out = apply(c.code, spotPlane(10, 10, 255), c.param);
    for (int k = 0; k < kPlaneSize; ++k) {
      const int at = horizontal ? planeIndex(k, 10) : planeIndex(10, k);
      const uint8_t expected = (k >= c.first && k <= c.last) ? c.value : 0;
      ASSERT_EQ(out[at], expected) << int(c.code) << " p=" << int(c.param) << " at " << k;
    }
    const int across = horizontal ? planeIndex(10, 11) : planeIndex(11, 10);
    EXPECT_EQ(out[across], 0);
  }
  // The window wraps around the edge.
  EXPECT_EQ(apply(kBoxBlurHorizontal, spotPlane(0, 4, 255), 3)[planeIndex(255, 4)], 85);
  EXPECT_EQ(apply(kBoxBlurVertical, spotPlane(4, 255, 255), 3)[planeIndex(4, 0)], 85);
}

TEST_F(PlaneOps, ZeroDivisorBoxBlursDoNothing) {
  EXPECT_EQ(apply(kBoxBlurHorizontal, rampPlane(), 0), rampPlane());
  EXPECT_EQ(apply(kBoxBlurVertical, rampPlane(), 0), rampPlane());
}

TEST_F(PlaneOps, PerPixelValueOperations) {
  struct Case {
    const char* name;
    uint8_t code;
    uint8_t param;
    uint8_t in;
    uint8_t out;
  };
  const Case cases[] = {
      {"lighten", kLighten, 30, 100, 130},
      {"lighten saturates", kLighten, 30, 240, 255},
      {"darken", kDarken, 30, 100, 70},
      {"darken saturates", kDarken, 30, 20, 0},
      {"contrastUp 0", kContrastUp, 0, 37, 37},
      {"contrastUp 0 high", kContrastUp, 0, 250, 250},
      {"contrastUp 64", kContrastUp, 64, 150, 172},
      {"contrastUp 64 limited high", kContrastUp, 64, 250, 255},
      {"contrastUp 64 limited low", kContrastUp, 64, 0, 0},
      {"contrastDown 0", kContrastDown, 0, 37, 37},
      {"contrastDown 0 high", kContrastDown, 0, 250, 250},
      {"contrastDown 64", kContrastDown, 64, 150, 139},
      {"contrastDown 64 low", kContrastDown, 64, 0, 64},
      {"contrastDown truncates toward zero", kContrastDown, 64, 127, 128},
      {"invert 1", kInvert, 1, 55, 200},
      {"invert 2", kInvert, 2, 55, 55},
      {"quantize 4", kQuantize, 4, 0xAB, 0xA0},
      {"quantize 0", kQuantize, 0, 0xAB, 0xAB},
      {"quantize 36", kQuantize, 36, 0xAB, 0xA0},
      {"quantize 8", kQuantize, 8, 0xAB, 0},
      {"clearPlane", kClearPlane, 0, 0xAB, 0},
  };
  for (const Case& c : cases) {
    const BytePlane out = apply(c.code, filledPlane(c.in), c.param);
    EXPECT_EQ(out, filledPlane(c.out)) << c.name;
  }
}

TEST_F(PlaneOps, NeighbourhoodOperationsOnAStep) {
  struct Probe {
    int x;
    uint8_t expected;
  };
  struct Case {
    const char* name;
    uint8_t code;
    uint8_t param;
    uint8_t step;
    std::vector<Probe> probes;
  };
  const Case cases[] = {
      // |P(x+1) - P(x-1)| across the step, wrapping at the left edge.
      {"edgeDetect", kEdgeDetect, 1, 100, {{100, 0}, {127, 100}, {128, 100}, {129, 0}, {0, 100}}},
      // (255 - 100) / 255 * 200 = 121.57 on the step; flat areas keep their value.
      {"edgeShade", kEdgeShade, 1, 200, {{127, 0}, {128, 121}, {200, 200}}},
      // 150 * 255 / 192 = 199.2 where flat; the edge darkens to 0.
      {"edgeLight", kEdgeLight, 1, 150, {{128, 0}, {200, 199}, {20, 0}}},
      {"edgeLight limited", kEdgeLight, 1, 200, {{200, 255}}},
      // 2P minus the four quarters: 2*60 - 15 - 15 - 15 - 0 = 75 on the step.
      {"sharpen", kSharpen, 1, 60, {{128, 75}, {127, 0}, {200, 60}}},
      // Relief 255 on both sides of the rising edge, 0 on the falling one.
      {"emboss", kEmboss, 1, 60, {{127, 255}, {128, 255}, {255, 0}, {200, 60}, {50, 0}}},
  };
  for (const Case& c : cases) {
    const BytePlane out = apply(c.code, stepPlane(c.step), c.param);
    for (const Probe& p : c.probes) {
      for (int y : {0, 77, 255}) {
        EXPECT_EQ(out[planeIndex(p.x, y)], p.expected) << c.name << " at x=" << p.x << " y=" << y;
      }
    }
  }
}

TEST_F(PlaneOps, RepeatedNeighbourhoodPassesReadThePreviousPass) {
  // Edge detection twice: the edge columns 127, 128 of the first pass become
  // new steps, seen from 126 and 129 in the second.
  const BytePlane twice = apply(kEdgeDetect, stepPlane(100), 2);
  EXPECT_EQ(twice[planeIndex(126, 5)], 100);
  EXPECT_EQ(twice[planeIndex(127, 5)], 100);
  EXPECT_EQ(twice[planeIndex(125, 5)], 0);
}

TEST_F(PlaneOps, WarpAndTwirlWithoutDisplacementMixTheCentreAndItsUpperLeft) {
  // With no displacement the sample is 0.5 * (C(-1,-1) + C(0,0)).
  for (uint8_t code : {kWarp, kTwirl}) {
    const BytePlane out = apply(code, spotPlane(100, 100, 200), 0);
    EXPECT_EQ(out[planeIndex(100, 100)], 100) << int(code);
    EXPECT_EQ(out[planeIndex(101, 101)], 100) << int(code);
    EXPECT_EQ(out[planeIndex(99, 99)], 0) << int(code);
    EXPECT_EQ(out[planeIndex(101, 100)], 0) << int(code);
  }
}

// On a ramp P = x (or P = y) the sample 0.5 * (mix of the diagonals + C(0,0))
// reads back the sample centre: c - 0.5 + f along the ramp, for the whole
// part c and the fraction f of the offset coordinate.
BytePlane rampAlong(bool horizontal) {
  BytePlane p;
  for (int y = 0; y < kPlaneSize; ++y) {
    for (int x = 0; x < kPlaneSize; ++x) p[planeIndex(x, y)] = uint8_t(horizontal ? x : y);
  }
  return p;
}

// Within single-float reach of a whole number, where the reading jumps by
// about 2 as the whole part changes.
bool nearWhole(double v) { return std::fabs(v - std::round(v)) < 1e-3; }

// The value read at `base` + `offset` along the ramp.
int rampReading(int base, double offset) {
  const int whole = int(offset);
  return int(base + whole - 0.5 + std::fabs(offset - whole));
}

// Compares `out` with the ramp readings at every third pixel; `centre`
// gives (x, y, horizontal) the sample coordinate along the ramp, or NaN
// where the pixel is not to be checked. Nearly all must match exactly, the
// rest (float rounding) within 1.
void expectRampReadings(const BytePlane& out, bool horizontal, int atLeast,
                        const std::function<double(int, int, bool)>& centre) {
  int checked = 0, exact = 0;
  for (int y = 0; y < kPlaneSize; y += 3) {
    for (int x = 0; x < kPlaneSize; x += 3) {
      const double c = centre(x, y, horizontal);
      // Off the ramp's unwrapped part, or where the reading jumps.
      if (std::isnan(c) || c < 2 || c > 253 || nearWhole(c)) continue;
      const int expected = rampReading(int(c), c - int(c));
      const int got = out[planeIndex(x, y)];
      ASSERT_NEAR(got, expected, 1) << x << "," << y << " centre " << c;
      ++checked;
      exact += got == expected;
    }
  }
  EXPECT_GT(checked, atLeast);
  EXPECT_GT(exact, checked * 95 / 100);
}

TEST_F(PlaneOps, WarpSamplesAtItsFlowField) {
  const uint8_t p = 20;
  for (bool horizontal : {true, false}) {
    expectRampReadings(apply(kWarp, rampAlong(horizontal), p), horizontal, 2000,
                       [p](int x, int y, bool along) {
                         const double s = double(kAngleStep), X = x * s, Y = y * s;
                         const double theta =
                             (std::sin(X + 10.0 / 69.0 * std::sin(Y + 2.0 / 15.0 * std::sin(X))) +
                              std::sin(Y + 10.0 / 53.0 * std::sin(X))) * 6.283185;
                         const double offset = along ? p * std::cos(theta) : p * std::sin(theta);
                         const int base = along ? x : y;
                         // The whole part moves the centre, the fraction mixes.
                         return base + int(offset) + std::fabs(offset - int(offset));
                       });
  }
}

TEST_F(PlaneOps, TwirlTurnsByAnAngleFallingToZeroAtRadius128) {
  const uint8_t p = 50;
  for (bool horizontal : {true, false}) {
    expectRampReadings(apply(kTwirl, rampAlong(horizontal), p), horizontal, 4000,
                       [p](int x, int y, bool along) {
                         const double dx = x - 128, dy = y - 128;
                         const double r = std::sqrt(dx * dx + dy * dy);
                         if (r >= 128) return std::nan("");
                         const double theta = (128 - r) / 128 * p * 0.15915495;
                         return along ? dx * std::cos(theta) + dy * std::sin(theta) + 128
                                      : dy * std::cos(theta) - dx * std::sin(theta) + 128;
                       });
  }
}

TEST_F(PlaneOps, TwirlKeepsEverythingOutsideRadius128) {
  const BytePlane old = rampPlane();
  const BytePlane out = apply(kTwirl, old, 50);
  int changedInside = 0;
  for (int y = 0; y < kPlaneSize; ++y) {
    for (int x = 0; x < kPlaneSize; ++x) {
      const int d2 = (x - 128) * (x - 128) + (y - 128) * (y - 128);
      if (d2 >= 128 * 128) {
        ASSERT_EQ(out[planeIndex(x, y)], old[planeIndex(x, y)]) << x << "," << y;
      } else {
        changedInside += out[planeIndex(x, y)] != old[planeIndex(x, y)];
      }
    }
  }
  EXPECT_GT(changedInside, 20000);
}

TEST_F(PlaneOps, WarpIsTheSameForEveryChannelAndParameterChange) {
  // The sample field is cached per operation and parameter: applying warp 5,
  // warp 9 and warp 5 again must give the first result again.
  const BytePlane first = apply(kWarp, rampPlane(), 5);
  const BytePlane other = apply(kWarp, rampPlane(), 9);
  EXPECT_NE(first, other);
  EXPECT_NE(first, rampPlane());
  EXPECT_EQ(apply(kTwirl, rampPlane(), 5), apply(kTwirl, rampPlane(), 5));
  EXPECT_EQ(apply(kWarp, rampPlane(), 5), first);
}

// Warp's step 3 at the sample centre (cx, cy) with fractions fx, fy.
uint8_t literalSample(const BytePlane& old, int cx, int cy, float fx, float fy) {
  auto c = [&](int i, int j) { return float(old[planeIndex(cx + i, cy + j)]); };
  return uint8_t(0.5f * (((1 - fx) * c(-1, -1) + fx * c(1, -1)) * (1 - fy) +
                         ((1 - fx) * c(-1, 1) + fx * c(1, 1)) * fy + c(0, 0)));
}

uint8_t literalWarp(const BytePlane& old, int x, int y, int p) {
  const float X = x * kAngleStep, Y = y * kAngleStep;
  const double s1 = std::sin(X + 10.0 / 69 * std::sin(Y + 2.0 / 15 * std::sin(double(X))));
  const double s2 = std::sin(Y + 10.0 / 53 * std::sin(double(X)));
  const double theta = (s1 + s2) * 6.283185;
  const float dx = float(p * std::cos(theta)), dy = float(p * std::sin(theta));
  const int ix = int(dx), iy = int(dy);
  return literalSample(old, x + ix, y + iy, std::fabs(dx - ix), std::fabs(dy - iy));
}

uint8_t literalTwirl(const BytePlane& old, int x, int y, int p) {
  const int dx = x - 128, dy = y - 128;
  const float r = std::sqrt(float(dx * dx + dy * dy));
  if (r >= 128) return old[planeIndex(x, y)];
  const float theta = (128 - r) * (1.0f / 128) * p * 0.15915495f;
  const double c = std::cos(double(theta)), s = std::sin(double(theta));
  const float cx = float(dx * c + dy * s + 128), cy = float(dy * c - dx * s + 128);
  const int ix = int(cx), iy = int(cy);
  return literalSample(old, ix, iy, std::fabs(cx - ix), std::fabs(cy - iy));
}

TEST_F(PlaneOps, WarpAndTwirlFollowTheirFormulaAtEveryPixel) {
  struct Case {
    uint8_t code;
    uint8_t param;
    uint8_t (*literal)(const BytePlane&, int, int, int);
  };
  const Case cases[] = {{kWarp, 20, literalWarp}, {kWarp, 5, literalWarp},
                        {kTwirl, 50, literalTwirl}, {kTwirl, 5, literalTwirl}};
  const BytePlane old = rampPlane();
  for (const Case& c : cases) {
    const BytePlane out = apply(c.code, old, c.param);
    int bad = 0;
    for (int y = 0; y < kPlaneSize; ++y) {
      for (int x = 0; x < kPlaneSize; ++x) {
        bad += out[planeIndex(x, y)] != c.literal(old, x, y, c.param);
      }
    }
    EXPECT_EQ(bad, 0) << int(c.code) << " " << int(c.param);
  }
}

TEST_F(PlaneOps, UnknownCodesDoNothing) {
  for (int code : {27, 100, 255}) EXPECT_EQ(apply(uint8_t(code), rampPlane(), 3), rampPlane());
}

}  // namespace
