// Frame sampling: the threshold test, the coarse grid and its refinement,
// out-of-grid corners, 2*2 mode, brightening.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <random>
#include <vector>

#include "tests/tracer/render_doubles.h"
#include "tracer/csg_node.h"
#include "tracer/light.h"
#include "tracer/plane.h"
#include "tracer/sampling.h"
#include "tracer/shading.h"
#include "tracer/sphere.h"
#include "tracer/tracer.h"

namespace {

constexpr uint32_t kSentinel = 0xdeadbe;

TEST(ThresholdTest, GreenMajorBlueMinorRedIgnored) {
  struct Case {
    uint32_t p, q, v;
    bool pass;
  };
  const Case cases[] = {
      {0xff0000, 0x000000, 1, true},    // red only
      {0x00ff00, 0xffff00, 16, true},   // red only, other channels equal
      {0x001000, 0x000000, 16, true},   // dG = v, dB = 0 < v
      {0x001100, 0x000000, 16, false},  // dG > v
      {0x00100f, 0x000000, 16, true},   // dG = v, dB < v
      {0x001010, 0x000000, 16, false},  // dG = v, dB = v
      {0x000f40, 0x000000, 16, true},   // dG < v whatever dB
      {0x000000, 0x001100, 16, true},   // q larger: difference 17 - 1, dB 0
      {0x000000, 0x001210, 16, false},  // 18 - 1
      {0x000000, 0x000001, 1, true},    // q - p - 1 = 0
      {0x123456, 0x123456, 0, false},   // v = 0: nothing passes
  };
  for (const Case& c : cases) {
    EXPECT_EQ(colorsPassThreshold(c.p, c.q, c.v * 0x10001), c.pass)
        << std::hex << c.p << " " << c.q << " v " << std::dec << c.v;
  }
}

// The four edges of a cell at once equal the pair test on each edge, near
// the threshold and far from it, for thresholds from 0 to beyond 255.
TEST(ThresholdTest, CellEdgesAreTheFourPairTests) {
  uint32_t seed = 777;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) | (seed << 24);
  };
  const uint32_t levels[] = {0, 1, 2, 16, 32, 255, 256, 0x8000};
  for (uint32_t v : levels) {
    const uint32_t threshold = v * 0x10001u;
    int passes = 0;
    for (int n = 0; n < 5000; ++n) {
      // Corners close to a: differences of a few steps around v.
      const uint32_t a = next();
      uint32_t k[3];
      for (uint32_t& c : k) {
        const uint32_t r = next();
        const int dg = int(r & 31) - 16 + int(v & 0xff);
        const int db = int((r >> 5) & 31) - 16 + int(v & 0xff);
        c = (r & 0xff0000) | (uint32_t((int((a >> 8) & 0xff) + ((r >> 10) & 1 ? dg : -dg)) & 0xff)
                              << 8) |
            uint32_t((int(a & 0xff) + ((r >> 11) & 1 ? db : -db)) & 0xff);
        if ((r >> 12) % 8 == 0) c = next();
      }
      const uint32_t b = k[0], c = k[1], d = k[2];
      const bool expected = colorsPassThreshold(a, b, threshold) &&
                            colorsPassThreshold(b, d, threshold) &&
                            colorsPassThreshold(d, c, threshold) &&
                            colorsPassThreshold(c, a, threshold);
      ASSERT_EQ(cellEdgesPass(a, b, c, d, threshold), expected)
          << std::hex << a << " " << b << " " << c << " " << d << " v " << v;
      passes += expected;
    }
    // The corners straddle the threshold: both answers occur.
    if (v >= 16 && v < 255) {
      EXPECT_GT(passes, 0) << v;
      EXPECT_LT(passes, 5000) << v;
    }
  }
}

