#include "shell/on_screen_display.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "gfx2d/pixel_ops.h"
#include "shell/frame_buffers.h"

namespace {

TEST(OnScreenDisplay, LinesSayScenePositionTimeAndRate) {
  struct Case {
    OverlayFacts facts;
    const char* first;
    const char* second;
  } cases[] = {
      {{"phrases", 6, 0, 19, 60.4f, false}, "phrases  order 6 row 0", "time 0:00.019  fps 60"},
      {{"carved ball", 27, 63, 61234, 59.6f, true}, "carved ball  order 27 row 63  paused",
       "time 1:01.234  fps 60"},
      {{nullptr, 0, 0, -5, 0.0f, false}, "  order 0 row 0", "time 0:00.000  fps 0"},
      {{"cube", 10, 2, 75000, 59.9f, false, true}, "cube  order 10 row 2",
       "time 1:15.000  fps 60  vsync"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(overlayFirstLine(c.facts), c.first);
    EXPECT_EQ(overlaySecondLine(c.facts), c.second);
  }
}

// Each digit and mark draws a shape of its own: a copied glyph or an
// empty one would show up here.
TEST(OnScreenDisplay, EveryDigitDrawsADifferentShape) {
  std::vector<uint32_t> canvas(64 * 64);
  std::set<std::vector<uint32_t>> shapes;
  for (const char* c : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ".", ":"}) {
    fillPixels(canvas.data(), 0, 64, 64);
    ASSERT_TRUE(initRowTable(64, 64, canvas.data()));
    drawOverlayText(c, 10.0f, 50.0f, 16.0f, 0xFFFFFF);
    int lit = 0;
    for (uint32_t p : canvas) lit += p != 0;
    EXPECT_GT(lit, 8) << c;
    shapes.insert(canvas);
  }
  EXPECT_EQ(shapes.size(), 12u);
}

// The display draws over a copy: the frame stays as it was, the picture
// below the band is the frame's, the band is darkened with the text over it,
// and the rasterisers draw into the frame again afterwards.
TEST(OnScreenDisplay, DrawsOverACopyAndLeavesTheRowTable) {
  ASSERT_TRUE(allocateFrameBuffers());
  const int32_t w = 320;
  const int32_t h = 240;
  std::vector<uint32_t> frame(static_cast<size_t>(w) * h, 0x00808080);
  OnScreenDisplay display(w, h);
  OverlayFacts facts{"title", 1, 52, 11142, 64.0f, false};
  const uint32_t* shown = display.draw(frame.data(), facts);
  ASSERT_NE(shown, frame.data());
  for (uint32_t p : frame) ASSERT_EQ(p, 0x00808080u);
  int text = 0;
  int shaded = 0;
  for (int32_t y = 0; y < 30; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t p = shown[y * w + x];
      text += p > 0x00202020;
      shaded += p == 0x00202020;
    }
  }
  EXPECT_GT(text, 100);
  EXPECT_GT(shaded, w * 30 / 2);
  for (int32_t i = 30 * w; i < w * h; ++i) ASSERT_EQ(shown[i], 0x00808080u) << "row " << i / w << " column " << i % w;
  EXPECT_EQ(gRows[0], gFrame);
  EXPECT_EQ(gRows[239], gFrame + 239 * gFrameWidth);
  EXPECT_EQ(gClipWidth, gFrameWidth);
  EXPECT_EQ(gClipHeight, gFrameHeight);
}

}  // namespace
