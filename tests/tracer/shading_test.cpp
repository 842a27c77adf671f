// Ray shading: colour arithmetic, refraction, misses and fog, lights with
// spot cones and shadows, secondary rays and the per-pixel records.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/tracer/render_doubles.h"
#include "tracer/csg_node.h"
#include "tracer/light.h"
#include "tracer/plane.h"
#include "tracer/shading.h"
#include "tracer/sphere.h"
#include "tracer/tracer.h"

namespace {

TEST(ColorOps, PerChannelProductsSumsAndMeans) {
  struct Case {
    uint32_t a, b, mul, addSat, mean2;
  };
  const Case cases[] = {
      {0x808080, 0xffffff, 0x7f7f7f, 0xffffff, 0xbfbfbf},
      {0x8080a0, 0x808080, 0x404050, 0xffffff, 0x808090},
      {0x102030, 0x010203, 0x000000, 0x112233, 0x081119},
      {0xff0000, 0x00ff00, 0x000000, 0xffff00, 0x7f7f00},
      {0xf0f0f0, 0x202020, 0x1e1e1e, 0xffffff, 0x888888},
      {0x00ff01, 0x000102, 0x000000, 0x00ff03, 0x008001},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(colorMul(c.a, c.b), c.mul) << std::hex << c.a << " " << c.b;
    EXPECT_EQ(colorAddSat(c.a, c.b), c.addSat) << std::hex << c.a << " " << c.b;
    EXPECT_EQ(colorMean2(c.a, c.b), c.mean2) << std::hex << c.a << " " << c.b;
  }
  EXPECT_EQ(colorMean4(0xff0000, 0xff0000, 0xff0000, 0xfe0001), 0xfe0000u);
  EXPECT_EQ(colorMean4(0x040404, 0x000000, 0x000000, 0x030303), 0x010101u);
  EXPECT_EQ(colorMean4(0xffffff, 0xffffff, 0xffffff, 0xffffff), 0xffffffu);
}

// The fused relighting is the composition of the single operations, for
// channels at 0, 255 and between, whatever the unused top byte holds, also
// with its records taken from one register.
TEST(ColorOps, LitTexelEqualsMulAddSatAndFog) {
  uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    const uint32_t c = (seed >> 8) | (seed << 24);
    // Every fourth value pushes its channels to the ends.
    return (seed & 3) == 0 ? c | 0xff00ffu : (seed & 3) == 1 ? c & 0xff00ffu : c;
  };
  for (int n = 0; n < 20000; ++n) {
    const uint32_t texel = next(), light = next(), highlight = next(), fogColor = next();
    const uint32_t fog = (next() & 0xff) * 0x010101u;
    const uint32_t lit = colorAddSat(colorMul(texel, light), highlight);
    ASSERT_EQ(litTexel(texel, light, highlight), lit) << std::hex << texel << " " << light;
    ASSERT_EQ(litTexelFogged(texel, light, highlight, fogColor, fog),
              applyFog(fogColor, lit, fog))
        << std::hex << texel << " " << light << " " << fog;
#if defined(__SSE2__)
    // The same from a record's row, whose top bytes and fourth lane hold
    // anything (the frame number).
    const uint32_t junk = next();
    const __m128i row = _mm_set_epi32(int(next()), int(highlight), int(light),
                                      int(fog | (junk & 0xff000000u)));
    ASSERT_EQ(litTexelRow(texel, row), lit) << std::hex << texel << " " << light;
    ASSERT_EQ(litTexelFoggedRow(texel, row, fogColor), applyFog(fogColor, lit, fog))
        << std::hex << texel << " " << light << " " << fog;
#endif
  }
}