// The texture-coordinate test of a cell equals the 64-bit distance test on
// each edge, also where a 32-bit difference would overflow.
TEST(ThresholdTest, CellTexCoordsAreTheFourEdgeDistances) {
  auto near = [](TexCoord p, TexCoord q) {
    return std::llabs(int64_t(p.u) - q.u) < 0x8000 && std::llabs(int64_t(p.v) - q.v) < 0x8000;
  };
  auto expected = [&](const TexCoord k[4]) {
    return near(k[0], k[1]) && near(k[1], k[3]) && near(k[3], k[2]) && near(k[2], k[0]);
  };
  const int32_t lo = INT32_MIN, hi = INT32_MAX;
  const TexCoord cases[][4] = {
      {{0, 0}, {0x7fff, 0}, {0, 0x7fff}, {0x7fff, 0x7fff}},   // just near
      {{0, 0}, {0x8000, 0}, {0, 0}, {0x8000, 0}},             // u a step too far
      {{0, 0}, {0, 0}, {0, -0x8000}, {0, -0x8000}},           // v a step too far
      {{0, 0}, {0, 0}, {0, -0x7fff}, {0, -0x7fff}},           // just near below
      {{hi, 0}, {lo, 0}, {hi, 0}, {lo, 0}},                   // wraps to 1 in 32 bits
      {{lo, lo}, {lo, lo}, {hi, hi}, {hi, hi}},               // wraps to -1
      {{hi, hi}, {hi - 5, hi}, {hi, hi - 0x7ffe}, {hi, hi}},  // near at the top
      {{lo, 3}, {lo + 0x7fff, 3}, {lo, 3}, {lo, 3}},          // near at the bottom
      {{0x40000000, 0}, {-0x40000000, 0}, {0, 0}, {0, 0}},    // 2^31 apart exactly
  };
  for (const auto& k : cases) {
    EXPECT_EQ(cellTexCoordsNear(k[0], k[1], k[2], k[3]), expected(k))
        << k[0].u << "," << k[0].v << " " << k[1].u << "," << k[1].v;
  }
  uint32_t seed = 4242;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) | (seed << 24);
  };
  int passes = 0;
  for (int n = 0; n < 20000; ++n) {
    TexCoord k[4];
    const int32_t u = int32_t(next()), v = int32_t(next());
    for (TexCoord& c : k) {
      // Mostly within a step or two of the threshold around (u, v), a few
      // anywhere.
      const uint32_t r = next();
      c = {int32_t(uint32_t(u) + (r & 0x7fff) - 0x3fff),
           int32_t(uint32_t(v) + ((r >> 16) & 0x7fff) - 0x3fff)};
      if (r % 16 == 0) c.u = int32_t(next());
    }
    const bool want = expected(k);
    ASSERT_EQ(cellTexCoordsNear(k[0], k[1], k[2], k[3]), want) << n;
    passes += want;
  }
  EXPECT_GT(passes, 1000);
  EXPECT_LT(passes, 19000);
}

TEST(Brighten, OneAndAHalfSaturated) {
  Tracer t(4, 2);
  std::vector<uint32_t> out = {0x808080, 0xaaaaaa, 0xc8c8c8, 0x000000,
                               0x01fe80, 0x102030, 0xffffff, 0x7f0055};
  t.brightenFrame(out.data());
  EXPECT_EQ(out, (std::vector<uint32_t>{0xc0c0c0, 0xffffff, 0xffffff, 0x000000, 0x01ffc0,
                                        0x183048, 0xffffff, 0xbe007f}));
}

// Frames of every small size (so every count of pixels left over after whole
// groups of four) and random words: each pixel per channel min(255, c +
// c/2), the top byte of the result zero whatever it was.
TEST(Brighten, EveryPixelOfRandomFramesLikeThePerChannelModel) {
  std::mt19937 rng(83);
  for (int w = 1; w <= 9; ++w) {
    for (int h = 1; h <= 3; ++h) {
      Tracer t(w, h);
      std::vector<uint32_t> out(size_t(w * h));
      for (uint32_t& p : out) p = rng();
      std::vector<uint32_t> expected = out;
      for (uint32_t& p : expected) {
        uint32_t sum = 0;
        for (int shift = 0; shift < 24; shift += 8) {
          const uint32_t c = p >> shift & 255;
          sum |= std::min(255u, c + c / 2) << shift;
        }
        p = sum;
      }
      t.brightenFrame(out.data());
      ASSERT_EQ(out, expected) << w << "x" << h;
    }
  }
}

// A tracer of the given size with the window over the whole buffer, eye at
// the origin looking along +z.
struct SampledWorld : ::testing::Test {
  std::unique_ptr<Tracer> tracer;
  std::vector<uint32_t> out;

  void make(int w, int h, int grid) {
    tracer = std::make_unique<Tracer>(w, h);
    tracer->gridStep = grid;
    tracer->flaresEnabled = false;
    out.assign(size_t(w) * h, kSentinel);
  }
  void render() {
    std::fill(out.begin(), out.end(), kSentinel);
    tracer->render(out.data());
  }
  // A flat wall of one colour under white ambient light, plain cells
  // interpolated within 16.
  TestWall wall;
  void addUniformWall(uint32_t color) {
    wall.setColor(color);
    tracer->ambientColor = 0xffffff;
    tracer->setColorThreshold(16);
    tracer->addShape(&wall);
  }
  // A textured wall under ambient light, cells interpolated by lighting
  // within 32 (light) and 16 (highlight).
  void addTexturedWall(const std::vector<uint32_t>& tex, uint32_t ambient) {
    wall.setTexture(tex.data());
    tracer->ambientColor = ambient;
    tracer->setLightThreshold(32);
    tracer->setHighlightThreshold(16);
    tracer->addShape(&wall);
  }
  int written() const {
    int n = 0;
    for (uint32_t c : out) n += c != kSentinel;
    return n;
  }
};

