/*
 * Checks the progress bar pixel by pixel in word buffers that the tests own. The constructor takes
 * the frame size, target and texture, setMaximum sets the end of the range, and draw clamps the
 * value, clears the frame and paints outline and fill. loaderBarPixel computes the expected
 * picture by itself, and the texels from makeTexture carry their row and column, so a fill taken
 * from the wrong place shows. Scaling, small targets and a bar without a maximum have their own
 * tests.
 */
#include "gfx2d/progress_bar.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

// Texel k of row j is distinct from every other texel and from white.
std::vector<uint32_t> makeTexture() {
  std::vector<uint32_t> texture(256 * 256);
  for (uint32_t j = 0; j < 256; ++j) {
    // The top byte 0x01 keeps texel (0, 0) apart from the 0 of a cleared frame.
    for (uint32_t k = 0; k < 256; ++k) texture[j * 256 + k] = 0x01000000u | j << 8 | k;
  }
  return texture;
}

// The loader's bar over a 320x240 frame: frame columns 30..288, rows
// 115..123, fill rows 117..121 from column 32, fillLength texels long.
uint32_t loaderBarPixel(int x, int y, int fillLength) {
  // The outline is one pixel thick with a one-pixel gap inside it. A full fill of 255 texels ends
  // at column 286, so column 287 stays empty before the right edge at 288.
  if (y == 115 || y == 123) return x >= 30 && x <= 288 ? kWhite : 0;
  if (y >= 116 && y <= 122 && (x == 30 || x == 288)) return kWhite;
  if (y >= 117 && y <= 121 && x >= 32 && x < 32 + fillLength) {
    return 0x01000000u | static_cast<uint32_t>(y - 117) << 8 | static_cast<uint32_t>(x - 32);
  }
  return 0;
}

TEST(ProgressBar, ConstructionSetsTheFields) {
  std::vector<uint32_t> frame(10 * 10), texture(256 * 256);
  ProgressBar bar(10, 10, frame.data(), texture.data());
  EXPECT_EQ(bar.width, 10);
  EXPECT_EQ(bar.height, 10);
  EXPECT_EQ(bar.value, 0);
  EXPECT_TRUE(bar.textured);
  EXPECT_EQ(bar.target, frame.data());
  EXPECT_EQ(bar.texture, texture.data());
  bar.setMaximum(59);
  EXPECT_EQ(bar.maximum, 59);
}

TEST(ProgressBar, LoaderBarGeometryAndClamping) {
  struct Case {
    int32_t value;
    int32_t stored;
    int fillLength;  // value * 255 / 59
  };
  // The length truncates: 30 * 255 / 59 = 7650 / 59 gives 129. Out-of-range values are stored
  // clamped, so -5 draws as 0 and 1000 as 59.
  const Case cases[] = {{-5, 0, 0}, {0, 0, 0}, {1, 1, 4}, {30, 30, 129}, {59, 59, 255}, {1000, 59, 255}};
  const std::vector<uint32_t> texture = makeTexture();
  for (const Case& c : cases) {
    std::vector<uint32_t> frame(320 * 240, 0x12345678);
    ProgressBar bar(320, 240, frame.data(), texture.data());
    bar.setMaximum(59);
    bar.draw(c.value);
    EXPECT_EQ(bar.value, c.stored) << c.value;
    int wrong = 0;
    for (int y = 0; y < 240; ++y) {
      for (int x = 0; x < 320; ++x) {
        // wrong++ runs only on a mismatch. The first three are reported with their position; later
        // ones are just counted for the check after the loops.
        if (frame[y * 320 + x] != loaderBarPixel(x, y, c.fillLength) && wrong++ < 3) {
          ADD_FAILURE() << "value " << c.value << ": pixel " << x << "," << y << " is " << std::hex
                        << frame[y * 320 + x];
        }
      }
    }
    EXPECT_EQ(wrong, 0) << c.value;
  }
}

// At scale k the bar on a frame k times finer is the loader's bar with
// every pixel a k x k block.
TEST(ProgressBar, ScaledBarIsTheLoaderBarInBlocks) {
  const std::vector<uint32_t> texture = makeTexture();
  for (int k : {2, 3}) {
    std::vector<uint32_t> frame(size_t(320 * k) * 240 * k, 0x12345678);
    ProgressBar bar(320 * k, 240 * k, frame.data(), texture.data(), k);
    bar.setMaximum(59);
    bar.draw(30);
    int wrong = 0;
    for (int y = 0; y < 240 * k; ++y) {
      for (int x = 0; x < 320 * k; ++x) {
        // Integer division maps all k * k pixels of a block to one loader pixel. 129 is the fill
        // length for value 30, so at k = 2 the fill is 258 columns wide.
        wrong += frame[size_t(y) * 320 * k + x] != loaderBarPixel(x / k, y / k, 129);
      }
    }
    EXPECT_EQ(wrong, 0) << "scale " << k;
  }
}

TEST(ProgressBar, TooSmallTargetsAreCutNotOverrun) {
  const std::vector<uint32_t> texture = makeTexture();
  for (auto [w, h] : {std::pair{1, 1}, std::pair{40, 3}, std::pair{320, 2}, std::pair{260, 20}}) {
    // The 64 spare words behind the frame catch an overrun. The loader's bar takes 259 columns by
    // 9 rows, which is taller than the first three targets.
    std::vector<uint32_t> frame(w * h + 64, 0xABABABAB);
    ProgressBar bar(w, h, frame.data(), texture.data());
    bar.setMaximum(10);
    bar.draw(10);
    for (int i = w * h; i < w * h + 64; ++i) ASSERT_EQ(frame[i], 0xABABABABu) << w << "x" << h;
    // The whole frame must be cleared even where the bar is cut; neither 0, white nor a texel
    // equals 0xABABABAB.
    for (int i = 0; i < w * h; ++i) ASSERT_NE(frame[i], 0xABABABABu) << "not cleared";
  }
}

TEST(ProgressBar, NoMaximumMeansNoFill) {
  std::vector<uint32_t> frame(320 * 240, 1);
  const std::vector<uint32_t> texture = makeTexture();
  ProgressBar bar(320, 240, frame.data(), texture.data());
  // With no setMaximum call, 7 is stored as 0 and the fill stays empty, yet the frame is still
  // cleared and outlined: (40, 119) lies where a fill would be, (40, 115) on the top edge.
  bar.draw(7);
  EXPECT_EQ(bar.value, 0);
  EXPECT_EQ(frame[119 * 320 + 40], 0u);
  EXPECT_EQ(frame[115 * 320 + 40], kWhite);
}

}  // namespace
