/*
 * Checks the surface data held by the Shape base, plus the float-to-int conversion truncToInt.
 * Setters turn a colour, a specular power or a reflection factor into ready tables and packed
 * levels, and the tests compare these with values worked out by hand. Setters also undo one
 * another's results, so the order of calls decides whether a texture or a highlight is left at the
 * end.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "tracer/shape.h"

namespace {

const uint32_t kTexture[256 * 256] = {};

TEST(ShapesMaterial, FreshShapeDefaults) {
  Shape s;
  EXPECT_EQ(s.position, (Vec3{0, 0, 0}));
  EXPECT_EQ(s.direction, (Vec3{0, 1, 0}));
  EXPECT_EQ(s.color, 0u);
  EXPECT_TRUE(s.castsShadow);
  EXPECT_FALSE(s.inverted);
  EXPECT_FALSE(s.textured);
  EXPECT_FALSE(s.reflective);
  EXPECT_FALSE(s.transparent);
  EXPECT_FALSE(s.bumped);
  EXPECT_EQ(s.texScaleU, 1.0f);
  EXPECT_EQ(s.texScaleV, 1.0f);
  for (uint32_t v : s.colorRamp) EXPECT_EQ(v, 0u);
  for (uint32_t v : s.specularTable) EXPECT_EQ(v, 0u);
  // The base has no surface, so the span is empty for a general and an eye ray alike, and normalAt
  // below hands back the point it was given.
  EXPECT_EQ(s.intersect({0, 0, 0}, {0, 0, 1}, kGeneralRay).count, 0);
  EXPECT_EQ(s.intersect({0, 0, -5}, {0, 0, 1}, kEyeRay).count, 0);
  EXPECT_EQ(s.normalAt({1, 2, 3}), (Vec3{1, 2, 3}));
  s.setPosition({4, 5, 6});
  s.setDirection({0, 0, 2});
  EXPECT_EQ(s.position, (Vec3{4, 5, 6}));
  EXPECT_EQ(s.direction, (Vec3{0, 0, 2}));  // the base keeps it as given
}

TEST(ShapesMaterial, SetColorBuildsTheRamp) {
  Shape s;
  s.setColor(0x8080a0);
  EXPECT_EQ(s.color, 0x8080a0u);
  EXPECT_FALSE(s.textured);
  const struct {
    int index;
    // Entry i holds each channel times i/256, truncated. At i = 128 the channels 0x80 and 0xa0
    // give 64 and 80, so 0x404050; at i = 2 they give 1 and 1.25, so 0x010101. Only entry 256
    // reaches the full colour.
    uint32_t value;
  } cases[] = {{0, 0}, {1, 0}, {2, 0x010101}, {128, 0x404050}, {255, 0x7f7f9f}, {256, 0x8080a0}};
  for (const auto& c : cases) EXPECT_EQ(s.colorRamp[c.index], c.value) << "entry " << c.index;
  // Channels never spill into each other.
  s.setColor(0xff00ff);
  EXPECT_EQ(s.colorRamp[255], 0xfe00feu);
  s.setColor(0x00ff00);
  EXPECT_EQ(s.colorRamp[255], 0x00fe00u);
  EXPECT_EQ(s.colorRamp[128], 0x007f00u);
}

TEST(ShapesMaterial, SpecularTableOfPowerFour) {
  Shape s;
  s.buildSpecularTable(4);
  EXPECT_EQ(s.specularTable[0], 0u);
  // Entry j holds (j/1024)^4·255, truncated and repeated in the three channels: 0.5^4·255 = 15.9
  // becomes 0x0f.
  EXPECT_EQ(s.specularTable[512], 0x0f0f0fu);
  EXPECT_EQ(s.specularTable[768], 0x505050u);  // 0.75^4·255 = 80.7
  EXPECT_EQ(s.specularTable[1023], 0xfefefeu);
  EXPECT_EQ(s.specularTable[1024], 0xffffffu);
  for (int j = 1; j < 1025; ++j) ASSERT_GE(s.specularTable[j], s.specularTable[j - 1]) << "entry " << j;
}

TEST(ShapesMaterial, ReflectionAndTransparencyLevels) {
  const struct {
    float k;
    // The factor times 255, truncated, in each channel: 0.7·255 = 178.5 becomes 0xb2. A factor of
    // 0 gives level 0 but still switches the flag on.
    uint32_t level;
  } cases[] = {{1.0f, 0xffffff}, {0.4f, 0x666666}, {0.7f, 0xb2b2b2}, {0.0f, 0}};
  for (const auto& c : cases) {
    Shape s;
    s.setReflection(c.k);
    EXPECT_TRUE(s.reflective);
    EXPECT_EQ(s.reflectionLevel, c.level) << "k " << c.k;
    s.setTransparency(c.k, 2.0f);
    EXPECT_TRUE(s.transparent);
    EXPECT_EQ(s.transparency, c.k);
    EXPECT_EQ(s.transparencyLevel, c.level) << "k " << c.k;
    EXPECT_EQ(s.refractionIndex, 2.0f);
  }
}

TEST(ShapesMaterial, SetterOrderDecidesTextureAndHighlight) {
  Shape s;
  s.setColor(0x404080);
  s.setTextureSpecular(kTexture, 16);
  EXPECT_TRUE(s.textured);
  EXPECT_EQ(s.texture, kTexture);
  EXPECT_EQ(s.specularTable[1024], 0xffffffu);
  EXPECT_NE(s.specularTable[1000], 0u);
  EXPECT_EQ(s.colorRamp[256], 0x404080u);  // the ramp survives texture setters

  s.setTexture(kTexture);  // removes the highlight
  EXPECT_TRUE(s.textured);
  for (uint32_t v : s.specularTable) ASSERT_EQ(v, 0u);

  // The highlight is built again first, so that the empty table below is the work of setColor and
  // not of the setTexture call above.
  s.setTextureSpecular(kTexture, 4);
  s.setColor(0x202040);  // removes the texture and the highlight
  EXPECT_FALSE(s.textured);
  for (uint32_t v : s.specularTable) ASSERT_EQ(v, 0u);

  s.setTextureScale(5.0f, 0.3f);
  EXPECT_EQ(s.texScaleU, 5.0f);
  EXPECT_EQ(s.texScaleV, 0.3f);
}

TEST(ShapesMaterial, TruncToIntTruncatesAndSaturates) {
  // 2147483520 is the largest float below 2^31, so it must convert exactly, while 3e9 is out of
  // range and stops at INT32_MAX.
  const struct {
    float in;
    int32_t out;
  } cases[] = {{2.9f, 2},          {-2.9f, -2},         {0.0f, 0},          {-0.5f, 0},
               {3e9f, INT32_MAX}, {-3e9f, INT32_MIN}, {1e30f, INT32_MAX}, {2147483520.0f, 2147483520}};
  for (const auto& c : cases) EXPECT_EQ(truncToInt(c.in), c.out) << c.in;
  EXPECT_EQ(truncToInt(std::numeric_limits<float>::quiet_NaN()), 0);
}

}  // namespace