TEST_F(SampledWorld, UniformWallTracesTheGridAndTheCellsAtItsEdges) {
  make(64, 64, 8);
  addUniformWall(0x406080);
  render();
  // 8x8 grid rays; at each level the cells whose right or lower corners lie
  // beyond the grid are traced: 15 cells of 8, 15 of 4, 29 of 2, 3 rays each.
  EXPECT_EQ(tracer->eyeRaysTraced, 64 + 45 + 45 + 87);
  const uint32_t lit = colorMul(0x406080, 0xffffff);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      uint32_t c = out[y * 64 + x];
      if (c == kSentinel) continue;
      ASSERT_EQ(c, lit) << x << "," << y;
    }
  }
  // Columns 0..57 are complete; the last cells at 56 reach column 58 on
  // even rows and column 60 on every fourth; nothing reaches 59, 61..63.
  EXPECT_EQ(written(), 58 * 64 + 32 + 16);
}

TEST_F(SampledWorld, ZeroColorThresholdRetracesEveryPlainCell) {
  make(64, 64, 8);
  wall.setColor(0x406080);
  tracer->ambientColor = 0xffffff;
  tracer->addShape(&wall);
  render();
  EXPECT_EQ(tracer->eyeRaysTraced, written());
}

// A floor seen from above with a light and a shadow caster behind the eye:
// every eye ray hits the floor, so re-tracing a cell against its one
// primitive gives what tracing every pixel gives.
struct FloorWorld : SampledWorld {
  Plane floor;
  Sphere caster;
  Light light;
  void build(int grid) {
    make(80, 60, grid);
    tracer->ambientColor = 0x202020;
    tracer->camera->eye = {0.0f, 10.0f, 0.0f};
    tracer->camera->target = {0.0f, 0.0f, 8.0f};
    floor.setColor(0x80a0c0);
    floor.setDirection({0.0f, 1.0f, 0.0f});
    caster.position = {1.0f, 6.0f, -2.0f};
    caster.radius = 1.5f;
    light.position = {3.0f, 12.0f, -6.0f};
    light.setColor(0xffffff);
    tracer->addShape(&floor);
    tracer->addShape(&caster);
    tracer->addLight(&light);
  }
};

TEST_F(FloorWorld, ZeroThresholdsGiveTheFullyTracedFrame) {
  build(1);
  render();
  EXPECT_EQ(written(), 80 * 60);
  std::vector<uint32_t> full = out;
  // Shadow and lighting vary across the floor: some cells would pass at 16.
  EXPECT_NE(std::count(full.begin(), full.end(), full[0]), 80 * 60);

  for (int grid : {2, 4, 8}) {
    build(grid);
    render();
    int compared = 0;
    for (size_t i = 0; i < out.size(); ++i) {
      if (out[i] == kSentinel) continue;
      ASSERT_EQ(out[i], full[i]) << "grid " << grid << " pixel " << i;
      ++compared;
    }
    EXPECT_GT(compared, 80 * 60 * 9 / 10) << grid;
  }
}

TEST_F(FloorWorld, FullTraceEqualsTracingEveryPixel) {
  build(1);
  render();
  for (int i = 0; i < 80 * 60; ++i) {
    Vec3 dir = tracer->camera->cameraToWorld.transformDirection(tracer->rayTable[i]);
    ASSERT_EQ(out[i], tracer->traceRay(tracer->camera->eye, dir, 1, nullptr, i, true)) << i;
  }
  EXPECT_EQ(tracer->eyeRaysTraced, 80 * 60);
}

