// Lens flare: element placement along the light-centre line, clipping at
// every border, the flare pass's visibility and spot-cone rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>
#include <vector>

#include "tests/tracer/render_doubles.h"
#include "tracer/light.h"
#include "tracer/sphere.h"
#include "tracer/tracer.h"

namespace {

struct Box {
  int left, top, width, height;
  bool operator==(const Box&) const = default;
};

// Bounding box of the non-zero pixels of a canvas.
Box drawnBox(const std::vector<uint32_t>& canvas, int w, int h) {
  int x0 = w, x1 = -1, y0 = h, y1 = -1;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (!canvas[y * w + x]) continue;
      x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
  }
  return x1 < 0 ? Box{0, 0, 0, 0} : Box{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "(" << b.left << "," << b.top << " " << b.width << "x" << b.height << ")";
}

// A 64x48 canvas with one flare element of a uniform texture.
struct FlareCanvas : ::testing::Test {
  static constexpr int kW = 64, kH = 48;
  std::vector<uint32_t> texture = makeTexture(0x010203);
  std::vector<uint32_t> canvas = std::vector<uint32_t>(kW * kH, 0);
  LensFlare flare;

  void SetUp() override {
    flare.canvas = canvas.data();
    flare.canvasWidth = kW;
    flare.canvasHeight = kH;
    flare.elementCount = 1;
    flare.elementTextures[0] = texture.data();
  }
  Box drawAt(int lightX, int lightY, float offset, int w, int h) {
    std::fill(canvas.begin(), canvas.end(), 0u);
    flare.lightX = lightX;
    flare.lightY = lightY;
    flare.elementOffsets[0] = offset;
    flare.setElementSize(0, w, h);
    flare.draw();
    return drawnBox(canvas, kW, kH);
  }
};

TEST_F(FlareCanvas, OffsetsPlaceElementsOnTheLineThroughTheCentre) {
  struct Case {
    int lx, ly;
    float k;
    Box box;
  };
  const Case cases[] = {
      {10, 8, 0.0f, {8, 6, 4, 4}},    // on the light
      {10, 8, 1.0f, {30, 22, 4, 4}},  // on the centre (32, 24)
      {50, 3, 1.0f, {30, 22, 4, 4}},  // whatever the light's position
      {10, 8, 2.0f, {52, 38, 4, 4}},  // mirror image (54, 40)
      {10, 8, 0.5f, {19, 14, 4, 4}},  // half way (21, 16)
  };
  for (const Case& c : cases) {
    EXPECT_EQ(drawAt(c.lx, c.ly, c.k, 4, 4), c.box) << c.lx << "," << c.ly << " k " << c.k;
  }
}

// Magnified k times on a canvas k times finer, an element covers the same
// part of the picture, and its box-reduced texels are those of the
// unscaled copy up to the blend between neighbours.
TEST(FlareMagnified, SamePlaceAndLookOnAFinerCanvas) {
  // Steep linear ramps over the region (columns 108..147, rows 113..142)
  // and the texels around it: a blend between neighbours averages back to
  // the texel, a shift by a fraction of a texel does not.
  std::vector<uint32_t> ramp(256 * 256);
  auto level = [](int t) { return uint32_t(std::clamp((t - 100) * 5, 0, 255)); };
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) ramp[y * 256 + x] = level(x) << 16 | level(y) << 8;
  }
  auto drawn = [&](int k, int lightX, int lightY, float offset) {
    std::vector<uint32_t> canvas(size_t(64 * k) * 48 * k, 0);
    LensFlare f;
    f.canvas = canvas.data();
    f.canvasWidth = 64 * k;
    f.canvasHeight = 48 * k;
    f.magnification = k;
    f.elementCount = 1;
    f.elementTextures[0] = ramp.data();
    f.elementOffsets[0] = offset;
    f.setElementSize(0, 40, 30);
    f.lightX = lightX * k;
    f.lightY = lightY * k;
    f.draw();
    return canvas;
  };
  for (int k : {2, 3}) {
    for (auto [lx, ly, offset] : {std::tuple{10, 8, 0.0f}, std::tuple{60, 5, 1.0f},
                                  std::tuple{-5, 40, 0.0f}}) {
      const std::vector<uint32_t> one = drawn(1, lx, ly, offset);
      const std::vector<uint32_t> fine = drawn(k, lx, ly, offset);
      EXPECT_EQ(drawnBox(fine, 64 * k, 48 * k),
                (Box{drawnBox(one, 64, 48).left * k, drawnBox(one, 64, 48).top * k,
                     drawnBox(one, 64, 48).width * k, drawnBox(one, 64, 48).height * k}))
          << "x" << k << " light " << lx << "," << ly;
      int worst = 0;
      for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
          for (int shift : {8, 16}) {
            int sum = 0;
            for (int j = 0; j < k; ++j) {
              for (int i = 0; i < k; ++i) {
                sum += int(fine[size_t(y * k + j) * 64 * k + x * k + i] >> shift & 255);
              }
            }
            const int reduced = sum / (k * k);
            worst = std::max(worst, std::abs(reduced - int(one[y * 64 + x] >> shift & 255)));
          }
        }
      }
      EXPECT_LE(worst, 1) << "x" << k << " light " << lx << "," << ly;
    }
  }
}

