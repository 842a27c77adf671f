// Sprites: motion and bounces, the slot table, the sprite pass (expiry,
// occlusion, projection, size by depth and life) and clipped drawing.
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

#include "tests/tracer/render_doubles.h"
#include "tracer/light.h"
#include "tracer/plane.h"
#include "tracer/sphere.h"
#include "tracer/tracer.h"

namespace {

TEST(SpriteMotion, EulerStepUsesTheOldVelocity) {
  Sprite s;
  s.life = 2.0f;
  s.position = {1.0f, 2.0f, 3.0f};
  s.velocity = {1.0f, 0.0f, -2.0f};
  s.acceleration = {0.0f, -9.8f, 0.0f};
  s.advance(0.5f);
  EXPECT_EQ(s.position, (Vec3{1.5f, 2.0f, 2.0f}));
  EXPECT_EQ(s.velocity, (Vec3{1.0f, -4.9f, -2.0f}));
  EXPECT_EQ(s.life, 1.5f);
}

TEST(SpriteMotion, ParticleBouncesOffAFloorAtHalfSpeed) {
  struct Case {
    Vec3 velocity, after;
  };
  // Straight down and slanted: the normal component reverses, the speed halves.
  for (Case c : {Case{{0.0f, -4.0f, 0.0f}, {0.0f, 2.0f, 0.0f}},
                 Case{{2.0f, -4.0f, 0.0f}, {1.0f, 2.0f, 0.0f}}}) {
    Tracer t(4, 4);
    Plane floor;
    floor.setDirection({0.0f, 1.0f, 0.0f});
    t.addShape(&floor);
    ASSERT_TRUE(t.addSprite(3.0f, {0.0f, 1.0f, 0.0f}, c.velocity, {}, nullptr, 8, 8));
    t.updateSprites(0.5f);
    const Sprite* s = t.sprites[0];
    EXPECT_NEAR(s->velocity.x, c.after.x, 1e-5f);
    EXPECT_NEAR(s->velocity.y, c.after.y, 1e-5f);
    EXPECT_FLOAT_EQ(s->life, 2.5f);
    // A quarter step down to the floor, then a quarter step back up.
    EXPECT_NEAR(s->position.y, 0.5f, 1e-5f);
    EXPECT_NEAR(s->position.x, c.velocity.x * 0.25f + c.after.x * 0.25f, 1e-5f);
  }
}

TEST(SpriteMotion, NoBounceWhenTheSurfaceIsOutOfReachOrTheSpriteRests) {
  Tracer t(4, 4);
  Plane floor;
  floor.setDirection({0.0f, 1.0f, 0.0f});
  t.addShape(&floor);
  t.addSprite(1.0f, {0.0f, 5.0f, 0.0f}, {0.0f, -4.0f, 0.0f}, {}, nullptr, 8, 8);
  t.addSprite(1.0f, {0.0f, 5.0f, 0.0f}, {}, {0.0f, -1.0f, 0.0f}, nullptr, 8, 8);
  t.updateSprites(0.5f);
  EXPECT_EQ(t.sprites[0]->position, (Vec3{0.0f, 3.0f, 0.0f}));
  EXPECT_EQ(t.sprites[0]->velocity, (Vec3{0.0f, -4.0f, 0.0f}));
  EXPECT_EQ(t.sprites[1]->position, (Vec3{0.0f, 5.0f, 0.0f}));
  EXPECT_EQ(t.sprites[1]->velocity, (Vec3{0.0f, -0.5f, 0.0f}));
}

TEST(SpriteTable, FullTableRefusesAndExpiredSlotsAreReusedFromTheLowest) {
  Tracer t(16, 16);
  std::vector<uint32_t> out(16 * 16, 0);
  for (int i = 0; i < kMaxSprites; ++i) {
    ASSERT_TRUE(t.addSprite(1.0f, {0.0f, 0.0f, 10.0f}, {}, {}, nullptr, 4, 4));
  }
  EXPECT_FALSE(t.addSprite(1.0f, {}, {}, {}, nullptr, 4, 4));
  EXPECT_FALSE(Tracer(4, 4).addSprite(0.0f, {}, {}, {}, nullptr, 4, 4));  // no life
  t.sprites[700]->life = -0.5f;
  t.sprites[3]->life = -0.5f;
  t.sprites[9]->life = 0.0f;  // not below 0: stays
  t.render(out.data());
  EXPECT_EQ(t.sprites[3], nullptr);
  EXPECT_EQ(t.sprites[700], nullptr);
  EXPECT_NE(t.sprites[9], nullptr);
  ASSERT_TRUE(t.addSprite(2.0f, {}, {}, {}, nullptr, 4, 4));
  ASSERT_NE(t.sprites[3], nullptr);
  EXPECT_EQ(t.sprites[3]->lifeSpan, 2.0f);
  ASSERT_TRUE(t.addSprite(2.0f, {}, {}, {}, nullptr, 4, 4));
  EXPECT_NE(t.sprites[700], nullptr);
  EXPECT_FALSE(t.addSprite(2.0f, {}, {}, {}, nullptr, 4, 4));
  t.clearSprites();
  for (const Sprite* s : t.sprites) EXPECT_EQ(s, nullptr);
}

// A 320x240 tracer with focal length 192, eye at the origin looking along
// +z; sprites of a uniform grey texture drawn on a black canvas.
struct SpritePass : ::testing::Test {
  Tracer tracer{320, 240};
  std::vector<uint32_t> texture = makeTexture(0x404040);
  std::vector<uint32_t> out = std::vector<uint32_t>(320 * 240, 0);

