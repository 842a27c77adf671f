#include "shell/frame_buffers.h"

#include <gtest/gtest.h>

#include "shell/scene_list.h"

namespace {

TEST(RowTable, PointsAtEveryRowOfTheFrame) {
  ASSERT_TRUE(allocateFrameBuffers());
  EXPECT_EQ(gClipWidth, 320);
  EXPECT_EQ(gClipHeight, 240);
  EXPECT_EQ(gRows[0], gFrame);
  EXPECT_EQ(gRows[239], gFrame + 239 * 320);
  for (int y = 1; y < 240; ++y) ASSERT_EQ(gRows[y] - gRows[y - 1], 320) << y;
  for (auto* still : gStills) EXPECT_NE(still, nullptr);
}

TEST(RowTable, AcceptsHeightsUpToTheTableSizeOnly) {
  static uint32_t pixels[4 * kMaxRows];
  struct Case {
    int32_t width, height;
    bool ok;
  } cases[] = {{4, 0, true}, {4, kMaxRows, true}, {4, kMaxRows + 1, false}, {4, -1, false}, {-1, 10, false}};
  for (const auto& c : cases) {
    ASSERT_TRUE(initRowTable(320, 240, gFrame));
    EXPECT_EQ(initRowTable(c.width, c.height, pixels), c.ok) << c.width << "x" << c.height;
    if (c.ok) {
      EXPECT_EQ(gClipWidth, c.width);
      EXPECT_EQ(gClipHeight, c.height);
      if (c.height > 0) {
        EXPECT_EQ(gRows[c.height - 1], pixels + (c.height - 1) * c.width);
      }
    } else {
      // A refused table leaves the previous one in place.
      EXPECT_EQ(gClipHeight, 240);
      EXPECT_EQ(gRows[0], gFrame);
    }
  }
  ASSERT_TRUE(initRowTable(320, 240, gFrame));
}

// At frame scale k every buffer is k times larger each way and the row
// table covers the whole frame; a scale out of range changes nothing.
TEST(RowTable, FrameScaleSizesTheBuffersAndTheTable) {
  for (int k : {kMaxFrameScale, 2, 1}) {
    ASSERT_TRUE(allocateFrameBuffers(k)) << k;
    EXPECT_EQ(gFrameScale, k);
    EXPECT_EQ(gFrameWidth, 320 * k);
    EXPECT_EQ(gFrameHeight, 240 * k);
    EXPECT_EQ(gClipWidth, 320 * k);
    EXPECT_EQ(gClipHeight, 240 * k);
    EXPECT_EQ(gRows[240 * k - 1], gFrame + int64_t{240 * k - 1} * 320 * k);
    // Every buffer can be written to its end.
    gFrame[int64_t{320 * k} * 240 * k - 1] = 1;
    for (auto* still : gStills) still[int64_t{320 * k} * 240 * k - 1] = 1;
  }
  for (int k : {0, kMaxFrameScale + 1}) {
    EXPECT_FALSE(allocateFrameBuffers(k)) << k;
    EXPECT_EQ(gFrameScale, 1);
    EXPECT_EQ(gClipWidth, 320);
  }
}

struct NullScene : Scene {
  void start(int32_t, int32_t) override {}
  void finish() override {}
  bool render(int32_t, int32_t) override { return false; }
};

TEST(SceneList, AddsUpToCapacityInOrder) {
  NullScene scenes[4];
  struct Case {
    int32_t capacity, adds, count;
  } cases[] = {{0, 2, 0}, {2, 1, 1}, {2, 2, 2}, {2, 4, 2}, {-3, 1, 0}};
  for (const auto& c : cases) {
    SceneList list;
    list.reserve(c.capacity);
    for (int i = 0; i < c.adds; ++i) list.add(&scenes[i]);
    EXPECT_EQ(list.count(), c.count);
    EXPECT_EQ(list.capacity(), c.capacity < 0 ? 0 : c.capacity);
    for (int i = 0; i < list.count(); ++i) EXPECT_EQ(list[i], &scenes[i]);
  }
}

TEST(SceneList, ReserveEmptiesTheList) {
  NullScene a, b;
  SceneList list;
  list.reserve(2);
  list.add(&a);
  list.add(&b);
  list.reserve(3);
  EXPECT_EQ(list.count(), 0);
  list.add(&b);
  EXPECT_EQ(list[0], &b);
  list.add(nullptr);  // a null scene is not added
  EXPECT_EQ(list.count(), 1);
}

}  // namespace

// The screen sizes a window, a display or a capture frame come in, and the
// frame scales that fit in them or cover them.
TEST(FrameScaleFit, LargestWithinAndSmallestCovering) {
  struct Case {
    int32_t width, height;
    int32_t within, covering;
  } cases[] = {
      {320, 240, 1, 1},    {319, 240, 1, 1},   {0, 0, 1, 1},        {-5, 100, 1, 1},
      {640, 479, 1, 2},    {640, 480, 2, 2},   {1280, 720, 3, 4},   {1920, 1080, 4, 6},
      {1920, 1200, 5, 6},  {2560, 1440, 6, 8}, {3840, 2160, 9, 9},  {1000, 240, 1, 4},
      {320, 1000, 1, 5},   {100000, 100000, 9, 9},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(largestFrameScaleWithin(c.width, c.height), c.within) << c.width << "x" << c.height;
    EXPECT_EQ(smallestFrameScaleCovering(c.width, c.height), c.covering)
        << c.width << "x" << c.height;
  }
}
