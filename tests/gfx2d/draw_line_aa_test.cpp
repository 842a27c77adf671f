#include "gfx2d/pixel_ops.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "tests/gfx2d/guarded_frame.h"

namespace {

constexpr int32_t px(int32_t pixels) { return pixels * 65536; }
constexpr uint32_t kBackground = 0xFF000000;  // a written pixel loses the top byte
constexpr uint32_t kTouched = 0x000000;       // written with weight 0
constexpr uint32_t kFull = 0xFEFEFE;          // white at coverage 0xFFFF (a = 255)
constexpr uint32_t kHalf = 0x7E7E7E;          // coverage 0x8000 or 0x7FFF
constexpr uint32_t kThreeQuarters = 0xBEBEBE; // coverage 0xBFFF
constexpr uint32_t kQuarter = 0x3E3E3E;       // coverage 0x4000

using Pixels = std::map<std::pair<int, int>, uint32_t>;

void addRow(Pixels& p, int y, int fromX, int toX, uint32_t v) {
  for (int x = fromX; x < toX; ++x) p[{x, y}] = v;
}
void addColumn(Pixels& p, int x, int fromY, int toY, uint32_t v) {
  for (int y = fromY; y < toY; ++y) p[{x, y}] = v;
}

struct LineCase {
  const char* name;
  int32_t x0, y0, x1, y1;
  std::function<Pixels()> expected;  // every other pixel keeps the background
};

TEST(DrawLineAA, EndPairsCoverageAndClipping) {
  const LineCase cases[] = {
      {"zero length still draws its end pairs", px(10), px(20), px(10), px(20),
       [] { return Pixels{{{10, 20}, kFull}, {{10, 21}, kTouched}, {{11, 21}, kTouched}}; }},
      {"horizontal on a pixel row", px(10), px(50), px(30), px(50),
       [] {
         Pixels p;
         addRow(p, 50, 10, 30, kFull);
         p[{30, 50}] = kTouched;
         return p;
       }},
      {"horizontal a quarter below a row", px(10), px(50) + 0x4000, px(30), px(50) + 0x4000,
       [] {
         Pixels p;
         addRow(p, 50, 10, 30, kThreeQuarters);
         addRow(p, 51, 10, 30, kQuarter);
         p[{30, 50}] = p[{30, 51}] = kTouched;
         return p;
       }},
      {"leftwards, half a row per column", px(10), px(60), px(30), px(50),
       [] {
         Pixels p{{{30, 50}, kTouched}, {{10, 60}, kFull}};
         for (int x = 11; x < 30; ++x) {
           const int k = 30 - x;
           if (k % 2 == 0) {
             p[{x, 50 + k / 2}] = kFull;
           } else {
             p[{x, 50 + k / 2}] = p[{x, 51 + k / 2}] = kHalf;
           }
         }
         return p;
       }},
      {"vertical a quarter right of a column", px(40) + 0x4000, px(10), px(40) + 0x4000, px(20),
       [] {
         Pixels p;
         addColumn(p, 40, 10, 20, kThreeQuarters);
         addColumn(p, 41, 10, 20, kQuarter);
         p[{40, 20}] = p[{41, 20}] = kTouched;
         return p;
       }},
      {"diagonal", px(20), px(20), px(10), px(10),
       [] {
         Pixels p;
         for (int i = 10; i < 20; ++i) p[{i, i}] = kFull;
         p[{20, 20}] = kTouched;
         return p;
       }},
      {"clipped left and right", px(-10), px(5), px(330), px(5),
       [] {
         Pixels p;
         addRow(p, 5, 0, 320, kFull);
         return p;
       }},
      {"minor coordinate just above row 0 skips the pairs", px(10), -0x4000, px(50), -0x4000,
       [] { return Pixels{}; }},
      {"minor coordinate just below row 0", px(10), 0x4000, px(50), 0x4000,
       [] {
         Pixels p;
         addRow(p, 0, 10, 50, kThreeQuarters);
         addRow(p, 1, 10, 50, kQuarter);
         p[{50, 0}] = p[{50, 1}] = kTouched;
         return p;
       }},
      {"rows above the frame are skipped", px(5), px(-10), px(5), px(10),
       [] {
         Pixels p;
         addColumn(p, 5, 0, 10, kFull);
         p[{5, 10}] = kTouched;
         return p;
       }},
      {"column half left of the frame", -0x8000, px(10), -0x8000, px(20), [] { return Pixels{}; }},
      {"below the frame", px(10), px(240), px(300), px(240), [] { return Pixels{}; }},
  };
  for (const LineCase& c : cases) {
    GuardedFrame frame(320, 240, kBackground);
    drawLineAA(c.x0, c.y0, c.x1, c.y1, 0xFFFFFF, 0xFFFF);
    const Pixels expected = c.expected();
    int wrong = 0;
    for (int y = 0; y < 240; ++y) {
      for (int x = 0; x < 320; ++x) {
        const auto it = expected.find({x, y});
        const uint32_t want = it == expected.end() ? kBackground : it->second;
        if (frame.at(x, y) != want && wrong++ < 5) {
          ADD_FAILURE() << c.name << ": pixel " << x << "," << y << " is " << std::hex
                        << frame.at(x, y) << ", expected " << want;
        }
      }
    }
    EXPECT_EQ(wrong, 0) << c.name;
    EXPECT_TRUE(frame.guardsIntact()) << c.name;
  }
}

TEST(DrawLineAA, AlphaScalesTheWeight) {
  struct Case {
    uint32_t alpha;
    uint32_t expected;
  };
  // Interior pixel of a line on a row: coverage 0xFFFF.
  const Case cases[] = {{0xFFFF, kFull}, {0x8000, 0x7E7E7E}, {0x100, 0}, {0, 0}};
  for (const Case& c : cases) {
    GuardedFrame frame(320, 240, kBackground);
    drawLineAA(px(10), px(50), px(30), px(50), 0xFFFFFF, c.alpha);
    EXPECT_EQ(frame.at(20, 50), c.expected) << std::hex << c.alpha;
  }
}

// A stroke k pixels wide on a frame k times finer, its end points scaled,
// reduced by k x k blocks gives back the 1-pixel stroke: the same ink in
// the same place, for lines of every slope and direction.
TEST(DrawLineAA, WideStrokeIsTheThinOneMagnified) {
  struct Ink {
    double mass = 0, x = 0, y = 0;
  };
  auto inkOf = [](const GuardedFrame& f, int k) {
    Ink ink;
    for (int y = 0; y < f.height(); ++y) {
      for (int x = 0; x < f.width(); ++x) {
        const double v = f.at(x, y) & 0xFF;  // white over black
        ink.mass += v / (k * k);
        ink.x += v * (x + 0.5) / k / (k * k);
        ink.y += v * (y + 0.5) / k / (k * k);
      }
    }
    ink.x /= ink.mass;
    ink.y /= ink.mass;
    return ink;
  };
  const int32_t lines[][4] = {{10, 10, 70, 30}, {70, 12, 12, 50}, {30, 5, 36, 55},
                              {50, 50, 20, 8},  {5, 40, 75, 40},  {40, 5, 40, 55}};
  for (const auto& l : lines) {
    const double fx = 0.37;  // off the pixel grid
    GuardedFrame thin(80, 60, 0);
    drawLineAA(int32_t((l[0] + fx) * 65536), int32_t((l[1] + fx) * 65536),
               int32_t((l[2] + fx) * 65536), int32_t((l[3] + fx) * 65536), 0xFFFFFF, 0xFFFF);
    const Ink one = inkOf(thin, 1);
    for (int k : {2, 4}) {
      GuardedFrame wide(80 * k, 60 * k, 0);
      drawLineAA(int32_t((l[0] + fx) * k * 65536), int32_t((l[1] + fx) * k * 65536),
                 int32_t((l[2] + fx) * k * 65536), int32_t((l[3] + fx) * k * 65536), 0xFFFFFF,
                 0xFFFF, k);
      EXPECT_TRUE(wide.guardsIntact());
      const Ink fine = inkOf(wide, k);
      SCOPED_TRACE(testing::Message() << l[0] << "," << l[1] << " to " << l[2] << "," << l[3]
                                      << " at " << k);
      EXPECT_NEAR(fine.mass / one.mass, 1.0, 0.04);
      // Sloped lines lean by up to a third of a fine pixel where the pair
      // steps start; a displaced or wrongly scaled stroke lies pixels away.
      EXPECT_NEAR(fine.x, one.x, 0.2);
      EXPECT_NEAR(fine.y, one.y, 0.2);
    }
  }
}

// Drawn on pieces of rows that together cover the frame, a line leaves the
// frame as drawn whole: lines of both majors, strokes up to 5 wide, ends
// inside, across and far beyond the frame, over a background whose blends
// show every write (a pixel written twice by one line, or once too often,
// differs).
TEST(DrawLineAA, PiecesOfRowsDrawTheWholeLine) {
  constexpr int kW = 96, kH = 72;
  struct Cuts {
    const char* name;
    std::vector<int32_t> edges;  // piece k: rows edges[k] .. edges[k + 1] - 1
  };
  std::vector<int32_t> single(kH + 1);
  for (int y = 0; y <= kH; ++y) single[size_t(y)] = y;
  const Cuts cuts[] = {
      {"a row each", single},
      {"seven rows each, the last beyond the frame", {0, 7, 14, 21, 28, 35, 42, 49, 56, 63, 70, 2000}},
      {"uneven, with empty pieces and one below the top", {-50, 3, 3, 40, 41, 41, 71, INT32_MAX}},
  };
  std::mt19937 random(7);
  auto coordinate = [&](int extent) {
    const int far = random() % 8 == 0 ? 4000 : 30;
    return int32_t(random() % uint32_t((extent + 2 * far) << 16)) - (far << 16);
  };
  auto patterned = [](uint32_t* p) {
    for (int i = 0; i < kW * kH; ++i) p[i] = uint32_t(i) * 2654435761u & 0xFFFFFFu;
  };
  for (int n = 0; n < 300; ++n) {
    const int32_t x0 = coordinate(kW), y0 = coordinate(kH), x1 = coordinate(kW), y1 = coordinate(kH);
    const uint32_t colour = random() & 0xFFFFFF;
    const uint32_t alpha = 0x4000 + random() % 0xC000;
    const int32_t width = 1 + int32_t(random() % 5);
    GuardedFrame whole(kW, kH, 0);
    patterned(whole.pixels());
    drawLineAA(x0, y0, x1, y1, colour, alpha, width);
    const std::vector<uint32_t> expected(whole.pixels(), whole.pixels() + kW * kH);
    for (const Cuts& c : cuts) {
      GuardedFrame pieces(kW, kH, 0);
      patterned(pieces.pixels());
      for (size_t k = 0; k + 1 < c.edges.size(); ++k) {
        drawLineAA(x0, y0, x1, y1, colour, alpha, width, {c.edges[k], c.edges[k + 1]});
      }
      EXPECT_TRUE(pieces.guardsIntact());
      ASSERT_TRUE(std::equal(expected.begin(), expected.end(), pieces.pixels()))
          << c.name << ": line " << n << " from " << x0 / 65536.0 << "," << y0 / 65536.0
          << " to " << x1 / 65536.0 << "," << y1 / 65536.0 << " width " << width;
    }
  }
}

}  // namespace