TEST(Refraction, IndexOneKeepsTheDirection) {
  Vec3 i = normalize(Vec3{0.3f, -0.2f, 1.0f});
  Vec3 t;
  ASSERT_TRUE(refractDirection(t, i, normalize(Vec3{0.0f, 0.0f, -1.0f}), 1.0f));
  EXPECT_NEAR(t.x, i.x, 1e-6f);
  EXPECT_NEAR(t.y, i.y, 1e-6f);
  EXPECT_NEAR(t.z, i.z, 1e-6f);
}

TEST(Refraction, SnellsLawAndTotalInternalReflection) {
  const float angle = 0.5f;
  Vec3 i{std::sin(angle), 0.0f, std::cos(angle)};
  Vec3 n{0.0f, 0.0f, -1.0f};
  Vec3 t;
  ASSERT_TRUE(refractDirection(t, i, n, 1.0f / 2.0f));
  EXPECT_NEAR(t.x, std::sin(angle) / 2.0f, 1e-6f);  // sin of the refracted angle
  EXPECT_NEAR(length(t), 1.0f, 1e-6f);
  // Leaving a dense solid beyond the critical angle (asin 0.5).
  Vec3 steep{std::sin(0.7f), 0.0f, std::cos(0.7f)};
  EXPECT_FALSE(refractDirection(t, steep, n, 2.0f));
}

// An 8x8 tracer looking along +z from the origin, with a white point light.
struct ShadingWorld : ::testing::Test {
  Tracer tracer{8, 8};
  TestWall wall;
  Light light;

  void SetUp() override {
    tracer.ambientColor = 0x202020;
    tracer.backgroundColor = 0x405060;
    wall.setColor(0x808080);
    light.setColor(0xffffff);
  }
  uint32_t eyeRay(Vec3 dir, int pixel = 0) {
    tracer.prepareFrame();
    return tracer.traceRay(tracer.camera->eye, normalize(dir), 1, nullptr, pixel, true);
  }
};

TEST_F(ShadingWorld, MissGivesBackgroundAndRecordsIt) {
  tracer.pixelRecords[3].hit = &wall;
  tracer.pixelRecords[3].fog = 0;
  EXPECT_EQ(eyeRay({0.0f, 0.0f, 1.0f}, 3), 0x405060u);
  EXPECT_EQ(tracer.pixelRecords[3].hit, nullptr);
  EXPECT_EQ(tracer.pixelRecords[3].fog, 0xffffffu);
}

TEST_F(ShadingWorld, LitWallAheadGetsTheFullRamp) {
  tracer.addShape(&wall);
  tracer.addLight(&light);
  // The light sits at the eye: cosine 1, ramp entry 256 = white.
  EXPECT_EQ(eyeRay({0.0f, 0.0f, 1.0f}), colorMul(0x808080, 0xffffff));
  EXPECT_EQ(tracer.pixelRecords[0].hit, &wall);
  EXPECT_EQ(tracer.pixelRecords[0].light, 0xffffffu);
  EXPECT_EQ(tracer.pixelRecords[0].highlight, 0u);
}

TEST_F(ShadingWorld, HighlightComesFromTheSpecularTable) {
  tracer.addShape(&wall);
  tracer.addLight(&light);
  light.setColor(0x808080);
  wall.buildSpecularTable(4);
  EXPECT_EQ(eyeRay({0.0f, 0.0f, 1.0f}), colorAddSat(colorMul(0x808080, 0xa0a0a0), 0x7f7f7f));
  EXPECT_EQ(tracer.pixelRecords[0].light, 0xa0a0a0u);  // ambient 0x20 + ramp[256] 0x80
  EXPECT_EQ(tracer.pixelRecords[0].highlight, 0x7f7f7fu);  // table entry 1024 (white) · light
}

TEST_F(ShadingWorld, PointFacingAwayGetsNothingAndCastsNoShadowRay) {
  FixedSpanShape occluder;
  occluder.castsShadow = true;
  occluder.tIn = 1.0f;
  occluder.tOut = 2.0f;
  tracer.addShape(&wall);
  tracer.addShape(&occluder);
  tracer.addLight(&light);
  light.position = {0.0f, 0.0f, 20.0f};  // behind the wall
  tracer.prepareFrame();
  uint32_t c = tracer.shade(&wall, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 10.0f}, 1, 0);
  EXPECT_EQ(c, colorMul(0x808080, 0x202020));
  EXPECT_EQ(tracer.pixelRecords[0].light, 0x202020u);
  EXPECT_EQ(occluder.lightRays, 0);
}