// A ball with a cavity carved towards the eye: the cavity's cells re-trace
// the whole world, so its wall matches the fully traced frame.
TEST_F(SampledWorld, CarvedCavityMatchesTheFullTrace) {
  Sphere ball, cutter;
  ball.position = {0.0f, 0.0f, 20.0f};
  ball.radius = 3.0f;
  ball.setColor(0x8080a0);
  cutter.position = {0.5f, 0.5f, 17.0f};
  cutter.radius = 2.0f;
  cutter.setColor(0xffa040);
  CsgNode carved(&ball, '-', &cutter);
  Light light;
  light.position = {-5.0f, 5.0f, 0.0f};
  light.setColor(0xffffff);
  auto renderAt = [&](int grid) {
    make(64, 64, grid);
    tracer->setFocalLength(1200.0f);
    tracer->addShape(&carved);
    tracer->addLight(&light);
    render();
  };
  renderAt(1);
  const std::vector<uint32_t> full = out;
  std::vector<const Shape*> hits;
  for (int i = 0; i < 64 * 64; ++i) hits.push_back(tracer->pixelRecords[i].hit);
  renderAt(8);
  int cavity = 0;
  for (int i = 0; i < 64 * 64; ++i) {
    if (hits[i] != &cutter || out[i] == kSentinel) continue;
    ASSERT_EQ(out[i], full[i]) << i;
    ++cavity;
  }
  EXPECT_GT(cavity, 200);
}

TEST_F(SampledWorld, GridEightNeverReachesTheLastColumns) {
  make(320, 240, 8);
  addUniformWall(0x808080);
  render();
  for (int y = 0; y < 240; ++y) {
    for (int x : {315, 317, 318, 319}) ASSERT_EQ(out[y * 320 + x], kSentinel) << x << "," << y;
  }
  for (int x : {312, 313, 314, 316}) EXPECT_NE(out[100 * 320 + x], kSentinel) << x;
}

TEST_F(SampledWorld, MissesAreNotDrawnWhenDrawMissesIsClear) {
  make(64, 48, 8);
  tracer->backgroundColor = 0x112233;
  Sphere ball;
  ball.position = {0.0f, 0.0f, 100.0f};
  ball.radius = 10.0f;
  ball.setColor(0x808080);
  tracer->ambientColor = 0xffffff;
  tracer->addShape(&ball);
  tracer->drawMisses = false;
  render();
  const uint32_t lit = colorMul(0x808080, 0xffffff);
  int ballPixels = 0;
  for (uint32_t c : out) {
    ASSERT_TRUE(c == kSentinel || c == lit) << std::hex << c;
    ballPixels += c == lit;
  }
  EXPECT_GT(ballPixels, 0);
  EXPECT_LT(ballPixels, 64 * 48 / 2);
  tracer->drawMisses = true;
  render();
  EXPECT_EQ(std::count(out.begin(), out.end(), 0x112233u) + std::count(out.begin(), out.end(), lit),
            written());
}

TEST_F(SampledWorld, TexturedCellsInterpolateLightingButNotAcrossTheWrap) {
  make(64, 64, 2);
  // Texel 127 (the mean of 0 and 255) is marked: interpolating across the
  // seam would show it.
  std::vector<uint32_t> tex = makeTexture(0x404040, 127, 0xff0000);
  wall.seamAtX = true;
  addTexturedWall(tex, 0xffffff);
  render();
  const uint32_t plain = colorMul(0x404040, 0xffffff);
  int shown = 0;
  for (uint32_t c : out) {
    if (c == kSentinel) continue;
    ASSERT_EQ(c, plain);
    ++shown;
  }
  EXPECT_GT(shown, 60 * 60);
  // Cells off the seam were interpolated.
  EXPECT_LT(tracer->eyeRaysTraced, shown / 2);
}

TEST_F(SampledWorld, TexturedInterpolationAveragesTheCornerRecords) {
  make(16, 16, 4);
  std::vector<uint32_t> tex = makeTexture(0x808080);
  addTexturedWall(tex, 0x404040);
  render();
  // Pixel (2, 0) is the top middle of the first cell of size 4, whose
  // records the cells of size 2 read (those of the last level's samples are
  // not kept: nothing reads them).
  const int a = 0, b = 4, c = 64, d = 68, m1 = 2, m2 = 34, m3 = 32;
  auto tc = [&](int i) { return tracer->pixelRecords[i].tex; };
  EXPECT_EQ(tracer->pixelRecords[m1].hit, &wall);
  EXPECT_EQ(tc(m1).u, (tc(a).u + tc(b).u) >> 1);
  EXPECT_EQ(tc(m3).v, (tc(a).v + tc(c).v) >> 1);
  EXPECT_EQ(tc(m2).u, (tc(a).u + tc(b).u + tc(c).u + tc(d).u) >> 2);
  EXPECT_EQ(out[m2], colorMul(0x808080, 0x404040));
  // The last level relights from the means it did not keep.
  EXPECT_EQ(out[1], colorMul(0x808080, 0x404040));
  EXPECT_EQ(out[17], colorMul(0x808080, 0x404040));
  EXPECT_LT(tracer->eyeRaysTraced, 16 * 16);
}

