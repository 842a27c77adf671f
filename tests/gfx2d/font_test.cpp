/*
 * Checks the letter table, the drawing of single letters and the layout of texts, mostly by
 * comparing finished 320x240 frames. Building a GuardedFrame points the global row table at its
 * storage, and the drawing calls take no target, so the frame built last receives the pixels. The
 * table is compared with a decimal listing of its points; a step-by-step drawer then gives the
 * expected pixels for drawGlyph, and drawGlyph in turn gives them for drawText. Later tests cover
 * centring, zero alpha, far coordinates and drawing in pieces of rows.
 */
#include "gfx2d/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "gfx2d/pixel_ops.h"
#include "gfx2d/tracks.h"
#include "tests/gfx2d/guarded_frame.h"

namespace {

constexpr uint32_t kBackground = 0xFF000000;  // drawn pixels lose the top byte

// Runs draw on a fresh frame and returns a copy of its pixels, taken before the frame and its
// storage go away. The parameter is a plain function pointer, so a lambda passed here can't
// capture; a test that needs its loop variable builds its own frame.
std::vector<uint32_t> frameAfter(void (*draw)()) {
  GuardedFrame frame(320, 240, kBackground);
  draw();
  EXPECT_TRUE(frame.guardsIntact());
  return {frame.pixels(), frame.pixels() + 320 * 240};
}

// Looks at the 3 x 3 pixels around the truncated point, which leaves room for a stroke that lands
// one pixel off. Positions outside the frame are skipped, so a point well outside it gives false.
// Black drawn over the background still counts, because 0x00000000 differs from 0xFF000000.
bool touchedNear(const std::vector<uint32_t>& pixels, float x, float y) {
  const int cx = static_cast<int>(x), cy = static_cast<int>(y);
  for (int yy = cy - 1; yy <= cy + 1; ++yy) {
    for (int xx = cx - 1; xx <= cx + 1; ++xx) {
      if (xx >= 0 && xx < 320 && yy >= 0 && yy < 240 && pixels[yy * 320 + xx] != kBackground) {
        return true;
      }
    }
  }
  return false;
}

TEST(Glyphs, PointsBeyondTheCountAreZero) {
  for (int g = 0; g < kGlyphCount; ++g) {
    const Glyph& glyph = kGlyphs[g];
    ASSERT_GE(glyph.pointCount, 3) << char('a' + g);
    ASSERT_LE(glyph.pointCount, 6) << char('a' + g);
    // The asserts above keep k within the six slots. For 'l', with three points, the slots 3, 4
    // and 5 must be zero.
    for (int k = glyph.pointCount; k < 6; ++k) {
      EXPECT_EQ(glyph.points[k].x, 0.0f) << char('a' + g) << k;
      EXPECT_EQ(glyph.points[k].y, 0.0f) << char('a' + g) << k;
    }
  }
}

// The strokes as decimals, parsed to the nearest floats: letter, point
// count, then the points as x,y.
constexpr const char* kStrokes[kGlyphCount] = {
    "a 5 1,0 1,1 0,0.5 0.6,0 1,1",
    "b 5 0.5,2 0,0 1,1 1,0 0,0",
    "c 4 1,1 0,1 0.2,0.2 1,0",
    "d 4 1,2 0.5,0 0,0.5 0.75,1",
    "e 5 0.2,0.2 1,1 0,1 0.2,0.2 1,0",
    "f 5 1,2 0.8,2 0.4,-1 0,0.5 1,0.5",
    "g 5 1,1.5 0,0.5 0.5,0 1,0.5 0.5,0.5",
    "h 4 0.5,2 0,0 1,1 1,0",
    "i 6 0.25,1 0.75,1 0.6,0.95 0.4,0.05 0.25,0 0.75,0",
    "j 5 0,1 1,1 0.5,0.95 0.9,0 0,0",
    "k 5 1,2 0,0 1,1 0.6,0.5 1,0",
    "l 3 1,2 0,0 1,0.2",
    "m 6 0,1 0,0 0.5,1 0.5,0 1,1 1,0",
    "n 4 0,1 0,0 0.7,1 1,0",
    "o 4 0,0 0.5,1 1,0 0,0",
    "p 4 0,-1 0.4,1 1,0.5 0.2,0",
    "q 4 0.75,0 0,0.5 1,1 0.5,-1",
    "r 4 0,1 0,0 0.25,0.75 1,1",
    "s 4 1,1 0,0.5 1,0.5 0,0",
    "t 5 0,1 1,1 0.5,1 0,0 1,0",
    "u 4 0.25,1 0,0 0.75,0 1,1",
    "v 3 0,1 0,0 1,1",
    "w 5 0,1 0,0 0.5,1 0.5,0 1,1",
    "x 4 0,1 1,0 1,1 0,0",
    "y 5 0,1 0.3,0 1,1 0.5,-1 0,-1",
    "z 4 0,1 1,1 0,0 1,0",
};

TEST(Glyphs, EveryPointAsListed) {
  for (int g = 0; g < kGlyphCount; ++g) {
    const char* text = kStrokes[g];
    // A row out of alphabetical order would be compared with the wrong letter, so the test stops
    // here.
    ASSERT_EQ(text[0], 'a' + g);
    char* end = nullptr;
    // Skips the letter and the space. strtol leaves end just behind the count, and each strtof
    // skips the blank before its number and moves end on: "l 3 1,2 0,0 1,0.2" gives count 3, then
    // (1, 2), (0, 0) and (1, 0.2).
    const long count = std::strtol(text + 2, &end, 10);
    const Glyph& glyph = kGlyphs[g];
    EXPECT_EQ(glyph.pointCount, count) << text;
    for (int k = 0; k < count; ++k) {
      const float x = std::strtof(end, &end);
      const float y = std::strtof(end + 1, &end);  // past the comma
      EXPECT_EQ(glyph.points[k].x, x) << text << " point " << k;
      EXPECT_EQ(glyph.points[k].y, y) << text << " point " << k;
    }
  }
}

// One letter as the algorithm reads: two tracks over the point index, six
// pieces per segment from t0 = s + j / 6 to t1 = s + (j + 1) / 6, each end
// evaluated on its own and truncated to 16.16.
void drawGlyphStepByStep(char c, float x, float y, float size, uint32_t colour, uint32_t alpha) {
  // The index has no range check, so c must be 'a' to 'z'.
  const Glyph& glyph = kGlyphs[c - 'a'];
  const int n = glyph.pointCount;
  std::vector<ScalarKey> xs(n), ys(n);
  for (int k = 0; k < n; ++k) {
    // The point index serves as time: point k sits at t = k, so segment s runs from t = s to t = s
    // + 1.
    xs[k] = {glyph.points[k].x, static_cast<float>(k)};
    ys[k] = {glyph.points[k].y, static_cast<float>(k)};
  }
  ScalarTrack trackX(n), trackY(n);
  trackX.setKeys(xs.data());
  trackY.setKeys(ys.data());
  // Six times this float rounds to exactly 1, so the last piece of a segment ends on the next key,
  // and the whole letter on t = n - 1.
  const float sixth = 0.16666667f;
  auto fixed = [](float v) { return static_cast<int32_t>(v * 65536); };
  for (int s = 0; s < n - 1; ++s) {
    for (int j = 0; j < 6; ++j) {
      const float t0 = s + j * sixth, t1 = s + (j + 1) * sixth;
      // Glyph y grows upwards while frame rows grow downwards, hence the subtraction. The cast in
      // fixed truncates towards zero; 1.5 becomes 98304. A letter of four points makes 3 * 6 = 18
      // such lines.
      drawLineAA(fixed(x + trackX.evaluate(t0) * size), fixed(y - trackY.evaluate(t0) * size),
                 fixed(x + trackX.evaluate(t1) * size), fixed(y - trackY.evaluate(t1) * size), colour,
                 alpha);
    }
  }
}

TEST(Glyphs, DrawnAsSixPiecesPerSegmentBitForBit) {
  struct Placement {
    float x, y, size;
    uint32_t alpha;
  };
  // Whole coordinates, then fractional ones, then a letter that starts left of the frame and can
  // run past its bottom: at size 31 a point with y = -1 lies at 230.25 + 31 = 261.25, below row
  // 239.
  const Placement placements[] = {{40, 120, 20, 0xFFFF}, {13.37f, 77.6f, 7.3f, 0xC000},
                                  {-5.5f, 230.25f, 31, 0x8123}};
  for (const Placement& p : placements) {
    for (int g = 0; g < kGlyphCount; ++g) {
      const char c = static_cast<char>('a' + g);
      std::vector<uint32_t> expected(320 * 240, kBackground);
      {
        // The inner scope ends before the next GuardedFrame is built, and expected keeps the
        // pixels. If both frames were built first, both drawings would land in the second.
        GuardedFrame frame(320, 240, kBackground);
        drawGlyphStepByStep(c, p.x, p.y, p.size, 0xFFD0A0, p.alpha);
        expected.assign(frame.pixels(), frame.pixels() + 320 * 240);
      }
      GuardedFrame frame(320, 240, kBackground);
      drawGlyph(c, p.x, p.y, p.size, 0xFFD0A0, p.alpha);
      EXPECT_TRUE(std::equal(expected.begin(), expected.end(), frame.pixels()))
          << c << " at " << p.x << "," << p.y << " size " << p.size;
    }
  }
}

TEST(Glyphs, StrokesPassThroughTheirFirstAndLastPoints) {
  // Each letter at origin (100, 120), 20 pixels per glyph unit, y upwards.
  for (int g = 0; g < kGlyphCount; ++g) {
    GuardedFrame frame(320, 240, kBackground);
    drawGlyph(static_cast<char>('a' + g), 100, 120, 20, 0xFFFFFF, 0xFFFF);
    const std::vector<uint32_t> pixels(frame.pixels(), frame.pixels() + 320 * 240);
    const Glyph& glyph = kGlyphs[g];
    // For 'l' the two ends are (1, 2) and (1, 0.2), which lie at pixels (120, 80) and (120, 116).
    for (int k : {0, glyph.pointCount - 1}) {
      EXPECT_TRUE(touchedNear(pixels, 100 + glyph.points[k].x * 20, 120 - glyph.points[k].y * 20))
          << char('a' + g) << " point " << k;
    }
    EXPECT_TRUE(frame.guardsIntact());
  }
}

TEST(DrawText, LetterOIsALoopThatBulgesBeyondItsPoints) {
  const auto pixels = frameAfter([] { drawText("o", 10, 100, 20, 0xFFFFFF, 0xFFFF); });
  EXPECT_TRUE(touchedNear(pixels, 10, 100));
  EXPECT_TRUE(touchedNear(pixels, 20, 80));
  EXPECT_TRUE(touchedNear(pixels, 30, 100));
  // The limits start inverted, so an untouched frame leaves minX at 320 and maxX at -1 and fails
  // the bulge check.
  int minX = 320, maxX = -1, minY = 240, maxY = -1;
  for (int y = 0; y < 240; ++y) {
    for (int x = 0; x < 320; ++x) {
      if (pixels[y * 320 + x] == kBackground) continue;
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
      minY = std::min(minY, y);
      maxY = std::max(maxY, y);
    }
  }
  // The points alone span columns 10 to 30 and rows 80 to 100, and the curve must leave that box
  // on at least one side; row 101 does not count yet. The four checks that follow limit the bulge
  // to ten pixels a side.
  EXPECT_TRUE(minX < 10 || maxX > 30 || minY < 80 || maxY > 101)
      << minX << ".." << maxX << " x " << minY << ".." << maxY;
  EXPECT_GE(minX, 0);
  EXPECT_LE(maxX, 40);
  EXPECT_GE(minY, 70);
  EXPECT_LE(maxY, 110);
}

TEST(DrawText, SpacesAndUnknownCharactersOnlyAdvance) {
  const auto spaces = frameAfter([] { drawText("    ", 10, 100, 20, 0xFFFFFF, 0xFFFF); });
  EXPECT_TRUE(std::all_of(spaces.begin(), spaces.end(), [](uint32_t p) { return p == kBackground; }));
  // Size 10 advances 15 pixels per character.
  const auto a = frameAfter([] { drawText(" Q1a b", 10, 100, 10, 0xFFFFFF, 0xFFFF); });
  // 'a' is the fourth character, so it starts at 10 + 3 * 15 = 55; 'b' is the sixth and starts at
  // 10 + 5 * 15 = 85.
  const auto b = frameAfter([] {
    drawGlyph('a', 55, 100, 10, 0xFFFFFF, 0xFFFF);
    drawGlyph('b', 85, 100, 10, 0xFFFFFF, 0xFFFF);
  });
  EXPECT_TRUE(a == b);
}

TEST(DrawText, CentredCountsAFullAdvancePerCharacter) {
  // "ab c" at size 10: x = (320 - 4 * 15) / 2 = 130.
  const auto a = frameAfter([] { drawTextCentred("ab c", 60, 10, 0xFFFFFF, 0xFFFF); });
  const auto b = frameAfter([] { drawText("ab c", 130, 60, 10, 0xFFFFFF, 0xFFFF); });
  EXPECT_TRUE(a == b);
  // Two blank frames would be equal too, so something must have been drawn.
  EXPECT_FALSE(std::all_of(a.begin(), a.end(), [](uint32_t p) { return p == kBackground; }));
}

TEST(DrawText, AlphaZeroLeavesTheFrameUnchanged) {
  // blendPixel clears the top byte even at weight 0. With a fill whose top byte is already zero,
  // the frame stays equal whether pixels are skipped or blended at that weight.
  GuardedFrame frame(320, 240, 0x00123456);
  drawText("the quick brown fox", 5, 120, 12, 0xFFFFFF, 0);
  for (int i = 0; i < 320 * 240; ++i) ASSERT_EQ(frame.pixels()[i], 0x00123456u) << i;
}

// 1e9 times 65536 is far outside 32 bits, so these positions have no 16.16 form. They must not
// wrap round onto the frame, and frameAfter checks the guard words as well.
TEST(DrawText, FarOffScreenTextDrawsNothing) {
  const auto pixels = frameAfter([] {
    drawText("abc", 1e9f, 100, 20, 0xFFFFFF, 0xFFFF);
    drawText("abc", -1e9f, -1e9f, 20, 0xFFFFFF, 0xFFFF);
  });
  EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint32_t p) { return p == kBackground; }));
}