TEST_F(ShadingWorld, SpotConeFullInsideRampBetweenNothingOutside) {
  tracer.addShape(&wall);
  tracer.addLight(&light);
  light.setColor(0x808080);  // ramp entry i is i/2: no saturation
  light.target = {0.0f, 0.0f, 10.0f};
  light.setSpotCone(0.2f, 0.4f);
  auto sumAt = [&](float angle) {
    tracer.prepareFrame();
    Vec3 p{10.0f * std::tan(angle), 0.0f, 10.0f};
    tracer.shade(&wall, normalize(p), p, 1, 0);
    return tracer.pixelRecords[0].light & 0xff;
  };
  const uint32_t ambient = 0x20;
  // Inside the inner cone only the lambert cosine counts.
  EXPECT_NEAR(double(sumAt(0.1f)), ambient + 128.0 * std::cos(0.1), 1.0);
  EXPECT_EQ(sumAt(0.45f), ambient);
  double w = std::sin((std::cos(0.3) - std::cos(0.4)) / (std::cos(0.2) - std::cos(0.4)) * M_PI / 2);
  EXPECT_NEAR(double(sumAt(0.3f)), ambient + 128.0 * std::cos(0.3) * w, 1.0);
}

TEST_F(ShadingWorld, OpaqueOccluderCastsFullShadow) {
  Sphere ball;
  ball.position = {0.0f, 0.0f, 5.0f};
  tracer.addShape(&wall);
  tracer.addShape(&ball);
  tracer.addLight(&light);
  light.position = {0.0f, 0.0f, 1.0f};
  tracer.prepareFrame();
  tracer.shade(&wall, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 10.0f}, 1, 0);
  EXPECT_EQ(tracer.pixelRecords[0].light, 0x202020u);
  ball.castsShadow = false;
  tracer.prepareFrame();
  tracer.shade(&wall, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 10.0f}, 1, 0);
  EXPECT_EQ(tracer.pixelRecords[0].light, 0xffffffu);
}

TEST_F(ShadingWorld, TransparentOccluderBlocksUnlessAtThePointsDistance) {
  Sphere glass;
  glass.setTransparency(0.5f, 1.0f);
  tracer.addShape(&wall);
  tracer.addShape(&glass);
  tracer.addLight(&light);
  auto lightSum = [&] {
    tracer.prepareFrame();
    tracer.shade(&wall, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 10.0f}, 1, 0);
    return tracer.pixelRecords[0].light;
  };
  // Strictly between light and point: full shadow.
  glass.position = {0.0f, 0.0f, 5.0f};
  EXPECT_EQ(lightSum(), 0x202020u);
  // Its surface touches the lit point from behind: the light is halved.
  glass.position = {0.0f, 0.0f, 11.0f};
  EXPECT_EQ(lightSum(), colorAddSat(0x202020, light.colorRamp[128]));
}

