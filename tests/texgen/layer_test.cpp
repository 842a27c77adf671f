/*
 * Checks a single texture layer from its script bytes to its finished channel planes. A
 * description is encoded, parsed into a layer and rendered: the pattern gives one float per pixel,
 * the gradient turns that into channels, and the layer's operations then change them before the
 * colour is packed. Some tests read the resulting bytes, while others call the pattern renderer
 * directly and compare floats exactly against formulas written out here. Those exact comparisons
 * depend on float and double being mixed as in the renderer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "tests/texgen/texgen_fixture.h"
#include "texgen/script_builder.h"
#include "texgen/texture_layer.h"

namespace {

// One layer's description alone, as the script builder writes it (without
// the slot byte).
std::vector<uint8_t> layerBytes(const ScriptLayer& layer) {
  std::vector<uint8_t> script = encodeScript({.layers = {layer}});
  // layerCount, slot, description..., combineCount 0, postCount 0
  return std::vector<uint8_t>(script.begin() + 2, script.end() - 2);
}

class Layer : public TexgenTest {
 protected:
  std::unique_ptr<TextureLayer> layer = std::make_unique<TextureLayer>();

  // Parsing must consume every byte, so a wrong parameter count shows up here first. The returned
  // reference points into the shared layer; copy whatever has to outlive the next render.
  const ChannelPlanes& render(const ScriptLayer& description) {
    const std::vector<uint8_t> bytes = layerBytes(description);
    EXPECT_EQ(layer->parse(bytes), bytes.size());
    EXPECT_TRUE(layer->render(*scratch));
    return *layer->planes;
  }
};

const std::vector<ScriptKey> kBlackToWhite = {{0, 0x000000}, {255, 0xFFFFFF}};

TEST_F(Layer, ParseReadsTheParametersEachPatternCarries) {
  struct Case {
    ScriptPattern pattern;
    size_t paramBytes;
    // Parameters that a pattern does not carry keep their defaults, 1 for p1 to p5 and 0 for p6
    // and p7. The carried bytes do not always start at p1: fractal fills p2 and p3, checker only
    // p1. Type 9 is unknown and writes no parameters, even though the description holds seven.
    std::vector<uint8_t> params;  // p1..p7 after parsing
  };
  const Case cases[] = {
      {sine(9, 8, 7, 6, 5, 4, 3), 7, {9, 8, 7, 6, 5, 4, 3}},
      {fractal(40, 77), 2, {1, 40, 77, 1, 1, 0, 0}},
      {noise(12), 1, {1, 12, 1, 1, 1, 0, 0}},
      {radialSquare(20), 1, {1, 20, 1, 1, 1, 0, 0}},
      {radialDistance(30), 1, {1, 30, 1, 1, 1, 0, 0}},
      {checker(9), 1, {9, 1, 1, 1, 1, 0, 0}},
      {{9, {5, 5, 5, 5, 5, 5, 5}}, 0, {1, 1, 1, 1, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    TextureLayer l;
    const std::vector<uint8_t> bytes =
        layerBytes({0, c.pattern, {{0, 0x123456}, {255, 0xABCDEF}}, {{kBlur, 3, kRedOnly}}});
    // type, params, keyCount, 2 keys, opCount, one op
    EXPECT_EQ(bytes.size(), 1 + c.paramBytes + 1 + 10 + 1 + 3);
    ASSERT_EQ(l.parse(bytes), bytes.size()) << int(c.pattern.type);
    EXPECT_EQ(l.patternType, c.pattern.type);
    EXPECT_EQ(std::vector<uint8_t>(l.patternParams, l.patternParams + 7), c.params);
    EXPECT_EQ(l.gradient.keyCount, 2);
    EXPECT_EQ(l.gradient.keys[1].red, 0xAB);
    EXPECT_EQ(l.gradient.keys[1].blue, 0xEF);
    ASSERT_EQ(l.opCount, 1);
    EXPECT_EQ(l.opCodes[0], kBlur);
    EXPECT_EQ(l.opMasks[0], kRedOnly);
    EXPECT_EQ(l.opParams[0], 3);
  }
}

TEST_F(Layer, ParseRefusesACutDescriptionAndKeepsTheLayer) {
  const std::vector<uint8_t> bytes =
      layerBytes({0, fractal(4, 1), kBlackToWhite, {{kBlur, 3}, {kInvert, 1}}});
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    // Uses a new layer for each cut, so the defaults checked below prove that a refused parse
    // wrote nothing.
    TextureLayer l;
    EXPECT_EQ(l.parse(std::span(bytes.data(), cut)), 0u) << cut;
    EXPECT_EQ(l.patternType, kSinePlasma);
    EXPECT_EQ(l.opCount, 0);
  }
}

TEST_F(Layer, ParseReadsButDropsKeysPastTheSixteenth) {
  std::vector<ScriptKey> keys;
  // Positions run from 0 to 17 * 15 = 255, which still fits a byte, and each key's colour is its
  // own number, readable in blue.
  for (int k = 0; k < 18; ++k) keys.push_back({uint8_t(k * 15), uint32_t(k)});
  std::vector<uint8_t> bytes = layerBytes({0, noise(1), keys, {}});
  TextureLayer l;
  ASSERT_EQ(l.parse(bytes), bytes.size());
  // The count keeps the number from the script although only sixteen keys are stored, so code that
  // walks the keys must limit it first.
  EXPECT_EQ(l.gradient.keyCount, 18);
  EXPECT_EQ(l.gradient.keys[15].blue, 15);
  // Lookups use the sixteen kept keys: the value past key 15 takes its colour.
  EXPECT_EQ(l.gradient.lookup(0.99f), 15u);
}

TEST_F(Layer, UndescribedLayerRendersBlack) {
  ASSERT_TRUE(layer->render(*scratch));
  EXPECT_EQ(layer->planes->packedColor, ColorPlane{});
  EXPECT_EQ(layer->planes->alpha, filledPlane(0));
}

TEST_F(Layer, CheckerboardCells) {
  const ChannelPlanes& c = render({0, checker(2), kBlackToWhite, {}});
  // d = 128, h = 64: value 0 where both or neither coordinate is in the lower half of its cell.
  EXPECT_EQ(c.red[planeIndex(0, 0)], 0);
  EXPECT_EQ(c.red[planeIndex(63, 63)], 0);
  // The upper cells hold 0.99999, and 255 times that truncates to 254, not 255.
  EXPECT_EQ(c.red[planeIndex(64, 0)], 254);
  EXPECT_EQ(c.red[planeIndex(0, 64)], 254);
  EXPECT_EQ(c.red[planeIndex(64, 64)], 0);
  EXPECT_EQ(c.red[planeIndex(128, 0)], 0);
  EXPECT_EQ(c.packedColor[planeIndex(64, 0)], 0xFEFEFEu);
}

TEST_F(Layer, RadialSquareReachesTheEndAtRadius11ForParameter1) {
  const ChannelPlanes& c = render({0, radialSquare(1), {{0, 0x666666}, {254, 0x000000}, {255, 0x000000}}, {}});
  EXPECT_EQ(c.red[planeIndex(128, 128)], 0x66);
  // v = r^2 / 128: 11 px gives 0.945 (still lit), 12 px 1.125 (limited to the end).
  EXPECT_GT(c.red[planeIndex(128 + 11, 128)], 0);
  EXPECT_EQ(c.red[planeIndex(128 + 12, 128)], 0);
  EXPECT_EQ(c.red[planeIndex(128, 128 - 12)], 0);
  EXPECT_EQ(c.green[planeIndex(128 + 8, 128)], c.blue[planeIndex(128, 128 + 8)]);
}

TEST_F(Layer, RadialDistanceIsLinearInTheRadius) {
  const ChannelPlanes& c = render({0, radialDistance(128), kBlackToWhite, {}});
  // v = r / 128: r = 64 gives 0.5 -> 127.
  EXPECT_EQ(c.red[planeIndex(128 + 64, 128)], 127);
  EXPECT_EQ(c.red[planeIndex(128, 128)], 0);
  EXPECT_EQ(c.red[planeIndex(0, 0)], 254);  // beyond radius 128: limited to 0.99999
}

TEST_F(Layer, ZeroDivisorPatternsGiveTheFirstKeyColour) {
  // Dividing by a zero parameter would drive the radial values to the upper limit and give a
  // colour close to white. The first key's colour shows that the value stays 0 instead. Type 7 is
  // an unknown pattern and behaves the same way.
  for (const ScriptPattern& p : {radialSquare(0), radialDistance(0), checker(0), ScriptPattern{7, {}}}) {
    const ChannelPlanes& c = render({0, p, {{0, 0x336699}, {255, 0xFFFFFF}}, {}});
    EXPECT_EQ(c.packedColor[planeIndex(0, 0)], 0x336699u) << int(p.type);
    EXPECT_EQ(c.packedColor[planeIndex(200, 31)], 0x336699u) << int(p.type);
  }
}

TEST_F(Layer, SinePlasmaParameterRoles) {
  // At (0, 0): v = p3/64 sin(p6 s) + p5/64 sin(p7 s); 64 steps are a quarter turn.
  struct Case {
    ScriptPattern pattern;
    uint8_t expected;
  };
  // In the first case p6 = 64 makes the sine 1 and p3 = 32 scales it to 0.5, so 127.5 truncates to
  // 127. In the last case p6 is 0, so the sine is 0 whatever p3 says.
  const Case cases[] = {
      {sine(1, 0, 32, 0, 0, 64, 0), 127},   // 0.5 from the first term
      {sine(1, 0, 0, 0, 32, 0, 64), 127},   // 0.5 from the second term
      {sine(1, 0, 16, 0, 0, 64, 0), 63},    // 0.25
      {sine(1, 0, 32, 0, 0, 0, 0), 0},
  };
  for (const Case& c : cases) {
    const ChannelPlanes& planes = render({0, c.pattern, kBlackToWhite, {}});
    EXPECT_EQ(planes.red[0], c.expected);
  }
  // p2 feeds sin X into the first term: with p3 = 64 the value at (x, 0) is
  // sin(p2/64 * sin(x s)); p1 = 2 doubles the angle.
  const ChannelPlanes& planes = render({0, sine(1, 64, 64, 0, 0, 0, 0), kBlackToWhite, {}});
  // At x = 64 the inner sine is 1, leaving sin(1) = 0.841, which gives 214.
  EXPECT_EQ(planes.red[planeIndex(64, 0)], uint8_t(255 * std::sin(1.0)));
  EXPECT_EQ(planes.red[planeIndex(32, 0)], uint8_t(255 * std::sin(std::sin(M_PI / 4))));
  const ChannelPlanes& doubled = render({0, sine(2, 64, 64, 0, 0, 0, 0), kBlackToWhite, {}});
  // With the angle doubled, x = 16 reaches the same eighth of a turn as x = 32 did above, so both
  // expect 165.
  EXPECT_EQ(doubled.red[planeIndex(16, 0)], uint8_t(255 * std::sin(std::sin(M_PI / 4))));
}

TEST_F(Layer, NoiseFollowsTheSeededSequence) {
  const ChannelPlanes& c = render({0, noise(1), kBlackToWhite, {}});
  // Seed 1: 41, 18467, 6334 scaled by 1/32767.
  EXPECT_EQ(c.red[0], uint8_t(255.0 * 41 / 32767));
  // 18467 / 32767 is about 0.5636, which gives 143; the first draw, 41, is so small that it
  // truncates to 0.
  EXPECT_EQ(c.red[1], uint8_t(255.0 * 18467 / 32767));
  EXPECT_EQ(c.red[2], uint8_t(255.0 * 6334 / 32767));
}

TEST_F(Layer, FractalKeepsItsOriginAndDrawsOneValuePerOtherPixel) {
  const ChannelPlanes& c = render({0, fractal(40, 77), kBlackToWhite, {}});
  EXPECT_EQ(c.red[0], 127);  // the point (0, 0) stays 0.5
  RandomState expected;
  seedRandom(expected, 77);
  const int first = nextRandom(expected);
  for (int i = 1; i < kPlanePixels - 1; ++i) nextRandom(expected);
  // Equal states mean that exactly 65535 values were drawn after seeding with 77, one for every
  // pixel but the origin. Skipping a draw for any pixel would shift all later ones.
  EXPECT_EQ(random.state, expected.state);
  // The first draw displaces (128, 0): 0.5 + 10 * (16383 - first) / 16383.
  float v = float(0.5 + 10.0 * (16383 - first) * (1.0 / 16383));
  v = v >= 1.0f ? 0.99999f : (v < 0.0f ? 0.0f : v);
  EXPECT_EQ(c.red[planeIndex(128, 0)], uint8_t(v * 255.0f));
}

// Pattern values before the gradient.
std::vector<float> patternValues(uint8_t type, uint8_t p1, uint8_t p2, uint8_t p3 = 1) {
  // Sets the fields directly instead of parsing, and returns the raw floats, so differences too
  // small to change a colour byte still show.
  TextureLayer l;
  l.patternType = type;
  l.patternParams[0] = p1;
  l.patternParams[1] = p2;
  l.patternParams[2] = p3;
  std::vector<float> values(kPlanePixels);
  RandomState random;
  renderPattern(l, values.data(), random);
  return values;
}

TEST_F(Layer, FractalDrawsItsFirstTwoLevelsInOrder) {
  // Texture 02's fractal(4, 1). Each point is the float mean of its row (0),
  // column (1) or diagonal (2) neighbours at half the level size, plus the
  // displacement r * (16383 - draw) * a / 256 / 16383 in double.
  struct Point {
    int x, y, a, kind;
  };
  // The order is part of the result: each point takes the next draw, and later points read earlier
  // ones. The first three belong to the level of size 256, the other twelve to size 128.
  const Point order[] = {
      {128, 0, 256, 0},  {0, 128, 256, 1},   {128, 128, 256, 2}, {64, 0, 128, 0},
      {192, 0, 128, 0},  {64, 128, 128, 0},  {192, 128, 128, 0}, {0, 64, 128, 1},
      {128, 64, 128, 1}, {64, 64, 128, 2},   {192, 64, 128, 2},  {0, 192, 128, 1},
      {128, 192, 128, 1}, {64, 192, 128, 2}, {192, 192, 128, 2}};
  const std::vector<float> got = patternValues(kFractal, 1, 4, 1);
  std::vector<float> grid(kPlanePixels, 0.0f);
  // Coordinates wrap at the edges, so for (192, 0) the right neighbour at x = 256 is the origin.
  auto at = [&grid](int x, int y) { return grid[planeIndex(x, y)]; };
  grid[0] = 0.5f;
  RandomState draws;
  seedRandom(draws, 1);
  for (const Point& p : order) {
    const int h = p.a / 2;
    float mean;
    if (p.kind == 0) {
      mean = (at(p.x - h, p.y) + at(p.x + h, p.y)) * 0.5f;
    } else if (p.kind == 1) {
      mean = (at(p.x, p.y - h) + at(p.x, p.y + h)) * 0.5f;
    } else {
      mean = (at(p.x - h, p.y - h) + at(p.x + h, p.y - h) + at(p.x - h, p.y + h) +
              at(p.x + h, p.y + h)) * 0.25f;
    }
    // The displacement shrinks with the level: full at size 256, half at 128. The leading 1.0 is
    // p2 / 4 for p2 = 4.
    const double noise = 1.0 * (16383 - nextRandom(draws)) * (p.a / 256.0) * (1.0 / 16383);
    float v = float(mean + noise);
    v = v >= 1.0f ? 0.99999f : (v < 0.0f ? 0.0f : v);
    grid[planeIndex(p.x, p.y)] = v;
    // An exact match also shows that the finer levels leave the points of coarser levels alone.
    EXPECT_EQ(got[planeIndex(p.x, p.y)], v) << p.x << "," << p.y;
  }
}

TEST_F(Layer, SinePlasmaFollowsItsFormulaAtEveryPixel) {
  const uint8_t sets[][7] = {{1, 180, 117, 120, 205, 165, 72}, {2, 50, 50, 50, 50, 0, 0},
                             {3, 255, 7, 0, 64, 255, 1}};
  for (const auto& p : sets) {
    TextureLayer l;
    l.patternType = kSinePlasma;
    std::copy(p, p + 7, l.patternParams);
    std::vector<float> got(kPlanePixels);
    // The renderer takes a random state for every pattern, but the sine formula needs no draws.
    RandomState unused;
    renderPattern(l, got.data(), unused);
    int bad = 0;
    for (int y = 0; y < kPlaneSize; ++y) {
      for (int x = 0; x < kPlaneSize; ++x) {
        // X and Y are rounded to float before the sines are taken in double. Keeping them in
        // double would change the last bits and break the exact comparison.
        const float X = p[0] * x * kAngleStep, Y = p[0] * y * kAngleStep;
        const double first = std::sin(Y + p[5] * kAngleStep + p[1] / 64.0 * std::sin(double(X)));
        const double second = std::sin(X + p[6] * kAngleStep + p[3] / 64.0 * std::sin(double(Y)));
        // The sum is not limited: the first set can reach (117 + 205) / 64, about 5. Lookups cope
        // with this by taking |v| and repeating every whole unit.
        bad += got[planeIndex(x, y)] != float(p[2] / 64.0 * first + p[4] / 64.0 * second);
      }
    }
    EXPECT_EQ(bad, 0) << "p1 " << int(p[0]);
  }
}

TEST_F(Layer, RadialPatternsScaleInDoubleAndRoundOnce) {
  for (uint8_t type : {kRadialSquare, kRadialDistance}) {
    for (uint8_t p2 : {20, 60, 160}) {
      const std::vector<float> got = patternValues(type, 1, p2);
      int bad = 0;
      for (int y = 0; y < kPlaneSize; ++y) {
        for (int x = 0; x < kPlaneSize; ++x) {
          const int d2 = (x - 128) * (x - 128) + (y - 128) * (y - 128);
          // After scaling, the distance pattern is r / p2 and reaches its limit at radius p2,
          // while the squared one is r^2 / (128 * p2). For p2 = 20 that means radius 20 against
          // about 51.
          const double r = type == kRadialSquare ? d2 / 16384.0 : std::sqrt(double(d2)) / 128.0;
          float v = float(128.0 / p2 * r);
          if (v >= 0.99999f) v = 0.99999f;
          bad += got[planeIndex(x, y)] != v;
        }
      }
      EXPECT_EQ(bad, 0) << "type " << int(type) << " p2 " << int(p2);
    }
  }
}

TEST_F(Layer, FractalIsRepeatableAndDependsOnItsSeed) {
  const ColorPlane a = render({0, fractal(20, 5), kBlackToWhite, {}}).packedColor;
  // Disturbs the shared random state between two equal renders; they still match because the
  // pattern seeds it from p3.
  random.state = 999;
  const ColorPlane b = render({0, fractal(20, 5), kBlackToWhite, {}}).packedColor;
  const ColorPlane other = render({0, fractal(20, 6), kBlackToWhite, {}}).packedColor;
  EXPECT_EQ(a, b);
  EXPECT_NE(a, other);
}

TEST_F(Layer, OperationsRunOnTheMaskedChannelsOnly) {
  const std::vector<ScriptKey> grey = {{0, 0x102030}, {255, 0x102030}};
  // Operations run in list order on a flat colour. The clear has mask 0x0F, without bit 7, and
  // must be skipped, or all three channels would end at 1. The last lighten omits its mask and
  // reaches every colour channel, which is the + 1 in each expectation.
  const ChannelPlanes& c = render({0, checker(2), grey,
                                   {{kInvert, 1, kRedOnly},
                                    {kLighten, 5, kGreenOnly},
                                    {kDarken, 6, kBlueOnly},
                                    {kClearPlane, 0, 0x0F},
                                    {kLighten, 1}}});
  EXPECT_EQ(c.red[0], 0xFF - 0x10 + 1);
  EXPECT_EQ(c.green[0], 0x20 + 5 + 1);
  EXPECT_EQ(c.blue[0], 0x30 - 6 + 1);
  EXPECT_EQ(c.packedColor[0], 0xF0262Bu);  // repacked after the operations
}

}  // namespace
