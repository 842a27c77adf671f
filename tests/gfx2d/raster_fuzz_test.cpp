// Random and extreme coordinates through the rasterisers and the font: no
// write may land outside the rows of the table (guard words, and ASan in the
// sanitizer build), and no row beyond the clip height may be read (those
// table entries are null).
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>

#include "gfx2d/font.h"
#include "gfx2d/pixel_ops.h"
#include "tests/gfx2d/guarded_frame.h"

namespace {

class CoordinateSource {
 public:
  explicit CoordinateSource(uint32_t seed) : random_(seed) {}

  int32_t next() {
    static constexpr int32_t kExtremes[] = {
        std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
        std::numeric_limits<int32_t>::min() + 1, std::numeric_limits<int32_t>::max() - 1,
        0, 1, -1, 2, 0xFFFF, -0xFFFF, 0x10000, 0x1FFFF, 0x20000, 320 << 16, 240 << 16,
        (320 << 16) - 1, (240 << 16) + 1};
    switch (random_() % 4) {
      case 0: return kExtremes[random_() % std::size(kExtremes)];
      case 1: return static_cast<int32_t>(random_());  // anywhere in 32 bits
      case 2: return static_cast<int32_t>(random_() % (1000u << 16)) - (340 << 16);  // near the frame
      default: return static_cast<int32_t>(random_() % 0x60000) - 0x30000;  // near the origin
    }
  }

  uint32_t word() { return static_cast<uint32_t>(random_()); }
  float real() { return std::uniform_real_distribution<float>(-2000.0f, 2000.0f)(random_); }

 private:
  std::mt19937 random_;
};

struct ClipSize {
  int width;
  int height;
};

TEST(RasterFuzz, NoWriteOutsideTheRows) {
  const ClipSize sizes[] = {{320, 240}, {17, 5}, {1, 1}, {0, 0}, {320, 0}, {0, 240}, {64, 1024}};
  CoordinateSource source(20261222);
  for (const ClipSize& size : sizes) {
    GuardedFrame frame(size.width, size.height, 0);
    for (int i = 0; i < 3000; ++i) {
      const int32_t v[6] = {source.next(), source.next(), source.next(),
                            source.next(), source.next(), source.next()};
      fillTriangle(v[0], v[1], v[2], v[3], v[4], v[5], source.word(), source.word());
      drawLineAA(v[0], v[1], v[2], v[3], source.word(), source.word());
    }
    for (int i = 0; i < 100; ++i) {
      drawText("the quick brown fox jumps", source.real(), source.real(), source.real() * 0.05f,
               source.word(), 0xFFFF);
    }
    drawText("zebra", 10, 100, 1e12f, 0xFFFFFF, 0xFFFF);
    drawText("zebra", 1e30f, -1e30f, 1e30f, 0xFFFFFF, 0xFFFF);
    EXPECT_TRUE(frame.guardsIntact()) << size.width << "x" << size.height;
  }
}

}  // namespace