// Once the nearest blocker so far lies at the point's distance, every later
// listed shape the light ray meets takes part: a transparent one scales the
// light again, an opaque one ends the search; one listed earlier and lying
// beyond the point is passed over.
TEST_F(ShadingWorld, ShapesAfterATouchingGlassAreTestedInListOrder) {
  struct Case {
    bool behindFirst;
    bool behindTransparent;
    int rampIndex;
  };
  const Case cases[] = {{false, true, 64}, {false, false, 128}, {true, true, 128},
                        {true, false, 128}};
  for (const Case& c : cases) {
    Tracer t(8, 8);
    t.ambientColor = 0x202020;
    Sphere touching, behind;  // meet the light ray at 10 (the point) and at 29
    touching.position = {0.0f, 0.0f, 11.0f};
    touching.setTransparency(0.5f, 1.0f);
    behind.position = {0.0f, 0.0f, 30.0f};
    if (c.behindTransparent) behind.setTransparency(0.5f, 1.0f);
    t.addShape(&wall);
    t.addShape(c.behindFirst ? &behind : &touching);
    t.addShape(c.behindFirst ? &touching : &behind);
    t.addLight(&light);
    t.prepareFrame();
    t.shade(&wall, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 10.0f}, 1, 0);
    EXPECT_EQ(t.pixelRecords[0].light, colorAddSat(0x202020, light.colorRamp[size_t(c.rampIndex)]))
        << c.behindFirst << c.behindTransparent;
  }
}

TEST_F(ShadingWorld, ListedPrimitiveNeverShadowsItselfButItsCsgNodeCan) {
  FixedSpanShape blocker;  // claims a surface at t = 3 on every ray
  blocker.tIn = 3.0f;
  blocker.tOut = 4.0f;
  blocker.setColor(0x808080);
  tracer.addLight(&light);
  const Vec3 p{0.0f, 0.0f, 10.0f};

  tracer.addShape(&blocker);
  tracer.prepareFrame();
  tracer.shade(&blocker, {0.0f, 0.0f, 1.0f}, p, 1, 0);
  EXPECT_EQ(tracer.pixelRecords[0].light, 0xffffffu);
  EXPECT_EQ(blocker.lightRays, 0);

  tracer.removeShape(&blocker);
  CsgNode node(&blocker);
  tracer.addShape(&node);
  tracer.prepareFrame();
  tracer.shade(&blocker, {0.0f, 0.0f, 1.0f}, p, 1, 0);
  EXPECT_EQ(tracer.pixelRecords[0].light, 0x202020u);
  EXPECT_EQ(blocker.lightRays, 1);
}

TEST_F(ShadingWorld, EqualDistancesShadeTheFirstListed) {
  FixedSpanShape first, second;
  first.setColor(0x112233);
  second.setColor(0x445566);
  tracer.ambientColor = 0xffffff;
  tracer.addShape(&first);
  tracer.addShape(&second);
  EXPECT_EQ(eyeRay({0.0f, 0.0f, 1.0f}), colorMul(0x112233, 0xffffff));
  EXPECT_EQ(tracer.pixelRecords[0].hit, &first);
}

TEST_F(ShadingWorld, FogBlendsTowardsTheBackground) {
  tracer.addShape(&wall);
  tracer.ambientColor = 0xffffff;
  tracer.backgroundColor = 0xffffff;
  wall.setColor(0);
  tracer.fogEnabled = true;
  tracer.fogNear = 0.0f;
  tracer.fogFar = 20.0f;
  tracer.fogScale = 1.0f / 20.0f;
  struct Case {
    float distance;
    uint32_t color, fog;
  };
  // Weight trunc(t/20·255): 0 just past fogNear, 127 at half way (white
  // background times 127/256); a hit at
  // fogFar is a miss.
  for (Case c : {Case{0.05f, 0x000000, 0x000000}, Case{10.0f, 0x7e7e7e, 0x7f7f7f},
                 Case{20.0f, 0xffffff, 0xffffff}}) {
    wall.distance = c.distance;
    EXPECT_EQ(eyeRay({0.0f, 0.0f, 1.0f}), c.color) << c.distance;
    EXPECT_EQ(tracer.pixelRecords[0].fog, c.fog) << c.distance;
  }
  EXPECT_EQ(tracer.pixelRecords[0].hit, nullptr);
}

