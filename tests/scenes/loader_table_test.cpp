// The loader's 60-step work table.
#include <gtest/gtest.h>

#include <set>

#include "scenes/loader_scene.h"

namespace {

// Samples the borders between the kinds of work: 1 to 54 are texture stages, 55 to 59 stills, and
// 0, 60 and -1 do nothing. Step 24 follows 23 = 7 * 3 + 2 earlier stages, so it is the third
// stage, mask 4, of the eighth generator, number 16.
TEST(LoaderWork, KnownSteps) {
  struct Case {
    int step;
    LoaderWork::Kind kind;
    int generator;
    int mask;
    int still;
  } cases[] = {
      {0, LoaderWork::kNothing, 0, 0, 0},       {1, LoaderWork::kTextureStage, 1, 1, 0},
      {2, LoaderWork::kTextureStage, 1, 2, 0},  {3, LoaderWork::kTextureStage, 1, 4, 0},
      {4, LoaderWork::kTextureStage, 2, 1, 0},  {7, LoaderWork::kTextureStage, 11, 1, 0},
      {24, LoaderWork::kTextureStage, 16, 4, 0}, {25, LoaderWork::kTextureStage, 3, 1, 0},
      {40, LoaderWork::kTextureStage, 19, 1, 0}, {54, LoaderWork::kTextureStage, 10, 4, 0},
      {55, LoaderWork::kStill, 0, 0, 0},        {59, LoaderWork::kStill, 0, 0, 4},
      {60, LoaderWork::kNothing, 0, 0, 0},      {-1, LoaderWork::kNothing, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const LoaderWork w = loaderWork(c.step);
    EXPECT_EQ(w.kind, c.kind) << c.step;
    // A field is compared only for the kind of work that uses it; the zeros in the other rows are
    // fillers.
    if (w.kind == LoaderWork::kTextureStage) {
      EXPECT_EQ(w.generator, c.generator) << c.step;
      EXPECT_EQ(w.stageMask, c.mask) << c.step;
    }
    if (w.kind == LoaderWork::kStill) {
      EXPECT_EQ(w.still, c.still) << c.step;
    }
  }
}

TEST(LoaderWork, EveryGeneratorButFiveRunsItsThreeStagesInOrder) {
  std::set<int> seen;
  int lastGenerator = 0;
  int expectedMask = 1;
  for (int step = 1; step < kFirstStillStep; ++step) {
    const LoaderWork w = loaderWork(step);
    ASSERT_EQ(w.kind, LoaderWork::kTextureStage) << step;
    // Mask 1 opens a generator's turn, so the number must be new here and must then stay the same
    // for masks 2 and 4.
    if (expectedMask == 1) {
      EXPECT_NE(w.generator, lastGenerator);
      EXPECT_TRUE(seen.insert(w.generator).second) << w.generator;
      lastGenerator = w.generator;
    } else {
      EXPECT_EQ(w.generator, lastGenerator);
    }
    EXPECT_EQ(w.stageMask, expectedMask) << step;
    // Walks the stage bits 1, 2, 4 and back to 1.
    expectedMask = expectedMask == 4 ? 1 : expectedMask << 1;
  }
  // 54 texture steps at three stages each make 18 generators, that is 1 to 19 without 5.
  EXPECT_EQ(seen.size(), 18u);
  EXPECT_EQ(seen.count(5), 0u);  // generated at construction
  for (int k = 1; k <= 19; ++k) {
    if (k != 5) {
      EXPECT_EQ(seen.count(k), 1u) << k;
    }
  }
}

TEST(LoaderWork, StillsInBufferOrderWithTheLastAtTheStartView) {
  for (int i = 0; i < 5; ++i) {
    const LoaderWork w = loaderWork(kFirstStillStep + i);
    EXPECT_EQ(w.kind, LoaderWork::kStill);
    EXPECT_EQ(w.still, i);
  }
  // The last still is seen from the same eye and target that LoaderScene::start gives the still
  // camera.
  EXPECT_EQ(kStillViews[4].eye, (Vec3{30.0f, 50.0f, -25.0f}));
  EXPECT_EQ(kStillViews[4].target, (Vec3{0.0f, 30.0f, 50.0f}));
  EXPECT_EQ(kStillViews[0].eye, (Vec3{-65.5f, 81.4f, -67.6f}));
  EXPECT_EQ(kStillViews[3].target, (Vec3{-3.9f, -7.1f, 43.9f}));
}

}  // namespace
