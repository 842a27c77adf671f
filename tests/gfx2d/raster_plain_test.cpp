// The rasterisers against their plain 32-bit step-by-step forms: the same
// pixels, bit for bit, for random primitives inside, across and beyond the
// frame, whenever the 32-bit form has no value that wraps.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "gfx2d/pixel_ops.h"
#include "tests/gfx2d/guarded_frame.h"
#include "tests/gfx2d/raster_reference.h"

namespace {

struct ClipSize {
  int width;
  int height;
};

// The full frame, and a smaller row table whose clip bounds are not the
// frame's.
class PlainComparison : public ::testing::TestWithParam<ClipSize> {
 protected:
  const int kW = GetParam().width;
  const int kH = GetParam().height;

  PlainComparison() : frame_(kW, kH, 0x808080), plain_(kW * kH, 0x808080) {}

  // Mostly around the frame, sometimes up to 300 pixels outside it, with
  // sub-pixel fractions; every tenth a near-degenerate offset of a few units.
  int32_t nearFrame(int extent) {
    if (random_() % 10 == 0) return static_cast<int32_t>(random_() % 9) - 4 + (extent / 2 << 16);
    return static_cast<int32_t>(random_() % static_cast<uint32_t>((extent + 600) << 16)) - (300 << 16);
  }

  // Up to the ends of the 32-bit range, where most differences wrap.
  int32_t extreme(int extent) {
    switch (random_() % 3) {
      case 0: return static_cast<int32_t>(random_());
      case 1: return random_() % 2 ? std::numeric_limits<int32_t>::max() - static_cast<int32_t>(random_() % 0x30000)
                                   : std::numeric_limits<int32_t>::min() + static_cast<int32_t>(random_() % 0x30000);
      default: return nearFrame(extent);
    }
  }

  // The corners of a random triangle, near the frame or far out.
  void randomTriangle(bool far, int32_t v[6]) {
    for (int k = 0; k < 6; ++k) v[k] = far ? extreme(k % 2 ? kH : kW) : nearFrame(k % 2 ? kH : kW);
  }

  PlainTarget plain() { return {plain_.data(), kW, kH}; }

  // After a primitive: compares the frames when the plain form stayed in 32
  // bits, otherwise takes the library's frame as the new common start.
  void settle(bool comparable, bool far, int round) {
    if (!comparable) {
      plain_.assign(frame_.pixels(), frame_.pixels() + kW * kH);
      return;
    }
    ++compared_[far];
    const auto first = std::mismatch(plain_.begin(), plain_.end(), frame_.pixels()).first;
    if (first == plain_.end()) return;
    const int i = static_cast<int>(first - plain_.begin());
    FAIL() << "round " << round << " pixel " << i % kW << "," << i / kW << " is " << std::hex
           << frame_.at(i % kW, i / kW) << ", step by step " << plain_[i];
  }

  std::mt19937 random_{1234};
  GuardedFrame frame_;
  std::vector<uint32_t> plain_;
  int compared_[2] = {0, 0};  // near the frame, far out
};

TEST_P(PlainComparison, FillTriangle) {
  for (int round = 0; round < 600; ++round) {
    const bool far = round % 3 == 2;
    int32_t v[6];
    randomTriangle(far, v);
    const uint32_t colour = random_() & 0xFFFFFF;
    const uint32_t alpha = random_();
    fillTriangle(v[0], v[1], v[2], v[3], v[4], v[5], colour, alpha);
    settle(plainFillTriangle(plain(), v[0], v[1], v[2], v[3], v[4], v[5], colour, alpha), far, round);
    if (HasFatalFailure()) return;
  }
  // Near the frame only slivers under a few units tall wrap their slopes.
  EXPECT_GT(compared_[0], 360);  // of 400
  EXPECT_GT(compared_[1], 10);   // of 200
  EXPECT_TRUE(frame_.guardsIntact());
}

// A triangle drawn in pieces of rows, cut anywhere (above and below the
// clip too) and drawn bottom piece first, leaves every pixel as the whole
// triangle does.
TEST_P(PlainComparison, FillTriangleInRowPieces) {
  for (int round = 0; round < 300; ++round) {
    const bool far = round % 3 == 2;
    int32_t v[6];
    randomTriangle(far, v);
    const uint32_t colour = random_() & 0xFFFFFF;
    const uint32_t alpha = random_();
    uint32_t* pixels = frame_.pixels();
    const std::vector<uint32_t> start(pixels, pixels + kW * kH);
    fillTriangle(v[0], v[1], v[2], v[3], v[4], v[5], colour, alpha);
    const std::vector<uint32_t> whole(pixels, pixels + kW * kH);
    std::copy(start.begin(), start.end(), pixels);
    std::vector<int32_t> cuts = {-3, kH + 3};
    for (int k = 0; k < 3; ++k) cuts.push_back(static_cast<int32_t>(random_() % uint32_t(kH + 5)) - 2);
    std::sort(cuts.begin(), cuts.end());
    for (size_t k = cuts.size() - 1; k > 0; --k) {
      fillTriangleRows(v[0], v[1], v[2], v[3], v[4], v[5], colour, alpha, cuts[k - 1], cuts[k]);
    }
    ASSERT_TRUE(std::equal(whole.begin(), whole.end(), pixels)) << "round " << round;
  }
  EXPECT_TRUE(frame_.guardsIntact());
}

TEST_P(PlainComparison, DrawLineAA) {
  for (int round = 0; round < 1500; ++round) {
    const bool far = round % 3 == 2;
    int32_t v[4];
    for (int k = 0; k < 4; ++k) v[k] = far ? extreme(k % 2 ? kH : kW) : nearFrame(k % 2 ? kH : kW);
    const uint32_t colour = random_() & 0xFFFFFF;
    const uint32_t alpha = random_() & 0xFFFF;
    drawLineAA(v[0], v[1], v[2], v[3], colour, alpha);
    settle(plainDrawLineAA(plain(), v[0], v[1], v[2], v[3], colour, alpha), far, round);
    if (HasFatalFailure()) return;
  }
  EXPECT_EQ(compared_[0], 1000);
  EXPECT_GT(compared_[1], 50);  // of 500
  EXPECT_TRUE(frame_.guardsIntact());
}

INSTANTIATE_TEST_SUITE_P(Clips, PlainComparison,
                         ::testing::Values(ClipSize{320, 240}, ClipSize{57, 31}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

}  // namespace