TEST_F(ShadingWorld, MaxDepthBoundsTheRecursion) {
  struct Case {
    int maxDepth, deepest;
  };
  // Eye rays are level 1; rays of level <= maxDepth spawn the next level.
  for (Case c : {Case{0, 1}, Case{1, 2}, Case{2, 3}, Case{5, 6}}) {
    Tracer t(4, 4);
    FixedSpanShape mirror;
    mirror.setReflection(1.0f);
    t.addShape(&mirror);
    t.maxDepth = c.maxDepth;
    t.prepareFrame();
    t.traceRay({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 1, nullptr, 0, true);
    EXPECT_EQ(mirror.deepestKind, c.deepest) << "maxDepth " << c.maxDepth;
  }
}

TEST_F(ShadingWorld, ReflectionAddsToTheHighlightRecordOnlyAtLevelOne) {
  // A mirror wall at 10 facing a red wall behind the eye.
  TestWall back;
  back.distance = -10.0f;
  back.setColor(0xff0000);
  wall.setColor(0);
  wall.setReflection(0.4f);
  tracer.ambientColor = 0xffffff;
  tracer.addShape(&wall);
  tracer.addShape(&back);
  const uint32_t reflected = colorMul(colorMul(0xff0000, 0xffffff), 0x666666);
  EXPECT_EQ(eyeRay({0.0f, 0.0f, 1.0f}, 5), reflected);
  EXPECT_EQ(tracer.pixelRecords[5].highlight, reflected);
  EXPECT_EQ(tracer.pixelRecords[5].light, 0xffffffu);

  // A level-2 ray leaves every record alone.
  for (int i = 0; i < 64; ++i) {
    tracer.pixelRecords[i].hit = nullptr;
    tracer.pixelRecords[i].light = tracer.pixelRecords[i].highlight = tracer.pixelRecords[i].fog = 0x123456;
  }
  tracer.traceRay({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 2, nullptr, 0, true);
  for (int i = 0; i < 64; ++i) {
    EXPECT_EQ(tracer.pixelRecords[i].hit, nullptr);
    EXPECT_EQ(tracer.pixelRecords[i].light, 0x123456u);
    EXPECT_EQ(tracer.pixelRecords[i].highlight, 0x123456u);
    EXPECT_EQ(tracer.pixelRecords[i].fog, 0x123456u);
  }
}

TEST_F(ShadingWorld, ClearGlassBallShowsWhatLiesBehindIt) {
  Sphere glass;
  glass.position = {0.0f, 0.0f, 5.0f};
  glass.setColor(0);
  glass.setTransparency(1.0f, 1.0f);
  wall.setColor(0x30c060);
  tracer.ambientColor = 0xffffff;
  tracer.addShape(&wall);
  tracer.addShape(&glass);
  const uint32_t behind = colorMul(colorMul(0x30c060, 0xffffff), 0xffffff);
  EXPECT_EQ(eyeRay({0.0f, 0.0f, 1.0f}), behind);
  EXPECT_EQ(tracer.pixelRecords[0].hit, &glass);
  // Bending light (index 2) through the centre still goes straight on.
  glass.setTransparency(1.0f, 2.0f);
  EXPECT_EQ(eyeRay({0.0f, 0.0f, 1.0f}), behind);
}

TEST_F(ShadingWorld, TexturedSurfaceRecordsItsCoordinates) {
  std::vector<uint32_t> tex = makeTexture(0x102030, 3, 0xc0c0c0);
  wall.setTexture(tex.data());
  tracer.ambientColor = 0xffffff;
  tracer.addShape(&wall);
  // x = 3.5 at the wall: texel column 3.
  EXPECT_EQ(eyeRay({0.35f, 0.0f, 1.0f}, 2), colorMul(0xc0c0c0, 0xffffff));
  EXPECT_EQ(tracer.pixelRecords[2].tex.u >> 8, 3);
  EXPECT_EQ(eyeRay({0.15f, 0.0f, 1.0f}, 2), colorMul(0x102030, 0xffffff));
}

TEST_F(ShadingWorld, BumpMapTiltsTheNormalByTheHeightDifferences) {
  // Heights rise by 4 per texel column (wrapping at 256): du = 8 everywhere
  // but at the wrap, where column 0 sees 4 - 1020.
  std::vector<uint8_t> bumps(256 * 256);
  for (int i = 0; i < 256 * 256; ++i) bumps[i] = uint8_t((i & 255) * 4);
  wall.tangentU = {1.0f, 0.0f, 0.0f};
  wall.tangentV = {0.0f, 1.0f, 0.0f};
  wall.bumpMap = bumps.data();
  tracer.addShape(&wall);
  tracer.addLight(&light);
  light.setColor(0x808080);  // ramp entry i is i/2: no saturation
  light.position = {-20.0f, 0.0f, 0.0f};
  auto sumAt = [&](float x, bool bumped) {
    wall.bumped = bumped;
    tracer.prepareFrame();
    Vec3 p{x, 0.0f, 10.0f};
    tracer.shade(&wall, normalize(p), p, 1, 0);
    return int(tracer.pixelRecords[0].light & 0xff);
  };
  // Expected lambert level for a normal tilted by du/256 towards -x.
  auto level = [&](float x, float du) {
    Vec3 n = normalize(Vec3{-du / 256.0f, 0.0f, -1.0f});
    Vec3 d = Vec3{x, 0.0f, 10.0f} - light.position;
    return 0x20 + (int(-dot(n, d) / length(d) * 256.0f) * 128 >> 8);
  };
  // Column 3.5 texels (x = 3.5): du = 16 - 8.
  EXPECT_NEAR(sumAt(3.5f, true), level(3.5f, 8.0f), 1);
  EXPECT_NEAR(sumAt(3.5f, false), level(3.5f, 0.0f), 1);
  EXPECT_GT(sumAt(3.5f, true), sumAt(3.5f, false) + 1);
  // Column 0: the left neighbour is column 255 (height 1020 & 255 = 252),
  // so the normal leans hard towards +x: away from this light, towards one
  // on the other side.
  EXPECT_EQ(sumAt(0.5f, true), 0x20);
  light.position = {20.0f, 0.0f, 0.0f};
  EXPECT_NEAR(sumAt(0.5f, true), level(0.5f, 4.0f - 252.0f), 1);
  EXPECT_GT(sumAt(0.5f, true), sumAt(0.5f, false) + 20);
}

TEST(Relight, TextureTimesLightPlusHighlightThenFog) {
  Tracer t(4, 1);
  TestWall wall;
  std::vector<uint32_t> tex = makeTexture(0x404040, 7, 0x80ff20);
  wall.setTexture(tex.data());
  t.backgroundColor = 0x0000ff;
  struct Case {
    TexCoord tc;
    uint32_t light, highlight, fog;
    bool fogOn;
    uint32_t expected;
  };
  const Case cases[] = {
      {{7 * 256 + 100, 0}, 0xffffff, 0x000000, 0, false, 0x7ffe1f},
      {{7 * 256, 9 * 256}, 0x808080, 0x101010, 0, false, 0x508f20},
      {{(256 + 7) * 256, 0}, 0x808080, 0x000000, 0xffffff, false, 0x407f10},  // wraps
      {{0, 0}, 0xffffff, 0x000000, 0x808080, true, colorAddSat(colorMul(0x0000ff, 0x808080),
                                                             colorMul(0x3f3f3f, 0x7f7f7f))},
  };
  for (const Case& c : cases) {
    t.pixelRecords[1].tex = c.tc;
    t.pixelRecords[1].light = c.light;
    t.pixelRecords[1].highlight = c.highlight;
    t.pixelRecords[1].fog = c.fog;
    t.fogEnabled = c.fogOn;
    EXPECT_EQ(t.relightSample(&wall, 1), c.expected) << std::hex << c.expected;
  }
}

// Bilinear lookups: a texel's own colour at its centre, the mean of two or
// four neighbours between centres, and the wrap at both edges. Coordinates
// are in 1/256 texel units; texel k's centre lies at k * 256 + 128.
TEST(BilinearTexel, BlendsTheFourTexelsAroundThePoint) {
  std::vector<uint32_t> tex(256 * 256, 0);
  tex[10 * 256 + 20] = 0xC08040;
  tex[10 * 256 + 21] = 0x4080C0;
  tex[11 * 256 + 20] = 0x000000;
  tex[11 * 256 + 21] = 0xFFFFFF;
  tex[0 * 256 + 255] = 0x800000;
  tex[255 * 256 + 0] = 0x008000;
  struct Case {
    int32_t u, v;
    uint32_t expected;
  };
  const Case cases[] = {
      {20 * 256 + 128, 10 * 256 + 128, 0xC08040},  // centre of texel (20, 10)
      {21 * 256, 10 * 256 + 128, 0x808080},        // half way to (21, 10)
      {21 * 256, 11 * 256, 0x7F7F7F},              // the mean of all four, truncated
      {20 * 256 + 192, 10 * 256 + 128, 0xA08060},  // a quarter of the way
      {128, 128 - 256 * 256, 0x000000},            // far below zero wraps to texel (0, 0)
      {0, 128, 0x400000},                          // half way to column 255 across the wrap
      {128, 0, 0x004000},                          // half way to row 255 across the wrap
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bilinearTexel(tex.data(), c.u, c.v), c.expected) << c.u << "," << c.v;
  }
}

// The lookup equals the four weighted texels summed per channel, for any
// coordinates and texels (the top byte ignored).
TEST(BilinearTexel, EqualsTheWeightedSumOfFourTexels) {
  std::vector<uint32_t> tex(256 * 256);
  uint32_t seed = 99;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) | (seed << 24);
  };
  for (uint32_t& t : tex) t = next() | ((next() & 1) ? 0xffffffu : 0u);
  for (int n = 0; n < 20000; ++n) {
    const int32_t u = int32_t(next()) >> (next() & 15);
    const int32_t v = int32_t(next()) >> (next() & 15);
    const int32_t su = u - 128, sv = v - 128;
    const uint32_t fu = uint32_t(su) & 255, fv = uint32_t(sv) & 255;
    const int x0 = (su >> 8) & 255, y0 = (sv >> 8) & 255;
    const uint32_t t[4] = {tex[y0 * 256 + x0], tex[y0 * 256 + ((x0 + 1) & 255)],
                           tex[((y0 + 1) & 255) * 256 + x0],
                           tex[((y0 + 1) & 255) * 256 + ((x0 + 1) & 255)]};
    const uint32_t w[4] = {(256 - fu) * (256 - fv), fu * (256 - fv), (256 - fu) * fv, fu * fv};
    uint32_t expected = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
      uint32_t sum = 0;
      for (int i = 0; i < 4; ++i) sum += ((t[i] >> shift) & 255) * w[i];
      expected |= (sum >> 16) << shift;
    }
    ASSERT_EQ(bilinearTexel(tex.data(), u, v), expected) << u << "," << v;
  }
}

// With bilinear lookups a relit sample blends the texels around its
// coordinates before the light and highlight are applied.
TEST(Relight, BilinearLookupWhenSet) {
  Tracer t(4, 1);
  TestWall wall;
  std::vector<uint32_t> tex = makeTexture(0x404040, 7, 0xC0C0C0);
  wall.setTexture(tex.data());
  t.bilinearTexels = true;
  t.pixelRecords[1].tex = {8 * 256, 0};  // between column 7 and 8
  t.pixelRecords[1].light = 0xffffff;
  t.pixelRecords[1].highlight = 0;
  EXPECT_EQ(t.relightSample(&wall, 1), colorMul(0x808080, 0xffffff));
  t.bilinearTexels = false;
  EXPECT_EQ(t.relightSample(&wall, 1), colorMul(0x404040, 0xffffff));
}

}  // namespace
