/*
 * Checks cubic curves through timed keys, for single values and for vectors. Most tests build a
 * track from a key list and compare evaluate() with values worked out by hand, covering the keys,
 * the segments between them, times outside the track and degenerate key sets. A separate float
 * version of the curve, stepByStep, serves as the reference for random keys and must agree
 * exactly.
 */
#include "gfx2d/tracks.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace {

struct TrackCase {
  float t;
  float expected;
};

// The caller owns the returned track; the tests here put it straight into a unique_ptr. Keys are
// written value first, then time.
ScalarTrack* makeTrack(const std::vector<ScalarKey>& keys) {
  auto* track = new ScalarTrack(static_cast<int32_t>(keys.size()));
  track->setKeys(keys.data());
  return track;
}

// Compares with EXPECT_FLOAT_EQ, which allows a few units in the last place, because some expected
// values, such as 4.5833333, have no exact float form.
void expectValues(const std::vector<ScalarKey>& keys, const std::vector<TrackCase>& cases) {
  std::unique_ptr<ScalarTrack> track(makeTrack(keys));
  for (const TrackCase& c : cases) {
    EXPECT_FLOAT_EQ(track->evaluate(c.t), c.expected) << "t = " << c.t;
  }
}

const std::vector<ScalarKey> kThreeKeys = {{0, 0}, {10, 1}, {20, 2}};

TEST(ScalarTrack, ThreeEvenKeysAtKeysMidSegmentsAndExtrapolated) {
  // Exact in float: every weight and tangent is a short binary fraction.
  std::unique_ptr<ScalarTrack> track(makeTrack(kThreeKeys));
  // At t = 0.5 both tangents are 10 and their weights 0.125 and -0.125 cancel, leaving 5. At 1.5
  // the end tangent is 0, so 5 + 10 + 1.25 = 16.25. Times outside the track continue the last
  // segment, even before the first key: -0.5 gives u = -1.5 and -125 + 270 - 93.75 = 51.25.
  const TrackCase cases[] = {{0, 0},       {1, 10},     {2, 20},     {0.5f, 5},
                             {1.5f, 16.25f}, {2.5f, 13.75f}, {-0.5f, 51.25f}};
  for (const TrackCase& c : cases) EXPECT_EQ(track->evaluate(c.t), c.expected) << "t = " << c.t;
}

TEST(ScalarTrack, StoresEndKeysTwice) {
  std::unique_ptr<ScalarTrack> track(makeTrack(kThreeKeys));
  ASSERT_EQ(track->keyCount, 3);
  const float values[] = {0, 0, 10, 20, 20};
  const float times[] = {0, 0, 1, 2, 2};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(track->values[k], values[k]) << k;
    EXPECT_EQ(track->times[k], times[k]) << k;
  }
}

TEST(ScalarTrack, TangentsScaleWithUnequalSpacing) {
  // Keys at times 0, 1, 3: unscaled tangents would give 5.0 and 16.25.
  expectValues({{0, 0}, {10, 1}, {20, 3}}, {{0.5f, 4.5833333f}, {2.0f, 16.666666f}});
}

TEST(ScalarTrack, TwoKeysUseTheirSegmentEverywhere) {
  // With u = 2 the weights are 5, -4 and 2 for the first key, the second key and the start tangent
  // of 10: 0 - 40 + 20 = -20.
  expectValues({{0, 0}, {10, 1}}, {{0, 0}, {0.5f, 6.25f}, {1, 10}, {2, -20}, {-1, 10}});
}

TEST(ScalarTrack, TimeOnAKeyBelongsToTheEarlierSegment) {
  // The later segment (times 1 to 1) would give 20 plus tangents at t = 1.
  expectValues({{0, 0}, {10, 1}, {30, 1}, {40, 2}}, {{1, 10}});
}

TEST(ScalarTrack, DegenerateTracksGiveTheNearestKey) {
  expectValues({}, {{0, 0}, {5, 0}});
  expectValues({{7, 3}}, {{-10, 7}, {3, 7}, {100, 7}});
  // The last segment has no length: beyond it the later of the equal keys,
  // before the track the first key.
  expectValues({{0, 0}, {10, 1}, {20, 1}}, {{2, 20}, {-1, 0}, {1, 10}});
  expectValues({{4, 2}, {8, 2}}, {{1, 4}, {2, 8}, {3, 8}});
}

TEST(ScalarTrack, EvenlySpacedLinearKeysStayLinearInside) {
  // Catmull-Rom reproduces a straight line away from the eased ends; twelve
  // keys also exercise tracks too large for the inline storage.
  std::vector<ScalarKey> keys;
  for (int k = 0; k < 12; ++k) keys.push_back({3.0f * k, static_cast<float>(k)});
  std::unique_ptr<ScalarTrack> track(makeTrack(keys));
  for (float t = 1.0f; t <= 10.0f; t += 0.25f) EXPECT_FLOAT_EQ(track->evaluate(t), 3.0f * t) << t;
  EXPECT_EQ(track->evaluate(11.0f), 33.0f);
}

