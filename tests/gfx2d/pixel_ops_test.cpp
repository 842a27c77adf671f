/*
 * Pins down the exact integer results of the pixel and fixed-point helpers: blending, 16.16
 * products and slopes, fills, copies, byte-wise scaling and halving a picture. Small tables hold
 * expected results for chosen inputs. The forms that handle many pixels are also compared with the
 * single-pixel form or a plain byte loop, on random data from fixed seeds. Several buffers have
 * spare words around the range in use, so that a write outside it is caught.
 */
#include "gfx2d/pixel_ops.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// The weight a runs from 0, all pixel, to 256, all colour; the pixel's own weight is 256 - a.
struct BlendCase {
  uint32_t pixel;
  uint32_t colour;
  uint32_t a;
  uint32_t expected;
};

// Each channel is (pixel * (256 - a) >> 8) + (colour * a >> 8). For 0x808080 and 0x404040 at 64
// that is 128 * 192 >> 8 = 96 plus 64 * 64 >> 8 = 16, together 112 or 0x70. Truncating each part
// can lose one: white on white at 255 gives 0 + 254.
TEST(BlendPixel, WeightsEachChannelAndTruncates) {
  const BlendCase cases[] = {
      {0x123456, 0xABCDEF, 0, 0x123456},
      {0x123456, 0xABCDEF, 256, 0xABCDEF},
      {0xFF123456, 0x00ABCDEF, 0, 0x123456},  // the top byte is cleared
      {0x12345678, 0xFFABCDEF, 256, 0xABCDEF},
      {0x000000, 0xFFFFFF, 128, 0x7F7F7F},
      {0xFFFFFF, 0x000000, 255, 0x000000},    // 255 * 1 >> 8 = 0
      {0xFFFFFF, 0xFFFFFF, 255, 0xFEFEFE},    // the two parts truncate apart
      {0x808080, 0x404040, 64, 0x707070},
      {0xFF00FF, 0x000000, 1, 0xFE00FE},      // red and blue share a multiply
      {0x010203, 0xFF0000, 128, 0x7F0101},
  };
  for (const BlendCase& c : cases) {
    EXPECT_EQ(blendPixel(c.pixel, c.colour, c.a), c.expected)
        << std::hex << c.pixel << " " << c.colour << " a=" << std::dec << c.a;
  }
}

// The span form against blendPixel pixel by pixel: counts around the
// four-pixel steps, every byte of the pixels random (top bytes too), the
// weight's ends and middle.
TEST(BlendPixels, EachPixelAsBlendPixel) {
  std::mt19937 rng(7);
  for (uint32_t a : {0u, 1u, 127u, 128u, 255u, 256u}) {
    // 11 makes two steps of four with three pixels left over, 33 makes eight steps with one left
    // over, and 0 must write nothing.
    for (int64_t count : {0, 1, 3, 4, 5, 8, 11, 33}) {
      const uint32_t colour = rng();
      // One spare word on each side: the call starts at index 1, so words 0 and count + 1 must
      // keep their values.
      std::vector<uint32_t> pixels(size_t(count) + 2);
      for (uint32_t& p : pixels) p = rng();
      const std::vector<uint32_t> before = pixels;
      blendPixels(pixels.data() + 1, count, colour, a);
      for (size_t i = 0; i < pixels.size(); ++i) {
        const bool inside = i >= 1 && i < size_t(count) + 1;
        EXPECT_EQ(pixels[i], inside ? blendPixel(before[i], colour, a) : before[i])
            << "a=" << a << " count=" << count << " i=" << i;
      }
    }
  }
}

// In the product test a and b are the factors; in the slope test a is the numerator and b the
// divisor.
struct FixedCase {
  int32_t a;
  int32_t b;
  int32_t expected;
};

// Two 16.16 factors give a product with 32 fraction bits, and dropping 16 of them restores the
// format: 3.0 * 0.5 is 196608 * 32768 >> 16 = 98304, or 1.5. A result too large for 32 bits keeps
// just its low half, as in the last row.
TEST(FixedPoint, MulTakesBits16To47) {
  const FixedCase cases[] = {
      {65536, 65536, 65536},
      {3 << 16, 1 << 15, 3 << 15},
      {-65536, 32768, -32768},
      {-1, 1, -1},  // arithmetic shift rounds down
      {0xFFFF, 0xFFFF, 0xFFFE},
      {0x7FFFFFFF, 0x7FFFFFFF, -65536},  // 0x3FFFFFFF00000001 >> 16, low 32 bits
  };
  for (const FixedCase& c : cases) EXPECT_EQ(fixedMul(c.a, c.b), c.expected) << c.a << " " << c.b;
}

