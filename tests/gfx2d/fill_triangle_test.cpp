#include "gfx2d/pixel_ops.h"

#include <gtest/gtest.h>

#include "tests/gfx2d/guarded_frame.h"

namespace {

constexpr int32_t px(int32_t pixels) { return pixels * 65536; }

// The right edge strip of every scene: two triangles over x = 312 to 321.
void drawEdgeStrip(uint32_t colour, uint32_t alpha) {
  fillTriangle(px(312), 0, px(321), 0, px(321), px(240), colour, alpha);
  fillTriangle(px(312), 0, px(312), px(240), px(321), px(240), colour, alpha);
}

TEST(FillTriangle, EdgeStripCoversColumns312To319OnceEach) {
  GuardedFrame frame(320, 240, 0xFFFFFF);
  drawEdgeStrip(0, 0x8000);  // a = 128: once gives 0x7F7F7F, twice 0x3F3F3F
  for (int y = 0; y < 240; ++y) {
    for (int x = 0; x < 320; ++x) {
      ASSERT_EQ(frame.at(x, y), x >= 312 ? 0x7F7F7Fu : 0xFFFFFFu) << x << "," << y;
    }
  }
  EXPECT_TRUE(frame.guardsIntact());
}

struct AlphaCase {
  uint32_t alpha;
  uint32_t expected;  // a white pixel blended with black
};

TEST(FillTriangle, OnlyBits8To15OfAlphaCount) {
  const AlphaCase cases[] = {
      {0xFFFFFFFF, 0x000000},  // a = 255: not a full replace, but 255 * 1 >> 8 = 0
      {0xFFFF, 0x000000},
      {0x10000, 0xFFFFFF},     // a = 0: only the top byte is cleared
      {0x4000, 0xBFBFBF},      // a quarter darker
      {0x40FF, 0xBFBFBF},
      {0x80, 0xFFFFFF},
  };
  for (const AlphaCase& c : cases) {
    GuardedFrame frame(320, 240, 0xFFFFFFFF);
    drawEdgeStrip(0, c.alpha);
    EXPECT_EQ(frame.at(315, 100), c.expected) << std::hex << c.alpha;
    EXPECT_EQ(frame.at(311, 100), 0xFFFFFFFFu);
  }
}

// Rows [firstRow, endRow), each from columns [from(y), to(y)).
struct CoverageCase {
  const char* name;
  int32_t v[6];
  int firstRow;
  int endRow;
  int (*from)(int y);
  int (*to)(int y);
};

TEST(FillTriangle, CoversIntegerRowsAndFloorColumns) {
  const CoverageCase cases[] = {
      {"right-angled, long edge left", {px(10), px(10), px(20), px(10), px(10), px(20)}, 10, 20,
       [](int) { return 10; }, [](int y) { return 30 - y; }},
      {"same, vertices in another order", {px(10), px(20), px(10), px(10), px(20), px(10)}, 10, 20,
       [](int) { return 10; }, [](int y) { return 30 - y; }},
      {"long edge right", {px(50), px(10), px(40), px(20), px(50), px(30)}, 10, 30,
       [](int y) { return y < 20 ? 60 - y : y + 20; }, [](int) { return 50; }},
      {"half-pixel rows start at the next whole row", {px(5) + 0x8000, px(3) + 0x8000, px(9), px(3) + 0x8000,
                                                        px(5) + 0x8000, px(7) + 0x8000},
       4, 8, [](int) { return 5; }, [](int y) { return 12 - y; }},
      {"middle vertex on the long edge", {px(10), px(10), px(10) + 2, px(10), px(20), px(20)}, 0, 0,
       [](int) { return 0; }, [](int) { return 0; }},
      // The long edge's x at the middle row comes from the raised height of
      // two units: 200 units right of the first vertex.
      {"flat top, steep long edge", {px(10) - 150, px(10), px(50), px(10), px(210) - 150, px(12)}, 10,
       12, [](int y) { return y == 10 ? 10 : 110; }, [](int y) { return y == 10 ? 50 : 129; }},
      {"all vertices on one row", {px(10), px(50), px(90), px(50), px(40), px(50)}, 0, 0,
       [](int) { return 0; }, [](int) { return 0; }},
      {"extends above row 0", {px(100), px(-50), px(200), px(-50), px(100), px(50)}, 0, 50,
       [](int) { return 100; }, [](int y) { return 150 - y; }},
      {"extends below the last row", {px(10), px(200), px(110), px(200), px(10), px(300)}, 200, 240,
       [](int) { return 10; }, [](int y) { return 310 - y; }},
      {"clipped at both sides", {px(-100), px(10), px(500), px(10), px(-100), px(12)}, 10, 12,
       [](int) { return 0; }, [](int y) { return y == 10 ? 320 : 200; }},
      // A sliver 100 units tall: the right slope, trunc(0xFFFFFFFF / 100) * 100 px >> 16 =
      // 4294967295, is beyond 32 bits and kept whole; xr = 100 px + (50 * 4294967295 >> 16)
      // ends the row's span before column 149 (where the edge crosses the row at 150).
      {"sliver with a slope beyond 32 bits", {px(100), px(10) - 50, px(200), px(10) + 50, px(100),
                                              px(10) + 50},
       10, 11, [](int) { return 100; }, [](int) { return 149; }},
  };
  for (const CoverageCase& c : cases) {
    GuardedFrame frame(320, 240, 0xFF000000);
    fillTriangle(c.v[0], c.v[1], c.v[2], c.v[3], c.v[4], c.v[5], 0xFFFFFF, 0xFFFF);
    int wrong = 0;
    for (int y = 0; y < 240; ++y) {
      for (int x = 0; x < 320; ++x) {
        const bool inside = y >= c.firstRow && y < c.endRow && x >= c.from(y) && x < c.to(y);
        const uint32_t expected = inside ? 0xFEFEFEu : 0xFF000000u;
        if (frame.at(x, y) != expected && wrong++ < 5) {
          ADD_FAILURE() << c.name << ": pixel " << x << "," << y << " is " << std::hex
                        << frame.at(x, y);
        }
      }
    }
    EXPECT_EQ(wrong, 0) << c.name;
    EXPECT_TRUE(frame.guardsIntact()) << c.name;
  }
}

TEST(FillTriangle, StopsAtTheClipHeightOfASmallerTable) {
  GuardedFrame frame(40, 20, 0xFF000000);
  fillTriangle(px(-5), px(-5), px(60), px(-5), px(-5), px(400), 0xFFFFFF, 0xFFFF);
  EXPECT_EQ(frame.at(0, 0), 0xFEFEFEu);
  EXPECT_EQ(frame.at(39, 19), 0xFEFEFEu);
  EXPECT_TRUE(frame.guardsIntact());
}

}  // namespace