TEST(ScalarTrack, SetKeysAgainReplacesTheCurve) {
  std::unique_ptr<ScalarTrack> track(makeTrack(kThreeKeys));
  const ScalarKey doubled[] = {{0, 0}, {20, 1}, {40, 2}};
  track->setKeys(doubled);
  // Doubled key values double every result: 2 x 16.25 and 2 x 51.25.
  EXPECT_EQ(track->evaluate(1.5f), 32.5f);
  EXPECT_EQ(track->evaluate(-0.5f), 102.5f);
}

TEST(ScalarTrack, NegativeCountIsEmpty) {
  ScalarTrack track(-3);
  EXPECT_EQ(track.keyCount, 0);
  track.setKeys(kThreeKeys.data());
  EXPECT_EQ(track.evaluate(1.0f), 0.0f);
}

// The curve step by step as the algorithm reads, in float: P and T with the
// end keys repeated, the segment search, u, the scaled tangents, the weights.
float stepByStep(const std::vector<ScalarKey>& keys, float t) {
  // Needs at least two keys, since the tangents read up to index i + 2. The random test passes 2
  // to 8.
  const int n = static_cast<int>(keys.size());
  std::vector<float> P(n + 2), T(n + 2);
  for (int k = 0; k < n; ++k) {
    P[k + 1] = keys[k].value;
    T[k + 1] = keys[k].time;
  }
  P[0] = P[1];
  T[0] = T[1];
  P[n + 1] = P[n];
  T[n + 1] = T[n];
  int i = 1;
  // When no segment holds t, i ends at n - 1, the last segment, whether t lies before or after the
  // track. Both bounds are inclusive, so a time on an inner key takes the earlier segment.
  if (n - 1 > 1) {
    while (i <= n - 2 && !(T[i] <= t && t <= T[i + 1])) ++i;
  }
  const float u = T[i] == T[i + 1] ? 0.5f : (t - T[i]) / (T[i + 1] - T[i]);
  // The repeated end keys shape the outer tangents. In the first segment T0 becomes the full
  // difference P[2] - P[1]; in the last, T1 becomes 0, which eases the curve into its final key.
  const float T0 = (2 * (T[i + 1] - T[i]) / (T[i + 1] - T[i - 1])) * 0.5f * (P[i + 1] - P[i - 1]);
  const float T1 = (2 * (T[i + 2] - T[i + 1]) / (T[i + 2] - T[i])) * 0.5f * (P[i + 2] - P[i]);
  const float u2 = u * u, u3 = u * u * u;
  const float h00 = 2 * u3 - 3 * u2 + 1, h01 = 3 * u2 - 2 * u3;
  const float h10 = u3 - 2 * u2 + u, h11 = u3 - u2;
  return h00 * P[i] + h01 * P[i + 1] + h10 * T0 + h11 * T1;
}

TEST(ScalarTrack, UnevenRandomKeysMatchTheStepByStepCurveBitForBit) {
  std::mt19937 random(31);
  // Gaps of at least 0.05 keep the key times strictly increasing, so segments without length stay
  // out of this comparison.
  std::uniform_real_distribution<float> value(-50.0f, 50.0f), gap(0.05f, 3.0f);
  for (int round = 0; round < 200; ++round) {
    std::vector<ScalarKey> keys(2 + round % 7);
    float time = value(random) * 0.1f;
    for (ScalarKey& key : keys) {
      key = {value(random), time};
      time += gap(random);
    }
    std::unique_ptr<ScalarTrack> track(makeTrack(keys));
    const float first = keys.front().time, last = keys.back().time;
    std::uniform_real_distribution<float> when(first - 1.0f, last + 1.0f);
    for (int k = 0; k < 20; ++k) {
      const float t = k < 2 ? (k == 0 ? first : last) : when(random);
      // An exact comparison, so regrouping the float expressions in stepByStep can make it fail
      // even where the algebra is the same.
      ASSERT_EQ(track->evaluate(t), stepByStep(keys, t)) << "round " << round << " t = " << t;
    }
    for (const ScalarKey& key : keys) ASSERT_EQ(track->evaluate(key.time), stepByStep(keys, key.time));
  }
}

TEST(VectorTrack, ComponentsShareTheWeights) {
  const VectorKey keys[] = {{0, 0, 0, 0}, {10, 20, -10, 1}, {20, 40, -20, 2}};
  VectorTrack track(3);
  track.setKeys(keys);
  const TrackCase cases[] = {{0, 0},       {1, 10},     {2, 20},     {0.5f, 5},
                             {1.5f, 16.25f}, {2.5f, 13.75f}, {-0.5f, 51.25f}};
  for (const TrackCase& c : cases) {
    const Vec3 v = track.evaluate(c.t);
    EXPECT_EQ(v.x, c.expected) << c.t;
    // Doubling and negating are exact in float, so y and z can be compared without a tolerance.
    EXPECT_EQ(v.y, 2.0f * c.expected) << c.t;
    EXPECT_EQ(v.z, -c.expected) << c.t;
  }
}

TEST(VectorTrack, DegenerateTracksGiveTheNearestKey) {
  const VectorKey keys[] = {{1, 2, 3, 5}, {4, 5, 6, 5}};
  VectorTrack track(2);
  track.setKeys(keys);
  EXPECT_EQ(track.evaluate(0), (Vec3{1, 2, 3}));
  EXPECT_EQ(track.evaluate(9), (Vec3{4, 5, 6}));
  VectorTrack empty(0);
  EXPECT_EQ(empty.evaluate(1), Vec3{});
}

}  // namespace