// Texts drawn on pieces of rows, each piece every glyph of every text in
// turn, blend each pixel as the whole texts do: overlapping texts, strokes
// 4 wide, lines across the frame's top and bottom.
TEST(DrawText, PiecesOfRowsDrawTheWholeTexts) {
  auto draw = [](RowSpan rows) {
    drawText("the quick brown fox", -20, 30, 14, 0xFFC080, 0xC000, 4, rows);
    drawTextCentred("jumps over", 110, 40, 0x4080FF, 0x9000, 4, rows);
    drawText("lazy dogs", 40, 250, 30, 0xFFFFFF, 0xFFFF, 2, rows);
  };
  auto background = [](GuardedFrame& f) {
    // The multiplier is odd, so the low 24 bits differ between all 76,800 pixels and a misplaced
    // blend shows up. The top byte is zero, as it is in a blended pixel.
    for (int i = 0; i < 320 * 240; ++i) f.pixels()[i] = uint32_t(i) * 2654435761u & 0xFFFFFFu;
  };
  GuardedFrame whole(320, 240, 0);
  background(whole);
  draw({});
  const std::vector<uint32_t> expected(whole.pixels(), whole.pixels() + 320 * 240);
  for (int32_t rows : {1, 13, 100}) {
    GuardedFrame pieces(320, 240, 0);
    background(pieces);
    // The last piece may run past the frame: with 13 rows it goes from 234 to 247. Every piece
    // draws the three texts in the same order, so a pixel under two texts gets its blends in the
    // order of the whole drawing; blending truncates and covers, so another order could change it.
    for (int32_t top = 0; top < 240; top += rows) draw({top, top + rows});
    EXPECT_TRUE(pieces.guardsIntact());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), pieces.pixels()))
        << "pieces of " << rows << " rows";
  }
}

}  // namespace
