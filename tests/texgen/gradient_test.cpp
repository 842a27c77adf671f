/*
 * Checks gradient lookups, which take the fraction of |v|, find the keys around it and interpolate
 * each channel, truncating to a byte. Key positions run from 0 to 255 and stand for 0 to 1.
 */
#include <gtest/gtest.h>

#include "texgen/gradient.h"

namespace {

Gradient blackToWhite() {
  Gradient g;
  g.keyCount = 2;
  g.keys[0] = {0, 0, 0, 0, 0};
  g.keys[1] = {255, 255, 255, 255, 255};
  return g;
}

TEST(Gradient, BlackToWhiteKnownValues) {
  struct Case {
    float v;
    uint32_t expected;
  };
  const Case cases[] = {
      {0.0f, 0x00000000},
      {0.5f, 0x7F7F7F7F},     // 127.5 truncated
      {0.99999f, 0xFEFEFEFE},  // the checkerboard's upper value
      {1.5f, 0x7F7F7F7F},     // repeats every whole unit
      {-0.5f, 0x7F7F7F7F},    // |v|
      {0.25f, 0x3F3F3F3F},
  };
  const Gradient g = blackToWhite();
  for (const Case& c : cases) EXPECT_EQ(g.lookup(c.v), c.expected) << c.v;
}

TEST(Gradient, InterpolatesBetweenTheKeysAroundTheValue) {
  Gradient g;
  g.keyCount = 3;
  g.keys[0] = {0, 0, 201, 0, 0};
  g.keys[1] = {51, 0, 0, 101, 0};  // 0.2
  g.keys[2] = {255, 0, 0, 0, 251};
  // At 0.1: halfway between keys 0 and 1 (100.5 and 50.5, truncated).
  EXPECT_EQ(g.lookup(0.1f), 0x00643200u);
  // At 0.6: halfway from 0.2 to 1.0 (50.5 and 125.5).
  EXPECT_EQ(g.lookup(0.6f), 0x0000327Du);
}

TEST(Gradient, ValuesOutsideTheKeysTakeTheNearestEndKey) {
  Gradient g;
  g.keyCount = 2;
  // The keys sit at about 0.25 and 0.50, so 0.1 lies before both and 0.9 after both.
  g.keys[0] = {64, 0, 10, 20, 30};
  g.keys[1] = {128, 0, 40, 50, 60};
  EXPECT_EQ(g.lookup(0.1f), 0x000A141Eu);
  EXPECT_EQ(g.lookup(0.9f), 0x0028323Cu);
  // Without keys there is no end key to fall back on, and the result is 0.
  Gradient none;
  none.keyCount = 0;
  EXPECT_EQ(none.lookup(0.5f), 0u);
}

}  // namespace
