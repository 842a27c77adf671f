// The tracer context: defaults, the eye-ray table, thresholds and the lists.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "tracer/light.h"
#include "tracer/sphere.h"
#include "tracer/tracer.h"

namespace {

// Checks a tracer's state without rendering a frame: each test builds small tracers, calls setters
// or list methods and reads the public fields back. The ray table gets the most attention: its
// directions are compared with hand-computed image plane points, between resolutions and pixel
// scales, and between tracers that share a table or part from it. The list tests add and remove
// shapes and lights and compare what is left by address and order. Vectors compared through this
// helper may differ by a few units in the last place, which absorbs rounding in normalize.
void expectVecEq(Vec3 a, Vec3 b) {
  EXPECT_FLOAT_EQ(a.x, b.x);
  EXPECT_FLOAT_EQ(a.y, b.y);
  EXPECT_FLOAT_EQ(a.z, b.z);
}

TEST(TracerContext, ConstructionDefaults) {
  Tracer t(320, 240);
  EXPECT_EQ(t.width, 320);
  EXPECT_EQ(t.height, 240);
  EXPECT_EQ(t.windowLeft, 0);
  EXPECT_EQ(t.windowTop, 0);
  EXPECT_EQ(t.windowRight, 320);
  EXPECT_EQ(t.windowBottom, 240);
  EXPECT_FALSE(t.render2x2);
  EXPECT_EQ(t.focalLength, 256.0f);
  EXPECT_EQ(t.colorThreshold, 0u);
  EXPECT_EQ(t.lightThreshold, 0u);
  EXPECT_EQ(t.maxDepth, 5);
  EXPECT_FALSE(t.fogEnabled);
  EXPECT_EQ(t.gridStep, 4);
  EXPECT_TRUE(t.drawMisses);
  EXPECT_FALSE(t.brighten);
  EXPECT_TRUE(t.flaresEnabled);
  EXPECT_EQ(t.backgroundColor, 0u);
  EXPECT_EQ(t.ambientColor, 0u);
  ASSERT_NE(t.camera, nullptr);
  EXPECT_EQ(t.shapeCount, 0);
  EXPECT_EQ(t.shapes.head, nullptr);
  EXPECT_EQ(t.lightCount, 0);
  EXPECT_EQ(t.lights.head, nullptr);
  EXPECT_EQ(t.flare.elementCount, 0);
  for (const Sprite* s : t.sprites) EXPECT_EQ(s, nullptr);
  // The image plane is 320 units wide and 200 high whatever the pixel size: row 0 lies 120 rows
  // above the centre, and 120 * 200 / 240 = 100.
  expectVecEq(t.rayTable[0], normalize(Vec3{-160.0f, 100.0f, 256.0f}));
}

TEST(TracerContext, RayTableCornersFollowFocalLength) {
  Tracer t(320, 240);
  for (float f : {256.0f, 192.0f}) {
    t.setFocalLength(f);
    EXPECT_EQ(t.focalLength, f);
    expectVecEq(t.rayTable[0], normalize(Vec3{-160.0f, 100.0f, f}));
    // The last pixel is column 319, row 239: 319 - 160 = 159 across and 120 - 239 = -119 rows,
    // scaled by 200 / 240 to about -99.2.
    expectVecEq(t.rayTable[320 * 240 - 1], normalize(Vec3{159.0f, -119.0f * 200.0f / 240.0f, f}));
    // Row 120 is the horizon, column 160 the vertical centre line.
    expectVecEq(t.rayTable[120 * 320 + 160], Vec3{0.0f, 0.0f, 1.0f});
  }
}

TEST(TracerContext, BothResolutionsSpanTheSameImagePlane) {
  Tracer small(320, 240);
  Tracer large(640, 480);
  small.setFocalLength(192.0f);
  large.setFocalLength(192.0f);
  for (int r = 0; r < 240; ++r) {
    for (int c = 0; c < 320; ++c) {
      Vec3 a = small.rayTable[r * 320 + c];
      Vec3 b = large.rayTable[(2 * r) * 640 + 2 * c];
      // Compared exactly, as both reach the same plane point: for column 10, 10 - 160 = -150 in
      // the small tracer and (20 - 320) * 320 / 640 = -150 in the large one.
      ASSERT_EQ(a, b) << "pixel " << c << "," << r;
    }
  }
}

// Tracers of one geometry share a table; a tracer that changes its focal
// length, scale or strip gets a table of its own and leaves the others'
// as they were. Every table equals the one of a tracer set up alone.
TEST(TracerContext, RayTablesAreSharedPerGeometry) {
  // What a table depends on besides the buffer's size: focal length, pixel scale, and the strip's
  // picture height and first row.
  struct Geometry {
    float f;
    int32_t k, rows, top;
  };
  auto setUp = [](Tracer& t, Geometry g) {
    t.setStrip(g.rows, g.top);
    t.setPixelScale(g.k);
    t.setFocalLength(g.f);
  };
  // Returns a copy, since the tracer is gone when the lambda returns. The calls run one after the
  // other before the tracers under test exist, so each table is built with no other tracer of this
  // test alive.
  auto alone = [&](Geometry g) {
    Tracer t(64, 48);
    setUp(t, g);
    return std::vector<Vec3>(t.rayTable, t.rayTable + 64 * 48);
  };
  // Compares bytes rather than floats, so that even 0 and -0 count as different.
  auto expectTable = [](const Tracer& t, const std::vector<Vec3>& want) {
    ASSERT_EQ(std::memcmp(t.rayTable, want.data(), want.size() * sizeof(Vec3)), 0);
  };
  // fine and strip differ in the strip alone: strip is the lower 48 rows of a picture of 96.
  const Geometry wide{256.0f, 1, 48, 0}, narrow{192.0f, 1, 48, 0}, fine{192.0f, 2, 48, 0},
      strip{192.0f, 2, 96, 48};
  const auto wideRays = alone(wide), narrowRays = alone(narrow), fineRays = alone(fine),
             stripRays = alone(strip);

  // Held by pointer so that it can be destroyed halfway through the test.
  auto a = std::make_unique<Tracer>(64, 48);
  Tracer b(64, 48);
  // Has as many entries as the others, 48 * 64 = 64 * 48, but another shape, so an equal pixel
  // count must not be enough to share.
  Tracer other(48, 64);
  EXPECT_EQ(a->rayTable, b.rayTable);
  EXPECT_NE(a->rayTable, other.rayTable);
  setUp(b, narrow);
  EXPECT_NE(a->rayTable, b.rayTable);
  expectTable(*a, wideRays);
  expectTable(b, narrowRays);
  // Joining a geometry that b already holds must lead to b's table, not to an equal copy.
  setUp(*a, narrow);
  EXPECT_EQ(a->rayTable, b.rayTable);
  // b now leaves the table it shares with a, which must keep its contents.
  setUp(b, fine);
  expectTable(*a, narrowRays);
  expectTable(b, fineRays);
  setUp(*a, strip);
  expectTable(*a, stripRays);
  expectTable(b, fineRays);
  // The last holder gone, a tracer of that geometry gets a right table.
  a.reset();
  Tracer c(64, 48);
  setUp(c, strip);
  expectTable(c, stripRays);
}

TEST(TracerContext, OddSizesFillEveryEntry) {
  Tracer t(5, 3);
  // Columns -2..2, rows 1..-1; the last row and column are real rays too.
  expectVecEq(t.rayTable[0], normalize(Vec3{-2.0f * 64.0f, 1.0f * 200.0f / 3.0f, 256.0f}));
  // Entry 14 is row 2 * 5 + column 4, the last of 15. A column is 320 / 5 = 64 units wide and a
  // row 200 / 3 high.
  expectVecEq(t.rayTable[14], normalize(Vec3{2.0f * 64.0f, -1.0f * 200.0f / 3.0f, 256.0f}));
}

TEST(TracerContext, ThresholdsArePackedInBothHalves) {
  struct Case {
    uint32_t v, packed;
  };
  // The packed value is v * 0x10001, so 16 gives 0x100010; 255 still fits its half without
  // touching the other.
  for (Case c : {Case{0, 0}, Case{1, 0x10001}, Case{16, 0x100010}, Case{32, 0x200020},
                 Case{255, 0xff00ff}}) {
    Tracer t(4, 4);
    t.setColorThreshold(c.v);
    t.setLightThreshold(c.v);
    t.setHighlightThreshold(c.v);
    EXPECT_EQ(t.colorThreshold, c.packed);
    EXPECT_EQ(t.lightThreshold, c.packed);
    EXPECT_EQ(t.highlightThreshold, c.packed);
  }
}

// Items of a list in order.
template <class T>
std::vector<const T*> listed(const ObjectList<T>& list) {
  // Follows the links from head and keeps addresses, so that tests can tell equal objects apart.
  // An empty list gives an empty vector.
  std::vector<const T*> items;
  for (auto* n = list.head; n; n = n->next) items.push_back(n->item);
  return items;
}

TEST(TracerContext, SameShapeTwiceIsListedTwiceAndRemovedOnceAtATime) {
  Tracer t(4, 4);
  Sphere a, b;
  t.addShape(&a);
  t.addShape(&b);
  t.addShape(&a);
  EXPECT_EQ(t.shapeCount, 3);
  EXPECT_TRUE(t.removeShape(&a));
  EXPECT_EQ(t.shapeCount, 2);
  // The first entry of a has gone; had the last one been removed, the order would be a, b.
  EXPECT_EQ(listed(t.shapes), (std::vector<const Shape*>{&b, &a}));
}

TEST(TracerContext, RemovalAtHeadMiddleAndTail) {
  // The index of the sphere to remove, and the indices that must stay, in the order they were
  // added.
  struct Case {
    int removed;
    std::vector<int> left;
  };
  for (const Case& c : {Case{0, {1, 2}}, Case{1, {0, 2}}, Case{2, {0, 1}}}) {
    Tracer t(4, 4);
    Sphere s[3];
    for (Sphere& x : s) t.addShape(&x);
    EXPECT_TRUE(t.removeShape(&s[c.removed]));
    std::vector<const Shape*> expected;
    for (int i : c.left) expected.push_back(&s[i]);
    EXPECT_EQ(listed(t.shapes), expected);
    EXPECT_EQ(t.shapeCount, 2);
  }
}

TEST(TracerContext, RemovingWhatIsNotListedChangesNothing) {
  Tracer t(4, 4);
  Sphere a, b;
  Light l, m;
  EXPECT_FALSE(t.removeShape(&a));
  EXPECT_FALSE(t.removeLight(&l));
  t.addShape(&a);
  t.addLight(&l);
  EXPECT_FALSE(t.removeShape(&b));
  EXPECT_FALSE(t.removeLight(&m));
  EXPECT_EQ(t.shapeCount, 1);
  EXPECT_EQ(t.lightCount, 1);
  // l can still be removed after the failed attempts, and the list is then empty again.
  EXPECT_TRUE(t.removeLight(&l));
  EXPECT_EQ(t.lightCount, 0);
  EXPECT_EQ(t.lights.head, nullptr);
}

TEST(TracerContext, AtMostSixteenLights) {
  Tracer t(4, 4);
  Light lights[kMaxLights + 1];
  for (int i = 0; i < kMaxLights; ++i) EXPECT_TRUE(t.addLight(&lights[i]));
  EXPECT_FALSE(t.addLight(&lights[kMaxLights]));
  EXPECT_EQ(t.lightCount, kMaxLights);
  // The refused light must not have been linked in: the list itself is counted, not only
  // lightCount.
  EXPECT_EQ(listed(t.lights).size(), size_t(kMaxLights));
}

}  // namespace

