#include "gfx2d/tracks.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct TrackCase {
  float t;
  float expected;
};

ScalarTrack* makeTrack(const std::vector<ScalarKey>& keys) {
  auto* track = new ScalarTrack(static_cast<int32_t>(keys.size()));
  track->setKeys(keys.data());
  return track;
}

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
  EXPECT_EQ(track->evaluate(1.5f), 32.5f);
  EXPECT_EQ(track->evaluate(-0.5f), 102.5f);
}

TEST(ScalarTrack, NegativeCountIsEmpty) {
  ScalarTrack track(-3);
  EXPECT_EQ(track.keyCount, 0);
  track.setKeys(kThreeKeys.data());
  EXPECT_EQ(track.evaluate(1.0f), 0.0f);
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
