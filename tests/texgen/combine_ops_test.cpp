/*
 * Checks the operations that combine two byte planes, and the directional blur of a colour plane,
 * against results worked out by hand or recomputed pixel by pixel. Flat planes expose the
 * arithmetic, and planes with a single lit spot show where stamped copies land. The operations
 * change their destination in place, so a test hands them a fresh plane or a copy and keeps the
 * input for comparison. The fixture supplies the scratch space they take.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/texgen/texgen_fixture.h"

namespace {

using CombineOps = TexgenTest;

TEST_F(CombineOps, PerPixelCombinesRepeatAsAWhole) {
  struct Case {
    const char* name;
    uint8_t code;
    uint8_t param;
    uint8_t dest;
    uint8_t source;
    uint8_t out;
  };
  // The parameter counts repetitions: 100 + 3 * 50 = 250, and a fourth addition stops at 255.
  // Multiply divides by 256 and rounds down, so 200 * 255 / 256 gives 199. Codes that are no
  // combine operation leave the destination at 100.
  const Case cases[] = {
      {"add", kAdd, 1, 100, 50, 150},
      {"add 3 times", kAdd, 3, 100, 50, 250},
      {"add saturates", kAdd, 4, 100, 50, 255},
      {"add 0 times", kAdd, 0, 100, 50, 100},
      {"subtract", kSubtract, 1, 100, 30, 70},
      {"subtract saturates", kSubtract, 4, 100, 30, 0},
      {"multiply", kMultiply, 1, 200, 128, 100},
      {"multiply twice", kMultiply, 2, 200, 128, 50},
      {"multiply by 255 loses one", kMultiply, 1, 200, 255, 199},
      {"overlay light", kOverlay, 1, 100, 200, 187},  // 100 + 155 * 72 * 2 / 254
      {"overlay dark", kOverlay, 1, 100, 64, 50},     // 100 * 64 >> 7
      {"overlay neutral", kOverlay, 1, 100, 128, 100},
      {"overlay twice", kOverlay, 2, 100, 64, 25},
      {"copy", kCopy, 9, 100, 7, 7},
      {"directionalBlur is not a channel op", kDirectionalBlur, 3, 100, 7, 100},
      {"unknown code", 7, 3, 100, 7, 100},
  };
  for (const Case& c : cases) {
    BytePlane d = filledPlane(c.dest);
    applyCombineOp(c.code, d, filledPlane(c.source), c.param, *scratch);
    EXPECT_EQ(d, filledPlane(c.out)) << c.name;
  }
}

TEST_F(CombineOps, StampAddsTheSourceAtOffsetsDrawnFromSeedZero) {
  // Seed 0: 38, 7719 -> offset (0, 60); 21238, 2437 -> (165, 18).
  BytePlane d = filledPlane(0);
  // The draws fit a scale of 255 over 32768, rounded down: 2437 * 255 / 32768 = 18.96 gives 18,
  // where a scale of 256 would give 19. The spot at (3, 4) thus lands on (3, 64) and (168, 22).
  applyCombineOp(kStamp, d, spotPlane(3, 4, 90), 2, *scratch);
  EXPECT_EQ(d[planeIndex(3, 64)], 90);
  EXPECT_EQ(d[planeIndex(168, 22)], 90);
  int lit = 0;
  for (uint8_t v : d) lit += v != 0;
  EXPECT_EQ(lit, 2);

  // Offsets wrap, sums saturate, and a repeated stamp lands on the same spots.
  BytePlane s = spotPlane(250, 250, 200);
  BytePlane again = filledPlane(100);
  // The seed starts over with each call, so the first offset is (0, 60) again. Row 250 + 60 = 310
  // wraps to 54, and 100 + 200 stops at 255.
  applyCombineOp(kStamp, again, s, 1, *scratch);
  EXPECT_EQ(again[planeIndex(250, 54)], 255);
  EXPECT_EQ(again[planeIndex(250, 250)], 100);
}

TEST_F(CombineOps, StampOfAPlaneOntoItselfReadsItAsBefore) {
  BytePlane p = spotPlane(3, 4, 90);
  // Source and destination are one plane here. The second offset, (165, 18), therefore moves both
  // lit spots: (3, 4) to (168, 22) and (3, 64) to (168, 82).
  applyCombineOp(kStamp, p, p, 2, *scratch);
  // The second repetition sees the first one's copy at (3, 64) too.
  EXPECT_EQ(p[planeIndex(3, 4)], 90);
  EXPECT_EQ(p[planeIndex(3, 64)], 90);
  EXPECT_EQ(p[planeIndex(168, 22)], 90);
  EXPECT_EQ(p[planeIndex(168, 82)], 90);
}

TEST(DirectionTable, StepsAreUnitVectorsAndByte255Stands) {
  const DirectionTable& t = directionTable();
  EXPECT_FLOAT_EQ(t.x[0], 1.0f);
  EXPECT_FLOAT_EQ(t.y[0], 0.0f);
  EXPECT_NEAR(t.x[64], 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(t.y[64], 1.0f);
  EXPECT_FLOAT_EQ(t.x[128], -1.0f);
  EXPECT_NEAR(t.x[32], std::sqrt(0.5f), 1e-6f);
  // Byte 255 is a zero step and not the last angle before a full turn, so a blur in that direction
  // keeps sampling the same pixel.
  EXPECT_EQ(t.x[255], 0.0f);
  EXPECT_EQ(t.y[255], 0.0f);
}

class DirectionalBlur : public TexgenTest {
 protected:
  ColorPlane colors;
  void SetUp() override {
    // Bits 8 to 31 of the product become the colour, which makes neighbouring pixels differ, so a
    // sample taken from the wrong place shows. Alpha is set to 255 so that its loss can be seen.
    for (int i = 0; i < kPlanePixels; ++i) colors[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
  }
  ColorPlane blur(uint8_t direction, uint8_t samples) {
    ColorPlane out = colors;
    directionalBlur(out, filledPlane(direction), samples, *scratch);
    return out;
  }
  // Channels are summed apart and divided with the remainder dropped: 10, 10 and 12 average to 10.
  // Alpha is left at 0, as in the blur's own output.
  static uint32_t mean(std::initializer_list<uint32_t> cs) {
    uint32_t r = 0, g = 0, b = 0;
    for (uint32_t c : cs) {
      r += c >> 16 & 0xFF;
      g += c >> 8 & 0xFF;
      b += c & 0xFF;
    }
    const uint32_t n = uint32_t(cs.size());
    return (r / n) << 16 | (g / n) << 8 | (b / n);
  }
};

TEST_F(DirectionalBlur, DirectionByte255LeavesColoursButDropsAlpha) {
  const ColorPlane out = blur(255, 7);
  for (int i = 0; i < kPlanePixels; ++i) ASSERT_EQ(out[i], colors[i] & 0xFFFFFF) << i;
}

TEST_F(DirectionalBlur, AveragesAlongTheStepAndWraps) {
  struct Case {
    uint8_t direction;
    int dx;
    int dy;
  };
  const Case cases[] = {{0, 1, 0}, {64, 0, 1}, {128, -1, 0}, {192, 0, -1}};
  for (const Case& c : cases) {
    const ColorPlane out = blur(c.direction, 3);
    for (auto [x, y] : {std::pair{10, 20}, {255, 0}, {0, 255}, {0, 0}}) {
      // Coordinates run from -2 to 257 here, so the expected value relies on planeIndex to wrap
      // them in both directions.
      const uint32_t expected = mean({colors[planeIndex(x, y)], colors[planeIndex(x + c.dx, y + c.dy)],
                                      colors[planeIndex(x + 2 * c.dx, y + 2 * c.dy)]});
      EXPECT_EQ(out[planeIndex(x, y)], expected) << "direction " << int(c.direction) << " at " << x
                                                  << "," << y;
    }
  }
}

TEST_F(DirectionalBlur, FollowsFractionalStepsWithOneWrapPerSample) {
  const DirectionTable& t = directionTable();
  // The table has to match to the last bit: positions are sums of these steps cut to whole pixels,
  // and a tiny difference can select another pixel.
  for (int d = 0; d < 255; ++d) {
    ASSERT_EQ(t.x[d], float(std::cos(double(d * kAngleStep)))) << d;
    ASSERT_EQ(t.y[d], float(std::sin(double(d * kAngleStep)))) << d;
  }
  // One correction by 256 is enough because a step is at most one pixel long.
  auto wrap = [](float c) { return c < 0 ? c + 256 : (c >= 256 ? c - 256 : c); };
  for (uint8_t direction : {32, 100, 160, 224}) {
    const uint8_t samples = 9;
    const ColorPlane out = blur(direction, samples);
    int bad = 0;
    for (int y = 0; y < kPlaneSize; ++y) {
      for (int x = 0; x < kPlaneSize; ++x) {
        float px = float(x), py = float(y);
        uint32_t r = 0, g = 0, b = 0;
        for (int k = 0; k < samples; ++k) {
          px = wrap(px);
          py = wrap(py);
          const uint32_t c = colors[planeIndex(int(px), int(py))];
          r += c >> 16 & 0xFF;
          g += c >> 8 & 0xFF;
          b += c & 0xFF;
          // The position is accumulated and not computed as x + k * step, so that rounding errors
          // build up the same way as in the blur under test.
          px += t.x[direction];
          py += t.y[direction];
        }
        const uint32_t mean = (r / samples) << 16 | (g / samples) << 8 | (b / samples);
        bad += out[planeIndex(x, y)] != mean;
      }
    }
    EXPECT_EQ(bad, 0) << "direction " << int(direction);
  }
}

// With no samples there is nothing to divide by; the plane must come back untouched, alpha
// included.
TEST_F(DirectionalBlur, ZeroSamplesDoNothing) { EXPECT_EQ(blur(0, 0), colors); }

}  // namespace
