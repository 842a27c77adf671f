#include "gfx2d/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/gfx2d/guarded_frame.h"

namespace {

constexpr uint32_t kBackground = 0xFF000000;  // drawn pixels lose the top byte

std::vector<uint32_t> frameAfter(void (*draw)()) {
  GuardedFrame frame(320, 240, kBackground);
  draw();
  EXPECT_TRUE(frame.guardsIntact());
  return {frame.pixels(), frame.pixels() + 320 * 240};
}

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

TEST(Glyphs, TableShape) {
  const int counts[kGlyphCount] = {5, 5, 4, 4, 5, 5, 5, 4, 6, 5, 5, 3, 6,
                                   4, 4, 4, 4, 4, 4, 5, 4, 3, 5, 4, 5, 4};
  for (int g = 0; g < kGlyphCount; ++g) {
    const Glyph& glyph = kGlyphs[g];
    EXPECT_EQ(glyph.pointCount, counts[g]) << char('a' + g);
    for (int k = 0; k < 6; ++k) {
      const GlyphPoint p = glyph.points[k];
      if (k >= glyph.pointCount) {
        EXPECT_EQ(p.x, 0.0f) << char('a' + g) << k;
        EXPECT_EQ(p.y, 0.0f) << char('a' + g) << k;
      } else {
        EXPECT_TRUE(p.x >= 0 && p.x <= 1 && p.y >= -1 && p.y <= 2) << char('a' + g) << k;
      }
    }
  }
  EXPECT_EQ(kGlyphs['i' - 'a'].points[2].y, 0.95f);
  EXPECT_EQ(kGlyphs['y' - 'a'].points[1].x, 0.3f);
  EXPECT_EQ(kGlyphs['f' - 'a'].points[2].y, -1.0f);
}

TEST(Glyphs, StrokesPassThroughTheirFirstAndLastPoints) {
  // Each letter at origin (100, 120), 20 pixels per glyph unit, y upwards.
  for (int g = 0; g < kGlyphCount; ++g) {
    GuardedFrame frame(320, 240, kBackground);
    drawGlyph(static_cast<char>('a' + g), 100, 120, 20, 0xFFFFFF, 0xFFFF);
    const std::vector<uint32_t> pixels(frame.pixels(), frame.pixels() + 320 * 240);
    const Glyph& glyph = kGlyphs[g];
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
  EXPECT_FALSE(std::all_of(a.begin(), a.end(), [](uint32_t p) { return p == kBackground; }));
}

TEST(DrawText, AlphaZeroLeavesTheFrameUnchanged) {
  GuardedFrame frame(320, 240, 0x00123456);
  drawText("the quick brown fox", 5, 120, 12, 0xFFFFFF, 0);
  for (int i = 0; i < 320 * 240; ++i) ASSERT_EQ(frame.pixels()[i], 0x00123456u) << i;
}

TEST(DrawText, FarOffScreenTextDrawsNothing) {
  const auto pixels = frameAfter([] {
    drawText("abc", 1e9f, 100, 20, 0xFFFFFF, 0xFFFF);
    drawText("abc", -1e9f, -1e9f, 20, 0xFFFFFF, 0xFFFF);
  });
  EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint32_t p) { return p == kBackground; }));
}

}  // namespace