// The divisor picks the form, and 0x20000 is already on the direct side. 1 / 1 gives 65535, one
// short of 1.0, while 2 / 2 gives exactly 65536. The ratio -3 / 7 appears on both sides: -28087
// with the small divisor, -28086 with the large one.
TEST(FixedPoint, SlopeRoundsDifferentlyBelowAndAboveTwoPixels) {
  const FixedCase cases[] = {
      // n, d: the reciprocal form below two pixels ...
      {0x10000, 0x10000, 0xFFFF},
      {0x1FFFF, 0x1FFFF, 65535},
      {65536, -65536, -65535},
      {-3, 7, -28087},  // rounds down where the division truncates to -28086
      {2, 2, 65535},
      // ... and the direct division from two pixels on.
      {0x20000, 0x20000, 65536},
      {10 << 16, 4 << 16, 163840},
      {-3, 0x70000, 0},
      {-(3 << 16), 7 << 16, -28086},
      {2, 20 << 16, 0},
  };
  for (const FixedCase& c : cases) EXPECT_EQ(fixedSlope(c.a, c.b), c.expected) << c.a << " / " << c.b;
}

// A divisor of 0 is accepted and gives 0, where a plain integer division would be undefined
// behaviour.
TEST(FixedPoint, SlopeByZeroIsZero) { EXPECT_EQ(fixedSlope(12345, 0), 0); }

TEST(FillPixels, WritesExactlyWidthTimesHeightWords) {
  std::vector<uint32_t> buffer(40, 7);
  // 6 * 5 = 30 words from index 2 cover indices 2 to 31; the words on either side must keep their
  // 7.
  fillPixels(buffer.data() + 2, 0xDEADBEEF, 6, 5);
  for (size_t i = 0; i < buffer.size(); ++i) {
    EXPECT_EQ(buffer[i], i >= 2 && i < 32 ? 0xDEADBEEFu : 7u) << i;
  }
  // A zero width or a negative height writes nothing. Both calls aim at index 0, which the first
  // fill left at 7.
  fillPixels(buffer.data(), 1, 0, 5);
  fillPixels(buffer.data(), 1, 5, -1);
  EXPECT_EQ(buffer[0], 7u);
}

