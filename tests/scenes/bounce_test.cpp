// The bouncing balls' heights, frame by frame.
#include <gtest/gtest.h>

#include "scenes/bouncing_balls_scene.h"
#include "texgen/random.h"

namespace {

TEST(BallBounce, FirstFramesFallUnderOneUnitPerFrame) {
  BallBounce b;
  b.step();
  // A step first lowers the speed by 1 and then adds it to the height: 25 becomes 24 at speed -1,
  // then 22 at speed -2.
  const float afterOne[] = {24.0f, -1.0f, -26.0f, -51.0f};
  for (int k = 0; k < kBounceCount; ++k) {
    EXPECT_FLOAT_EQ(b.heights[k], afterOne[k]) << k;
    EXPECT_FLOAT_EQ(b.speeds[k], -1.0f) << k;
  }
  b.step();
  const float afterTwo[] = {22.0f, -3.0f, -28.0f, -53.0f};
  for (int k = 0; k < kBounceCount; ++k) EXPECT_FLOAT_EQ(b.heights[k], afterTwo[k]) << k;
  b.reset();
  EXPECT_FLOAT_EQ(b.heights[0], 25.0f);
  EXPECT_FLOAT_EQ(b.heights[3], -50.0f);
  EXPECT_FLOAT_EQ(b.speeds[2], 0.0f);
}

TEST(BallBounce, FirstPutBackUsesTheNextRandomNumber) {
  // Frame 6: the fourth height reaches -71 (the first to cross); with the
  // sequence seeded 0 the first number is 38: -70 + 38 * 2 / 32767.
  seedRandom(0);
  BallBounce b;
  // Five steps fall 1 + 2 + 3 + 4 + 5 = 15, from -50 to -65; the sixth adds -6 and crosses the
  // floor.
  for (int i = 0; i < 5; ++i) b.step();
  EXPECT_FLOAT_EQ(b.heights[3], -65.0f);
  b.step();
  EXPECT_NEAR(b.heights[3], -70.0f + 38.0f * 0.00006103702f, 1e-5f);
  EXPECT_FLOAT_EQ(b.speeds[3], 6.0f);
  EXPECT_FLOAT_EQ(b.heights[0], 4.0f);  // the others have not crossed
}

TEST(BallBounce, PutBackStaysWithinTwiceTheOvershootAbove) {
  seedRandom(4321);
  BallBounce b;
  int putBacks = 0;
  for (int frame = 0; frame < 3000; ++frame) {
    // The copy keeps the state before the step, from which the fall is worked out again in the
    // same order, speed first.
    BallBounce before = b;
    b.step();
    for (int k = 0; k < kBounceCount; ++k) {
      const float speed = before.speeds[k] - 1.0f;
      const float fell = before.heights[k] + speed;
      if (fell < kBounceFloor) {
        ++putBacks;
        const float overshoot = kBounceFloor - fell;
        EXPECT_FLOAT_EQ(b.speeds[k], -speed);
        EXPECT_GE(b.heights[k], kBounceFloor - 1e-4f);
        EXPECT_LE(b.heights[k], kBounceFloor + 2.0f * overshoot + 1e-4f);
      } else {
        EXPECT_FLOAT_EQ(b.heights[k], fell);
      }
    }
  }
  // Without enough put-backs the branch above would hardly run, and the test could pass having
  // checked little more than free fall.
  EXPECT_GT(putBacks, 100);
}

}  // namespace