  void SetUp() override { tracer.setFocalLength(192.0f); }
  void drawOne(Vec3 position, int region = 28, float lifeLeft = 1.0f) {
    tracer.clearSprites();
    ASSERT_TRUE(tracer.addSprite(1.0f, position, {}, {}, texture.data(), region, region));
    tracer.sprites[0]->life = lifeLeft;
    std::fill(out.begin(), out.end(), 0u);
    tracer.prepareFrame();
    tracer.drawSprites(out.data());
  }
  // Width and height of the box of drawn pixels (0, 0 when none).
  std::pair<int, int> drawnSize() const {
    int x0 = 320, x1 = -1, y0 = 240, y1 = -1;
    for (int y = 0; y < 240; ++y) {
      for (int x = 0; x < 320; ++x) {
        if (!out[y * 320 + x]) continue;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
    }
    return x1 < 0 ? std::pair{0, 0} : std::pair{x1 - x0 + 1, y1 - y0 + 1};
  }
};

TEST_F(SpritePass, SizeFollowsDepthAndLifeWithAFloorOfFivePercent) {
  struct Case {
    float depth, life;
    int size;
  };
  // Depth focalLength/4 = 48 draws the region at its size.
  for (Case c : {Case{48.0f, 1.0f, 100}, Case{48.0f, 0.25f, 25}, Case{96.0f, 1.0f, 50},
                 Case{24.0f, 0.5f, 100}, Case{48.0f, 0.01f, 5}, Case{48.0f, 0.0f, 5}}) {
    drawOne({0.0f, 0.0f, c.depth}, 100, c.life);
    EXPECT_EQ(drawnSize(), (std::pair{c.size, c.size})) << c.depth << " " << c.life;
  }
}

// The sprite is added over the brightened frame, not brightened with it:
// a background of 0x404040 becomes 0x606060, the sprite's blend of its
// grey texel (2·((0x40·0x7fff) >> 16) = 62) comes on top.
TEST_F(SpritePass, DrawnAfterTheFrameIsBrightened) {
  tracer.backgroundColor = 0x404040;
  tracer.gridStep = 8;
  for (bool brighten : {false, true}) {
    tracer.brighten = brighten;
    tracer.clearSprites();
    ASSERT_TRUE(tracer.addSprite(1.0f, {0.0f, 0.0f, 48.0f}, {}, {}, texture.data(), 4, 4));
    tracer.render(out.data());
    const uint32_t background = brighten ? 0x606060 : 0x404040;
    EXPECT_EQ(out[40 * 320 + 40], background) << brighten;
    EXPECT_EQ(out[120 * 320 + 160], background + 62 * 0x010101u) << brighten;
  }
}

TEST_F(SpritePass, DrawnCentredOnItsProjection) {
  drawOne({0.0f, 0.0f, 48.0f}, 4);
  // Centre pixel (160, 120); a 4x4 square starts 2 to the left and above.
  for (int y = 118; y < 122; ++y) {
    for (int x = 158; x < 162; ++x) EXPECT_NE(out[y * 320 + x], 0u) << x << "," << y;
  }
  EXPECT_EQ(drawnSize(), (std::pair{4, 4}));
  // 40 units right at depth 48 is 160 pixels right of the centre: column
  // 320, outside the window. 39 units project to column 316.
  drawOne({40.0f, 0.0f, 48.0f}, 4);
  EXPECT_EQ(drawnSize(), (std::pair{0, 0}));
  drawOne({39.0f, 0.0f, 48.0f}, 4);
  EXPECT_NE(out[120 * 320 + 317], 0u);
  EXPECT_EQ(out[120 * 320 + 313], 0u);
}

TEST_F(SpritePass, HiddenBehindAShapeOrAtItsSurface) {
  Sphere ball;
  ball.position = {0.0f, 0.0f, 20.0f};
  ball.radius = 5.0f;  // the eye ray meets it at 15
  tracer.addShape(&ball);
  struct Case {
    float z;
    bool drawn;
  };
  for (Case c : {Case{14.9f, true}, Case{15.0f, false}, Case{30.0f, false}}) {
    drawOne({0.0f, 0.0f, c.z});
    EXPECT_EQ(drawnSize().first > 0, c.drawn) << c.z;
  }
}

TEST_F(SpritePass, NotDrawnAtDepthOneOrLessNorOutsideTheWindow) {
  tracer.windowTop = 30;
  tracer.windowBottom = 210;
  struct Case {
    Vec3 p;
    bool drawn;
  };
  // 100 units up at depth 192: row 120 - 100·240/200 = 0, above the window.
  for (Case c : {Case{{0.0f, 0.0f, 1.0f}, false}, Case{{0.0f, 0.0f, -5.0f}, false},
                 Case{{0.0f, 0.0f, 1.5f}, true}, Case{{0.0f, 100.0f, 192.0f}, false},
                 Case{{0.0f, 70.0f, 192.0f}, true}}) {
    drawOne(c.p);
    EXPECT_EQ(drawnSize().first > 0, c.drawn) << c.p.y << " " << c.p.z;
  }
}

// A sprite at full life over a canvas of w x h pixels.
Sprite spriteOn(const uint32_t* texture, int regionW, int regionH, uint32_t* canvas, int w, int h) {
  Sprite s;
  s.life = s.lifeSpan = 1.0f;
  s.texture = texture;
  s.setSize(regionW, regionH);
  s.canvas = canvas;
  s.canvasWidth = w;
  s.canvasHeight = h;
  return s;
}

TEST(SpriteDraw, AdditiveAndSaturating) {
  std::vector<uint32_t> white = makeTexture(0xffffff);
  std::vector<uint32_t> canvas = {0xffffff, 0x808080, 0x000000, 0x102030};
  Sprite s = spriteOn(white.data(), 4, 1, canvas.data(), 4, 1);
  s.draw(2, 0, 1.0f);
  // The blend of a white texel without fractions is 254 per channel.
  EXPECT_EQ(canvas, (std::vector<uint32_t>{0xffffff, 0xffffff, 0xfefefe, 0xffffff}));
}

TEST(SpriteDraw, ClippedRegionKeepsItsTexelsInPlace) {
  // Texel value = column, so each canvas pixel shows which column it read.
  std::vector<uint32_t> tex(256 * 256);
  for (int i = 0; i < 256 * 256; ++i) tex[i] = uint32_t(i & 255);
  std::vector<uint32_t> canvas(16 * 8, 0);
  Sprite s = spriteOn(tex.data(), 10, 4, canvas.data(), 16, 8);
  s.draw(2, 1, 1.0f);  // left = -3, top = -1: clipped on two sides
  // Region columns start at 128 - 5 = 123; three are clipped away, so the
  // canvas shows columns 126 to 132. Unscaled, the blend is twice
  // (c·0x7fff) >> 16: c - 2 for even c, c - 1 for odd c.
  const uint32_t expected[7] = {124, 126, 126, 128, 128, 130, 130};
  for (int x = 0; x < 7; ++x) EXPECT_EQ(canvas[x], expected[x]) << x;
  EXPECT_EQ(canvas[7], 0u);
  EXPECT_NE(canvas[2 * 16], 0u);
  EXPECT_EQ(canvas[3 * 16], 0u);  // 4 rows from -1: rows 0..2 drawn
}

TEST(SpriteDraw, MagnifiedRegionBlendsTowardsTheNextTexel) {
  // Scale 2 steps half a texel per pixel: weights 0 and 16384 alternate.
  // One bright texel line at column (or row) 127 next to dark ones gives
  // 0, 50 (a quarter of 200 from the neighbour), 198 (the texel itself),
  // 148 (half of it twice, less a quarter), then dark.
  const uint32_t expected[8] = {0, 50, 198, 148, 0, 0, 0, 0};
  for (bool vertical : {false, true}) {
    std::vector<uint32_t> tex(256 * 256, 0);
    for (int i = 0; i < 256; ++i) tex[vertical ? 127 * 256 + i : i * 256 + 127] = 200;
    std::vector<uint32_t> canvas(8 * 8, 0);
    Sprite s = spriteOn(tex.data(), vertical ? 1 : 4, vertical ? 4 : 1, canvas.data(), 8, 8);
    s.draw(vertical ? 1 : 4, vertical ? 4 : 1, 2.0f);  // the 8x2 or 2x8 square at (0, 0)
    for (int k = 0; k < 8; ++k) {
      for (int across = 0; across < 2; ++across) {
        int i = vertical ? k * 8 + across : across * 8 + k;
        EXPECT_EQ(canvas[i], expected[k]) << (vertical ? "row " : "column ") << k;
      }
    }
    EXPECT_EQ(canvas[vertical ? 2 : 16], 0u);  // nothing beyond the square
  }
}

// On a canvas k times finer the drawn square is k times larger, the floor
// of five percent included, and stays centred on its pixel.
TEST(SpriteDraw, MagnifiedForAFinerCanvas) {
  struct Case {
    float scale, life;
    int magnify, size;
  };
  const std::vector<uint32_t> tex = makeTexture(0x404040);
  for (Case c : {Case{1.0f, 1.0f, 1, 20}, Case{1.0f, 1.0f, 3, 60}, Case{0.5f, 1.0f, 4, 40},
                 Case{1.0f, 0.01f, 1, 1}, Case{1.0f, 0.01f, 4, 4}, Case{2.0f, 0.5f, 2, 40}}) {
    std::vector<uint32_t> canvas(100 * 100, 0);
    Sprite s = spriteOn(tex.data(), 20, 20, canvas.data(), 100, 100);
    s.life = c.life;
    s.draw(50, 50, c.scale, c.magnify);
    int x0 = 100, x1 = -1;
    for (int x = 0; x < 100; ++x) {
      if (canvas[50 * 100 + x]) x0 = std::min(x0, x), x1 = std::max(x1, x);
    }
    EXPECT_EQ(x1 - x0 + 1, c.size) << c.scale << " " << c.life << " x" << c.magnify;
    EXPECT_EQ(x0, 50 - c.size / 2) << c.scale << " " << c.life << " x" << c.magnify;
  }
}

// Sprites scattered anywhere, of any size and life, never touch memory
// outside the canvas; each drawn pixel lies inside its clipped square.
TEST(SpriteDraw, RandomPlacementsStayInsideTheCanvas) {
  constexpr int kW = 37, kH = 23, kGuard = 64;
  std::vector<uint32_t> tex = makeTexture(0x010101);
  std::vector<uint32_t> memory(kW * kH + 2 * kGuard, 0xabcdef);
  uint32_t* canvas = memory.data() + kGuard;
  std::mt19937 rng(1234);
  std::uniform_int_distribution<int> pos(-400, 400), region(-2, 300);
  std::uniform_real_distribution<float> scale(0.0f, 60.0f), life(0.0f, 1.0f);
  for (int n = 0; n < 3000; ++n) {
    std::fill(canvas, canvas + kW * kH, 0u);
    const int rw = region(rng), rh = region(rng);
    Sprite s = spriteOn(tex.data(), rw, rh, canvas, kW, kH);
    s.life = life(rng);
    const int x = pos(rng), y = pos(rng);
    const float sc = n % 10 == 0 ? 1e30f : scale(rng);
    s.draw(x, y, sc);
    float f = std::max(0.05f, s.life * std::min(sc, 4096.0f));
    int64_t w = int64_t(float(s.regionWidth) * f), h = int64_t(float(s.regionHeight) * f);
    for (int py = 0; py < kH; ++py) {
      for (int px = 0; px < kW; ++px) {
        if (!canvas[py * kW + px]) continue;
        ASSERT_GE(px, x - (w >> 1));
        ASSERT_LT(px, x - (w >> 1) + w);
        ASSERT_GE(py, y - (h >> 1));
        ASSERT_LT(py, y - (h >> 1) + h);
      }
    }
  }
  for (int i = 0; i < kGuard; ++i) {
    ASSERT_EQ(memory[i], 0xabcdefu);
    ASSERT_EQ(memory[kGuard + kW * kH + i], 0xabcdefu);
  }
}

// The whole sprite and flare pass with sprites and lights anywhere,
// including far beyond the view and non-finite places.
TEST(SpriteDraw, RandomWorldPlacementsStayInsideTheFrame) {
  constexpr int kGuard = 256;
  Tracer tracer(64, 48);
  tracer.setFocalLength(192.0f);
  tracer.gridStep = 8;
  Sphere ball;
  ball.position = {0.0f, 0.0f, 30.0f};
  ball.radius = 4.0f;
  tracer.addShape(&ball);
  Light lights[3];
  std::vector<uint32_t> tex = makeTexture(0x030303);
  tracer.flare.elementCount = kMaxFlareElements;
  for (int i = 0; i < kMaxFlareElements; ++i) {
    tracer.flare.elementTextures[i] = tex.data();
    tracer.flare.elementOffsets[i] = float(i) * 0.5f - 1.0f;
    tracer.flare.setElementSize(i, 40 * i + 1, 300 - 30 * i);
  }
  for (Light& l : lights) tracer.addLight(&l);
  std::vector<uint32_t> memory(64 * 48 + 2 * kGuard, 0xabcdef);
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> near(-60.0f, 60.0f), depth(-5.0f, 200.0f);
  const float extremes[] = {1e30f, -1e30f, 1e-30f, std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()};
  auto place = [&](int n) {
    Vec3 p{near(rng), near(rng), depth(rng)};
    if (n % 7 == 0) p.x = extremes[n % 5];
    if (n % 11 == 0) p.z = extremes[(n / 11) % 5];
    return p;
  };
  for (int frame = 0; frame < 20; ++frame) {
    tracer.clearSprites();
    for (int n = 0; n < 200; ++n) {
      tracer.addSprite(1.0f, place(n + frame), {}, {}, tex.data(), n % 300, (n * 7) % 300);
    }
    for (int i = 0; i < 3; ++i) lights[i].position = place(frame * 3 + i);
    tracer.render(memory.data() + kGuard);
  }
  for (int i = 0; i < kGuard; ++i) {
    ASSERT_EQ(memory[i], 0xabcdefu);
    ASSERT_EQ(memory[kGuard + 64 * 48 + i], 0xabcdefu);
  }
}

}  // namespace