TEST(CopyPixels, CopiesCountWords) {
  std::vector<uint32_t> src(10), dst(12, 0);
  // Every source word is different, so a copy shifted by one word fails.
  for (uint32_t i = 0; i < 10; ++i) src[i] = 0x01010101u * (i + 1);
  copyPixels(dst.data() + 1, src.data(), 10);
  EXPECT_EQ(dst[0], 0u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(dst[i + 1], src[i]) << i;
  EXPECT_EQ(dst[11], 0u);
}

struct ModulateCase {
  uint32_t pixel;
  uint32_t factor;
  uint32_t expected;
};

// Each byte becomes pixel * factor >> 8 on its own. In 0x00102030 * 0x00FF0080 the bytes give 16 *
// 255 >> 8 = 15, 32 * 0 = 0 and 48 * 128 >> 8 = 24, hence 0x000F0018. Even a factor byte of 255
// lowers a non-zero byte by one.
TEST(ModulatePixels, MultipliesEveryByteAndTruncates) {
  const ModulateCase cases[] = {
      {0x00FFFFFF, 0x00808080, 0x007F7F7F},
      {0x00FFFFFF, 0x00FFFFFF, 0x00FEFEFE},  // grey 255 maps 255 to 254
      {0xFFFFFFFF, 0x00808080, 0x007F7F7F},  // the top byte meets factor byte 0
      {0xFF000000, 0xFF000000, 0xFE000000},
      {0x00102030, 0x00000000, 0x00000000},
      {0x00102030, 0x00FF0080, 0x000F0018},
      {0x00800201, 0x00010203, 0x00000000},
  };
  for (const ModulateCase& c : cases) {
    uint32_t pixels[3] = {0x11111111, c.pixel, 0x22222222};
    modulatePixels(pixels + 1, 1, c.factor);
    EXPECT_EQ(pixels[1], c.expected) << std::hex << c.pixel << " * " << c.factor;
    EXPECT_EQ(pixels[0], 0x11111111u);
    EXPECT_EQ(pixels[2], 0x22222222u);
    uint32_t block[4] = {c.pixel, c.pixel, c.pixel, c.pixel};  // a whole wide step
    modulatePixels(block, 4, c.factor);
    for (uint32_t p : block) EXPECT_EQ(p, c.expected) << std::hex << c.pixel << " * " << c.factor;
  }
}

TEST(ModulatePixels, LongRunsMatchSinglePixels) {
  // The long loop may be vectorised; every pixel must still come out as if
  // modulated alone.
  std::mt19937 random(17);
  // 1001 is 250 * 4 + 1, so steps of four pixels leave one over.
  std::vector<uint32_t> run(1001);
  for (auto& p : run) p = random();
  std::vector<uint32_t> single = run;
  // The four bytes differ, so a factor byte applied to the wrong channel changes the result.
  const uint32_t factor = 0x7F3A01C4;
  modulatePixels(run.data(), static_cast<int32_t>(run.size()), factor);
  for (size_t i = 0; i < single.size(); ++i) {
    modulatePixels(&single[i], 1, factor);
    ASSERT_EQ(run[i], single[i]) << i;
  }
}

// Averages each byte position separately and truncates. The sum is at most 1020 and is divided
// before it is shifted back, so no channel carries into the next. Bytes 3, 3, 3 and 2 sum to 11
// and give 2.
uint32_t meanOfBytes(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t sum = (a >> shift & 0xFF) + (b >> shift & 0xFF) + (c >> shift & 0xFF) +
                         (d >> shift & 0xFF);
    out |= (sum / 4) << shift;
  }
  return out;
}

TEST(Downsample2x2, BlockExamples) {
  struct Case {
    uint32_t p[4];  // top left, top right, bottom left, bottom right
    uint32_t expected;
  };
  const Case cases[] = {
      {{0x00FFFFFF, 0x00FFFFFF, 0, 0}, 0x007F7F7F},
      {{0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000}, 0xFF000000},
      {{0x03030303, 0x03030303, 0x03030303, 0x02020202}, 0x02020202},
      {{0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF}, 0x007F7F7F},
  };
  std::vector<uint32_t> still(640 * 480);
  for (const Case& c : cases) {
    // The block at output (0, 0) and the one at output (319, 239).
    for (auto [r, col] : {std::pair{0, 0}, std::pair{239, 319}}) {
      // The previous call wrote its result into this same buffer, so it is cleared for every
      // block.
      std::fill(still.begin(), still.end(), 0u);
      // Source rows are 640 words, so output (r, col) reads from row 2r and column 2col. For r =
      // 239 and col = 319, top is 306558 and top + 641 = 307199 is the last word of the picture.
      const int top = 2 * r * 640 + 2 * col;
      still[top] = c.p[0];
      still[top + 1] = c.p[1];
      still[top + 640] = c.p[2];
      still[top + 641] = c.p[3];
      downsample2x2(still.data(), still.data(), 320, 240);
      EXPECT_EQ(still[r * 320 + col], c.expected) << std::hex << c.p[0] << " at " << std::dec << r;
    }
  }
}

TEST(Downsample2x2, WholePictureInPlace) {
  std::mt19937 random(5);
  std::vector<uint32_t> still(640 * 480);
  for (auto& p : still) p = random();
  // The output overwrites the start of its own source, so the expected means come from a copy.
  // Output index r * 320 + c is never above its block's first source index, so a forward pass does
  // not overwrite blocks it has yet to read.
  const std::vector<uint32_t> source = still;
  downsample2x2(still.data(), still.data(), 320, 240);
  for (int r = 0; r < 240; ++r) {
    for (int c = 0; c < 320; ++c) {
      const int s = 2 * r * 640 + 2 * c;
      ASSERT_EQ(still[r * 320 + c],
                meanOfBytes(source[s], source[s + 1], source[s + 640], source[s + 641]))
          << r << "," << c;
    }
  }
  // Beyond the first 76,800 words the buffer is left as it was.
  for (size_t i = 320 * 240; i < still.size(); ++i) ASSERT_EQ(still[i], source[i]) << i;
}

}  // namespace
