/*
 * Checks the random numbers against known sequences, against the step formula worked on 64 bits,
 * and for independence between states. Each test seeds a state, draws from it and compares the
 * values or the state left behind. The process-wide generator outlives a test, so the test that
 * draws from it seeds it first.
 */
#include <gtest/gtest.h>

#include <vector>

#include "texgen/random.h"

namespace {

std::vector<int> firstValues(RandomState& r, int n) {
  std::vector<int> v;
  for (int i = 0; i < n; ++i) v.push_back(nextRandom(r));
  return v;
}

TEST(Random, KnownSequencesFromASeed) {
  struct Case {
    uint32_t seed;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {1, {41, 18467, 6334, 26500, 19169, 15724}},
      {0, {38, 7719, 21238, 2437, 8855, 11797}},
  };
  for (const Case& c : cases) {
    RandomState r;
    seedRandom(r, c.seed);
    EXPECT_EQ(firstValues(r, 6), c.expected) << "seed " << c.seed;
  }
}

TEST(Random, UnseededStateIsSeedOne) {
  RandomState fresh;
  RandomState seeded;
  seedRandom(seeded, 1);
  EXPECT_EQ(firstValues(fresh, 4), firstValues(seeded, 4));
}

TEST(Random, ValuesStayInRangeAndStateWrapsModulo32Bits) {
  RandomState r;
  seedRandom(r, 0xFFFFFFFFu);
  const int first = nextRandom(r);
  // 0xFFFFFFFF * 214013 + 2531011 mod 2^32 = 2317 - ... computed on 64 bits here.
  const uint64_t wide = (uint64_t(0xFFFFFFFFu) * 214013u + 2531011u) & 0xFFFFFFFFu;
  EXPECT_EQ(r.state, uint32_t(wide));
  // The state here is 2531011 - 214013 = 2316998, and its bits 16 to 30 give 35.
  EXPECT_EQ(first, int((wide >> 16) & 0x7FFF));
  for (int i = 0; i < 10000; ++i) {
    const int v = nextRandom(r);
    ASSERT_GE(v, 0);
    ASSERT_LE(v, kRandomMax);
  }
}

TEST(Random, ProcessWideGeneratorIsSeparateFromOwnedStates) {
  seedRandom(7u);
  RandomState own;
  seedRandom(own, 7u);
  const int a = nextRandom();
  nextRandom(own);
  nextRandom(own);
  // One step is expected although own took two, so a shared state would show up here.
  EXPECT_EQ(gRandom.state, [] {
    RandomState r;
    seedRandom(r, 7u);
    nextRandom(r);
    return r.state;
  }());
  EXPECT_EQ(a, [] {
    RandomState r;
    seedRandom(r, 7u);
    return nextRandom(r);
  }());
}

}  // namespace