namespace {

// A tracer k times finer than 320x240 centres each block of k x k rays on
// the ray of the 320x240 tracer's pixel: the block's mean direction points
// where that one ray does.
TEST(TracerContext, FinerTracersCentreEachBlockOnThePictureRay) {
  Tracer picture(320, 240);
  picture.setFocalLength(192.0f);
  for (int k : {2, 3, 4}) {
    Tracer fine(320 * k, 240 * k);
    fine.setPixelScale(k);
    fine.setFocalLength(192.0f);
    EXPECT_EQ(fine.pixelScale, k);
    for (auto [c, r] : {std::pair{0, 0}, std::pair{160, 120}, std::pair{319, 239},
                        std::pair{37, 201}}) {
      Vec3 sum{0.0f, 0.0f, 0.0f};
      for (int j = 0; j < k; ++j) {
        // The block starts at fine row r * k and column c * k, in rows of 320 * k entries: for k =
        // 2, pixel (37, 201) covers columns 74 and 75 of rows 402 and 403.
        for (int i = 0; i < k; ++i) sum += fine.rayTable[(r * k + j) * 320 * k + c * k + i];
      }
      const Vec3 mean = normalize(sum);
      const Vec3 ray = picture.rayTable[r * 320 + c];
      // A mean of unit vectors only comes near the single ray, hence the tolerance. It still
      // catches a block that is not centred: for k = 2 that is a quarter of a picture pixel, about
      // 0.25 / 192 = 0.0013 at the centre.
      EXPECT_NEAR(mean.x, ray.x, 2e-4f) << k << ": " << c << "," << r;
      EXPECT_NEAR(mean.y, ray.y, 2e-4f) << k << ": " << c << "," << r;
    }
  }
  Tracer one(320, 240);
  one.setPixelScale(0);
  // A scale of 0 is stored as 1.
  EXPECT_EQ(one.pixelScale, 1);
}

}  // namespace