TEST_F(SampledWorld, TwoByTwoFillsTheWindowToItsLastRow) {
  make(320, 240, 8);
  tracer->windowTop = 30;
  tracer->windowBottom = 210;
  tracer->render2x2 = true;
  addUniformWall(0x808080);
  render();
  // Rows are complete up to the column after the last sample, the window's
  // last two rows as well; the fill leaves alone what has no sample of this
  // frame, and nothing outside the window.
  for (int y : {100, 101, 208, 209}) {
    for (int x = 0; x < 320; ++x) {
      EXPECT_EQ(out[y * 320 + x] != kSentinel, x <= 315) << x << "," << y;
    }
  }
  for (int x = 0; x < 320; ++x) EXPECT_EQ(out[29 * 320 + x], kSentinel) << x;
  // At most a quarter of the window's pixels were traced.
  EXPECT_LE(tracer->eyeRaysTraced, 320 * 180 / 4);
}

// An overlay (misses not drawn, window over the whole screen) composited in
// 2*2 mode over a letterboxed picture. Pixels the fill puts between misses
// only must keep the frame's own: the bars stay black, the picture's first
// and last rows keep their level. Where the ball covers the bottom bar the
// last two rows are whole, with no unfilled columns between the samples.
TEST_F(SampledWorld, TwoByTwoOverlayLeavesTheFrameBetweenItsMisses) {
  constexpr int kW = 64, kH = 48, kTop = 8, kBottom = 40;  // picture rows 8..39
  constexpr uint32_t kPicture = 0x6080a0;
  make(kW, kH, 8);
  tracer->render2x2 = true;
  tracer->drawMisses = false;
  tracer->ambientColor = 0xffffff;
  Sphere ball;
  ball.position = {0.0f, -30.0f, 100.0f};
  ball.radius = 10.0f;
  ball.setColor(0xf0f0f0);
  tracer->addShape(&ball);
  std::vector<uint32_t> frame(size_t(kW) * kH, 0);
  for (int i = kTop * kW; i < kBottom * kW; ++i) frame[size_t(i)] = kPicture;
  out = frame;
  tracer->render(out.data());

  const uint32_t lit = colorMul(0xf0f0f0, 0xffffff);
  // A pixel within one of a sample that hit may show the ball.
  auto nearHit = [&](int x, int y) {
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int u = x + dx, v = y + dy;
        if (u >= 0 && v >= 0 && u < kW && v < kH && out[size_t(v * kW + u)] == lit &&
            tracer->pixelRecords[v * kW + u].hit)
          return true;
      }
    }
    return false;
  };
  int changedAwayFromBall = 0;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const size_t i = size_t(y * kW + x);
      changedAwayFromBall += out[i] != frame[i] && !nearHit(x, y);
    }
  }
  EXPECT_EQ(changedAwayFromBall, 0);
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(out[size_t((kTop - 1) * kW + x)], 0u) << x;
    EXPECT_EQ(out[size_t((kBottom - 1) * kW + x)], kPicture) << x;
  }
  // The ball crosses the bottom bar: along the middle of the last two rows
  // every pixel is the ball's.
  for (int y : {kH - 2, kH - 1}) {
    for (int x = kW / 2 - 3; x <= kW / 2 + 3; ++x) {
      EXPECT_EQ(out[size_t(y * kW + x)], lit) << x << "," << y;
    }
  }
}

TEST_F(SampledWorld, FillAveragesNeighbourSamples) {
  make(8, 8, 2);
  tracer->render2x2 = true;
  wall.setColor(0xffffff);
  tracer->addShape(&wall);
  Light light;
  light.setColor(0xffffff);
  light.position = {-40.0f, 0.0f, 0.0f};
  tracer->addLight(&light);
  render();
  // Between two samples the fill puts their mean.
  EXPECT_EQ(out[1], colorMean2(out[0], out[2]));
  EXPECT_EQ(out[8], colorMean2(out[0], out[16]));
  EXPECT_EQ(out[9], colorMean4(out[0], out[2], out[16], out[18]));
  EXPECT_NE(out[0], out[2]);  // the light makes the wall uneven
}

TEST_F(SampledWorld, WindowBeyondTheBufferIsClamped) {
  make(40, 30, 4);
  wall.setColor(0x808080);
  tracer->addShape(&wall);
  tracer->windowLeft = -20;
  tracer->windowTop = -10;
  tracer->windowRight = 100;
  tracer->windowBottom = 90;
  tracer->render2x2 = true;
  render();
  EXPECT_GT(written(), 30 * 30);
}

}  // namespace