TEST_F(FlareCanvas, ClippedAtEveryBorder) {
  struct Case {
    int cx, cy;
    Box box;
  };
  const Case cases[] = {
      {2, 20, {0, 15, 7, 10}},     // left: columns -3..6
      {61, 20, {56, 15, 8, 10}},   // right: 56..65
      {30, 1, {25, 0, 10, 6}},     // top: rows -4..5
      {30, 46, {25, 41, 10, 7}},   // bottom: 41..50
      {-2, -2, {0, 0, 3, 3}},      // corner
      {69, 20, {0, 0, 0, 0}},      // left edge exactly on the right border
      {-5, 20, {0, 0, 0, 0}},      // right edge exactly on the left border
      {30, 53, {0, 0, 0, 0}},      // top edge on the bottom border
      {30, -5, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(drawAt(c.cx, c.cy, 0.0f, 10, 10), c.box) << c.cx << "," << c.cy;
  }
}

TEST_F(FlareCanvas, ClippingKeepsTexelsInPlace) {
  std::vector<uint32_t> columns(256 * 256);
  for (int i = 0; i < 256 * 256; ++i) columns[i] = uint32_t(i & 255) | uint32_t(i >> 8) << 8;
  flare.elementTextures[0] = columns.data();
  drawAt(2, 1, 0.0f, 10, 10);  // left = -3, top = -4
  // Texture region starts at (123, 123); the canvas origin shows (126, 127).
  EXPECT_EQ(canvas[0], 126u | 127u << 8);
  EXPECT_EQ(canvas[kW + 6], 132u | 128u << 8);
  EXPECT_EQ(canvas[7], 0u);
}

TEST_F(FlareCanvas, AdditiveAndSaturating) {
  std::vector<uint32_t> white = makeTexture(0xffffff);
  flare.elementTextures[0] = white.data();
  std::fill(canvas.begin(), canvas.end(), 0x808080u);
  flare.lightX = 32;
  flare.lightY = 24;
  flare.setElementSize(0, 2, 2);
  flare.draw();
  EXPECT_EQ(canvas[24 * kW + 32], 0xffffffu);
  EXPECT_EQ(canvas[0], 0x808080u);
  // Two elements at the same place add twice.
  flare.elementTextures[0] = texture.data();
  flare.elementTextures[1] = texture.data();
  flare.setElementSize(1, 2, 2);
  flare.elementCount = 2;
  std::fill(canvas.begin(), canvas.end(), 0u);
  flare.draw();
  EXPECT_EQ(canvas[24 * kW + 32], 0x020406u);
}

TEST_F(FlareCanvas, RandomPlacementsStayInsideTheCanvas) {
  constexpr int kGuard = 64;
  std::vector<uint32_t> memory(kW * kH + 2 * kGuard, 0xabcdef);
  flare.canvas = memory.data() + kGuard;
  std::mt19937 rng(99);
  std::uniform_int_distribution<int> pos(-1000, 1000), size(-3, 400);
  std::uniform_real_distribution<float> offset(-3.0f, 3.0f);
  for (int n = 0; n < 2000; ++n) {
    flare.lightX = pos(rng);
    flare.lightY = pos(rng);
    flare.elementOffsets[0] = n % 17 == 0 ? 1e20f : offset(rng);
    flare.setElementSize(0, size(rng), size(rng));
    flare.draw();
  }
  for (int i = 0; i < kGuard; ++i) {
    ASSERT_EQ(memory[i], 0xabcdefu);
    ASSERT_EQ(memory[kGuard + kW * kH + i], 0xabcdefu);
  }
  flare.setElementSize(8, 1, 1);  // outside the table: ignored
  flare.setElementSize(-1, 1, 1);
  flare.elementCount = 100;  // at most the eight elements
  flare.draw();
}

// The flare pass of a 320x240 tracer: the eye at the origin looking along
// +z, one element of a uniform texture.
struct FlarePass : ::testing::Test {
  Tracer tracer{320, 240};
  std::vector<uint32_t> texture = makeTexture(0x101010);
  std::vector<uint32_t> out = std::vector<uint32_t>(320 * 240, 0);
  Light light;

  void SetUp() override {
    tracer.setFocalLength(192.0f);
    tracer.flare.elementCount = 1;
    tracer.flare.elementTextures[0] = texture.data();
    tracer.flare.setElementSize(0, 8, 8);
    light.setColor(0xffffff);
    light.position = {0.0f, 0.0f, 50.0f};
    tracer.addLight(&light);
  }
  bool flared() {
    std::fill(out.begin(), out.end(), 0u);
    tracer.prepareFrame();
    tracer.drawFlares(out.data());
    return drawnBox(out, 320, 240).width > 0;
  }
};

TEST_F(FlarePass, PointLightInViewFlaresAtItsProjection) {
  light.position = {10.0f, 0.0f, 48.0f};  // 40 pixels right of the centre
  ASSERT_TRUE(flared());
  EXPECT_EQ(drawnBox(out, 320, 240), (Box{196, 116, 8, 8}));
}

TEST_F(FlarePass, NoFlareWhenHiddenBehindTheViewOrOutsideTheWindow) {
  Sphere ball;
  ball.position = {0.0f, 0.0f, 30.0f};
  tracer.addShape(&ball);
  EXPECT_FALSE(flared());
  ball.position = {0.0f, 0.0f, 60.0f};  // behind the light
  EXPECT_TRUE(flared());
  light.position = {0.0f, 0.0f, -50.0f};
  EXPECT_FALSE(flared());
  light.position = {0.0f, 100.0f, 100.0f};  // above the window
  tracer.windowTop = 30;
  EXPECT_FALSE(flared());
}

TEST_F(FlarePass, SpotFlaresOnlyTowardsViewersInsideItsOuterCone) {
  light.setSpotCone(0.2f, 0.4f);
  struct Case {
    Vec3 target;
    bool flared;
  };
  // Aimed at the eye, 0.3 rad off (inside the outer cone), 0.5 rad off.
  for (Case c : {Case{{0.0f, 0.0f, 0.0f}, true},
                 Case{{50.0f * std::tan(0.3f), 0.0f, 0.0f}, true},
                 Case{{50.0f * std::tan(0.5f), 0.0f, 0.0f}, false},
                 Case{{0.0f, 0.0f, 100.0f}, false}}) {
    light.target = c.target;
    EXPECT_EQ(flared(), c.flared) << c.target.x << "," << c.target.z;
  }
}

TEST_F(FlarePass, RenderDrawsFlaresOnlyWhenEnabled) {
  tracer.gridStep = 8;
  tracer.render(out.data());
  EXPECT_EQ(out[120 * 320 + 160], 0x101010u);
  std::fill(out.begin(), out.end(), 0u);
  tracer.flaresEnabled = false;
  tracer.render(out.data());
  EXPECT_EQ(out[120 * 320 + 160], 0u);
}

}  // namespace
